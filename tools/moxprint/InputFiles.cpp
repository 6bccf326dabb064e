#include "moxprint/InputFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "moxprint/Failures.h"

namespace mox::print {

std::string ReadInputFile(const std::string& option, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    if (file) contents << file.rdbuf();
    if (!file || file.bad()) {
        throw UsageError(option + " " + path + ": cannot read the file (" + std::strerror(errno) +
                         "); give the path of a file that exists");
    }
    return contents.str();
}

}  // namespace mox::print
