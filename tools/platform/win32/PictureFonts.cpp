#include "platform/PictureFonts.h"

#include <windows.h>

#include <string_view>
#include <vector>

namespace mox::tools {
namespace {

// The build passes Debian's paths; the package carries the same files under their own names.
std::string_view FileName(std::string_view debianPath) {
    return debianPath.substr(debianPath.find_last_of('/') + 1);
}

std::string_view DebianPath(PictureFont font) {
    switch (font) {
        case PictureFont::Mono:
            return MOX_MONO_FONT;
        case PictureFont::MonoBold:
            return MOX_MONO_BOLD_FONT;
        case PictureFont::Cjk:
            break;
    }
    return MOX_CJK_FONT;
}

// In the ANSI code page; `lost` when it cannot hold every character.
std::string Ansi(const std::wstring& text, bool& lost) {
    BOOL replaced = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0,
                                         nullptr, &replaced);
    std::string narrow(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, narrow.data(), size,
                            nullptr, &replaced);
    lost = size <= 0 || replaced != FALSE;
    return narrow;
}

// The folder of the running program, with its final backslash. FreeType opens files by ANSI
// names, so a folder whose name the ANSI code page cannot hold goes by its short (8.3) name.
std::string ProgramFolder() {
    std::vector<wchar_t> path(MAX_PATH);
    DWORD size = 0;
    while ((size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size())
        path.resize(path.size() * 2);
    std::wstring folder(path.data(), size);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    bool lost = false;
    const std::string narrow = Ansi(folder, lost);
    if (!lost) return narrow;
    std::vector<wchar_t> shortPath(MAX_PATH);
    const DWORD shortSize = GetShortPathNameW(folder.c_str(), shortPath.data(), MAX_PATH);
    if (shortSize == 0 || shortSize >= MAX_PATH) return narrow;
    return Ansi(std::wstring(shortPath.data(), shortSize), lost);
}

}  // namespace

FontFile PictureFontFile(PictureFont font) {
    const std::string name(FileName(DebianPath(font)));
    return {ProgramFolder() + "fonts\\" + name,
            "it belongs in the fonts folder beside moxprint.exe; unpack the whole package again"};
}

}  // namespace mox::tools
