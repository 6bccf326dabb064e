#include "receipt/Barcodes.h"

#include <zint.h>

#include <algorithm>
#include <array>

#include "MoxReceipt.h"

namespace mox::receipt {
namespace {

// n of GS k m n is one byte.
constexpr std::size_t MostDataBytes = 255;
constexpr std::string_view Digits = "0123456789";
constexpr std::string_view Code39Characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%";
constexpr std::string_view CodabarEnds = "ABCDabcd";
constexpr std::string_view CodabarCharacters = "0123456789-$:/.+";
constexpr char Code128Escape = '{';
constexpr unsigned char FirstPrintable = 32;
constexpr unsigned char FirstLowerCase = 96;
constexpr unsigned char LastAscii = 127;
// n of GS H for MOX_RECEIPT_DIGITS_BELOW, _NONE, _ABOVE and _BOTH.
constexpr std::array<char, 4> DigitsPositions{2, 0, 1, 3};

// What is wrong with the data, thrown from deep in a check to the call that made it.
struct Refusal {
    std::string words;
};

bool AllDigits(std::string_view data) {
    return std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The UPC/EAN check digit of the digits before it: weights 3 and 1 from the right.
char CheckDigit(std::string_view digits) {
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int weight = (digits.size() - i) % 2 == 1 ? 3 : 1;
        sum += (digits[i] - '0') * weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

void RefuseWrongCheckDigit(std::string_view body, char check, char given) {
    throw Refusal{"the check digit of " + std::string(body) + " is " + check + ", not " + given +
                  "; leave it out and it is computed"};
}

// length digits, or length + 1 with a check digit that must match. The body, without it.
std::string DigitsBody(std::string_view data, std::size_t length) {
    if (!AllDigits(data) || (data.size() != length && data.size() != length + 1)) {
        throw Refusal{"takes " + std::to_string(length) + " digits, or " +
                      std::to_string(length + 1) + " with the check digit"};
    }
    const std::string_view body = data.substr(0, length);
    const char check = CheckDigit(body);
    if (data.size() == length + 1 && data[length] != check) {
        RefuseWrongCheckDigit(body, check, data[length]);
    }
    return std::string(body);
}

// UPC-E's check digit is that of the UPC-A number it stands for.
std::string UpcAOfUpcE(std::string_view sevenDigits) {
    const char system = sevenDigits[0];
    const std::string d(sevenDigits.substr(1, 6));
    switch (d[5]) {
        case '0':
        case '1':
        case '2':
            return system + d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3);
        case '3':
            return system + d.substr(0, 3) + "00000" + d.substr(3, 2);
        case '4':
            return system + d.substr(0, 4) + "00000" + d[4];
        default:
            return system + d.substr(0, 5) + "0000" + d[5];
    }
}

// Six digits are number system 0; seven have the number system first, eight the check digit
// last too.
std::string UpcEBody(std::string_view data) {
    std::string digits(data);
    if (AllDigits(digits) && digits.size() == 6) digits = "0" + digits;
    if (!AllDigits(digits) || (digits.size() != 7 && digits.size() != 8)) {
        throw Refusal{
            "takes 6 digits, 7 with the number system (0 or 1) first, or 8 with the check digit "
            "last"};
    }
    if (digits[0] != '0' && digits[0] != '1') {
        throw Refusal{"the number system (the first of 7 or 8 digits) is 0 or 1, not " +
                      std::string(1, digits[0])};
    }
    const std::string body = digits.substr(0, 7);
    const char check = CheckDigit(UpcAOfUpcE(body));
    if (digits.size() == 8 && digits[7] != check) RefuseWrongCheckDigit(body, check, digits[7]);
    return body;
}

// Every character of data is in allowed; first is the position of data[0] in what was given.
void CheckCharacters(std::string_view data, std::string_view allowed,
                     const std::string& allowedWords, std::size_t first = 1) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (allowed.find(data[i]) == std::string_view::npos) {
            throw Refusal{"the character at " + std::to_string(first + i) +
                          " cannot be encoded; it takes " + allowedWords};
        }
    }
}

void CheckAscii(std::string_view data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) > LastAscii) {
            throw Refusal{"the character at " + std::to_string(i + 1) +
                          " is not ASCII; it takes ASCII text only"};
        }
    }
}

std::string Itf(std::string_view data) {
    CheckCharacters(data, Digits, "digits only");
    if (data.size() % 2 != 0) {
        throw Refusal{"takes an even number of digits; put a 0 in front: 0" + std::string(data)};
    }
    return std::string(data);
}

std::string Codabar(std::string_view data) {
    if (data.size() < 2 || CodabarEnds.find(data.front()) == std::string_view::npos ||
        CodabarEnds.find(data.back()) == std::string_view::npos) {
        throw Refusal{"starts and ends with A, B, C or D, as in A" + std::string(data) + "B"};
    }
    CheckCharacters(data.substr(1, data.size() - 2), CodabarCharacters,
                    "digits and - $ : / . + between its start and end letters", 2);
    return std::string(data);
}

// Code set C for runs of 4 or more digits (two a byte), B for other printable text, A where a
// control character comes; a '{' itself is written twice.
std::string Code128(std::string_view data) {
    CheckAscii(data);
    const auto digitRun = [&](std::size_t at) {
        std::size_t end = at;
        while (end < data.size() && data[end] >= '0' && data[end] <= '9') ++end;
        return end - at;
    };
    std::string out;
    char set = 0;
    const auto select = [&](char wanted) {
        if (set != wanted) out += std::string{Code128Escape, wanted};
        set = wanted;
    };
    for (std::size_t at = 0; at < data.size();) {
        std::size_t run = digitRun(at);
        if (run >= 4 || (run >= 2 && run == data.size() - at && set == 'C')) {
            run -= run % 2;
            select('C');
            for (std::size_t i = at; i < at + run; i += 2) {
                out += static_cast<char>((data[i] - '0') * 10 + (data[i + 1] - '0'));
            }
            at += run;
            continue;
        }
        const auto c = static_cast<unsigned char>(data[at]);
        if (c < FirstPrintable) {
            select('A');
        } else if (set != 'A' || c >= FirstLowerCase) {
            // Set A has no lower case; B has no control characters.
            select('B');
        }
        out += c == Code128Escape ? std::string(2, Code128Escape) : std::string(1, data[at]);
        ++at;
    }
    return out;
}

struct Symbology {
    const char* name;
    int zintSymbology;
    // The data as GS k takes them, and as zint does.
    CheckedBarcode (*check)(std::string_view data);
};

CheckedBarcode Same(std::string data) {
    return {.commandData = data, .zintData = data};
}

// UPC and EAN: zint takes the body and adds the check digit itself.
template <std::size_t Length>
CheckedBarcode WithCheckDigit(std::string_view data) {
    const std::string body = DigitsBody(data, Length);
    return {.commandData = body + CheckDigit(body), .zintData = body};
}

CheckedBarcode UpcE(std::string_view data) {
    const std::string body = UpcEBody(data);
    return {.commandData = body + CheckDigit(UpcAOfUpcE(body)), .zintData = body};
}

constexpr std::array<Symbology, 9> Symbologies{{
    {"UPC-A", BARCODE_UPCA, WithCheckDigit<11>},
    {"UPC-E", BARCODE_UPCE, UpcE},
    {"EAN13", BARCODE_EANX, WithCheckDigit<12>},
    {"EAN8", BARCODE_EANX, WithCheckDigit<7>},
    {"CODE39", BARCODE_CODE39,
     [](std::string_view data) {
         CheckCharacters(data, Code39Characters,
                         "digits, capital letters, space and - . $ / + % (the printer adds the "
                         "start and stop characters)");
         return Same(std::string(data));
     }},
    {"ITF", BARCODE_C25INTER, [](std::string_view data) { return Same(Itf(data)); }},
    {"CODABAR", BARCODE_CODABAR, [](std::string_view data) { return Same(Codabar(data)); }},
    {"CODE93", BARCODE_CODE93,
     [](std::string_view data) {
         CheckAscii(data);
         return Same(std::string(data));
     }},
    {"CODE128", BARCODE_CODE128,
     [](std::string_view data) {
         return CheckedBarcode{.commandData = Code128(data), .zintData = std::string(data)};
     }},
}};

// GS k's function B numbers follow the order of MOX_RECEIPT_BARCODE_.
constexpr std::uint8_t FirstSystem = 65;

}  // namespace

SymbolResult<CheckedBarcode> CheckBarcode(std::int32_t type, std::string_view data) {
    if (type < MOX_RECEIPT_BARCODE_UPC_A || type > MOX_RECEIPT_BARCODE_CODE128) {
        return SymbolFailure{MOX_RECEIPT_BAD_VALUE,
                             "barcode type " + std::to_string(type) + " is not 0 to 8"};
    }
    const Symbology& symbology = Symbologies[static_cast<std::size_t>(type)];
    const std::string name = symbology.name;
    if (data.empty()) return SymbolFailure{MOX_RECEIPT_BAD_DATA, name + ": no data"};
    CheckedBarcode barcode;
    try {
        barcode = symbology.check(data);
    } catch (const Refusal& refusal) {
        return SymbolFailure{MOX_RECEIPT_BAD_DATA, name + ": " + refusal.words};
    }
    if (barcode.commandData.size() > MostDataBytes) {
        return SymbolFailure{MOX_RECEIPT_TOO_LONG, name + ": the data take " +
                                                       std::to_string(barcode.commandData.size()) +
                                                       " bytes; a barcode takes at most " +
                                                       std::to_string(MostDataBytes)};
    }
    barcode.system = static_cast<std::uint8_t>(FirstSystem + type);
    barcode.zintSymbology = symbology.zintSymbology;
    return barcode;
}

std::string BarcodeCommands(const CheckedBarcode& barcode, std::uint32_t moduleDots,
                            std::uint32_t heightDots, std::int32_t digits) {
    constexpr char Gs = 0x1D;
    return std::string{Gs,
                       'H',
                       DigitsPositions[static_cast<std::size_t>(digits)],
                       Gs,
                       'h',
                       static_cast<char>(heightDots),
                       Gs,
                       'w',
                       static_cast<char>(moduleDots),
                       Gs,
                       'k',
                       static_cast<char>(barcode.system),
                       static_cast<char>(barcode.commandData.size())} +
           barcode.commandData;
}

}  // namespace mox::receipt
