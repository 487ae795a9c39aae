// Reports saved into folders whose names have letters beyond ASCII, as a save
// dialog gives them (UTF-8): the file lands under its true name, whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TextFile.h"
#include "testing/TempConfigHome.h"

namespace configui {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TextFileFolderNames, AReportIsSavedAndReplacedUnderAFolderNamedInAnyLanguage) {
    platform::testing::TempConfigHome scratch;
    struct Case {
        std::string utf8;  // as the save dialog hands it over
        fs::path path;     // the same name as the system sees it
    };
    const Case folders[] = {
        {"Jos\xC3\xA9", fs::path(u8"Jos\u00E9")},
        {"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82\xD1\x8B",
         fs::path(u8"\u041E\u0442\u0447\u0451\u0442\u044B")},
    };
    for (const Case& folder : folders) {
        SCOPED_TRACE(folder.utf8);
        const fs::path real = fs::path(scratch.root()) / folder.path;
        fs::create_directory(real);
        const std::string report = scratch.root() + "/" + folder.utf8 + "/report \xC3\xA9.txt";
        FileWriteResult result = writeTextFile(report, "first\n");
        ASSERT_TRUE(result.ok) << result.error;
        result = writeTextFile(report, "one\ntwo\n");
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(readBytes(real / fs::path(u8"report \u00E9.txt")), "one\r\ntwo\r\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(real), {}), 1);  // no temporary left
    }
}

}  // namespace
}  // namespace configui
