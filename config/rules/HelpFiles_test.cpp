/*
 * Pins the manual search order and the exact tooltip text with GoogleTest. The folder tests check
 * pure string results. The findManual test builds real folders under a temporary root and adds
 * manual files one at a time to show which folder wins. The port tests compare whole tooltip
 * strings, with and without a failure line and a trouble callback.
 */
#include "HelpFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/TempConfigHome.h"

namespace configui {
namespace {

namespace fs = std::filesystem;

TEST(manualPath, JoinsTheFolderAndTheManualWhateverItsLength) {
    EXPECT_EQ(manualPath("/home/kelo"), "/home/kelo/kelo manual.pdf");
    EXPECT_EQ(manualPath("/"), "/kelo manual.pdf");
    // A 300-character folder shows the join has no length limit.
    const std::string deep = "/" + std::string(300, 'd');
    EXPECT_EQ(manualPath(deep), deep + "/kelo manual.pdf");
}

TEST(manualFolders, WorkingFolderThenProgramFolderThenInstalledDocFolder) {
    // The doc folder is derived from the program folder and comes last.
    EXPECT_EQ(manualFolders("/home/kelo/reports", "/usr/bin"),
              (std::vector<std::string>{"/home/kelo/reports", "/usr/bin", "/usr/share/doc/kelo"}));
    // An empty working folder is dropped while the program folder still yields two entries.
    EXPECT_EQ(manualFolders("", "/opt/kelo/bin"),
              (std::vector<std::string>{"/opt/kelo/bin", "/opt/kelo/share/doc/kelo"}));
    // An empty program folder drops both the program folder and its doc folder.
    EXPECT_EQ(manualFolders("/tmp", ""), std::vector<std::string>{"/tmp"});
}

TEST(findManual, TakesTheFirstFolderThatHoldsTheManualAsAFile) {
    // The temporary home gives a scratch root, so the folders created below do not touch real
    // files.
    platform::testing::TempConfigHome home;
    const fs::path first = fs::path(home.root()) / "first";
    const fs::path second = fs::path(home.root()) / "second";
    const fs::path third = fs::path(home.root()) / "third";
    // The first folder holds a directory named like the manual, which findManual must pass over.
    fs::create_directories(first / "kelo manual.pdf");  // a folder of that name is no manual
    fs::create_directories(second);
    fs::create_directories(third);
    const std::vector<std::string> folders = {first.string(), second.string(), third.string()};
    // No folder holds a manual file yet, so the result is empty.
    EXPECT_EQ(findManual(folders), std::nullopt);
    std::ofstream(third / "kelo manual.pdf") << "%PDF";
    // Only the third folder now holds the manual file.
    EXPECT_EQ(findManual(folders), (third / "kelo manual.pdf").string());
    std::ofstream(second / "kelo manual.pdf") << "%PDF";
    // The second folder now shadows the third, because the search goes in list order.
    EXPECT_EQ(findManual(folders), (second / "kelo manual.pdf").string());
    // An empty folder list finds nothing.
    EXPECT_EQ(findManual({}), std::nullopt);
}

TEST(folderOf, TakesThePartBeforeTheFileName) {
    EXPECT_EQ(folderOf("/a/b/report.txt"), "/a/b");
    EXPECT_EQ(folderOf("/report.txt"), "/");
    // A bare file name has no slash and gives the current folder ".".
    EXPECT_EQ(folderOf("report.txt"), ".");
}

TEST(portListHint, NamesEachPortWithItsDevice) {
    // The three ports cover a short description, a long one, and an empty one that falls back to
    // the path.
    const std::vector<platform::PortInfo> ports = {
        {1, "/dev/ttyS0", "ttyS0"},
        {3, "/dev/serial/by-id/usb-FTDI", "FTDI FT232R USB UART (/dev/ttyUSB0)"},
        {4, "/dev/pts/7", ""},
    };
    EXPECT_EQ(portListHint(ports),
              "COM port number (1 to 9).\n"
              "Ports present now:\n"
              "COM1  ttyS0\n"
              "COM3  FTDI FT232R USB UART (/dev/ttyUSB0)\n"
              "COM4  /dev/pts/7");
    EXPECT_EQ(portListHint({}),
              "COM port number (1 to 9).\nNo serial ports found on this computer.");

    // After a failed connection its reason comes first; a port this user cannot
    // open says why.
    EXPECT_EQ(portListHint(ports, "COM1: permission denied (dialout group)",
                           [](const platform::PortInfo& port) {
                               // Only port 1 reports a reason, so only its line gets the " - "
                               // suffix.
                               return port.number == 1 ? "permission denied (dialout group)" : "";
                           }),
              "COM1: permission denied (dialout group)\n"
              "COM port number (1 to 9).\n"
              "Ports present now:\n"
              "COM1  ttyS0 - permission denied (dialout group)\n"
              "COM3  FTDI FT232R USB UART (/dev/ttyUSB0)\n"
              "COM4  /dev/pts/7");
}

}  // namespace
}  // namespace configui
