#pragma once
// One decoded piece of an ESC/POS byte stream: a run of text, a control byte or a command with
// its parameters, as the bytes arrived.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mox::escpos {

enum class CommandId : std::uint8_t {
    Text,
    Nul,
    HorizontalTab,
    LineFeed,
    FormFeed,
    CarriageReturn,
    Cancel,
    // DLE
    RealTimeStatus,
    RealTimeRequest,
    RealTimeCommand,
    // ESC
    PrintMode,
    RightSpacing,
    AbsolutePosition,
    UserCharacterSet,
    DefineUserCharacters,
    BitImage,
    Underline,
    DefaultLineSpacing,
    LineSpacing,
    SelectPeripheral,
    CancelUserCharacter,
    Initialize,
    TabPositions,
    Bold,
    DoubleStrike,
    FeedUnits,
    PageMode,
    Font,
    InternationalSet,
    StandardMode,
    PrintDirection,
    Rotate,
    PrintArea,
    RelativePosition,
    Align,
    PaperSensor,
    FeedLines,
    DrawerPulse,
    CodeTable,
    UpsideDown,
    PagePrint,
    Buzzer,
    TwoDimensionalCode,
    PrintColor,
    ReverseFeed,
    LegacyPartialCut,
    EscExtendedFunction,
    // FS
    KanjiMode,
    KanjiModeOn,
    KanjiUnderline,
    KanjiModeOff,
    DefineKanji,
    KanjiCodeSystem,
    KanjiSpacing,
    KanjiQuadruple,
    NvImagePrint,
    NvImageDefine,
    KanjiExtendedFunction,
    // GS
    CharacterSize,
    AbsoluteVerticalPosition,
    SymbolFunction,
    GraphicsFunction,
    ExtendedFunction,
    ExtendedGraphicsFunction,
    DefineDownloadedImage,
    PrintDownloadedImage,
    Macro,
    Reverse,
    HeadControl,
    HriPosition,
    PrinterId,
    LeftMargin,
    MotionUnits,
    LineStartPosition,
    Cut,
    PrintAreaWidth,
    RelativeVerticalPosition,
    ExecuteMacro,
    AutomaticStatusBack,
    Smoothing,
    HriFont,
    MaintenanceCounter,
    BarcodeHeight,
    Barcode,
    TransmitStatus,
    RasterImage,
    BarcodeWidth,
    SymbolType,
    // Bytes this decoder has no rule for, and a command the stream ended inside.
    Unknown,
    Truncated,
};

struct Command {
    CommandId id;
    // Of the first byte, counted from the start of the stream.
    std::uint64_t offset = 0;
    // The whole command: prefix, selector and parameters.
    std::vector<std::uint8_t> bytes;
    // Of a Truncated command longer than one command may hold: the bytes after `bytes` that
    // were received and passed over.
    std::uint64_t dropped = 0;

    // The bytes of the stream the command covers.
    std::uint64_t Length() const { return bytes.size() + dropped; }

    // The byte at index i of the command; 0 past its end.
    std::uint8_t At(std::size_t i) const { return i < bytes.size() ? bytes[i] : 0; }
    // The little-endian 16-bit value at index i.
    std::uint32_t Word(std::size_t i) const { return At(i) | (At(i + 1) << 8); }
};

// The command's mnemonic, such as "ESC @" or "GS v 0"; "text" for text.
std::string CommandName(const Command& command);

// For a function of ESC (, FS ( or GS ( that the printer does not know and passed over by its
// length: a note that says so; else empty.
std::string UnknownFunctionNote(const Command& command);

}  // namespace mox::escpos
