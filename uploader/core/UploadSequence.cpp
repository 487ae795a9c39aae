#include "UploadSequence.h"

#include <algorithm>

namespace kelofw {

namespace {

constexpr const char* kCrLf = "\r\n";
const Bytes kAck = "\r";

struct Board {
    const char* identifier;
    const char* found;
    const char* ready;
};

constexpr Board kBoards[] = {
    {"KELOINT", "Kelo Interface Bootloader found",
     "Ready to replace the firmware in the Kelo Interface board"},
    {"KELOPWR", "Kelo Power Bootloader found",
     "Ready to replace the firmware in the Kelo Power board"},
};

const Board* boardFor(const Bytes& reply) {
    for (const Board& board : kBoards) {
        if (reply == board.identifier) {
            return &board;
        }
    }
    return nullptr;
}

Bytes withByte(char command, std::uint8_t value) {
    return Bytes{command, static_cast<char>(value)};
}

std::uint8_t byteAt(const Bytes& reply, std::size_t index) {
    return static_cast<std::uint8_t>(reply[index]);
}

}  // namespace

double pageProgress(int offset) {
    return static_cast<double>(offset) / kApplicationSize * 100;
}

UploadSequence::UploadSequence(FlashImage& image, UploaderPort& port, ReplyWait& wait,
                               UploadView& view)
    : m_image(image), m_port(port), m_wait(wait), m_view(view) {}

UploadOutcome UploadSequence::run(const std::string& path, std::optional<int> portNumber) {
    m_position = {};
    if (!fileExists(path)) {
        m_view.showWarning(kMsgCannotOpen);
        return UploadOutcome::NotStarted;
    }
    switch (firstLineTest(path)) {
        case FirstLine::Pass:
            break;
        case FirstLine::NotIntelHex:
            m_view.showWarning(kMsgNotIntelHex);
            return UploadOutcome::NotStarted;
        case FirstLine::Unreadable:
            m_view.showWarning(kMsgCannotOpen);
            return UploadOutcome::NotStarted;
    }
    m_view.clearProgress();
    resetImage(m_image);
    if (const HexLoad load = loadIntelHex(path, m_image); load.status != 1) {
        m_view.showWarning(load.message);
        return UploadOutcome::NotStarted;
    }
    if (!portNumber) {
        m_view.showWarning("Select a Comm port to be used");
        return UploadOutcome::NotStarted;
    }

    m_wait.clearInterrupt();
    m_position = {UploadStage::Identifying, 0, 0};
    m_port.openPort(*portNumber, kBootloaderBaud);
    m_wait.setTickLimit(kReplyTicks);
    m_view.setBusy(true);

    if (!exchange("S", 7)) {
        return interrupted();
    }
    const Bytes identifier = m_wait.replyBytes();
    m_view.replaceResponse("Device: " + identifier);
    const Board* board = boardFor(identifier);
    if (board == nullptr) {
        // Why the port could not be opened, when it could not, follows on a line
        // of its own: it tells the user more than the guess above.
        const std::string& cause = m_port.openFailure();
        return fail(std::string("Incorrect response from board") + kCrLf +
                    "Ensure you have selected the right COM port and that board is in "
                    "bootloader mode" +
                    (cause.empty() ? "" : kCrLf + cause));
    }

    if (!exchange("s", 3)) {
        return interrupted();
    }
    const Bytes& signature = m_wait.replyBytes();
    if (signature.size() < 3) {
        return fail("Incorrect response to device signature request");
    }
    m_view.appendResponse(std::string(kCrLf) + "Sig: " + hexByte(byteAt(signature, 0)) + ":" +
                          hexByte(byteAt(signature, 1)) + ":" + hexByte(byteAt(signature, 2)));
    if (byteAt(signature, 2) != 0x1E || byteAt(signature, 1) != 0x94 ||
        byteAt(signature, 0) != 0x06) {
        return fail("Incorrect device signature");
    }

    const bool yes = m_view.askYesNo(std::string(board->found) + kCrLf + board->ready + kCrLf +
                                     "with this data:" + path + kCrLf + "OK to start?");
    if (m_wait.interrupted()) {
        return interrupted();
    }
    if (!yes) {
        closePort();
        return UploadOutcome::Declined;
    }

    if (!exchange("P", 1)) {
        return interrupted();
    }
    if (!acknowledged()) {
        return fail("Cannot start programming mode");
    }
    m_wait.setTickLimit(kEraseTicks);
    m_position = {UploadStage::Erasing, 0, 0};
    m_view.replaceResponse("Erasing device...");
    if (!exchange("e", 1)) {
        return interrupted();
    }
    if (!acknowledged()) {
        return fail("Cannot erase device");
    }
    m_view.appendResponse(std::string("OK") + kCrLf);
    m_wait.setTickLimit(kReplyTicks);
    m_view.appendResponse("Programming...");
    if (const auto end = program()) {
        return *end;
    }

    m_view.appendResponse(std::string("OK") + kCrLf);
    if (!exchange("L", 1)) {
        return interrupted();
    }
    if (!acknowledged()) {
        return fail("Cannot end programming mode");
    }
    m_view.appendResponse("Verifying...");
    m_view.clearProgress();
    if (const auto end = compare()) {
        return *end;
    }

    m_view.appendResponse(std::string("OK") + kCrLf);
    m_position = {UploadStage::Locking, 0, 0};
    m_view.appendResponse("Setting lock bits...");
    if (!exchange(withByte('l', kLockByte), 1)) {
        return interrupted();
    }
    if (!acknowledged()) {
        return fail("Cannot set lock bits");
    }
    m_view.appendResponse(std::string("OK") + kCrLf);
    m_position = {UploadStage::Finished, 0, 0};
    closePort();
    m_view.showInformation(std::string("Firmware has been successfully uploaded") + kCrLf +
                           "Repower the board to run the new firmware");
    return UploadOutcome::Uploaded;
}

std::optional<UploadOutcome> UploadSequence::program() {
    const auto blankAt = [this](int a) {
        const auto page = m_image.begin() + a;
        return std::all_of(page, page + kPageSize, [](std::uint8_t b) { return b == 0xFF; });
    };
    int pages = 0;
    for (int a = 0; a < kApplicationSize; a += kPageSize) {
        pages += blankAt(a) ? 0 : 1;
    }
    m_position = {UploadStage::Programming, 0, pages};
    for (int a = 0; a < kApplicationSize; a += kPageSize) {
        if (!blankAt(a)) {
            ++m_position.page;
            if (!exchange(setAddress(a), 1)) {
                return interrupted();
            }
            if (!acknowledged()) {
                return fail("Error setting address at " + std::to_string(a));
            }
            CommandPipeline loads = pageLoads(a);
            for (int k = 0; k < kPageSize; k += 2) {
                if (!loads.nextReply()) {
                    return interrupted();
                }
                if (loads.reply() != kAck) {
                    return fail("Error programming low data byte at " + std::to_string(a + k));
                }
                if (!loads.nextReply()) {
                    return interrupted();
                }
                if (loads.reply() != kAck) {
                    return fail("Error programming high data byte at " + std::to_string(a + k + 1));
                }
            }
            if (!exchange(setAddress(a), 1)) {
                return interrupted();
            }
            if (!acknowledged()) {
                return fail("Error setting address at " + std::to_string(a));
            }
            if (!exchange("m", 1)) {
                return interrupted();
            }
            if (!acknowledged()) {
                return fail("Error writing page at " + std::to_string(a));
            }
        }
        m_view.showProgress(pageProgress(a));
    }
    return std::nullopt;
}

std::optional<UploadOutcome> UploadSequence::compare() {
    for (int a = 0; a < kApplicationSize; a += kPageSize) {
        m_position = {UploadStage::Verifying, a / kPageSize + 1, kApplicationSize / kPageSize};
        if (!exchange(setAddress(a), 1)) {
            return interrupted();
        }
        if (!acknowledged()) {
            return fail("Error setting address at " + std::to_string(a));
        }
        CommandPipeline reads = pageReads();
        for (int k = 0; k < kPageSize; k += 2) {
            if (!reads.nextReply()) {
                return interrupted();
            }
            const Bytes& reply = reads.reply();
            if (reply.size() < 2) {
                return fail("Error reading memory at " + std::to_string(a + k));
            }
            const std::uint8_t low = m_image[static_cast<std::size_t>(a + k)];
            const std::uint8_t high = m_image[static_cast<std::size_t>(a + k + 1)];
            if (byteAt(reply, 0) != high || byteAt(reply, 1) != low) {
                return fail("Verify fail at " + std::to_string(a + k) + kCrLf + "Found " +
                            hexByte(byteAt(reply, 0)) + hexByte(byteAt(reply, 1)) + " expect " +
                            hexByte(low) + hexByte(high));
            }
        }
        m_view.showProgress(pageProgress(a));
    }
    return std::nullopt;
}

bool UploadSequence::exchange(const Bytes& command, int replyLength) {
    if (m_wait.interrupted()) {
        return false;
    }
    m_port.writeBytes(command);
    m_wait.waitForReply(replyLength);
    return !m_wait.interrupted();
}

// The 64 "c"/"C" pairs that fill the page buffer with the page at `offset`.
CommandPipeline UploadSequence::pageLoads(int offset) const {
    std::vector<CommandPipeline::Command> loads;
    for (int k = 0; k < kPageSize; ++k) {
        loads.push_back(
            {withByte(k % 2 == 0 ? 'c' : 'C', m_image[static_cast<std::size_t>(offset + k)]), 1});
    }
    return CommandPipeline(m_port, m_wait, m_commandWindow, std::move(loads));
}

// The 64 "R" that read a page back, two bytes each.
CommandPipeline UploadSequence::pageReads() const {
    return CommandPipeline(m_port, m_wait, m_commandWindow,
                           std::vector<CommandPipeline::Command>(kPageSize / 2, {"R", 2}));
}

bool UploadSequence::acknowledged() const {
    return m_wait.replyBytes() == kAck;
}

UploadOutcome UploadSequence::fail(const std::string& message) {
    m_view.showWarning(message);
    closePort();
    return UploadOutcome::Failed;
}

UploadOutcome UploadSequence::interrupted() {
    closePort();
    return UploadOutcome::Interrupted;
}

void UploadSequence::closePort() {
    m_view.setBusy(false);
    m_port.closePort();
}

Bytes UploadSequence::setAddress(int offset) {
    return Bytes{'A', static_cast<char>(offset / 256), static_cast<char>(offset % 256)};
}

}  // namespace kelofw
