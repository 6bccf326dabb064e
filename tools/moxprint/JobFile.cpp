#include "moxprint/JobFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "moxprint/Failures.h"
#include "moxprint/JsonErrorWords.h"

namespace mox::print {
namespace {

using nlohmann::json;

// The keys that set the item's look; an item without them is plain, font A, size 1 x 1, left.
const std::map<std::string, std::function<void(TextLook&, const std::string&, const json&)>>&
LookKeys();

// One item being read: its place for messages, and its values checked for their types.
class ItemReader {
  public:
    ItemReader(std::string place, const json& item,
               const std::optional<std::filesystem::path>& folder)
        : place_(std::move(place)), item_(item), folder_(folder) {}

    std::string Where(const std::string& key) const { return place_ + " \"" + key + "\""; }
    const json& At(const std::string& key) const { return item_.at(key); }
    bool Has(const std::string& key) const { return item_.contains(key); }

    std::string String(const std::string& key) const {
        const json& value = At(key);
        if (!value.is_string()) throw Wrong(key, "a string");
        return value.get<std::string>();
    }
    // A string, or a whole number given as one.
    std::string Word(const std::string& key) const {
        const json& value = At(key);
        if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
        return String(key);
    }
    bool Boolean(const std::string& key) const {
        const json& value = At(key);
        if (!value.is_boolean()) throw Wrong(key, "true or false");
        return value.get<bool>();
    }
    std::vector<std::string> Strings(const std::string& key) const {
        const json& value = At(key);
        if (!value.is_array()) throw Wrong(key, "a list of strings");
        std::vector<std::string> strings;
        for (const json& element : value) {
            if (!element.is_string()) throw Wrong(key, "a list of strings");
            strings.push_back(element.get<std::string>());
        }
        return strings;
    }
    // A file named relative to the job file's folder.
    std::string Path(const std::string& key) const {
        if (!folder_)
            throw UsageError(Where(key) +
                             ": a job sent from elsewhere names no files on this "
                             "computer; give the bytes as a \"hex\" item instead");
        const std::filesystem::path path(String(key));
        return (path.is_absolute() ? path : *folder_ / path).string();
    }
    UsageError Wrong(const std::string& key, const std::string& wanted) const {
        return UsageError(Where(key) + " takes " + wanted + ", not " + At(key).dump());
    }

  private:
    std::string place_;
    const json& item_;
    const std::optional<std::filesystem::path>& folder_;
};

using ItemKind = std::function<void(ReceiptJob&, const ItemReader&, const std::string& key)>;

struct Kind {
    Kind(ItemKind adds, std::string takes = {})
        : add(std::move(adds)), extraKey(std::move(takes)) {}
    ItemKind add;
    // The key beside the item key and the look keys that this kind takes, if any.
    std::string extraKey;
};

const std::map<std::string, Kind>& Kinds() {
    using R = const ItemReader&;
    using K = const std::string&;
    static const std::map<std::string, Kind> kinds = {
        {"text", {[](ReceiptJob& job, R r, K k) { job.Text(r.Where(k), r.String(k)); }}},
        {"row", {[](ReceiptJob& job, R r, K k) { job.Row(r.Where(k), r.Strings(k)); }}},
        {"columns", {[](ReceiptJob& job, R r, K k) { job.Columns(r.Where(k), r.String(k)); }}},
        {"rule", {[](ReceiptJob& job, R r, K k) {
             job.Rule(r.Where(k), ParseRuleKind(r.Where(k), r.String(k)));
         }}},
        {"feed", {[](ReceiptJob& job, R r, K k) {
             job.Feed(r.Where(k), ParseFeedLines(r.Where(k), r.Word(k)));
         }}},
        {"cut", {[](ReceiptJob& job, R r, K k) {
             job.Cut(r.Where(k), ParsePartialCut(r.Where(k), r.String(k)));
         }}},
        {"drawer", {[](ReceiptJob& job, R r, K k) {
             job.Drawer(r.Where(k), ParseDrawerPin(r.Where(k), r.Word(k)));
         }}},
        {"hex", {[](ReceiptJob& job, R r, K k) { job.Hex(r.Where(k), r.String(k)); }}},
        {"file", {[](ReceiptJob& job, R r, K k) { job.File(r.Where(k), r.Path(k)); }}},
        {"image",
         {[](ReceiptJob& job, R r, K k) {
              const std::int32_t dithering =
                  r.Has("dither") ? ParseDithering(r.Where("dither"), r.String("dither"))
                                  : job.Settings().dithering;
              job.Image(r.Where(k), r.Path(k), dithering);
          },
          "dither"}},
        {"qr", {[](ReceiptJob& job, R r, K k) { job.Qr(r.Where(k), r.String(k)); }}},
        {"barcode", {[](ReceiptJob& job, R r, K k) {
             const json& barcode = r.At(k);
             if (!barcode.is_object() || barcode.size() != 2 || !barcode.contains("type") ||
                 !barcode.contains("data") || !barcode["type"].is_string() ||
                 !barcode["data"].is_string())
                 throw r.Wrong(k, "{\"type\": TYPE, \"data\": DATA}");
             job.Barcode(r.Where(k), barcode["type"].get<std::string>() + ":" +
                                         barcode["data"].get<std::string>());
         }}},
    };
    return kinds;
}

const std::map<std::string, std::function<void(TextLook&, const std::string&, const json&)>>&
LookKeys() {
    using L = TextLook&;
    using W = const std::string&;
    const auto text = [](W where, const json& value) {
        if (!value.is_string()) throw UsageError(where + " takes a string, not " + value.dump());
        return value.get<std::string>();
    };
    static const std::map<std::string, std::function<void(L, W, const json&)>> keys = {
        {"bold",
         [](L look, W where, const json& value) {
             if (!value.is_boolean())
                 throw UsageError(where + " takes true or false, not " + value.dump());
             look.bold = value.get<bool>();
         }},
        {"underline",
         [text](L look, W where, const json& value) {
             look.underline = value.is_boolean()
                                  ? (value.get<bool>() ? Underline::Single : Underline::None)
                                  : ParseUnderline(where, text(where, value));
         }},
        {"size", [text](L look, W where,
                        const json& value) { ParseSize(where, text(where, value), look); }},
        {"font", [text](L look, W where,
                        const json& value) { look.fontB = ParseFontB(where, text(where, value)); }},
        {"align",
         [text](L look, W where, const json& value) {
             look.alignment = ParseAlignment(where, text(where, value));
         }},
    };
    return keys;
}

std::string KindNames() {
    std::string names;
    for (const auto& [name, kind] : Kinds()) names += (names.empty() ? "" : ", ") + name;
    return names;
}

void AddItem(ReceiptJob& job, const ItemReader& reader, const json& item,
             const std::string& place) {
    if (!item.is_object())
        throw UsageError(place + " is " + item.dump() + "; an item is an object, such as " +
                         "{\"text\": \"Thank you\"}");
    const Kind* kind = nullptr;
    std::string kindKey;
    for (const auto& [key, value] : item.items()) {
        if (const auto found = Kinds().find(key); found != Kinds().end()) {
            if (kind != nullptr)
                throw UsageError(reader.Where(key) + ": the item is already \"" + kindKey +
                                 "\"; give each its own item");
            kind = &found->second;
            kindKey = key;
        }
    }
    if (kind == nullptr) throw UsageError(place + " has no item key; give one of " + KindNames());
    TextLook look;
    for (const auto& [key, value] : item.items()) {
        if (key == kindKey) continue;
        if (const auto found = LookKeys().find(key); found != LookKeys().end()) {
            found->second(look, reader.Where(key), value);
        } else if (key != kind->extraKey) {
            throw UsageError(reader.Where(key) + ": no such key for a \"" + kindKey +
                             "\" item; it takes bold, underline, size, font and align" +
                             (kind->extraKey.empty() ? "" : ", and " + kind->extraKey));
        }
    }
    job.Look() = look;
    kind->add(job, reader, kindKey);
}

// `folder`: where the items' files are; none for a job that may name no files.
void AddItems(ReceiptJob& job, std::istream& in, const std::string& where,
              const std::optional<std::filesystem::path>& folder) {
    std::size_t items = 0;
    bool listStarted = false;
    // Each item is taken as soon as it is read and then dropped, so that the parser holds one
    // item at a time however long the receipt.
    const json::parser_callback_t take = [&](int depth, json::parse_event_t event, json& parsed) {
        if (depth == 0 && event == json::parse_event_t::array_start) listStarted = true;
        if (depth == 0 && !listStarted &&
            (event == json::parse_event_t::object_start || event == json::parse_event_t::value))
            throw UsageError(where + "a job file is a list of items, [{\"text\": \"...\"}, ...]");
        // An item ends as an object, a nested list or a single value one level down.
        if (depth == 1 &&
            (event == json::parse_event_t::object_end || event == json::parse_event_t::array_end ||
             event == json::parse_event_t::value)) {
            const std::string place = where + "item " + std::to_string(++items);
            AddItem(job, ItemReader(place, parsed, folder), parsed, place);
            return false;
        }
        return true;
    };
    try {
        // The items were taken one by one: what is left is the empty list.
        const json left = json::parse(in, take);
    } catch (const json::exception& error) {
        throw UsageError(where + JsonErrorWords(error.what()));
    }
    if (items == 0) throw UsageError(where + "the list has no items; give at least one");
}

}  // namespace

void AddJobFile(ReceiptJob& job, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("--job " + path + ": cannot read the file (" + std::strerror(errno) +
                         "); give the path of a job file that exists");
    AddItems(job, in, "--job " + path + ": ", std::filesystem::path(path).parent_path());
}

void AddJobText(ReceiptJob& job, std::string_view text, const std::string& where) {
    std::istringstream in{std::string(text)};
    AddItems(job, in, where, std::nullopt);
}

}  // namespace mox::print
