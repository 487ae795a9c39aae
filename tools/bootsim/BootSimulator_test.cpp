#include "BootSimulator.h"

#include <gtest/gtest.h>

#include <fstream>

#include "PortRegistry.h"
#include "testing/TempConfigHome.h"

namespace bootsim {
namespace {

std::optional<std::string> pathOf(int number) {
    platform::PortRegistry registry;
    registry.refresh();
    return registry.pathOf(number);
}

TEST(BootSimulatorNumber, IsLentAndGivenBackAsItWas) {
    platform::testing::TempConfigHome home;
    const std::string adapter = home.root() + "/ttyUSB0";  // a real adapter, plugged in
    std::ofstream(adapter) << "";
    const std::string unplugged = home.root() + "/ttyUSB7";
    ASSERT_TRUE(platform::PortRegistry().assign(3, adapter));
    ASSERT_TRUE(platform::PortRegistry().assign(4, unplugged));
    {
        BootSimOptions options;
        options.com = 3;
        BootSimulator onAdapter(options);
        EXPECT_FALSE(onAdapter.start());
        EXPECT_NE(onAdapter.error().find("COM3"), std::string::npos) << onAdapter.error();

        options.com = 4;
        BootSimulator board(options);
        ASSERT_TRUE(board.start()) << board.error();
        EXPECT_EQ(pathOf(4), board.slavePath());
    }
    EXPECT_EQ(pathOf(3), adapter);
    EXPECT_EQ(pathOf(4), unplugged);
}

}  // namespace
}  // namespace bootsim
