// The compiled-in profile table against the data it was generated from, read here at test time.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "profiles/PrinterProfiles.h"

namespace mox::profiles {
namespace {

using nlohmann::json;

json ReadData(const std::string& file) {
    std::ifstream in(std::string(MOX_PROFILE_DATA_DIR) + "/" + file);
    EXPECT_TRUE(in) << file << " cannot be read";
    return json::parse(in);
}

const json& Database() {
    static const json data = ReadData("capabilities.json");
    return data;
}

const json& OurFacts() {
    static const json data = ReadData("moxprint.json");
    return data;
}

unsigned WindowsPage(const std::string& encoding) {
    const json& pages = OurFacts()["windowsCodePages"];
    return pages.contains(encoding) ? pages[encoding].get<unsigned>() : 0;
}

const PrinterProfile& Found(const std::string& name) {
    const PrinterProfile* p = FindProfile(name);
    if (!p) throw std::runtime_error("no profile " + name);
    return *p;
}

// Models whose every fact the table takes from the database as it stands.
class DatabaseModelTest : public testing::TestWithParam<const char*> {};

TEST_P(DatabaseModelTest, TheTableSaysWhatTheDatabaseSays) {
    const std::string name = GetParam();
    const json& listed = Database()["profiles"][name];
    const PrinterProfile& p = Found(name);
    EXPECT_EQ(p.model, listed["name"].get<std::string>());
    EXPECT_EQ(p.maker, listed["vendor"].get<std::string>());
    EXPECT_EQ(p.printWidthDots, listed["media"]["width"]["pixels"].get<int>());
    EXPECT_DOUBLE_EQ(p.paperWidthMm, listed["media"]["width"]["mm"].get<double>());
    if (listed["media"].contains("dpi")) {
        EXPECT_NEAR(p.dotsPerMm, listed["media"]["dpi"].get<double>() / 25.4, 1e-9);
    }

    ASSERT_EQ(p.fonts.size(), listed["fonts"].size());
    for (std::size_t i = 0; i < p.fonts.size(); ++i) {
        const json& font = listed["fonts"][std::to_string(i)];
        EXPECT_EQ(p.fonts[i].name, font["name"].get<std::string>());
        EXPECT_EQ(p.fonts[i].columns, font["columns"].get<int>());
    }

    std::set<int> numbers;
    for (const auto& [number, encoding] : listed["codePages"].items())
        numbers.insert(std::stoi(number));
    ASSERT_EQ(p.codeTables.size(), numbers.size());
    for (const CodeTable& table : p.codeTables) {
        const std::string encoding =
            listed["codePages"][std::to_string(table.number)].get<std::string>();
        EXPECT_EQ(table.encoding, encoding) << "ESC t " << int(table.number);
        EXPECT_EQ(table.windowsCodePage, WindowsPage(encoding)) << "ESC t " << int(table.number);
    }

    const json& f = listed["features"];
    EXPECT_EQ(p.commands.qr, f["qrCode"].get<bool>());
    EXPECT_EQ(p.commands.pdf417, f["pdf417Code"].get<bool>());
    EXPECT_EQ(p.commands.rasterImage, f["bitImageRaster"].get<bool>());
    EXPECT_EQ(p.commands.graphics, f["graphics"].get<bool>());
    EXPECT_EQ(p.commands.bitImage, f["bitImageColumn"].get<bool>());
    EXPECT_EQ(p.commands.fullCut, f["paperFullCut"].get<bool>());
    EXPECT_EQ(p.commands.partialCut, f["paperPartCut"].get<bool>());
    // No fact of ours for these: the pins ESC p drives are the assumed ones, and say so.
    EXPECT_EQ(p.drawerPin2 && p.drawerPin5, f["pulseStandard"].get<bool>());
    EXPECT_NE(p.assumed.find("drawer pins"), std::string_view::npos);
}

INSTANTIATE_TEST_SUITE_P(NamedModels, DatabaseModelTest,
                         testing::Values("TM-T88V", "CT-S651", "ZJ-5870", "TH230", "NT-5890K",
                                         "TM-U220B", "Sunmi-V2"));

TEST(ProfileTableTest, EveryModelWithAKnownWidthIsInTheTableAndOursOverTheDatabase) {
    const json& models = OurFacts()["models"];
    for (const auto& [name, listed] : Database()["profiles"].items()) {
        const bool ourWidth = models.contains(name) && models[name].contains("media");
        if (!listed["media"]["width"].value("pixels", json()).is_number() && !ourWidth) continue;
        const PrinterProfile* p = FindProfile(name);
        ASSERT_NE(p, nullptr) << name;
        if (ourWidth) {
            EXPECT_EQ(p->printWidthDots, models[name]["media"]["dots"].get<int>()) << name;
        }
        if (models.contains(name) && models[name].contains("fonts")) {
            const json& fonts = models[name]["fonts"];
            ASSERT_EQ(p->fonts.size(), fonts.size()) << name;
            for (std::size_t i = 0; i < fonts.size(); ++i)
                EXPECT_EQ(p->fonts[i].columns, fonts[i][0].get<int>()) << name;
        }
    }
}

TEST(ProfileTableTest, EveryProfileHasSaneWidthsFontsAndCodeTables) {
    const json& encodings = Database()["encodings"];
    for (const PrinterProfile& p : AllProfiles()) {
        SCOPED_TRACE(std::string(p.name));
        EXPECT_GT(p.printWidthDots, 0);
        EXPECT_GT(p.paperWidthMm, 0);
        EXPECT_GT(p.dotsPerMm, 0);
        // The print line fits on the paper, a rounding aside.
        EXPECT_LE(p.printWidthDots / p.dotsPerMm, p.paperWidthMm + 1.0);

        ASSERT_FALSE(p.fonts.empty());
        const int fontA = p.fonts[0].columns;
        for (const FontColumns& font : p.fonts) {
            ASSERT_GT(font.columns, 0) << font.name;
            // From a 5-dot display cell to a 32-dot double-byte one.
            const double cell = double(p.printWidthDots) / font.columns;
            EXPECT_GE(cell, 5.0) << font.name;
            EXPECT_LE(cell, 32.0) << font.name;
            // The other Latin fonts are narrower than Font A, Kanji wider.
            if (font.name == "Kanji")
                EXPECT_LE(font.columns, fontA);
            else
                EXPECT_GE(font.columns, fontA) << font.name;
        }

        ASSERT_FALSE(p.codeTables.empty());
        int previous = -1;
        for (const CodeTable& table : p.codeTables) {
            EXPECT_GT(int(table.number), previous) << "tables out of order or twice";
            previous = table.number;
            EXPECT_TRUE(encodings.contains(std::string(table.encoding)))
                << "ESC t " << int(table.number) << ": " << table.encoding;
            EXPECT_EQ(table.windowsCodePage, WindowsPage(std::string(table.encoding)));
        }
        for (const IdAnswer& answer : p.idAnswers) {
            if (answer.n < 65)
                EXPECT_EQ(answer.bytes.size(), 1u) << int(answer.n);
            else
                EXPECT_TRUE(answer.bytes.front() == '_' && answer.bytes.back() == '\0');
        }
    }
}

TEST(ProfileTableTest, TheGenericProfileIsTheOneDefault) {
    const std::string name = OurFacts()["defaultProfile"].get<std::string>();
    EXPECT_EQ(DefaultProfile().name, name);
    int defaults = 0;
    for (const PrinterProfile& p : AllProfiles()) defaults += p.isDefault ? 1 : 0;
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(FindProfile("DEFAULT"), &DefaultProfile()) << "names are found letter case aside";
    EXPECT_EQ(FindProfile("TM-T88"), nullptr) << "only a whole name is found";
    EXPECT_EQ(FindProfile(""), nullptr);
}

}  // namespace
}  // namespace mox::profiles
