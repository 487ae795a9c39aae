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

// A profile kept elsewhere and linked into the folder stays linked: the file the
// link names is replaced, atomically, and the link is left as it was.
TEST(IniFile, SaveWritesThroughLinksToTheFileTheyName) {
    testing::TempConfigHome home;
    namespace fs = std::filesystem;
    std::error_code noLinks;
    fs::create_symlink("probe.ini", home.root() + "/probe-link.ini", noLinks);
    if (noLinks) {  // Windows without the privilege to make links
        GTEST_SKIP() << "this system makes no symbolic links here: " << noLinks.message();
    }
    fs::remove(home.root() + "/probe-link.ini");
    fs::create_directories(home.root() + "/kept/deeper");
    IniFile file;
    file.setValue("Ports", "COM3", "/dev/ttyUSB0");
    const struct {
        const char* name;
        const char* linkText;  // as the link holds it
        const char* target;    // what it leads to, under the root
    } cases[] = {
        {"relative.ini", "kept/relative.ini", "kept/relative.ini"},
        {"absolute.ini", nullptr, "kept/absolute.ini"},
        {"chain.ini", "relative.ini", "kept/relative.ini"},
        {"dangling.ini", "kept/deeper/new.ini", "kept/deeper/new.ini"},
    };
    std::ofstream(home.root() + "/kept/relative.ini") << "; mine\n";
    std::ofstream(home.root() + "/kept/absolute.ini") << "; mine\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = home.root() + "/" + c.name;
        const std::string target = home.root() + "/" + c.target;
        fs::create_symlink(c.linkText ? c.linkText : target, link);
        file.setValue("Saved", "Through", c.name);
        ASSERT_TRUE(file.save(link));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.linkText ? c.linkText : target);
        EXPECT_EQ(IniFile::load(target).value("Saved", "Through"), c.name);
    }
    // Nothing is left behind beside the files.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.root() + "/kept"), {}), 3);

    // A link loop, or a link to something that is no file, is not written.
    fs::create_symlink("loop-b.ini", home.root() + "/loop-a.ini");
    fs::create_symlink("loop-a.ini", home.root() + "/loop-b.ini");
    EXPECT_FALSE(file.save(home.root() + "/loop-a.ini"));
    fs::create_symlink("/dev/null", home.root() + "/device.ini");
    EXPECT_FALSE(file.save(home.root() + "/device.ini"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace platform
