// kelofw-cli uploading into the chip bench, as on a production line: the flash
// afterwards, the lock byte, the receiver's overruns, and the uploaded
// application booting with the checksum of what was uploaded.
//
// The chip runs in real time, so every upload takes as long as on a real board.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "ChipSimulation.h"
#include "CommandPipeline.h"
#include "EmbeddedFirmware.h"
#include "FlashFile.h"
#include "testing/ChipBenchProcess.h"
#include "testing/TempConfigHome.h"
#include "testing/TestFirmware.h"
#include "testing/UploadWindow.h"

namespace chipbench {
namespace {

using namespace std::chrono_literals;
using testing::ChipBenchProcess;
using testing::TestFirmware;

constexpr int kTestCommandWindow = testing::kUploadCommandWindow;
constexpr int kCom = 7;
constexpr std::size_t kSmallFirmware = 0;            // the application alone, a few pages
constexpr std::size_t kNearlyFullFirmware = 0x3700;  // 110 of the 112 pages

std::string hex32(std::uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

struct UploadCase {
    const char* name;
    std::string board;
    int latencyMs;
    std::optional<int> window;
    std::size_t firmwareSize;
    bool dataAboveApplicationArea = false;
};

void PrintTo(const UploadCase& upload, std::ostream* out) {
    *out << upload.name;
}

class ChipUpload : public ::testing::TestWithParam<UploadCase> {
protected:
    std::string path(const std::string& name) const { return m_home.root() + "/" + name; }

    platform::testing::TempConfigHome m_home;
};

TEST_P(ChipUpload, FlashLockAndTheUploadedApplicationRunning) {
    const UploadCase& upload = GetParam();
    TestFirmware firmware = testing::checksumApplicationPaddedTo(upload.firmwareSize);
    if (upload.dataAboveApplicationArea) {
        // Into the boot section and up to the end of the flash: never written.
        testing::addPattern(firmware, kBootSectionStart, 256);
        testing::addPattern(firmware, kChipFlashSize - 16, 16);
    }
    const std::string hexFile = path("firmware.hex");
    {
        std::FILE* file = std::fopen(hexFile.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string text = firmware.intelHex();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    ChipBenchProcess bench(KELO_CHIPBENCH_PATH,
                           {"--com", std::to_string(kCom), "--board", upload.board, "--latency",
                            std::to_string(upload.latencyMs), "--flash-out", path("flash.bin"),
                            "--summary", path("summary.txt")},
                           m_home.root());
    ASSERT_TRUE(bench.started()) << bench.output();
    std::vector<std::string> args{hexFile, "COM" + std::to_string(kCom), "--yes"};
    if (upload.window) {
        args.insert(args.end(), {"--window", std::to_string(*upload.window)});
    }
    const testing::ProgramRun cli = testing::runProgram(KELOFW_CLI_PATH, args, m_home.root());
    const testing::ProgramRun benchRun = bench.stop();
    EXPECT_EQ(cli.status, 0) << cli.out << cli.err;
    EXPECT_NE(cli.out.find(upload.board == "KELOINT" ? "Kelo Interface" : "Kelo Power"),
              std::string::npos)
        << cli.out;

    EXPECT_EQ(benchRun.status, 0) << benchRun.err;
    const auto summary = testing::readSummary(path("summary.txt"));
    EXPECT_EQ(summary.at("overruns"), "0") << benchRun.err;
    EXPECT_EQ(summary.at("lock_byte"), "CC");
    EXPECT_EQ(summary.at("cpu_stopped"), "0");
    std::string error;
    const auto flash = readFlashFile(path("flash.bin"), kChipFlashSize, error);
    ASSERT_TRUE(flash) << error;
    ASSERT_EQ(flash->size(), kChipFlashSize);
    const std::vector<std::uint8_t> applicationArea(flash->begin(),
                                                    flash->begin() + kBootSectionStart);
    EXPECT_TRUE(applicationArea == firmware.applicationArea()) << "the application area differs";
    std::vector<std::uint8_t> bootSection = bootloaderImage(upload.board);
    bootSection.resize(kChipFlashSize - kBootSectionStart, 0xFF);
    EXPECT_TRUE(
        std::equal(bootSection.begin(), bootSection.end(), flash->begin() + kBootSectionStart))
        << "the bootloader did not survive";

    // Repowered without the bootloader: the uploaded application runs.
    ChipBenchProcess board(
        KELO_CHIPBENCH_PATH,
        {"--com", std::to_string(kCom), "--application", "--flash-in", path("flash.bin")},
        m_home.root());
    ASSERT_TRUE(board.started()) << board.output();
    testing::RawLine line(board.linePath());
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line.readLineStartingWith("Application CRC-32 ", 5s),
              "Application CRC-32 " + hex32(firmware.applicationCrc32()));
}

INSTANTIATE_TEST_SUITE_P(
    Uploads, ChipUpload,
    ::testing::Values(
        UploadCase{"SmallFirmwareOneCommandAtATime", "KELOINT", 0, std::nullopt, kSmallFirmware},
        UploadCase{"NearlyFullFirmwareOneCommandAtATime", "KELOPWR", 0, std::nullopt,
                   kNearlyFullFirmware},
        UploadCase{"DataAboveTheApplicationArea", "KELOPWR", 0, std::nullopt, kSmallFirmware, true},
        UploadCase{"WindowWithoutAdapterLatency", "KELOINT", 0, kTestCommandWindow,
                   kNearlyFullFirmware},
        UploadCase{"WindowBehindA1msAdapter", "KELOPWR", 1, kTestCommandWindow, kSmallFirmware},
        UploadCase{"WindowBehindA16msAdapter", "KELOINT", 16, kTestCommandWindow, kSmallFirmware}),
    [](const ::testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.name); });

// A raw client reading one page back as the uploader once did with five commands
// in flight: "A", five "R" in one write, then one more "R" each time a two-byte
// answer has come. The chip answers each "R" only as its transmitter frees, and
// the commands that arrive meanwhile fill its receiver.
struct ReadBackCase {
    const char* name;
    int inFlight;
    bool overruns;
};

class ChipReadBack : public ::testing::TestWithParam<ReadBackCase> {
protected:
    platform::testing::TempConfigHome m_home;
};

TEST_P(ChipReadBack, CommandsInFlightAgainstTheReceiver) {
    const ReadBackCase& readBack = GetParam();
    const std::string summaryPath = m_home.root() + "/summary.txt";
    ChipBenchProcess bench(KELO_CHIPBENCH_PATH,
                           {"--com", std::to_string(kCom), "--summary", summaryPath},
                           m_home.root());
    ASSERT_TRUE(bench.started()) << bench.output();
    {
        testing::RawLine line(bench.linePath());
        ASSERT_TRUE(line.ok());
        line.write("S");
        ASSERT_EQ(line.read(7, 2s), "KELOINT");
        constexpr int kReadsPerPage = 64;
        // Reads the page at `offset` back; returns how many answers came.
        const auto readPage = [&line, &readBack](int offset) {
            line.write(std::string{'A', char(offset >> 8), char(offset & 0xFF)});
            if (line.read(1, 2s) != "\r") {
                return -1;
            }
            int sent = readBack.inFlight;
            line.write(std::string(static_cast<std::size_t>(sent), 'R'));
            int answered = 0;
            // A lost command leaves its answer missing: the wait ends, the count stops short.
            while (answered < kReadsPerPage && line.read(2, 1s).size() == 2) {
                ++answered;
                if (sent < kReadsPerPage) {
                    line.write("R");
                    ++sent;
                }
            }
            return answered;
        };
        // Several pages, so that a busy machine's slow answers cannot hide the overrun.
        bool answerMissing = false;
        std::string answers;
        for (int offset = 0; offset < 4 * 128 && !answerMissing; offset += 128) {
            const int answered = readPage(offset);
            answerMissing = answered < kReadsPerPage;
            answers += std::to_string(answered) + " ";
        }
        EXPECT_EQ(answerMissing, readBack.overruns) << "answers a page: " << answers;
    }
    // The bench's exit status says whether its receiver overflowed.
    EXPECT_EQ(bench.stop().status, readBack.overruns ? 1 : 0);
    const auto summary = testing::readSummary(summaryPath);
    if (readBack.overruns) {
        EXPECT_NE(summary.at("overruns"), "0");
    } else {
        EXPECT_EQ(summary.at("overruns"), "0");
    }
}

INSTANTIATE_TEST_SUITE_P(ReadBacks, ChipReadBack,
                         ::testing::Values(ReadBackCase{"OneCommandAtATime", 1, false},
                                           ReadBackCase{"TheUploadersReadWindow",
                                                        kelofw::kReadWindow, false},
                                           ReadBackCase{"FiveInFlightOverrunTheReceiver", 5, true}),
                         [](const ::testing::TestParamInfo<ReadBackCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace chipbench
