#include "IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/TempConfigHome.h"

namespace platform {
namespace {

TEST(IniFile, ReadsValuesWithoutRegardToCaseAndKeepsUnknownLines) {
    IniFile file = IniFile::parse(
        "; comment\r\n[Kelo Config]\r\nComm Port = 3\r\nthis line means "
        "nothing\r\n[Other]\r\nx=1\r\n");
    EXPECT_EQ(file.value("kelo config", "COMM PORT"), "3");
    EXPECT_EQ(file.intValue("Kelo Config", "Comm Port", 0), 3);
    EXPECT_EQ(file.intValue("Kelo Config", "Missing", 7), 7);
    EXPECT_FALSE(file.value("Other", "Comm Port").has_value());

    file.setValue("Kelo Config", "Comm Port", "5");
    file.setValue("Kelo Config", "New", "yes");
    file.setValue("Fresh", "Key", "v");
    EXPECT_EQ(
        file.text(),
        "; comment\n[Kelo Config]\nComm Port=5\nthis line means nothing\nNew=yes\n[Other]\nx=1\n"
        "\n[Fresh]\nKey=v\n");

    file.remove("Kelo Config", "comm port");
    EXPECT_FALSE(file.value("Kelo Config", "Comm Port").has_value());
}

TEST(IniFile, IntegerReadsLikeAProfile) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"12", 12}, {"-4", -4}, {"+8", 8}, {"7abc", 7}, {"abc", 0}, {"", 0}};
    for (const auto& c : cases) {
        IniFile file;
        file.setValue("S", "K", c.text);
        EXPECT_EQ(file.intValue("S", "K", 99), c.expected) << c.text;
    }
}

TEST(IniFile, SaveCreatesFoldersAndFailsWithoutHarm) {
    testing::TempConfigHome home;
    EXPECT_EQ(configDirectory(), home.root() + "/kelo");

    IniFile file;
    file.setValue("Kelo Config", "Comm Port", "3");
    const std::string path = home.keloDir() + "/Kelo Configuration.ini";
    ASSERT_TRUE(file.save(path));
    EXPECT_EQ(IniFile::load(path).text(), "[Kelo Config]\nComm Port=3\n");
    // Every later save replaces the file (a plain rename does not on Windows).
    file.setValue("Kelo Config", "Comm Port", "4");
    ASSERT_TRUE(file.save(path));
    EXPECT_EQ(IniFile::load(path).text(), "[Kelo Config]\nComm Port=4\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.keloDir()), {}), 1)
        << "no temporary file left behind";

    // A folder that cannot be made (its parent is a file) makes save report false.
    std::ofstream(home.root() + "/plain-file") << "x";
    EXPECT_FALSE(file.save(home.root() + "/plain-file/sub/file.ini"));
    EXPECT_TRUE(IniFile::load(home.root() + "/no-such.ini").text().empty());
}

}  // namespace
}  // namespace platform
