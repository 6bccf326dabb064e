/*
 * Turns the TYPE:DATA text of --barcode into the GS k command that prints it. ParseBarcode splits
 * the text, looks the type up in the table of symbologies and calls that entry's encoder, which
 * checks the data and returns it in the printer's form. BarcodeCommand then puts the command
 * header before those bytes. Input that does not fit ends in a UsageError, mostly through Refuse,
 * so an encoder that returns has accepted its data. The table is the only thing kept between
 * calls, and it does not change once built.
 */
#include "moxprint/BarcodeData.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

// n of GS k m n is one byte.
constexpr std::size_t MostDataBytes = 255;

// Does not return, so the code after a failed check may index and cut the data as if the check had
// passed.
[[noreturn]] void Refuse(const std::string& type, const std::string& what) {
    throw UsageError("--barcode " + type + ": " + what);
}

// True for empty data too, so callers check the length as well.
bool AllDigits(std::string_view data) {
    return std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The UPC/EAN check digit of the digits before it: weights 3 and 1 from the right.
char CheckDigit(std::string_view digits) {
    // For 400638133393 the weighted sum is 89, and 10 - 9 gives 1. The outer % 10 turns the 10 of
    // a sum ending in 0 into 0.
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int weight = (digits.size() - i) % 2 == 1 ? 3 : 1;
        sum += (digits[i] - '0') * weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// `length` digits without the check digit, or `length` + 1 with a check digit that must match.
std::string WithCheckDigit(const std::string& type, std::string_view data, std::size_t length) {
    // The length is settled before anything is cut out of the data; the check digit is then
    // computed from the first `length` digits in either case.
    if (!AllDigits(data) || (data.size() != length && data.size() != length + 1)) {
        Refuse(type, "takes " + std::to_string(length) + " digits, or " +
                         std::to_string(length + 1) + " with the check digit, not '" +
                         std::string(data) + "'");
    }
    const char check = CheckDigit(data.substr(0, length));
    if (data.size() == length + 1 && data[length] != check) {
        Refuse(type, "the check digit of " + std::string(data.substr(0, length)) + " is " + check +
                         ", not " + data[length] + "; give " + std::string(data.substr(0, length)) +
                         " and it is computed");
    }
    // The result has `length` + 1 digits whichever form was typed: EAN8 data of 7 or 8 digits
    // gives 8.
    return std::string(data.substr(0, length)) + check;
}

// UPC-E's check digit is that of the UPC-A number it stands for.
std::string UpcAOfUpcE(std::string_view sevenDigits) {
    // Takes the number system and six digits, without a check digit. The last of the six tells
    // where the zeros were left out, and each case restores ten digits behind the number system,
    // eleven in all: 0123456 ends in 6 and becomes 01234500006.
    const char s = sevenDigits[0];
    const std::string_view d = sevenDigits.substr(1, 6);
    std::string body;
    switch (d[5]) {
        case '0':
        case '1':
        case '2':
            body = std::string(d.substr(0, 2)) + d[5] + "0000" + std::string(d.substr(2, 3));
            break;
        case '3':
            body = std::string(d.substr(0, 3)) + "00000" + std::string(d.substr(3, 2));
            break;
        case '4':
            body = std::string(d.substr(0, 4)) + "00000" + d[4];
            break;
        default:
            body = std::string(d.substr(0, 5)) + "0000" + d[5];
            break;
    }
    return s + body;
}

// 123456 becomes 0123456, whose UPC-A form 01234500006 has the check digit 5, so 01234565 is
// returned. The result has eight digits for each accepted length.
std::string UpcE(const std::string& type, std::string_view data) {
    std::string digits(data);
    // Six digits are number system 0.
    if (AllDigits(digits) && digits.size() == 6) digits = "0" + digits;
    if (!AllDigits(digits) || (digits.size() != 7 && digits.size() != 8)) {
        Refuse(type,
               "takes 6 digits, 7 with the number system (0 or 1) first, or 8 with the "
               "check digit too, not '" +
                   std::string(data) + "'");
    }
    // Also keeps out eight digits that start with another number system, before a check digit is
    // worked out for them.
    if (digits[0] != '0' && digits[0] != '1')
        Refuse(type, "the number system (the first of 7 or 8 digits) is 0 or 1, not " +
                         std::string(1, digits[0]));
    const char check = CheckDigit(UpcAOfUpcE(std::string_view(digits).substr(0, 7)));
    if (digits.size() == 8 && digits[7] != check) {
        Refuse(type, "the check digit of " + digits.substr(0, 7) + " is " + check + ", not " +
                         digits[7] + "; give " + digits.substr(0, 7) + " and it is computed");
    }
    return digits.substr(0, 7) + check;
}

// Every character of `data` is in `allowed`; `first` is the position of data[0] in what was
// typed.
void CheckCharacters(const std::string& type, std::string_view data, std::string_view allowed,
                     const std::string& allowedWords, std::size_t first = 1) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (allowed.find(data[i]) == std::string_view::npos) {
            Refuse(type, "'" + std::string(1, data[i]) + "' at " + std::to_string(first + i) +
                             " cannot be encoded; it takes " + allowedWords);
        }
    }
}

// Stops at the first byte above 127. What comes before it is ASCII, one byte a character, so the
// position reported is also right for UTF-8 text.
void CheckAscii(const std::string& type, std::string_view data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Where char is signed, such a byte is negative and would pass the comparison without the
        // cast.
        if (static_cast<unsigned char>(data[i]) > 127)
            Refuse(type, "the character at " + std::to_string(i + 1) +
                             " is not ASCII; it takes ASCII text only");
    }
}

constexpr std::string_view Digits = "0123456789";

// Lower case is refused rather than raised, and so is a typed *, since the printer adds its own.
std::string Code39(const std::string& type, std::string_view data) {
    CheckCharacters(type, data, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%",
                    "digits, capital letters, space and - . $ / + % (the printer adds the *s)");
    return std::string(data);
}

std::string Itf(const std::string& type, std::string_view data) {
    CheckCharacters(type, data, Digits, "digits only");
    // ITF encodes digits in pairs, so an odd one would have no partner. The zero is suggested
    // rather than added, because it changes the data.
    if (data.size() % 2 != 0)
        Refuse(type, "takes an even number of digits; put a 0 in front: 0" + std::string(data));
    return std::string(data);
}

std::string Codabar(const std::string& type, std::string_view data) {
    const std::string_view ends = "ABCDabcd";
    // Two characters at least, or a single letter would count as both start and end.
    if (data.size() < 2 || ends.find(data.front()) == std::string_view::npos ||
        ends.find(data.back()) == std::string_view::npos) {
        Refuse(type, "starts and ends with A, B, C or D, as in A" + std::string(data) + "B");
    }
    // The start letter is cut off, so the first character checked here was typed second; the 2
    // keeps reported positions right. "AB" leaves nothing to check and passes.
    CheckCharacters(type, data.substr(1, data.size() - 2), "0123456789-$:/.+",
                    "digits and - $ : / . + between its start and end letters", 2);
    return std::string(data);
}

std::string Code93(const std::string& type, std::string_view data) {
    CheckAscii(type, data);
    return std::string(data);
}

// Code set C for runs of 4 or more digits (two a byte), B for other printable text, A where a
// control character comes. "{" written as "{{" in the printer's form.
std::string Code128(const std::string& type, std::string_view data) {
    // Pairs of digits become bytes 0 to 99, so the encoded data may hold NULs and is measured by
    // size(), not as a C string. "ABC1234" becomes {B A B C {C and the bytes 12 and 34, nine bytes
    // in all.
    CheckAscii(type, data);
    const auto digitRun = [&](std::size_t at) {
        std::size_t end = at;
        while (end < data.size() && data[end] >= '0' && data[end] <= '9') ++end;
        return end - at;
    };
    std::string out;
    char set = 0;
    // No set is selected at the start, so the first character puts a selection in front of the
    // data, and later ones do so only on a change.
    const auto select = [&](char wanted) {
        if (set != wanted) out += std::string("{") + wanted;
        set = wanted;
    };
    for (std::size_t at = 0; at < data.size();) {
        std::size_t run = digitRun(at);
        if (run >= 4 || (run >= 2 && run == data.size() - at && set == 'C')) {
            // Set C holds pairs only, so an odd last digit is left for the next turn: 12345 gives
            // {C 12 34, then {B 5. Pair bytes stay below "{", which is 123, and need no doubling.
            run -= run % 2;
            select('C');
            for (std::size_t i = at; i < at + run; i += 2)
                out += static_cast<char>((data[i] - '0') * 10 + (data[i + 1] - '0'));
            at += run;
            continue;
        }
        const auto c = static_cast<unsigned char>(data[at]);
        // Set A is kept through characters it shares with B, codes 32 to 95, which saves a
        // selection of two bytes each way. "{" is above them and so comes out in set B.
        if (c < 32) {
            select('A');
        } else if (set != 'A' || c >= 96) {
            // Set A has no lower case; B has no control characters.
            select('B');
        }
        out += c == '{' ? "{{" : std::string(1, static_cast<char>(c));
        ++at;
    }
    return out;
}

// `system` is the m of GS k. `encode` gets the type's name for its messages and the typed data,
// and returns the bytes to send.
struct Symbology {
    const char* name;
    std::uint8_t system;
    std::function<std::string(const std::string&, std::string_view)> encode;
};

// Built on the first call and returned by reference, so the begin() and end() that ParseBarcode
// takes from separate calls belong to one vector.
const std::vector<Symbology>& Symbologies() {
    static const std::vector<Symbology> table = {
        {"UPC-A", 65,
         [](const std::string& t, std::string_view d) { return WithCheckDigit(t, d, 11); }},
        {"UPC-E", 66, UpcE},
        {"EAN13", 67,
         [](const std::string& t, std::string_view d) { return WithCheckDigit(t, d, 12); }},
        {"EAN8", 68,
         [](const std::string& t, std::string_view d) { return WithCheckDigit(t, d, 7); }},
        {"CODE39", 69, Code39},
        {"ITF", 70, Itf},
        {"CODABAR", 71, Codabar},
        {"CODE93", 72, Code93},
        {"CODE128", 73, Code128},
    };
    return table;
}

// Upper case without dashes: "upc-a", "UPCA" and "UPC-A" are one type.
std::string TypeKey(std::string_view type) {
    std::string key;
    for (const char c : type)
        if (c != '-' && c != '_')
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

BarcodeData ParseBarcode(std::string_view typeAndData) {
    // The first colon ends the type; later ones belong to the data, as in CODABAR:A1:2B.
    const std::size_t colon = typeAndData.find(':');
    if (colon == std::string_view::npos) {
        throw UsageError(
            "--barcode takes TYPE:DATA, such as --barcode EAN13:400638133393; TYPE "
            "is one of " +
            std::string(BarcodeTypeNames));
    }
    const std::string key = TypeKey(typeAndData.substr(0, colon));
    const std::string_view data = typeAndData.substr(colon + 1);
    const auto found = std::find_if(Symbologies().begin(), Symbologies().end(),
                                    [&](const Symbology& s) { return TypeKey(s.name) == key; });
    if (found == Symbologies().end()) {
        throw UsageError("--barcode: unknown type '" + std::string(typeAndData.substr(0, colon)) +
                         "'; type one of " + BarcodeTypeNames);
    }
    // The encoders are called with at least one character.
    if (data.empty()) Refuse(found->name, "no data after the colon");
    BarcodeData barcode{found->name, found->system, found->encode(found->name, data)};
    // Measured after encoding, which can lengthen the data (CODE128 selections, "{{") or shorten
    // it (digit pairs).
    if (barcode.data.size() > MostDataBytes) {
        Refuse(found->name, "the data takes " + std::to_string(barcode.data.size()) +
                                " bytes; the printer takes at most " +
                                std::to_string(MostDataBytes));
    }
    return barcode;
}

// The length must fit its one byte, as ParseBarcode makes sure; 256 would be sent as 0. An EAN13
// code gives 1D 6B 43 0D and its 13 digits, 17 bytes.
std::vector<std::uint8_t> BarcodeCommand(const BarcodeData& barcode) {
    std::vector<std::uint8_t> out(4 + barcode.data.size());
    out[0] = 0x1D;
    out[1] = 'k';
    out[2] = barcode.system;
    out[3] = static_cast<std::uint8_t>(barcode.data.size());
    std::copy(barcode.data.begin(), barcode.data.end(), out.begin() + 4);
    return out;
}

}  // namespace mox::print
