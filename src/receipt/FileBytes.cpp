#include "receipt/FileBytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace mox::receipt {

FileBytes ReadFileBytes(const char* utf8Path) {
    const auto* begin = reinterpret_cast<const char8_t*>(utf8Path);
    const std::filesystem::path path(
        std::u8string(begin, begin + std::char_traits<char>::length(utf8Path)));
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return {{}, "it is a folder"};
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const bool exists = std::filesystem::exists(path, error);
        return {{}, exists ? "it cannot be opened" : "no such file"};
    }
    FileBytes read;
    read.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) return {{}, "reading it failed"};
    return read;
}

}  // namespace mox::receipt
