/*
 * Tests for the path and port-prompt helpers: joining the manual's name to a folder, taking the
 * folder from a file path, and listing the ports with their descriptions.
 */
#include "HelpFiles.h"

#include <gtest/gtest.h>

namespace configui {
namespace {

TEST(ManualPath, JoinsTheFolderAndTheManualWhateverItsLength) {
    // The 300-character folder checks that joining does not depend on any fixed buffer size.
    EXPECT_EQ(ManualPath("/home/kelo"), "/home/kelo/kelo manual.pdf");
    EXPECT_EQ(ManualPath("/"), "/kelo manual.pdf");
    const std::string deep = "/" + std::string(300, 'd');
    EXPECT_EQ(ManualPath(deep), deep + "/kelo manual.pdf");
}

TEST(FolderOf, TakesThePartBeforeTheFileName) {
    EXPECT_EQ(FolderOf("/a/b/report.txt"), "/a/b");
    EXPECT_EQ(FolderOf("/report.txt"), "/");
    EXPECT_EQ(FolderOf("report.txt"), ".");
}

TEST(PortListHint, NamesEachPortWithItsDevice) {
    // The third port has no description, so its line shows the device path instead.
    const std::vector<platform::PortInfo> ports = {
        {1, "/dev/ttyS0", "ttyS0"},
        {3, "/dev/serial/by-id/usb-FTDI", "FTDI FT232R USB UART (/dev/ttyUSB0)"},
        {4, "/dev/pts/7", ""},
    };
    EXPECT_EQ(PortListHint(ports),
              "COM port number (1 to 9).\n"
              "Ports present now:\n"
              "COM1  ttyS0\n"
              "COM3  FTDI FT232R USB UART (/dev/ttyUSB0)\n"
              "COM4  /dev/pts/7");
    // With no ports, the prompt ends with the no-ports line and lists nothing.
    EXPECT_EQ(PortListHint({}),
              "COM port number (1 to 9).\nNo serial ports found on this computer.");
}

}  // namespace
}  // namespace configui
