// How names become devices: the \\.\ prefix, COMn and LPTn against other names, and narrow
// names read in the thread's locale.

#include <locale.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/integration/LibraryTest.h"
#include "tests/support/TempFolder.h"

namespace mox::test {
namespace {

// Runs the test in a folder of its own, so that relative names reach only its files.
class WorkingFolder {
  public:
    explicit WorkingFolder(const std::string& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    ~WorkingFolder() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

class ThreadLocale {
  public:
    explicit ThreadLocale(const char* name)
        : locale_(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr))) {
        if (locale_ != static_cast<locale_t>(nullptr)) previous_ = uselocale(locale_);
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;
    ~ThreadLocale() {
        if (locale_ == static_cast<locale_t>(nullptr)) return;
        uselocale(previous_);
        freelocale(locale_);
    }

    bool IsAvailable() const { return locale_ != static_cast<locale_t>(nullptr); }

  private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

// Opens with the parallel call, which hands the name on without a prefix of its own.
bool OpensAsParallelPort(const std::string& name) {
    const int32_t port = OpenLptW(name.c_str());
    return port > 0 && CloseLpt(port) == 1;
}

class DeviceNameTest : public LibraryTest {
  protected:
    TempFolder folder_;
};

TEST_F(DeviceNameTest, DevicePrefixIsRemovedOnce) {
    const std::string path = folder_.MakeFile("printer");
    EXPECT_TRUE(OpensAsParallelPort("\\\\.\\" + path));
    EXPECT_FALSE(OpensAsParallelPort("\\\\.\\\\\\.\\" + path));
}

struct NameCase {
    const char* name;
    bool opensFileOfThatName;
};

class PortNameTest : public DeviceNameTest, public ::testing::WithParamInterface<NameCase> {};

// A file named like a port lies beside the test; only a name that is no port reaches it.
TEST_P(PortNameTest, PortNamesMeanDevicesOtherNamesPaths) {
    if (Exists("/dev/ttyS1") || Exists("/dev/lp0")) {
        GTEST_SKIP() << "this machine has the devices COM2 or LPT1 stand for";
    }
    const NameCase& c = GetParam();
    folder_.MakeFile(c.name);
    const WorkingFolder inFolder(folder_.PathOf(""));
    EXPECT_EQ(OpensAsParallelPort(c.name), c.opensFileOfThatName);
    const int32_t serial = OpenComW(c.name, 9600, 0, 8, 1, 0);
    EXPECT_EQ(serial > 0, c.opensFileOfThatName);
    if (serial > 0) CloseCom(serial);
}

INSTANTIATE_TEST_SUITE_P(Names, PortNameTest,
                         ::testing::Values(NameCase{"COM2", false}, NameCase{"com2", false},
                                           NameCase{"LPT1", false}, NameCase{"Lpt1", false},
                                           NameCase{"COM257", true}, NameCase{"COM0", true},
                                           NameCase{"COM02", true}, NameCase{"LPT", true}),
                         [](const auto& info) { return info.param.name; });

struct LocaleCase {
    const char* name;
    const char* locale;
    bool opens;
};

class NameLocaleTest : public DeviceNameTest, public ::testing::WithParamInterface<LocaleCase> {};

// The bytes of a narrow name are text in the thread's character set; a UTF-8 file name opens
// only where that set is UTF-8.
TEST_P(NameLocaleTest, NarrowNamesAreReadInTheThreadLocale) {
    const LocaleCase& c = GetParam();
    const ThreadLocale locale(c.locale);
    if (!locale.IsAvailable()) GTEST_SKIP() << c.locale << " is not installed";
    const std::string path = folder_.MakeFile(
        "pr\xC3\xBC"
        "fung");
    EXPECT_EQ(OpensAsParallelPort(path), c.opens);
}

INSTANTIATE_TEST_SUITE_P(Locales, NameLocaleTest,
                         ::testing::Values(LocaleCase{"Utf8", "C.UTF-8", true},
                                           LocaleCase{"Ascii", "C", false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace mox::test
