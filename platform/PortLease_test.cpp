/*
 * Tests PortLease against a registry in a temporary configuration folder, with a pseudo-terminal
 * pair as the simulator's line. Each check reads numbers back through a fresh PortRegistry, so it
 * sees what the file holds, not any object's memory. They cover refusing a present device's
 * number, restoring numbers as they were, leaving changed entries alone, and ending leases of
 * processes that died.
 */
#include "PortLease.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PortRegistry.h"
#include "testing/PtyPair.h"
#include "testing/TempConfigHome.h"

namespace platform {
namespace {

class PortLeaseTest : public ::testing::Test {
protected:
    std::optional<std::string> pathOf(int number) {
        PortRegistry registry;
        registry.refresh();
        return registry.pathOf(number);
    }
    // Creates an empty file under the root and returns its path, giving a device path that exists.
    std::string makeFile(const std::string& name) {
        const std::string path = home.root() + "/" + name;
        std::ofstream(path) << "";
        return path;
    }

    testing::TempConfigHome home;
    testing::PtyPair line;
};

TEST_F(PortLeaseTest, APresentRealDeviceKeepsItsNumber) {
    const std::string adapter = makeFile("ttyUSB0");
    ASSERT_TRUE(PortRegistry().assign(3, adapter));

    PortLease lease;
    EXPECT_FALSE(lease.take(3, line.slavePath()));
    EXPECT_NE(lease.error().find("COM3"), std::string::npos);
    EXPECT_EQ(pathOf(3), adapter);
}

TEST_F(PortLeaseTest, TheNumberIsGivenBackAsItWas) {
    // No file at this path, so the device is absent and the number may be lent; it comes back
    // afterwards.
    const std::string unplugged = home.root() + "/ttyUSB7";  // not present now
    ASSERT_TRUE(PortRegistry().assign(4, unplugged));
    testing::PtyPair staleLine;  // an earlier simulator's entry, its line still there
    // take() drops a pseudo-terminal as the previous entry, so number 6 ends up removed, not
    // restored.
    ASSERT_TRUE(PortRegistry().assign(6, staleLine.slavePath()));
    {
        PortLease onFresh;
        PortLease onUnplugged;
        PortLease onStale;
        ASSERT_TRUE(onFresh.take(5, line.slavePath()));
        ASSERT_TRUE(onUnplugged.take(4, line.slavePath()));
        ASSERT_TRUE(onStale.take(6, line.slavePath()));
        EXPECT_EQ(pathOf(4), line.slavePath());
        EXPECT_EQ(pathOf(5), line.slavePath());
        EXPECT_EQ(onFresh.number(), 5);
    }
    EXPECT_EQ(pathOf(4), unplugged);
    EXPECT_FALSE(pathOf(5).has_value());
    EXPECT_FALSE(pathOf(6).has_value());
}

TEST_F(PortLeaseTest, AnEntryChangedMeanwhileIsLeftAlone) {
    const std::string other = makeFile("ttyACM0");
    PortLease lease;
    ASSERT_TRUE(lease.take(2, line.slavePath()));
    // The entry changes while leased, so giveBack must leave the new path.
    ASSERT_TRUE(PortRegistry().assign(2, other));
    lease.giveBack();
    EXPECT_EQ(pathOf(2), other);
    EXPECT_FALSE(lease.number().has_value());
}

// A simulator killed with its number lent leaves a lease nobody holds: the next
// writer of the registry puts the number back, and leaves live leases alone.
TEST_F(PortLeaseTest, TheNextWriterEndsTheLeaseOfADeadSimulator) {
    const std::string unplugged = home.root() + "/ttyUSB7";
    ASSERT_TRUE(PortRegistry().assign(4, unplugged));
    PortLease live;
    testing::PtyPair otherLine;
    ASSERT_TRUE(live.take(6, otherLine.slavePath()));

    for (const int number : {4, 5}) {
        // Each child takes a lease and exits leaking the object, so only the process ending frees
        // its lock.
        const pid_t simulator = ::fork();
        if (simulator == 0) {
            // Ends as after kill -9: no destructor gives the number back.
            PortLease* lease = new PortLease;
            ::_exit(lease->take(number, line.slavePath()) ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(simulator, &status, 0), simulator);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(pathOf(number), line.slavePath());
    }

    // assign() is the next writer: 4 gets its unplugged path back, 5 loses its entry, and the live
    // 6 keeps its line and lease file.
    ASSERT_TRUE(PortRegistry().assign(2, makeFile("ttyACM0")));
    EXPECT_EQ(pathOf(4), unplugged);
    EXPECT_FALSE(pathOf(5).has_value());
    EXPECT_EQ(pathOf(6), otherLine.slavePath());
    std::vector<std::string> leases;
    for (const auto& entry : std::filesystem::directory_iterator(home.keloDir())) {
        if (entry.path().filename().string().find(".lease-") != std::string::npos) {
            leases.push_back(entry.path().filename().string());
        }
    }
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_NE(leases[0].find("COM6"), std::string::npos);

    live.giveBack();
    EXPECT_FALSE(pathOf(6).has_value());
    // Once the live lease ends, no lease file remains among the folder's two entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.keloDir()), {}), 2);
}

}  // namespace
}  // namespace platform
