// The upload of a firmware file into a board's bootloader: file checks and load,
// identification, signature check, the user's confirmation, erase, page-by-page
// programming, read-back comparison and lock bits.
#pragma once

#include <optional>
#include <string>

#include "CommandPipeline.h"
#include "HexImage.h"
#include "ReplyWait.h"
#include "UploadStage.h"
#include "UploadView.h"
#include "UploaderPort.h"

namespace kelofw {

inline constexpr unsigned kBootloaderBaud = 19200;
inline constexpr int kPageSize = 128;
inline constexpr int kApplicationSize = 14336;  // offsets 0 to 14335, 112 pages
inline constexpr int kReplyTicks = 20;
inline constexpr int kEraseTicks = 100;
inline constexpr std::uint8_t kLockByte = 0xCC;

enum class UploadOutcome {
    Uploaded,     // "Firmware has been successfully uploaded" was shown
    NotStarted,   // a file or port check failed before the port was opened
    Failed,       // the board's reply was wrong or missing
    Declined,     // the user answered No
    Interrupted,  // told to end (the window is closing); nothing more was sent
};

class UploadSequence {
public:
    UploadSequence(FlashImage& image, UploaderPort& port, ReplyWait& wait, UploadView& view);

    // Runs the whole upload of `path` to COM port `portNumber` (none: no port was
    // picked). Every end after the port was opened closes it again.
    UploadOutcome run(const std::string& path, std::optional<int> portNumber);

    // Where the upload stands; after an interrupted run, where it stopped.
    const UploadPosition& position() const { return m_position; }

    // How many load-byte or read-word commands of a page may be in flight at once
    // (CommandPipeline; 1, the default, sends each only after the last was
    // answered). Callers keep it within kMaxCommandWindow.
    void setCommandWindow(int commands) { m_commandWindow = commands; }

private:
    // Sends `command` and waits for `replyLength` bytes. False when interrupted.
    bool exchange(const Bytes& command, int replyLength);
    bool acknowledged() const;
    UploadOutcome fail(const std::string& message);
    UploadOutcome interrupted();
    void closePort();
    static Bytes setAddress(int offset);
    CommandPipeline pageLoads(int offset) const;
    CommandPipeline pageReads() const;

    // The steps after identification; each returns nullopt to go on.
    std::optional<UploadOutcome> program();
    std::optional<UploadOutcome> compare();

    FlashImage& m_image;
    UploaderPort& m_port;
    ReplyWait& m_wait;
    UploadView& m_view;
    UploadPosition m_position;
    int m_commandWindow = 1;
};

// Percent of the bar after the page that starts at `offset`.
double pageProgress(int offset);

}  // namespace kelofw
