#pragma once
// A fresh folder for the files and FIFOs a test opens as devices, removed with all it holds.

#include <string>
#include <string_view>

namespace mox::test {

class TempFolder {
  public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    std::string PathOf(std::string_view name) const;
    // A regular file holding contents; its path.
    std::string MakeFile(std::string_view name, std::string_view contents = {}) const;
    std::string MakeFifo(std::string_view name) const;

  private:
    std::string path_;
};

std::string ContentsOf(const std::string& path);
bool Exists(const std::string& path);

}  // namespace mox::test
