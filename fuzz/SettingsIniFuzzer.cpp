// Any text as ports.ini and as the profile: reading never fails on it, and a
// value written through the file comes back while every other value the file
// held stays as it was.
#include <fuzzer/FuzzedDataProvider.h>
#include <strings.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ConfigProfile.h"
#include "FuzzCheck.h"
#include "IniFile.h"
#include "PortRegistry.h"
#include "ScratchFolder.h"

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The profile: "Comm Port" in [Kelo Config] takes the new number, nothing else changes.
void checkProfile(const std::string& text, int commPort) {
    const std::string path = ScratchFolder::path() + "/Kelo Configuration.ini";
    writeFile(path, text);
    std::string problem;
    const auto before = platform::IniFile::read(path, problem);
    FUZZ_CHECK(before && problem.empty());

    FUZZ_CHECK(configui::saveCommPort(commPort, path, &problem));
    FUZZ_CHECK(configui::loadCommPort(path, &problem) == commPort && problem.empty());
    const auto after = platform::IniFile::read(path, problem);
    FUZZ_CHECK(after);

    for (const char* section : {"Kelo Config", "Ports", "Other"}) {
        for (const auto* file : {&*before, &*after}) {
            for (const auto& entry : file->entries(section)) {
                const std::string& key = entry.first;
                if (std::string(section) == "Kelo Config" && sameName(key, "Comm Port")) {
                    continue;
                }
                FUZZ_CHECK(after->value(section, key) == before->value(section, key));
            }
        }
    }
}

// ports.ini: a number given a device keeps it across a restart, the other
// numbers keep theirs, and a released number is gone.
void checkPorts(const std::string& text, int number) {
    const std::string path = ScratchFolder::path() + "/ports.ini";
    const std::string machine = ScratchFolder::path() + "/no-machine";  // no devices to scan
    writeFile(path, text);
    platform::PortRegistry registry(path, machine);
    registry.refresh();
    FUZZ_CHECK(registry.readProblem().empty());
    std::map<int, std::optional<std::string>> before;
    for (int n = 1; n <= 255; ++n) {
        before[n] = registry.pathOf(n);
    }

    const std::string device = "/dev/ttyUSB" + std::to_string(number);
    FUZZ_CHECK(registry.assign(number, device));
    platform::PortRegistry restarted(path, machine);
    restarted.refresh();
    for (int n = 1; n <= 255; ++n) {
        FUZZ_CHECK(restarted.pathOf(n) == (n == number ? device : before[n]));
    }

    FUZZ_CHECK(restarted.release(number));
    platform::PortRegistry again(path, machine);
    again.refresh();
    FUZZ_CHECK(!again.pathOf(number));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int number = input.ConsumeIntegralInRange(1, 255);
    const std::string text = input.ConsumeRemainingBytesAsString();
    checkProfile(text, number - 128);
    checkPorts(text, number);
    return 0;
}
