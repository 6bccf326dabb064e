{ Builds a receipt with MoxReceipt (logo, heading, items, total, QR code, barcode, cut) and prints
  it on a network printer.
  Usage: ReceiptBuilderExample LOGO [IPV4 [PORT]]   (127.0.0.1 9100 when left out) }
program ReceiptBuilderExample;

{$IFDEF FPC}{$MODE DELPHI}{$CODEPAGE UTF8}{$ENDIF}
{$IFDEF MSWINDOWS}{$APPTYPE CONSOLE}{$ENDIF}

uses
  SysUtils, MoxPrinterDll, MoxReceipt;

procedure Build(Receipt: TMoxReceipt; const Logo: string);
begin
  Receipt.Align(MOX_RECEIPT_ALIGN_CENTRE);
  Receipt.Image(AnsiString(Logo), 256);
  Receipt.Style(MOX_RECEIPT_BOLD);
  Receipt.Size(2, 2);
  Receipt.Text('MOX CAFÉ');
  Receipt.Style(0);
  Receipt.Size(1, 1);
  Receipt.Align(MOX_RECEIPT_ALIGN_LEFT);
  Receipt.Columns([30, 11], [MOX_RECEIPT_ALIGN_LEFT, MOX_RECEIPT_ALIGN_RIGHT]);
  Receipt.Row(['Crème brûlée', '4.50']);
  Receipt.Row(['Café crème', '3.20']);
  Receipt.Rule(MOX_RECEIPT_RULE_DOUBLE);
  Receipt.Style(MOX_RECEIPT_BOLD);
  Receipt.Row(['TOTAL', '7.70']);
  Receipt.Style(0);
  Receipt.Align(MOX_RECEIPT_ALIGN_CENTRE);
  Receipt.QrCode('https://mox.example/r/1042', 6);
  Receipt.Barcode(MOX_RECEIPT_BARCODE_CODE128, 'R1042', 2, 60);
  Receipt.Cut(MOX_RECEIPT_CUT_PARTIAL);
end;

var
  Ip, TcpPort: LongWord;
  Port, Outcome: LongInt;
  Receipt: TMoxReceipt;
  Printer: TMoxPrinterStatus;
begin
  if ParamCount < 1 then
  begin
    WriteLn(ErrOutput, 'Usage: ReceiptBuilderExample LOGO [IPV4 [PORT]]');
    Halt(2);
  end;
  Ip := $7F000001;
  TcpPort := 9100;
  if ParamCount >= 2 then Ip := Ipv4Address(ParamStr(2));
  if ParamCount >= 3 then TcpPort := StrToInt(ParamStr(3));
  if InitNetSev = 0 then Halt(1);
  Port := ConnectNetPort(Ip, TcpPort, 3000);
  if Port <= 0 then
  begin
    WriteLn(ErrOutput, 'ConnectNetPort returned ', Port);
    Halt(1);
  end;
  Receipt := TMoxReceipt.Create;
  try
    try
      Build(Receipt, ParamStr(1));
      Receipt.PrintTo(MOX_KIND_NET, Port);
    except
      on Error: EMoxReceipt do
      begin
        WriteLn(ErrOutput, Error.Message);
        Halt(1);
      end;
    end;
  finally
    Receipt.Free;
  end;
  Outcome := ConfirmPrinted(MOX_KIND_NET, Port, 10000, Printer);
  if Outcome = MOX_CONFIRM_PRINTED then WriteLn('receipt printed')
  else WriteLn('receipt not printed: ConfirmPrinted returned ', Outcome);
  CloseNetPor(Port);
  CloseNetServ;
  if Outcome <> MOX_CONFIRM_PRINTED then Halt(1);
end.
