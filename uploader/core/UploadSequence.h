// What kelofw does with a board's bootloader, each as a list of steps taken from
// one table: the upload of a firmware file (file checks and load,
// identification, signature check, the user's confirmation, erase, page-by-page
// programming, read-back comparison and lock bits), and the board left as it
// is: identified, compared with a file, or read back into an image.
#pragma once

#include <optional>
#include <span>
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
    Identified,   // identification only: the board and its signature are known
    Verified,     // comparison only: the board holds the file's image
    Unchanged,    // upload if different: the board held the image already
    ReadBack,     // read only: the application area is in the image
};

// The board whose bootloader answered "S".
struct BoardIdentity {
    std::string identifier;  // as received
    std::string name;        // "Interface board", "Power board"
    std::string signature;   // "06:94:1E"
};

// One step of an operation on the bootloader. Each is an exchange, or a run of
// them, with its texts and its failure message (UploadSequence.cpp holds them).
enum class BootStep {
    Identify,          // "S"
    CheckSignature,    // "s"
    Confirm,           // "OK to start?"
    EnterProgramming,  // "P"
    Erase,             // "e"
    Program,           // "A", "c"/"C" pairs, "A", "m" for each page with data
    LeaveProgramming,  // "L"
    Verify,            // "A" and "R" for every application page, compared with the image
    Compare,           // as Verify, on a line of its own right after the signature
    LockBits,          // "l" 0xCC
    CheckUnchanged,    // as Verify, but a difference ends the check, not the run
    ReadApplication,   // "A" and "R" for every application page, into the image
};

inline constexpr BootStep kUploadSteps[] = {
    BootStep::Identify,         BootStep::CheckSignature, BootStep::Confirm,
    BootStep::EnterProgramming, BootStep::Erase,          BootStep::Program,
    BootStep::LeaveProgramming, BootStep::Verify,         BootStep::LockBits,
};

class UploadSequence {
public:
    UploadSequence(FlashImage& image, UploaderPort& port, ReplyWait& wait, UploadView& view);

    // Runs the whole upload of `path` to COM port `portNumber` (none: no port was
    // picked). Every end after the port was opened closes it again.
    UploadOutcome run(const std::string& path, std::optional<int> portNumber);

    // Compares the board with `path` as the upload's verification does; sends no
    // command that changes the board.
    UploadOutcome verifyOnly(const std::string& path, std::optional<int> portNumber);

    // Compares first; uploads as run() does only when the board differs.
    UploadOutcome uploadIfDifferent(const std::string& path, std::optional<int> portNumber);

    // Identifies the board and checks its signature, nothing more.
    UploadOutcome identify(std::optional<int> portNumber);

    // Reads the whole application area into the image (its other slots 0xFF).
    UploadOutcome readApplication(std::optional<int> portNumber);

    // Where the run stands; after an interrupted run, where it stopped.
    const UploadPosition& position() const { return m_position; }

    // The board that answered, once identified.
    const std::optional<BoardIdentity>& board() const { return m_board; }

    // How many load-byte and read-word commands of a page may be in flight at
    // once (CommandPipeline); 1, the default, sends each only after the last
    // was answered.
    void setCommandWindow(int commands) { m_windows = windowsFor(commands); }
    void setCommandWindows(CommandWindows windows) { m_windows = windows; }

private:
    // Checks and loads the file into the image; nullopt when it may go on.
    std::optional<UploadOutcome> loadFile(const std::string& path, std::optional<int> portNumber);
    void openPort(int portNumber);
    UploadOutcome runSteps(std::span<const BootStep> steps, UploadOutcome success);
    std::optional<UploadOutcome> step(BootStep step);

    // Sends `command` and waits for `replyLength` bytes. False when interrupted.
    bool exchange(const Bytes& command, int replyLength);
    bool acknowledged() const;
    // One exchange that must be acknowledged; on any other answer, fails with
    // `failure`.
    std::optional<UploadOutcome> acknowledge(const Bytes& command, const std::string& failure);
    UploadOutcome fail(const std::string& message);
    UploadOutcome interrupted();
    void closePort();
    static Bytes setAddress(int offset);
    CommandPipeline pageLoads(int offset) const;
    CommandPipeline pageReads(int offset, int window) const;
    // Takes the answer to the "A" that leads `commands`; fails with `failure`
    // unless it is the acknowledgement.
    std::optional<UploadOutcome> takeAddressReply(CommandPipeline& commands,
                                                  const std::string& failure);

    std::optional<UploadOutcome> identifyBoard();
    std::optional<UploadOutcome> checkSignature();
    std::optional<UploadOutcome> confirm();
    std::optional<UploadOutcome> program();
    // Reads the page at `offset` into `words` (its two-byte answers, high byte
    // first). A missed answer with commands in flight makes it read the page
    // again one command at a time.
    std::optional<UploadOutcome> readPage(int offset, std::vector<Bytes>& words);
    std::optional<UploadOutcome> compare();
    std::optional<UploadOutcome> checkUnchanged();
    std::optional<UploadOutcome> readApplicationPages();

    FlashImage& m_image;
    UploaderPort& m_port;
    ReplyWait& m_wait;
    UploadView& m_view;
    UploadPosition m_position;
    std::string m_path;
    std::optional<BoardIdentity> m_board;
    CommandWindows m_windows;
};

// Percent of the bar after the page that starts at `offset`.
double pageProgress(int offset);

}  // namespace kelofw
