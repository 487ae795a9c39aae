// Why a port cannot be opened, found out and told: the texts, and the real
// causes on pseudo-terminals. Run as root and again as an ordinary user
// (scripts/test.sh): permissions and exclusive mode only bind ordinary users.
#include "PortTrouble.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PortHolder.h"
#include "PseudoTerminal.h"
#include "SerialPort.h"
#include "testing/OtherProgram.h"
#include "testing/PtyPair.h"

namespace platform {
namespace {

using testing::OtherProgram;
using testing::ownCommandName;
using testing::PtyPair;

PortTrouble busyWith(std::vector<PortHolder> holders) {
    PortTrouble trouble;
    trouble.kind = PortTroubleKind::Busy;
    trouble.holders = std::move(holders);
    return trouble;
}

TEST(PortTrouble, EachCauseHasItsLineAndItsShortForm) {
    PortTrouble denied;
    denied.kind = PortTroubleKind::PermissionDenied;
    denied.accessGroup = "dialout";
    PortTrouble deniedNoGroup;
    deniedNoGroup.kind = PortTroubleKind::PermissionDenied;
    PortTrouble missing;
    missing.kind = PortTroubleKind::NoDevice;
    PortTrouble other;
    other.kind = PortTroubleKind::Other;
    other.systemText = "Input/output error";

    const struct {
        PortTrouble trouble;
        const char* port;
        const char* path;
        const char* line;
        const char* cause;
    } cases[] = {
        {denied, "COM1", "/dev/ttyS0",
         "COM1 (/dev/ttyS0): permission denied. Add your user to the dialout group (sudo "
         "usermod -aG dialout $USER) and log in again.",
         "permission denied (dialout group)"},
        {deniedNoGroup, "COM2", "/dev/pts/4",
         "COM2 (/dev/pts/4): permission denied. Ask the administrator for access to /dev/pts/4.",
         "permission denied"},
        {busyWith({{1234, "minicom", 1}}), "COM3", "/dev/ttyUSB0",
         "COM3 (/dev/ttyUSB0) is in use by another program (minicom, process 1234)",
         "in use by minicom, process 1234"},
        {busyWith({{99, "kelo-sim", 1}, {1234, "kelofw", 1}}), "COM3", "/dev/pts/3",
         "COM3 (/dev/pts/3) is in use by another program (kelo-sim, process 99; kelofw, process "
         "1234)",
         "in use by kelo-sim, process 99; kelofw, process 1234"},
        {busyWith({}), "COM3", "/dev/ttyUSB0",
         "COM3 (/dev/ttyUSB0) is in use by another program", "in use by another program"},
        {missing, "COM4", "/dev/ttyUSB1",
         "COM4 (/dev/ttyUSB1): no such device. Check that the adapter is plugged in.",
         "no such device"},
        {other, "COM5", "", "COM5 cannot be opened: Input/output error", "Input/output error"},
        {PortTrouble{}, "COM6", "/dev/ttyS5", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(troubleLine(c.port, c.path, c.trouble), c.line);
        EXPECT_EQ(troubleCause(c.trouble), c.cause);
    }
    EXPECT_EQ(noPortLine("COM7", "COM3, COM5"),
              "COM7 names no serial port present now (present: COM3, COM5)");
    EXPECT_EQ(noPortLine("COM7", ""), "COM7 names no serial port present now (none is)");
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

TEST(PortTroubleOnOpen, AMissingDeviceIsNoDevice) {
    SerialPort port;
    const SerialResult result = port.open("/dev/no-such-serial-port");
    EXPECT_EQ(result.status, SerialStatus::Failed);
    EXPECT_EQ(port.openTrouble().kind, PortTroubleKind::NoDevice);
    EXPECT_EQ(SerialPort::probeTrouble("/dev/no-such-serial-port").kind, PortTroubleKind::NoDevice);
    EXPECT_FALSE(port.isOpen());
}

TEST(PortTroubleOnOpen, APortLockedByAnotherProgramNamesItsHolder) {
    PtyPair line;
    OtherProgram other(line.slavePath(), /*lock=*/true, /*exclusive=*/false);
    ASSERT_TRUE(other.holding());

    SerialPort port;
    const SerialResult result = port.open(line.slavePath());
    ASSERT_EQ(result.status, SerialStatus::Failed);
    EXPECT_EQ(port.openTrouble().kind, PortTroubleKind::Busy);
    // The pair's own end of the line is open in this process too; the lock names
    // the one that keeps us out.
    ASSERT_EQ(port.openTrouble().holders.size(), 1u);
    EXPECT_EQ(port.openTrouble().holders[0].pid, other.pid());
    EXPECT_EQ(port.openTrouble().holders[0].program, ownCommandName());  // a fork of this test
    // Being held does not stop a port from being offered.
    EXPECT_FALSE(SerialPort::probeTrouble(line.slavePath()));
}

TEST(PortTroubleOnOpen, APortHeldExclusivelyWithoutALockIsBusyForAnOrdinaryUser) {
    PtyPair line;
    OtherProgram other(line.slavePath(), /*lock=*/false, /*exclusive=*/true);
    ASSERT_TRUE(other.holding());
    SerialPort port;
    const SerialResult result = port.open(line.slavePath());
    if (runningAsRoot()) {
        EXPECT_TRUE(result.ok());  // exclusive mode does not bind root
        return;
    }
    ASSERT_EQ(result.status, SerialStatus::Failed);
    EXPECT_EQ(port.openTrouble().kind, PortTroubleKind::Busy);
    // Without a lock every other process that has the line open is named, as
    // fuser would: this one (the pair's end) is not "another program".
    ASSERT_EQ(port.openTrouble().holders.size(), 1u);
    EXPECT_EQ(port.openTrouble().holders[0].pid, other.pid());
}

TEST(PortTroubleOnOpen, APortThisUserMayNotOpenIsPermissionDenied) {
    if (runningAsRoot()) {
        GTEST_SKIP() << "root may open any device; scripts/test.sh runs this as nobody";
    }
    PtyPair line;
    // Only the terminal's group may use it now: the owner's own bits are gone.
    ASSERT_EQ(::chmod(line.slavePath().c_str(), 0060), 0);
    SerialPort port;
    const SerialResult result = port.open(line.slavePath());
    ASSERT_EQ(result.status, SerialStatus::Failed);
    EXPECT_EQ(port.openTrouble().kind, PortTroubleKind::PermissionDenied);
    EXPECT_EQ(SerialPort::probeTrouble(line.slavePath()).kind, PortTroubleKind::PermissionDenied);
    EXPECT_FALSE(SerialPort::probe(line.slavePath()));
    // The owner is this user: no group would help, so none is named.
    EXPECT_EQ(port.openTrouble().accessGroup, "");
}

TEST(PortHolders, AreFoundByDeviceWithTheirDescriptors) {
    PtyPair line;
    EXPECT_TRUE(findPortHolders(line.slavePath()).size() == 1);  // the pair's own end
    SerialPort port;
    ASSERT_TRUE(port.open(line.slavePath()).ok());
    const auto holders = findPortHolders(line.slavePath());
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, currentProcessId());
    EXPECT_EQ(holders[0].descriptors, 2);
    EXPECT_TRUE(findPortHolders("/dev/no-such-serial-port").empty());
}

TEST(ExclusiveModeReset, AKilledClientDoesNotLockOutTheNext) {
    PseudoTerminal line;
    ASSERT_TRUE(line.ok()) << line.error();
    ASSERT_TRUE(line.resetExclusiveModeAfterClients());
    {
        OtherProgram client(line.linePath(), /*lock=*/true, /*exclusive=*/true);
        ASSERT_TRUE(client.holding());
        client.kill();  // exclusive mode stays set on the terminal
    }
    ASSERT_TRUE(line.exclusiveModeReset()->waitForResets(1, 10000));
    SerialPort next;
    const SerialResult result = next.open(line.linePath());
    EXPECT_TRUE(result.ok()) << result.error;
}

}  // namespace
}  // namespace platform
