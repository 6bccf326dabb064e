{ Prints a short receipt on a network printer, reads its status back and confirms that it
  printed.
  Usage: ReceiptExample [IPV4 [PORT]]   (127.0.0.1 9100 when left out) }
program ReceiptExample;

{$IFDEF FPC}{$MODE DELPHI}{$CODEPAGE UTF8}{$ENDIF}
{$IFDEF MSWINDOWS}{$APPTYPE CONSOLE}{$ENDIF}

uses
  SysUtils, MoxPrinterDll;

const
  { Windows-1252: every Windows has it, it has the euro sign, and it is code table 16 (WPC1252). }
  CodePage = 1252;
  Kind = MOX_KIND_NET;

var
  Port: LongInt;

procedure Check(const Call: string; Result: LongInt);
begin
  if Result <= 0 then
  begin
    WriteLn(ErrOutput, Call, ' returned ', Result);
    Halt(1);
  end;
end;

procedure SendText(const Text: UnicodeString);
begin
  Check('SendStringW', SendStringW(Kind, Port, PWideChar(Text), CodePage));
end;

var
  Ip: LongWord;
  TcpPort: LongWord;
  Request: array[0..2] of Byte = ($10, $04, $01);
  Status: Byte;
  Waited: Integer;
  Read: LongInt;
  Printer: TMoxPrinterStatus;
  Outcome: LongInt;
begin
  Ip := $7F000001;
  TcpPort := 9100;
  if ParamCount >= 1 then Ip := Ipv4Address(ParamStr(1));
  if ParamCount >= 2 then TcpPort := StrToInt(ParamStr(2));

  Check('InitNetSev', InitNetSev);
  Port := ConnectNetPort(Ip, TcpPort, 3000);
  Check('ConnectNetPort', Port);
  { Initialise, then select code table 16: SendStringW converts, it does not switch. }
  Check('SendHexByStringA', SendHexByStringA(Kind, Port, '1B 40 1B 74 10'));
  Check('SendHexByStringA', SendHexByStringA(Kind, Port, '1B 61 01 1B 45 01'));
  SendText('MOX CAFÉ'#10);
  Check('SendHexByStringA', SendHexByStringA(Kind, Port, '1B 45 00 1B 61 00'));
  SendText('Crème brûlée  4,50 €'#10);
  SendText('Café crème    3,20 €'#10);
  SendText('TOTAL         7,70 €'#10);
  Check('SendCmd_LineFeed', SendCmd_LineFeed(Kind, Port, 3));
  Check('SendCmd_CutPaper', SendCmd_CutPaper(Kind, Port, 1));

  Check('WriteToNetPort', WriteToNetPort(Port, Request, SizeOf(Request)));
  Read := MOX_NET_NO_DATA;
  Waited := 0;
  while (Read = MOX_NET_NO_DATA) and (Waited < 1000) do
  begin
    Read := ReadFromNetPort(Port, Status, 1);
    if Read = MOX_NET_NO_DATA then
    begin
      Sleep(10);
      Inc(Waited, 10);
    end;
  end;
  Check('ReadFromNetPort', Read);
  if Status and $08 = 0 then
    WriteLn('status 0x', IntToHex(Status, 2), ' online')
  else
    WriteLn('status 0x', IntToHex(Status, 2), ' offline');
  { Only the printer knows whether the paper ran out on the way: ask it. }
  Outcome := ConfirmPrinted(Kind, Port, 10000, Printer);
  case Outcome of
    MOX_CONFIRM_PRINTED: WriteLn('receipt printed');
    MOX_CONFIRM_NOT_PRINTED:
      WriteLn('receipt not printed: conditions $', IntToHex(Printer.Conditions, 3));
    MOX_CONFIRM_UNKNOWN: WriteLn('receipt unknown: the printer did not answer');
    MOX_CONFIRM_CONNECTION_LOST: WriteLn('receipt connection lost');
    MOX_CONFIRM_NO_PROCESS_ID: WriteLn('receipt no process id: the printer did not confirm');
  else
    WriteLn(ErrOutput, 'ConfirmPrinted returned ', Outcome);
  end;
  CloseNetPor(Port);
  CloseNetServ;
  if Outcome <> MOX_CONFIRM_PRINTED then Halt(1);
end.
