#include "WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/TempConfigHome.h"
#include "testing/UploadTestSupport.h"

namespace kelofw {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only the files the folder held before, and the one written.
std::size_t entriesIn(const std::string& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(WholeFile, ReplacesOrCreatesAndLeavesNothingBeside) {
    platform::testing::TempConfigHome home;
    const std::string folder = home.root() + "/out";
    fs::create_directory(folder);
    const std::string file = folder + "/read.hex";
    std::string error;

    ASSERT_TRUE(writeWholeFile(file, "first\r\n", error)) << error;
    EXPECT_EQ(contentOf(file), "first\r\n");
    ASSERT_TRUE(writeWholeFile(file, "second", error)) << error;
    EXPECT_EQ(contentOf(file), "second");

    // A link stays a link; the file it names gets the bytes.
    const std::string link = folder + "/latest.hex";
    fs::create_symlink(file, link);
    ASSERT_TRUE(writeWholeFile(link, "third", error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentOf(file), "third");
    EXPECT_EQ(entriesIn(folder), 2u);

    // What cannot be written is refused, and the folder stays as it was.
    EXPECT_FALSE(writeWholeFile(folder, "x", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(writeWholeFile(folder + "/missing/read.hex", "x", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(entriesIn(folder), 2u);
    EXPECT_EQ(contentOf(file), "third");
}

}  // namespace
}  // namespace kelofw
