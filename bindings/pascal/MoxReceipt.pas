{ The exports of MoxReceipt as declared in MoxReceipt.h, for Delphi and Free Pascal, and
  TMoxReceipt, a class around one builder that raises EMoxReceipt on a failure.

  The Windows DLL is 32-bit: build the program for Win32. On Linux the same unit links
  libMoxReceipt.so (fpc -Fl<folder of the library>). Narrow text is UTF-8 (PAnsiChar of a
  UTF8String); TMoxReceipt sends text and rows through the UTF-16 calls. The library is bound
  when the program loads: every export here must be in it. }
unit MoxReceipt;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

interface

uses
  SysUtils;

const
{$IFDEF MSWINDOWS}
  MoxReceiptLibrary = 'MoxReceipt.dll';
{$ELSE}
  MoxReceiptLibrary = 'MoxReceipt';
{$ENDIF}

type
  { An opaque builder, made by MoxReceiptCreate and freed by MoxReceiptDestroy. }
  PMoxReceipt = type Pointer;

const
  MOX_RECEIPT_OK = 0;
  MOX_RECEIPT_NO_BUILDER = -1;
  MOX_RECEIPT_NULL_ARGUMENT = -2;
  MOX_RECEIPT_UNKNOWN_PROFILE = -3;
  MOX_RECEIPT_BAD_SIZE = -4;
  MOX_RECEIPT_BAD_VALUE = -5;
  MOX_RECEIPT_BAD_TEXT = -6;
  MOX_RECEIPT_BUFFER_TOO_SMALL = -7;
  MOX_RECEIPT_NOT_SUPPORTED = -8;
  MOX_RECEIPT_BAD_KIND = -9;
  MOX_RECEIPT_PORT_FAILED = -10;
  MOX_RECEIPT_NO_MEMORY = -11;
  MOX_RECEIPT_NO_COLUMNS = -12;
  MOX_RECEIPT_NO_FILE = -13;
  MOX_RECEIPT_BAD_IMAGE = -14;
  MOX_RECEIPT_BAD_DATA = -15;
  MOX_RECEIPT_TOO_LONG = -16;

  MOX_RECEIPT_BOLD = $01;
  MOX_RECEIPT_UNDERLINE = $02;
  MOX_RECEIPT_DOUBLE_UNDERLINE = $04;
  MOX_RECEIPT_REVERSE = $08;
  MOX_RECEIPT_FONT_B = $10;
  MOX_RECEIPT_UPSIDE_DOWN = $20;

  MOX_RECEIPT_ALIGN_LEFT = 0;
  MOX_RECEIPT_ALIGN_CENTRE = 1;
  MOX_RECEIPT_ALIGN_RIGHT = 2;

  MOX_RECEIPT_RULE_SINGLE = 1;
  MOX_RECEIPT_RULE_DOUBLE = 2;

  MOX_RECEIPT_CUT_FULL = 0;
  MOX_RECEIPT_CUT_PARTIAL = 1;

  MOX_RECEIPT_DITHER_FLOYD_STEINBERG = 0;
  MOX_RECEIPT_DITHER_ATKINSON = 1;
  MOX_RECEIPT_DITHER_ORDERED = 2;
  MOX_RECEIPT_DITHER_THRESHOLD = 3;

  MOX_RECEIPT_QR_LEVEL_L = 0;
  MOX_RECEIPT_QR_LEVEL_M = 1;
  MOX_RECEIPT_QR_LEVEL_Q = 2;
  MOX_RECEIPT_QR_LEVEL_H = 3;

  MOX_RECEIPT_BARCODE_UPC_A = 0;
  MOX_RECEIPT_BARCODE_UPC_E = 1;
  MOX_RECEIPT_BARCODE_EAN13 = 2;
  MOX_RECEIPT_BARCODE_EAN8 = 3;
  MOX_RECEIPT_BARCODE_CODE39 = 4;
  MOX_RECEIPT_BARCODE_ITF = 5;
  MOX_RECEIPT_BARCODE_CODABAR = 6;
  MOX_RECEIPT_BARCODE_CODE93 = 7;
  MOX_RECEIPT_BARCODE_CODE128 = 8;

  MOX_RECEIPT_DIGITS_BELOW = 0;
  MOX_RECEIPT_DIGITS_NONE = 1;
  MOX_RECEIPT_DIGITS_ABOVE = 2;
  MOX_RECEIPT_DIGITS_BOTH = 3;

function MoxReceiptCreate(ProfileName: PAnsiChar; var Builder: PMoxReceipt): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptDestroy(Builder: PMoxReceipt): LongInt; stdcall; external MoxReceiptLibrary;
function MoxReceiptReset(Builder: PMoxReceipt): LongInt; stdcall; external MoxReceiptLibrary;
function MoxReceiptLastError(Builder: PMoxReceipt): PAnsiChar; stdcall; external MoxReceiptLibrary;
function MoxReceiptSetStyle(Builder: PMoxReceipt; StyleBits: LongWord): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptSetSize(Builder: PMoxReceipt; Width, Height: LongWord): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptSetAlignment(Builder: PMoxReceipt; Alignment: LongInt): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptSetTextDrawing(Builder: PMoxReceipt; Enabled: LongInt): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptAddText(Builder: PMoxReceipt; Utf8Text: PAnsiChar): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptAddTextW(Builder: PMoxReceipt; Utf16Text: PWideChar): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptSetColumns(Builder: PMoxReceipt; Count: LongWord; Widths: PLongWord;
  Alignments: PLongInt): LongInt; stdcall; external MoxReceiptLibrary;
function MoxReceiptAddRow(Builder: PMoxReceipt; Utf8Cells: PPAnsiChar): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptAddRowW(Builder: PMoxReceipt; Utf16Cells: PPWideChar): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptAddRule(Builder: PMoxReceipt; Kind: LongInt): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptFeed(Builder: PMoxReceipt; Lines: LongWord): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptCut(Builder: PMoxReceipt; Mode: LongInt): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptOpenDrawer(Builder: PMoxReceipt; Pin, OnMs, OffMs: LongWord): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptAddRaw(Builder: PMoxReceipt; const Bytes; Length: LongWord): LongInt; stdcall;
  external MoxReceiptLibrary;
function MoxReceiptAddImageFile(Builder: PMoxReceipt; Path: PAnsiChar; WidthDots: LongWord;
  Dithering: LongInt): LongInt; stdcall; external MoxReceiptLibrary;
function MoxReceiptAddImageData(Builder: PMoxReceipt; const Bytes; Length, WidthDots: LongWord;
  Dithering: LongInt): LongInt; stdcall; external MoxReceiptLibrary;
function MoxReceiptAddImageGrey(Builder: PMoxReceipt; const Pixels; Width, Height, Stride,
  WidthDots: LongWord; Dithering: LongInt): LongInt; stdcall; external MoxReceiptLibrary;
function MoxReceiptAddQrCode(Builder: PMoxReceipt; Utf8Data: PAnsiChar; ModuleDots: LongWord;
  ErrorLevel: LongInt): LongInt; stdcall; external MoxReceiptLibrary;
function MoxReceiptAddPdf417(Builder: PMoxReceipt; Utf8Data: PAnsiChar;
  ModuleDots, ErrorLevel: LongWord): LongInt; stdcall; external MoxReceiptLibrary;
function MoxReceiptAddBarcode(Builder: PMoxReceipt; BarcodeType: LongInt; Data: PAnsiChar;
  ModuleDots, HeightDots: LongWord; Digits: LongInt): LongInt; stdcall; external MoxReceiptLibrary;
{ Buffer may be nil: then only Size is set. }
function MoxReceiptGetBytes(Builder: PMoxReceipt; Buffer: Pointer; Capacity: LongWord;
  var Size: LongWord): LongInt; stdcall; external MoxReceiptLibrary;
function MoxReceiptPrint(Builder: PMoxReceipt; Kind: LongInt; Handle: LongWord): LongInt; stdcall;
  external MoxReceiptLibrary;

type
  { A failed call: its name, its MOX_RECEIPT_ code and the library's words in Message. }
  EMoxReceipt = class(Exception)
  public
    Call: string;
    Code: LongInt;
    constructor Create(const ACall: string; ACode: LongInt; const Words: UTF8String);
  end;

  { One builder; Free frees it. The methods raise EMoxReceipt when the library refuses. }
  TMoxReceipt = class
  private
    FBuilder: PMoxReceipt;
    FColumns: Integer;
    function Check(const Call: string; Code: LongInt): LongInt;
  public
    { Profile '' is the generic printer. }
    constructor Create(const Profile: UTF8String = '');
    destructor Destroy; override;
    procedure Style(Bits: LongWord);
    procedure Size(Width, Height: LongWord);
    procedure Align(Alignment: LongInt);
    { Drawing of text no code table holds (on from the start and after Reset); off, such
      characters print as '?'. }
    procedure TextDrawing(Enabled: Boolean);
    { Returns how many characters printed as '?'. }
    function Text(const Line: UnicodeString): LongInt;
    procedure Columns(const Widths: array of LongWord; const Alignments: array of LongInt);
    function Row(const Cells: array of UnicodeString): LongInt;
    procedure Rule(Kind: LongInt = MOX_RECEIPT_RULE_SINGLE);
    procedure Feed(Lines: LongWord = 1);
    procedure Cut(Mode: LongInt = MOX_RECEIPT_CUT_FULL);
    procedure OpenDrawer(Pin: LongWord = 2; OnMs: LongWord = 100; OffMs: LongWord = 100);
    procedure Image(const Path: AnsiString; WidthDots: LongWord = 0;
      Dithering: LongInt = MOX_RECEIPT_DITHER_FLOYD_STEINBERG);
    procedure QrCode(const Data: UTF8String; ModuleDots: LongWord = 6;
      Level: LongInt = MOX_RECEIPT_QR_LEVEL_M);
    procedure Barcode(BarcodeType: LongInt; const Data: AnsiString; ModuleDots: LongWord = 2;
      HeightDots: LongWord = 80; Digits: LongInt = MOX_RECEIPT_DIGITS_BELOW);
    function Bytes: TBytes;
    { Sends the whole job to the open port Handle of Kind (MOX_KIND_ of MoxPrinterDll). }
    procedure PrintTo(Kind: LongInt; Handle: LongWord);
  end;

implementation

constructor EMoxReceipt.Create(const ACall: string; ACode: LongInt; const Words: UTF8String);
begin
  inherited Create(ACall + ' returned ' + IntToStr(ACode) + ': ' + string(Words));
  Call := ACall;
  Code := ACode;
end;

constructor TMoxReceipt.Create(const Profile: UTF8String);
var
  Name: PAnsiChar;
  Code: LongInt;
begin
  inherited Create;
  Name := nil;
  if Profile <> '' then Name := PAnsiChar(Profile);
  Code := MoxReceiptCreate(Name, FBuilder);
  if Code <> MOX_RECEIPT_OK then
    raise EMoxReceipt.Create('MoxReceiptCreate', Code, UTF8String(MoxReceiptLastError(nil)));
end;

destructor TMoxReceipt.Destroy;
begin
  if FBuilder <> nil then MoxReceiptDestroy(FBuilder);
  inherited Destroy;
end;

function TMoxReceipt.Check(const Call: string; Code: LongInt): LongInt;
begin
  if Code < 0 then
    raise EMoxReceipt.Create(Call, Code, UTF8String(MoxReceiptLastError(FBuilder)));
  Result := Code;
end;

procedure TMoxReceipt.Style(Bits: LongWord);
begin
  Check('MoxReceiptSetStyle', MoxReceiptSetStyle(FBuilder, Bits));
end;

procedure TMoxReceipt.Size(Width, Height: LongWord);
begin
  Check('MoxReceiptSetSize', MoxReceiptSetSize(FBuilder, Width, Height));
end;

procedure TMoxReceipt.Align(Alignment: LongInt);
begin
  Check('MoxReceiptSetAlignment', MoxReceiptSetAlignment(FBuilder, Alignment));
end;

procedure TMoxReceipt.TextDrawing(Enabled: Boolean);
begin
  Check('MoxReceiptSetTextDrawing', MoxReceiptSetTextDrawing(FBuilder, Ord(Enabled)));
end;

function TMoxReceipt.Text(const Line: UnicodeString): LongInt;
begin
  Result := Check('MoxReceiptAddTextW', MoxReceiptAddTextW(FBuilder, PWideChar(Line)));
end;

procedure TMoxReceipt.Columns(const Widths: array of LongWord; const Alignments: array of LongInt);
begin
  if Length(Widths) <> Length(Alignments) then
    raise EMoxReceipt.Create('MoxReceiptSetColumns', MOX_RECEIPT_BAD_SIZE,
      'the widths and the alignments differ in number');
  if Length(Widths) = 0 then
    raise EMoxReceipt.Create('MoxReceiptSetColumns', MOX_RECEIPT_BAD_SIZE, 'no columns');
  Check('MoxReceiptSetColumns', MoxReceiptSetColumns(FBuilder, Length(Widths), @Widths[0],
    @Alignments[0]));
  FColumns := Length(Widths);
end;

function TMoxReceipt.Row(const Cells: array of UnicodeString): LongInt;
var
  Pointers: array of PWideChar;
  Place: Integer;
begin
  { The library reads a cell for each column: fewer would have it read past the array. }
  if (FColumns > 0) and (Length(Cells) <> FColumns) then
    raise EMoxReceipt.Create('MoxReceiptAddRowW', MOX_RECEIPT_BAD_SIZE,
      UTF8String(Format('%d cells for %d columns', [Length(Cells), FColumns])));
  SetLength(Pointers, Length(Cells));
  for Place := 0 to High(Cells) do
    Pointers[Place] := PWideChar(Cells[Place]);
  if Length(Pointers) = 0 then SetLength(Pointers, 1);
  Result := Check('MoxReceiptAddRowW', MoxReceiptAddRowW(FBuilder, @Pointers[0]));
end;

procedure TMoxReceipt.Rule(Kind: LongInt);
begin
  Check('MoxReceiptAddRule', MoxReceiptAddRule(FBuilder, Kind));
end;

procedure TMoxReceipt.Feed(Lines: LongWord);
begin
  Check('MoxReceiptFeed', MoxReceiptFeed(FBuilder, Lines));
end;

procedure TMoxReceipt.Cut(Mode: LongInt);
begin
  Check('MoxReceiptCut', MoxReceiptCut(FBuilder, Mode));
end;

procedure TMoxReceipt.OpenDrawer(Pin, OnMs, OffMs: LongWord);
begin
  Check('MoxReceiptOpenDrawer', MoxReceiptOpenDrawer(FBuilder, Pin, OnMs, OffMs));
end;

procedure TMoxReceipt.Image(const Path: AnsiString; WidthDots: LongWord; Dithering: LongInt);
begin
  Check('MoxReceiptAddImageFile', MoxReceiptAddImageFile(FBuilder, PAnsiChar(Path), WidthDots,
    Dithering));
end;

procedure TMoxReceipt.QrCode(const Data: UTF8String; ModuleDots: LongWord; Level: LongInt);
begin
  Check('MoxReceiptAddQrCode', MoxReceiptAddQrCode(FBuilder, PAnsiChar(Data), ModuleDots, Level));
end;

procedure TMoxReceipt.Barcode(BarcodeType: LongInt; const Data: AnsiString;
  ModuleDots, HeightDots: LongWord; Digits: LongInt);
begin
  Check('MoxReceiptAddBarcode', MoxReceiptAddBarcode(FBuilder, BarcodeType, PAnsiChar(Data),
    ModuleDots, HeightDots, Digits));
end;

function TMoxReceipt.Bytes: TBytes;
var
  Size: LongWord;
begin
  Result := nil;
  Size := 0;
  Check('MoxReceiptGetBytes', MoxReceiptGetBytes(FBuilder, nil, 0, Size));
  SetLength(Result, Size);
  if Size > 0 then
    Check('MoxReceiptGetBytes', MoxReceiptGetBytes(FBuilder, @Result[0], Size, Size));
end;

procedure TMoxReceipt.PrintTo(Kind: LongInt; Handle: LongWord);
begin
  Check('MoxReceiptPrint', MoxReceiptPrint(FBuilder, Kind, Handle));
end;

end.
