/*
 * Tests the CR LF conversion and the POSIX writer against real files, pipes, links and locked
 * folders. Each test works in a fresh temporary folder and checks what is left in it afterwards,
 * so a temporary file that was not cleaned up shows as one file too many.
 */
#include "TextFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace configui {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX and creates the folder, so parallel runs never share it.
        std::string pattern = (fs::temp_directory_path() / "textfile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // Some tests lock the folder; without restoring its permissions first, remove_all could
        // not delete what is in it.
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }
    // Files in the folder, hidden ones included.
    std::size_t fileCount() const {
        // Temporaries start with a dot, and this count includes them.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
    }

    fs::path folder;
};

TEST(withCrLf, StoresEachLineEndAsCrLf) {
    EXPECT_EQ(withCrLf(""), "");
    EXPECT_EQ(withCrLf("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(withCrLf("\n\n"), "\r\n\r\n");
    EXPECT_EQ(withCrLf("\xE9t\xE9"), "\xE9t\xE9");  // 8-bit characters as they are
}

TEST_F(TextFileTest, CreatesTheFileWithCrLfLineEnds) {
    const fs::path file = folder / "report.txt";
    const FileWriteResult result = writeTextFile(file.string(), "one\ntwo\n");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readBytes(file), "one\r\ntwo\r\n");
    EXPECT_EQ(fileCount(), 1u);  // no temporary file left behind
}

TEST_F(TextFileTest, ReplacesTheWholeContentOfAnExistingFile) {
    const fs::path file = folder / "events.txt";
    std::ofstream(file) << std::string(5000, 'x');
    // The writer copies the old file's mode to the replacement, so 0640 must survive.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_TRUE(writeTextFile(file.string(), "short\n").ok);
    EXPECT_EQ(readBytes(file), "short\r\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(TextFileTest, EmptyTextGivesAnEmptyFile) {
    const fs::path file = folder / "empty.txt";
    // An empty text still creates the file; writeAll simply writes nothing.
    ASSERT_TRUE(writeTextFile(file.string(), "").ok);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(TextFileTest, FailsInAFolderThatCannotBeWrittenAndLeavesNothing) {
    // Root may write into any folder of its own; sysfs refuses new files even to root.
    const bool root = ::geteuid() == 0;
    const fs::path locked = root ? fs::path("/sys") : folder;
    if (!root) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const FileWriteResult result = writeTextFile((locked / "report.txt").string(), "x\n");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    // Neither the report nor a temporary may exist after the failure.
    EXPECT_FALSE(fs::exists(locked / "report.txt"));
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(fileCount(), 0u);
}

TEST_F(TextFileTest, KeepsAReadOnlyFileAsItWas) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes any file";
    }
    const fs::path file = folder / "locked.txt";
    std::ofstream(file) << "keep me";
    fs::permissions(file, fs::perms::owner_read);
    // The access check refuses before any temporary is made, so the content and the single file
    // stay.
    EXPECT_FALSE(writeTextFile(file.string(), "new\n").ok);
    EXPECT_EQ(readBytes(file), "keep me");
    EXPECT_EQ(fileCount(), 1u);
}

TEST_F(TextFileTest, WritesAWritableFileInAFolderThatTakesNoNewFiles) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root creates files in any folder";
    }
    const fs::path file = folder / "report.txt";
    std::ofstream(file) << "old content, longer than the new";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // Making the temporary fails with EACCES, and since the file exists it is truncated and
    // written in place; the longer old text must be gone entirely.
    const FileWriteResult result = writeTextFile(file.string(), "new\n");
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readBytes(file), "new\r\n");
}

TEST_F(TextFileTest, FailsForAFolderOrAMissingFolder) {
    // A folder gives EISDIR, a missing folder fails when the temporary is made, and an empty path
    // gives ENOENT.
    EXPECT_FALSE(writeTextFile(folder.string(), "x\n").ok);
    EXPECT_FALSE(writeTextFile((folder / "no such folder" / "r.txt").string(), "x\n").ok);
    EXPECT_FALSE(writeTextFile("", "x\n").ok);
}

TEST_F(TextFileTest, WritesThroughALinkIntoTheFileItNames) {
    const fs::path real = folder / "real.txt";
    std::ofstream(real) << "old";
    fs::create_symlink(real, folder / "link.txt");
    // realpath resolves the link, so the renamed temporary replaces the real file and the link
    // itself remains.
    ASSERT_TRUE(writeTextFile((folder / "link.txt").string(), "new\n").ok);
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(readBytes(real), "new\r\n");
}

// A pipe is written into, not replaced by a file; one that nobody reads fails
// at once instead of hanging.
TEST_F(TextFileTest, WritesIntoAPipeAndFailsForOneNobodyReads) {
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // With no reader, a non-blocking open of a FIFO for writing fails at once instead of waiting.
    EXPECT_FALSE(writeTextFile(pipe.string(), "x\n").ok);

    // Opened non-blocking so that the test itself does not wait for a writer; once it is open, the
    // writer's open succeeds.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(writeTextFile(pipe.string(), "a\nb\n").ok);
    char buffer[16] = {};
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "a\r\nb\r\n");
    // The FIFO is written into, not replaced, so it is still a pipe and still the only entry.
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(fileCount(), 1u);
}

}  // namespace
}  // namespace configui
