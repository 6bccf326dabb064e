{ The exports of MoxPrinterDll as declared in MoxPrinterDll.h, for Delphi and Free Pascal.

  The Windows DLL is 32-bit: build the program for Win32. On Linux the same unit links
  libMoxPrinterDll.so (fpc -Fl<folder of the library>). Port names are ANSI text (PAnsiChar),
  also for the calls whose names end in W; the text of SendStringW and SendHexByStringW is UTF-16
  (PWideChar(SomeUnicodeString)). Raw data is an untyped parameter: pass the first byte, as in
  WriteCom(Port, Data[0], Length(Data)). }
unit MoxPrinterDll;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  MoxLibrary = 'MoxPrinterDll.dll';
{$ELSE}
  MoxLibrary = 'MoxPrinterDll';
{$ENDIF}

type
  { The raw OS handle of OpenComA and OpenLptA (a HANDLE on Windows, a file descriptor on
    Linux), owned by the caller; -1 when the port cannot be opened. }
  TMoxOsHandle = NativeInt;

  { What the status calls fill: MOX_CONDITION_ bits, and the printer's own four bytes (the
    answers to DLE EOT 1 to 4, or the automatic status block). }
  TMoxPrinterStatus = packed record
    Conditions: LongWord;
    Raw: array[0..3] of Byte;
  end;

const
  { The kind argument of the Send* calls. }
  MOX_KIND_USB = 1;
  MOX_KIND_COM = 2;
  MOX_KIND_NET = 3;
  MOX_KIND_LPT = 4;

  MOX_COM_OPEN_FAILED = -1;
  MOX_COM_NO_TIMEOUT_MEMORY = -2;
  MOX_COM_NO_SETTINGS_MEMORY = -3;
  MOX_COM_BAD_BYTE_SIZE = -12;
  MOX_COM_BAD_PARITY = -13;
  MOX_COM_BAD_DTR_CONTROL = -14;
  MOX_COM_BAD_STOP_BITS = -15;
  MOX_COM_WRITE_FAILED = -10;

  MOX_LPT_OPEN_FAILED = -1;
  MOX_LPT_WRITE_FAILED = -2;

  MOX_NET_NO_SOCKET = -1;
  MOX_NET_NOT_NONBLOCKING = -2;
  MOX_NET_TIMED_OUT = -3;
  MOX_NET_SELECT_FAILED = -4;
  MOX_NET_INVALID_HANDLE = -2;
  MOX_NET_WRITE_FAILED = -1;
  MOX_NET_NO_DATA = -1;
  MOX_NET_NOT_STARTED = -1;
  MOX_NET_NOT_CONNECTED = -2;
  MOX_NET_SEND_FAILED = -3;

  MOX_USB_NOT_FOUND = -1;
  MOX_USB_NO_DEVICE_PATH = -2;
  MOX_USB_NO_INTERFACE_LIST = -3;
  MOX_USB_OPEN_FAILED = -4;
  MOX_USB_INVALID_HANDLE = -1;
  MOX_USB_BAD_VENDOR_ID = -1;
  MOX_USB_BAD_PRODUCT_ID = -2;
  MOX_USB_ID_CUT_TO_16_BITS = -3;
  MOX_USB_WRITE_OPEN_FAILED = -4;
  MOX_USB_WRITE_FAILED = -10;

  MOX_KIND_UNKNOWN = -3;
  MOX_HEX_NO_BUFFER = -1;
  MOX_HEX_NO_BYTES = -2;
  MOX_TEXT_NO_BUFFER = -4;
  MOX_FEED_NO_BUFFER = -4;

  { What a printer reports of itself: bits of TMoxPrinterStatus.Conditions. }
  MOX_CONDITION_ONLINE = $001;
  MOX_CONDITION_DRAWER_SIGNAL = $002;
  MOX_CONDITION_COVER_OPEN = $004;
  MOX_CONDITION_PAPER_FED_BY_BUTTON = $008;
  MOX_CONDITION_ERROR = $010;
  MOX_CONDITION_PAPER_NEAR_END = $020;
  MOX_CONDITION_PAPER_OUT = $040;
  MOX_CONDITION_CUTTER_ERROR = $080;
  MOX_CONDITION_UNRECOVERABLE_ERROR = $100;
  MOX_CONDITION_RECOVERABLE_ERROR = $200;

  { Results of QueryPrinterStatus, ConfirmPrinted and ReadAutomaticStatus. }
  MOX_REPLY_READ = 0;
  MOX_REPLY_NO_STATUS = -20;
  MOX_REPLY_BAD_HANDLE = -21;
  MOX_REPLY_BAD_TIMEOUT = -22;
  MOX_REPLY_NO_ANSWER = -23;
  MOX_REPLY_PORT_FAILED = -24;

  { Results of ConfirmPrinted. }
  MOX_CONFIRM_PRINTED = 1;
  MOX_CONFIRM_NOT_PRINTED = 2;
  MOX_CONFIRM_UNKNOWN = 3;
  MOX_CONFIRM_CONNECTION_LOST = 4;
  MOX_CONFIRM_NO_PROCESS_ID = 5;

{ Serial (COM) ports: parity 0-4 (none, odd, even, mark, space), byteSize 4-8, dtrControl 0-2
  (off, on, handshake), stopBits 0-2 (1, 1.5, 2). }
function OpenComW(PortName: PAnsiChar; BaudRate, Parity, ByteSize, DtrControl,
  StopBits: LongWord): LongInt; stdcall; external MoxLibrary;
function OpenComA(PortName: PAnsiChar; BaudRate: LongWord): TMoxOsHandle; stdcall;
  external MoxLibrary;
function ReadCom(Handle: LongWord; var Buffer; Count: LongWord): LongInt; stdcall;
  external MoxLibrary;
function WriteCom(Handle: LongWord; const Buffer; Count: LongWord): LongInt; stdcall;
  external MoxLibrary;
function CloseCom(Handle: LongWord): LongInt; stdcall; external MoxLibrary;
function comportwrite(PortName: PAnsiChar; BaudRate, Parity, ByteSize, DtrControl,
  StopBits, Length: LongWord; const Data): LongInt; stdcall; external MoxLibrary;

{ Parallel (LPT) ports. }
function OpenLptW(Name: PAnsiChar): LongInt; stdcall; external MoxLibrary;
function OpenLptA(Name: PAnsiChar): TMoxOsHandle; stdcall; external MoxLibrary;
function ReadLpt(Handle: LongWord; var Buffer; Size: LongWord): LongInt; stdcall;
  external MoxLibrary;
function WriteLpt(Handle: LongWord; const Data; Length: LongWord): LongInt; stdcall;
  external MoxLibrary;
function CloseLpt(Handle: LongWord): LongInt; stdcall; external MoxLibrary;
function Lptportwrite(Name: PAnsiChar; Length: LongWord; const Data): LongInt; stdcall;
  external MoxLibrary;

{ Network (TCP) printers: ip has the first octet in its most significant byte
  (127.0.0.1 is $7F000001). }
function InitNetSev: LongInt; stdcall; external MoxLibrary;
function CloseNetServ: LongInt; stdcall; external MoxLibrary;
function ConnectNetPort(Ip, Port, TimeoutMs: LongWord): LongInt; stdcall; external MoxLibrary;
function ConnectNetPortEx(Octet1, Octet2, Octet3, Octet4, Port, TimeoutMs: LongWord): LongInt;
  stdcall; external MoxLibrary;
function WriteToNetPort(Handle: LongWord; const Data; Length: LongWord): LongInt; stdcall;
  external MoxLibrary;
function ReadFromNetPort(Handle: LongWord; var Buffer; Size: LongWord): LongInt; stdcall;
  external MoxLibrary;
function CloseNetPor(Handle: LongWord): LongInt; stdcall; external MoxLibrary;
function Netportwrite(Ip, Port, TimeoutMs, Length: LongWord; const Data): LongInt; stdcall;
  external MoxLibrary;

{ USB printers. }
function OpenUsb: LongInt; stdcall; external MoxLibrary;
function OpenUsbEx(Vid, Pid: LongWord): LongInt; stdcall; external MoxLibrary;
function WriteUsb(Handle: LongWord; const Buffer; Count: LongWord): LongInt; stdcall;
  external MoxLibrary;
function ReadUsb(Handle: LongWord; var Buffer; Count: LongWord): LongInt; stdcall;
  external MoxLibrary;
function CloseUsb(Handle: LongWord): LongInt; stdcall; external MoxLibrary;
function usbportwrite(VidText, PidText: PAnsiChar; Length: LongWord; const Data): LongInt;
  stdcall; external MoxLibrary;

{ Printer data, to the port of that kind (MOX_KIND_*) and handle. SendStringW converts the text
  to CodePage; it does not select the printer's code table (send ESC t n first). }
function SendStringA(Kind: LongInt; Handle: LongWord; Text: PAnsiChar): LongInt; stdcall;
  external MoxLibrary;
function SendStringW(Kind: LongInt; Handle: LongWord; Text: PWideChar;
  CodePage: LongWord): LongInt; stdcall; external MoxLibrary;
function SendHexByStringA(Kind: LongInt; Handle: LongWord; Text: PAnsiChar): LongInt; stdcall;
  external MoxLibrary;
function SendHexByStringW(Kind: LongInt; Handle: LongWord; Text: PWideChar): LongInt; stdcall;
  external MoxLibrary;
function SendCmd_CutPaper(Kind: LongInt; Handle: LongWord; Mode: LongInt): LongInt; stdcall;
  external MoxLibrary;
function SendCmd_LineFeed(Kind: LongInt; Handle: LongWord; Count: LongInt): LongInt; stdcall;
  external MoxLibrary;

{ What the printer says of itself. Each waits at most TimeoutMs and fills Status. ConfirmPrinted
  gives MOX_CONFIRM_* (or a negative MOX_REPLY_* code): call it once a whole job has been sent. }
function QueryPrinterStatus(Kind: LongInt; Handle, TimeoutMs: LongWord;
  var Status: TMoxPrinterStatus): LongInt; stdcall; external MoxLibrary;
function ConfirmPrinted(Kind: LongInt; Handle, TimeoutMs: LongWord;
  var Status: TMoxPrinterStatus): LongInt; stdcall; external MoxLibrary;
function ReadAutomaticStatus(Kind: LongInt; Handle, TimeoutMs: LongWord;
  var Status: TMoxPrinterStatus): LongInt; stdcall; external MoxLibrary;

{ The address ConnectNetPort takes, from dotted text such as '192.168.1.100'. }
function Ipv4Address(const Text: string): LongWord;

implementation

uses
  SysUtils;

function Ipv4Address(const Text: string): LongWord;
var
  Rest: string;
  Dot, Octet: Integer;
begin
  Result := 0;
  Rest := Text + '.';
  repeat
    Dot := Pos('.', Rest);
    Octet := StrToInt(Copy(Rest, 1, Dot - 1));
    if (Octet < 0) or (Octet > 255) then raise EConvertError.Create(Text + ' is no IPv4 address');
    Result := (Result shl 8) or LongWord(Octet);
    Delete(Rest, 1, Dot);
  until Rest = '';
end;

end.
