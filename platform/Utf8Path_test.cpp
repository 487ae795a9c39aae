// File names with letters beyond ASCII, as user folders have them (C:\Users\José,
// /home/дмитрий): the settings and the files named in UTF-8 reach the file
// system under their true names.
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "FileTests.h"
#include "IniFile.h"
#include "WorkingFolder.h"
#include "testing/Environment.h"
#include "testing/TempConfigHome.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// "José Дмитрий", spelled out so that the test does not depend on how the
// compiler reads its source.
const std::string kFolderName =
    "Jos\xC3\xA9 \xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9";
// The same name through a path made from char8_t, as the system sees it.
const fs::path kFolderPath = fs::path(u8"Jos\u00E9 \u0414\u043C\u0438\u0442\u0440\u0438\u0439");

#ifdef _WIN32
constexpr const char* kSettingsHome = "APPDATA";
#else
constexpr const char* kSettingsHome = "XDG_CONFIG_HOME";
#endif

TEST(NamesBeyondAscii, TheProfileUnderSuchAUserFolderIsSavedAndReadBack) {
    testing::TempConfigHome home;
    const std::string userFolder = home.root() + "/" + kFolderName;
    testing::setEnvironment(kSettingsHome, userFolder);
    EXPECT_EQ(configDirectory(), userFolder + "/kelo");

    IniFile profile;
    profile.setValue("Kelo Config", "Comm Port", "4");
    const std::string file = configDirectory() + "/Kelo Configuration.ini";
    std::string problem;
    ASSERT_TRUE(profile.save(file, &problem)) << problem;
    EXPECT_TRUE(fs::is_regular_file(fs::path(home.root()) / kFolderPath / "kelo" /
                                    "Kelo Configuration.ini"));
    const std::optional<IniFile> read = IniFile::read(file, problem);
    ASSERT_TRUE(read.has_value()) << problem;
    EXPECT_EQ(read->value("Kelo Config", "Comm Port"), "4");
    testing::setEnvironment(kSettingsHome, home.root());
}

TEST(NamesBeyondAscii, FilesAreTestedOpenedAndEnteredUnderTheirNames) {
    testing::TempConfigHome home;
    const fs::path folder = fs::path(home.root()) / kFolderPath;
    fs::create_directory(folder);
    std::ofstream(folder / "fw.hex", std::ios::binary) << ":00000001FF\r\n";
    const std::string folderName = home.root() + "/" + kFolderName;
    const std::string fileName = folderName + "/fw.hex";

    EXPECT_EQ(pathFromUtf8(fileName), folder / "fw.hex");
    EXPECT_EQ(utf8FromPath(folder / "fw.hex"), fileName);
    EXPECT_TRUE(isRegularFile(fileName));
    EXPECT_FALSE(isRegularFile(folderName));
    std::FILE* file = openForReading(fileName);
    ASSERT_NE(file, nullptr);
    char first = 0;
    EXPECT_EQ(std::fread(&first, 1, 1, file), 1u);
    EXPECT_EQ(first, ':');
    std::fclose(file);

    const std::string before = currentFolder();
    ASSERT_TRUE(enterFolder(folderName));
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder));
    EXPECT_TRUE(fs::equivalent(pathFromUtf8(currentFolder()), folder));
    ASSERT_TRUE(enterFolder(before));
}

}  // namespace
}  // namespace platform
