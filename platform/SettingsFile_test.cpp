#include "SettingsFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "IniFile.h"
#include "PortRegistry.h"
#include "testing/HostileFiles.h"
#include "testing/TempConfigHome.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::hostileFiles;

fs::file_type kindOf(const std::string& path) {
    return fs::symlink_status(path).type();
}

// Each file is refused with its reason and the registry goes on without it,
// never writing over it. A pipe would block here for ever if it were opened
// the ordinary way; ctest's timeout ends such a run.
TEST(SettingsFile, HostileFilesAreRefusedAndNeverWrittenOver) {
    for (const auto& hostile : hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        if (hostile.ordinaryUserOnly && ::geteuid() == 0) {
            continue;  // the test script runs these tests once more as an ordinary user
        }
        testing::TempConfigHome home;
        fs::create_directories(home.keloDir());
        const std::string ini = home.portsIni();
        hostile.make(ini);
        const auto kind = kindOf(ini);
        std::error_code error;
        const auto size = fs::file_size(ini, error);  // where there is one

        const SettingsText text = readSettingsFile(ini);
        EXPECT_EQ(text.state, SettingsText::State::Refused);
        EXPECT_NE(text.problem.find("cannot read " + ini + ": "), std::string::npos)
            << text.problem;
        EXPECT_NE(text.problem.find(hostile.reason), std::string::npos) << text.problem;
        EXPECT_TRUE(text.text.empty());

        std::string problem;
        EXPECT_FALSE(IniFile::read(ini, problem).has_value());
        EXPECT_EQ(problem, text.problem);

        PortRegistry registry(ini, home.root() + "/machine");
        registry.refresh();
        EXPECT_EQ(registry.readProblem(), text.problem);
        EXPECT_FALSE(registry.assign(3, home.root() + "/ttyUSB0"));
        EXPECT_EQ(registry.pathOf(3), home.root() + "/ttyUSB0");  // works in memory
        EXPECT_FALSE(registry.release(3));
        EXPECT_EQ(kindOf(ini), kind);
        EXPECT_EQ(fs::file_size(ini, error), size);
    }
}

TEST(SettingsFile, RegularFilesUpToTheLimitAreRead) {
    testing::TempConfigHome home;
    const std::string path = home.root() + "/settings.ini";
    EXPECT_EQ(readSettingsFile(path).state, SettingsText::State::Missing);
    EXPECT_EQ(readSettingsFile(path + "/below-a-file").state, SettingsText::State::Missing);

    const std::string full(kSettingsFileLimit, '\n');
    std::ofstream(path, std::ios::binary) << full;
    const SettingsText atLimit = readSettingsFile(path);
    EXPECT_EQ(atLimit.state, SettingsText::State::Read);
    EXPECT_EQ(atLimit.text, full);

    std::ofstream(path, std::ios::app) << "x";
    EXPECT_EQ(readSettingsFile(path).state, SettingsText::State::Refused);

    // A link to a regular file is read like the file.
    std::ofstream(home.root() + "/real.ini") << "[S]\nK=v\n";
    fs::create_symlink("real.ini", home.root() + "/link.ini");
    EXPECT_EQ(readSettingsFile(home.root() + "/link.ini").text, "[S]\nK=v\n");
}

// Reading any of them costs no more memory than reading no file at all, give
// or take a few megabytes.
TEST(SettingsFile, HostileFilesCostNoMemory) {
    testing::TempConfigHome home;
    const auto readAsTheProgramsDo = [](const std::string& ini) {
        return [ini] {
            PortRegistry registry(ini, "/nonexistent");
            registry.refresh();
            registry.assign(3, "/dev/null");
        };
    };
    const long baseline = testing::childPeakKilobytes(readAsTheProgramsDo(home.root() + "/none"));
    ASSERT_GT(baseline, 0);
    for (const auto& hostile : hostileFiles()) {
        const std::string ini = home.root() + "/" + std::to_string(&hostile - &hostileFiles()[0]);
        hostile.make(ini);
        const long peak = testing::childPeakKilobytes(readAsTheProgramsDo(ini));
        EXPECT_GT(peak, 0) << hostile.name;
        EXPECT_LT(peak - baseline, 4 * 1024) << hostile.name << ": " << peak << " kB";
        std::printf("[ memory   ] %s: %ld kB (no file: %ld kB)\n", hostile.name, peak, baseline);
    }
}

}  // namespace
}  // namespace platform
