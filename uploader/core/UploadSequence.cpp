/*
 * Drives a bootloader session over the serial port: it identifies the board and checks its
 * signature, then compares, reads back, or erases and programs the flash from the loaded image.
 * Each public entry point resets the state of the run, loads and checks the file where one is
 * needed (loadFile), opens the port (openPort), and hands a fixed list of BootStep values to
 * runSteps. step() looks each BootStep up in the kSteps table, which gives the tick limit, stage
 * and messages, and then either runs one acknowledged command or calls a handler. A handler
 * returns nothing to go on, or an outcome that ends the run. fail and interrupted close the port
 * before returning, as do the Declined and Unchanged ends, and runSteps closes it after the last
 * step.
 */
#include "UploadSequence.h"

#include <algorithm>
#include <cstdio>

namespace kelofw {

namespace {

// Line end used in the messages shown to the user.
constexpr const char* kCrLf = "\r\n";
// Replies are compared with it whole, so a reply of any other length is not an acknowledgement.
const Bytes kAck = "\r";

struct Board {
    const char* identifier;
    const char* name;
    const char* found;
    const char* ready;
};

constexpr Board kBoards[] = {
    {"KELOINT", "Interface board", "Kelo Interface Bootloader found",
     "Ready to replace the firmware in the Kelo Interface board"},
    {"KELOPWR", "Power board", "Kelo Power Bootloader found",
     "Ready to replace the firmware in the Kelo Power board"},
};

// Matches the whole reply exactly, so a short reply or one with extra bytes finds no board; the
// pointer points into the static table.
const Board* boardFor(const Bytes& reply) {
    for (const Board& board : kBoards) {
        if (reply == board.identifier) {
            return &board;
        }
    }
    return nullptr;
}

// One command letter followed by one raw byte, as the page loads send.
Bytes withByte(char command, std::uint8_t value) {
    return Bytes{command, static_cast<char>(value)};
}

// Reads the byte as unsigned so that bytes above 0x7F compare equal to image bytes; there is no
// length check, so callers check the reply size first.
std::uint8_t byteAt(const Bytes& reply, std::size_t index) {
    return static_cast<std::uint8_t>(reply[index]);
}

// What each step shows around its exchanges, and for the steps that are one
// exchange to be acknowledged, that exchange and the message when it is not.
struct StepRow {
    BootStep step;
    UploadStage stage;  // NotStarted: the step sets its own, or none
    int tickLimit;
    const char* before = nullptr;   // shown before the exchanges
    bool replaces = false;          // `before` replaces the response rather than adding to it
    bool clearsProgress = false;    // the bar starts afresh after `before`
    const char* command = nullptr;  // the exchange to be acknowledged, if the step is one
    std::size_t commandLength = 0;
    const char* failure = nullptr;  // when that exchange is not acknowledged
    const char* after = nullptr;    // appended once the step went well
};

constexpr const char* kOk = "OK\r\n";

// A row with a command is carried out entirely by acknowledge(); the others go to their handler in
// step(). Only Erase waits kEraseTicks, and Verify adds its text to the response while Compare
// replaces it.
constexpr StepRow kSteps[] = {
    {BootStep::Identify, UploadStage::Identifying, kReplyTicks},
    {BootStep::CheckSignature, UploadStage::NotStarted, kReplyTicks},
    {BootStep::Confirm, UploadStage::NotStarted, kReplyTicks},
    {BootStep::EnterProgramming, UploadStage::NotStarted, kReplyTicks, nullptr, false, false, "P",
     1, "Cannot start programming mode"},
    {BootStep::Erase, UploadStage::Erasing, kEraseTicks, "Erasing device...", true, false, "e", 1,
     "Cannot erase device", kOk},
    {BootStep::Program, UploadStage::NotStarted, kReplyTicks, "Programming...", false, false,
     nullptr, 0, nullptr, kOk},
    {BootStep::LeaveProgramming, UploadStage::NotStarted, kReplyTicks, nullptr, false, false, "L",
     1, "Cannot end programming mode"},
    {BootStep::Verify, UploadStage::NotStarted, kReplyTicks, "Verifying...", false, true, nullptr,
     0, nullptr, kOk},
    {BootStep::Compare, UploadStage::NotStarted, kReplyTicks, "Verifying...", true, true, nullptr,
     0, nullptr, kOk},
    {BootStep::LockBits, UploadStage::Locking, kReplyTicks, "Setting lock bits...", false, false,
     "l\xCC", 2, "Cannot set lock bits", kOk},
    {BootStep::CheckUnchanged, UploadStage::NotStarted, kReplyTicks,
     "Comparing the board with the file...", true, true},
    {BootStep::ReadApplication, UploadStage::NotStarted, kReplyTicks, "Reading...", true, true,
     nullptr, 0, nullptr, kOk},
};

// A step missing from kSteps would run with the Identify row.
const StepRow& rowFor(BootStep step) {
    for (const StepRow& row : kSteps) {
        if (row.step == step) {
            return row;
        }
    }
    return kSteps[0];
}

// In kIfDifferentSteps, CheckUnchanged comes before Confirm, so a board that already matches ends
// the run before the user is asked or anything is erased.
constexpr BootStep kVerifySteps[] = {BootStep::Identify, BootStep::CheckSignature,
                                     BootStep::Compare};
constexpr BootStep kIfDifferentSteps[] = {
    BootStep::Identify, BootStep::CheckSignature,   BootStep::CheckUnchanged,
    BootStep::Confirm,  BootStep::EnterProgramming, BootStep::Erase,
    BootStep::Program,  BootStep::LeaveProgramming, BootStep::Verify,
    BootStep::LockBits,
};
constexpr BootStep kIdentifySteps[] = {BootStep::Identify, BootStep::CheckSignature};
constexpr BootStep kReadSteps[] = {BootStep::Identify, BootStep::CheckSignature,
                                   BootStep::ReadApplication};

// "0x" and four digits take 6 of the 8 characters for offsets up to 0xFFFF.
std::string hexOffset(int offset) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(offset));
    return text;
}

}  // namespace

// Callers pass a page's start, so the bar's last value is the start of the last page as a share of
// kApplicationSize, just below 100.
double pageProgress(int offset) {
    return static_cast<double>(offset) / kApplicationSize * 100;
}

UploadSequence::UploadSequence(FlashImage& image, UploaderPort& port, ReplyWait& wait,
                               UploadView& view)
    : m_image(image), m_port(port), m_wait(wait), m_view(view) {}

// loadFile returns an outcome only to end the run; an empty result means the file loaded and a
// port number was given.
UploadOutcome UploadSequence::run(const std::string& path, std::optional<int> portNumber) {
    if (const auto end = loadFile(path, portNumber)) {
        return *end;
    }
    openPort(*portNumber);
    return runSteps(kUploadSteps, UploadOutcome::Uploaded);
}

UploadOutcome UploadSequence::verifyOnly(const std::string& path, std::optional<int> portNumber) {
    if (const auto end = loadFile(path, portNumber)) {
        return *end;
    }
    openPort(*portNumber);
    return runSteps(kVerifySteps, UploadOutcome::Verified);
}

UploadOutcome UploadSequence::uploadIfDifferent(const std::string& path,
                                                std::optional<int> portNumber) {
    if (const auto end = loadFile(path, portNumber)) {
        return *end;
    }
    openPort(*portNumber);
    return runSteps(kIfDifferentSteps, UploadOutcome::Uploaded);
}

// Clearing m_board keeps an earlier run's board out of the Identified message.
UploadOutcome UploadSequence::identify(std::optional<int> portNumber) {
    m_position = {};
    m_board.reset();
    if (!portNumber) {
        m_view.showWarning("Select a Comm port to be used");
        return UploadOutcome::NotStarted;
    }
    openPort(*portNumber);
    return runSteps(kIdentifySteps, UploadOutcome::Identified);
}

// The image is reset before the port check, so even a run that only warns does not leave the last
// file's bytes behind.
UploadOutcome UploadSequence::readApplication(std::optional<int> portNumber) {
    m_position = {};
    m_board.reset();
    resetImage(m_image);
    if (!portNumber) {
        m_view.showWarning("Select a Comm port to be used");
        return UploadOutcome::NotStarted;
    }
    m_view.clearProgress();
    openPort(*portNumber);
    return runSteps(kReadSteps, UploadOutcome::ReadBack);
}

// The file is checked and loaded before the port number is looked at, so file problems are
// reported even with no port picked. m_path is kept for the confirm question, and progress and
// image are cleared only once the two quick checks pass.
std::optional<UploadOutcome> UploadSequence::loadFile(const std::string& path,
                                                      std::optional<int> portNumber) {
    m_position = {};
    m_board.reset();
    m_path = path;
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
    if (const HexLoad load = loadIntelHex(path, m_image); !load.complete) {
        m_view.showWarning(load.message);
        return UploadOutcome::NotStarted;
    }
    if (!portNumber) {
        m_view.showWarning("Select a Comm port to be used");
        return UploadOutcome::NotStarted;
    }
    return std::nullopt;
}

// Clears an interrupt left from an earlier run; a stop request given to ReplyWait is not cleared
// and still counts. Every run starts at stage Identifying.
void UploadSequence::openPort(int portNumber) {
    m_wait.clearInterrupt();
    m_position = {UploadStage::Identifying, 0, 0};
    m_port.openPort(portNumber, kBootloaderBaud);
    m_wait.setTickLimit(kReplyTicks);
    m_view.setBusy(true);
}

// The first step that yields an outcome ends the run with it, and that step's handler has already
// closed the port. After all steps, the Identified message reads m_board, which Identify and
// CheckSignature filled in; ReadBack shows no message.
UploadOutcome UploadSequence::runSteps(std::span<const BootStep> steps, UploadOutcome success) {
    for (const BootStep each : steps) {
        if (const auto end = step(each)) {
            return *end;
        }
    }
    m_position = {UploadStage::Finished, 0, 0};
    closePort();
    switch (success) {
        case UploadOutcome::Uploaded:
            m_view.showInformation(std::string("Firmware has been successfully uploaded") + kCrLf +
                                   "Repower the board to run the new firmware");
            break;
        case UploadOutcome::Verified:
            m_view.showInformation("The board holds the firmware of this file");
            break;
        case UploadOutcome::Identified:
            m_view.showInformation(m_board->name + " (" + m_board->identifier + "), signature " +
                                   m_board->signature);
            break;
        default:
            break;
    }
    return success;
}

std::optional<UploadOutcome> UploadSequence::step(BootStep step) {
    const StepRow& row = rowFor(step);
    // Set first, so every wait in this step uses the row's limit and not the one the last step
    // left.
    m_wait.setTickLimit(row.tickLimit);
    if (row.stage != UploadStage::NotStarted) {
        // A NotStarted row keeps the stage the previous step left, unless its handler sets one.
        m_position = {row.stage, 0, 0};
    }
    if (row.before != nullptr) {
        if (row.replaces) {
            m_view.replaceResponse(row.before);
        } else {
            m_view.appendResponse(row.before);
        }
    }
    if (row.clearsProgress) {
        m_view.clearProgress();
    }
    std::optional<UploadOutcome> end;
    if (row.command != nullptr) {
        end = acknowledge(Bytes(row.command, row.commandLength), row.failure);
    } else {
        switch (step) {
            case BootStep::Identify:
                end = identifyBoard();
                break;
            case BootStep::CheckSignature:
                end = checkSignature();
                break;
            case BootStep::Confirm:
                end = confirm();
                break;
            case BootStep::Program:
                end = program();
                break;
            case BootStep::Verify:
            case BootStep::Compare:
                end = compare();
                break;
            case BootStep::CheckUnchanged:
                end = checkUnchanged();
                break;
            case BootStep::ReadApplication:
                end = readApplicationPages();
                break;
            default:
                break;
        }
    }
    // `after` is shown only when the step goes on; a step that ends the run, even as
    // CheckUnchanged does on success, shows none.
    if (!end && row.after != nullptr) {
        m_view.appendResponse(row.after);
    }
    return end;
}

std::optional<UploadOutcome> UploadSequence::identifyBoard() {
    // Seven bytes are awaited; whatever comes, even nothing, is shown as the device name.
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
    // checkSignature fills in the signature, and it follows Identify in the step lists here.
    m_board = BoardIdentity{identifier, board->name, {}};
    return std::nullopt;
}

std::optional<UploadOutcome> UploadSequence::checkSignature() {
    if (!exchange("s", 3)) {
        return interrupted();
    }
    const Bytes& signature = m_wait.replyBytes();
    // Fewer than three bytes, as after a timeout, fail before any byte is read.
    if (signature.size() < 3) {
        return fail("Incorrect response to device signature request");
    }
    // The signature is shown before it is judged, so a wrong one is visible in the response; bytes
    // are shown as received and checked in the order 2, 1, 0.
    m_board->signature = hexByte(byteAt(signature, 0)) + ":" + hexByte(byteAt(signature, 1)) + ":" +
                         hexByte(byteAt(signature, 2));
    m_view.appendResponse(std::string(kCrLf) + "Sig: " + m_board->signature);
    if (byteAt(signature, 2) != 0x1E || byteAt(signature, 1) != 0x94 ||
        byteAt(signature, 0) != 0x06) {
        return fail("Incorrect device signature");
    }
    return std::nullopt;
}

std::optional<UploadOutcome> UploadSequence::confirm() {
    // Identify matched m_board's identifier against kBoards, so the lookup finds the same row
    // again.
    const Board* board = boardFor(m_board->identifier);
    const bool yes = m_view.askYesNo(std::string(board->found) + kCrLf + board->ready + kCrLf +
                                     "with this data:" + m_path + kCrLf + "OK to start?");
    // Checked after the answer, so a stop that came while the question was shown ends the run as
    // Interrupted even when the user said yes.
    if (m_wait.interrupted()) {
        return interrupted();
    }
    if (!yes) {
        closePort();
        return UploadOutcome::Declined;
    }
    return std::nullopt;
}

std::optional<UploadOutcome> UploadSequence::acknowledge(const Bytes& command,
                                                         const std::string& failure) {
    // One reply byte is awaited, and it must be exactly the acknowledgement.
    if (!exchange(command, 1)) {
        return interrupted();
    }
    if (!acknowledged()) {
        return fail(failure);
    }
    return std::nullopt;
}

std::optional<UploadOutcome> UploadSequence::program() {
    // A page is blank when all its bytes are 0xFF; blank pages are never sent.
    const auto blankAt = [this](int a) {
        const auto page = m_image.begin() + a;
        return std::all_of(page, page + kPageSize, [](std::uint8_t b) { return b == 0xFF; });
    };
    // Counted first so that the position can show page n of the pages to be written.
    int pages = 0;
    for (int a = 0; a < kApplicationSize; a += kPageSize) {
        pages += blankAt(a) ? 0 : 1;
    }
    m_position = {UploadStage::Programming, 0, pages};
    for (int a = 0; a < kApplicationSize; a += kPageSize) {
        if (!blankAt(a)) {
            ++m_position.page;
            const std::string addressFailure = "Error setting address at " + std::to_string(a);
            // The pipeline's replies come in command order: the address, kPageSize loads, then the
            // address again.
            CommandPipeline loads = pageLoads(a);
            if (const auto end = takeAddressReply(loads, addressFailure)) {
                return end;
            }
            for (int k = 0; k < kPageSize; ++k) {
                if (!loads.nextReply()) {
                    return interrupted();
                }
                if (loads.reply() != kAck) {
                    // Even k loads the low byte at the even offset and odd k the high byte; the
                    // message names that byte's flash offset.
                    return fail((k % 2 == 0 ? "Error programming low data byte at "
                                            : "Error programming high data byte at ") +
                                std::to_string(a + k));
                }
            }
            if (const auto end = takeAddressReply(loads, addressFailure)) {
                return end;
            }
            // "m" goes out alone, once every earlier answer for the page has been judged as
            // acknowledged.
            if (const auto end = acknowledge("m", "Error writing page at " + std::to_string(a))) {
                return end;
            }
        }
        // Progress moves for blank pages too, so the bar runs over the whole application area.
        m_view.showProgress(pageProgress(a));
    }
    return std::nullopt;
}

// Judges the reply to a set-address command, for both the load and the read pipelines.
std::optional<UploadOutcome> UploadSequence::takeAddressReply(CommandPipeline& commands,
                                                              const std::string& failure) {
    if (!commands.nextReply()) {
        return interrupted();
    }
    if (commands.reply() != kAck) {
        return fail(failure);
    }
    return std::nullopt;
}

// words gets one entry per read reply, up to kPageSize/2, and stops at the first reply shorter
// than two bytes. If a short word is still there after the reread, the caller finds it, since
// callers check the length of each word.
std::optional<UploadOutcome> UploadSequence::readPage(int offset, std::vector<Bytes>& words) {
    words.clear();
    const std::string addressFailure = "Error setting address at " + std::to_string(offset);
    // With m_windows.reads above 1, several reads are in flight before their answers are taken.
    CommandPipeline reads = pageReads(offset, m_windows.reads);
    if (const auto end = takeAddressReply(reads, addressFailure)) {
        return end;
    }
    for (int k = 0; k < kPageSize / 2; ++k) {
        if (!reads.nextReply()) {
            return interrupted();
        }
        words.push_back(reads.reply());
        if (words.back().size() < 2) {
            break;  // missed: nothing more is sent for this page
        }
    }
    if (m_windows.reads <= 1 || words.back().size() >= 2) {
        return std::nullopt;  // one at a time, a missed answer is the board's
    }
    // An answer missed with reads in flight: a command or an answer byte may
    // have been lost on the line, which shifts every answer after it. Read the
    // page once more, one command at a time, from its start.
    m_view.appendResponse(std::string(kCrLf) + "Reading page at " + hexOffset(offset) +
                          " again, one command at a time" + kCrLf);
    // Reads until a read returns nothing, so late answers from the first try are not taken as
    // answers to the rereads.
    while (!m_port.readBytes().empty()) {
    }
    words.clear();
    CommandPipeline again = pageReads(offset, 1);
    if (const auto end = takeAddressReply(again, addressFailure)) {
        return end;
    }
    for (int k = 0; k < kPageSize / 2; ++k) {
        if (!again.nextReply()) {
            return interrupted();
        }
        words.push_back(again.reply());
        if (words.back().size() < 2) {
            break;
        }
    }
    return std::nullopt;
}

std::optional<UploadOutcome> UploadSequence::compare() {
    // Stage Identifying here means no programming came before, as in verifyOnly, so the pass shows
    // as Checking; after Program it shows as Verifying.
    const UploadStage stage = m_position.stage == UploadStage::Identifying ? UploadStage::Checking
                                                                           : UploadStage::Verifying;
    std::vector<Bytes> words;
    for (int a = 0; a < kApplicationSize; a += kPageSize) {
        m_position = {stage, a / kPageSize + 1, kApplicationSize / kPageSize};
        // One command at a time, each answer is judged before the next is sent.
        const bool oneAtATime = m_windows.reads <= 1;
        std::optional<CommandPipeline> reads;
        // With a window of 1, each reply is judged as it comes, so a mismatch stops any further
        // reads; otherwise readPage fetches the whole page first.
        if (oneAtATime) {
            reads.emplace(pageReads(a, 1));
            if (const auto end =
                    takeAddressReply(*reads, "Error setting address at " + std::to_string(a))) {
                return end;
            }
        } else if (const auto end = readPage(a, words)) {
            return end;
        }
        for (int k = 0; k < kPageSize; k += 2) {
            Bytes reply;
            if (oneAtATime) {
                if (!reads->nextReply()) {
                    return interrupted();
                }
                reply = reads->reply();
            } else if (static_cast<std::size_t>(k / 2) < words.size()) {
                reply = words[static_cast<std::size_t>(k / 2)];
            }
            if (reply.size() < 2) {
                return fail("Error reading memory at " + std::to_string(a + k));
            }
            // The image holds the low byte at the even offset, while the board's reply gives the
            // high byte first.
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

std::optional<UploadOutcome> UploadSequence::checkUnchanged() {
    std::vector<Bytes> words;
    for (int a = 0; a < kApplicationSize; a += kPageSize) {
        m_position = {UploadStage::Checking, a / kPageSize + 1, kApplicationSize / kPageSize};
        if (const auto end = readPage(a, words)) {
            return end;
        }
        for (int k = 0; k < kPageSize; k += 2) {
            const auto index = static_cast<std::size_t>(k / 2);
            // readPage may have stopped early, so a missing word fails with its offset.
            if (index >= words.size() || words[index].size() < 2) {
                return fail("Error reading memory at " + std::to_string(a + k));
            }
            if (byteAt(words[index], 0) != m_image[static_cast<std::size_t>(a + k + 1)] ||
                byteAt(words[index], 1) != m_image[static_cast<std::size_t>(a + k)]) {
                // A difference is noted and the step returns nothing, so the list goes on to
                // Confirm and programming; the stage goes back to Identifying for the steps that
                // set none of their own.
                m_view.appendResponse("different from offset " + std::to_string(a + k) + kCrLf);
                m_position = {UploadStage::Identifying, 0, 0};
                return std::nullopt;
            }
        }
        m_view.showProgress(pageProgress(a));
    }
    m_view.appendResponse(std::string("the same") + kCrLf);
    // The whole application matched, so the run ends here as Unchanged and closes the port itself,
    // because runSteps does not reach its own close.
    m_position = {UploadStage::Finished, 0, 0};
    closePort();
    m_view.showInformation("The board already holds this firmware: nothing was written");
    return UploadOutcome::Unchanged;
}

std::optional<UploadOutcome> UploadSequence::readApplicationPages() {
    std::vector<Bytes> words;
    for (int a = 0; a < kApplicationSize; a += kPageSize) {
        m_position = {UploadStage::Checking, a / kPageSize + 1, kApplicationSize / kPageSize};
        if (const auto end = readPage(a, words)) {
            return end;
        }
        for (int k = 0; k < kPageSize; k += 2) {
            const auto index = static_cast<std::size_t>(k / 2);
            if (index >= words.size() || words[index].size() < 2) {
                return fail("Error reading memory at " + std::to_string(a + k));
            }
            // Replies give the high byte first, so byte 1 goes to the even offset and byte 0 to
            // the odd one.
            m_image[static_cast<std::size_t>(a + k)] = byteAt(words[index], 1);
            m_image[static_cast<std::size_t>(a + k + 1)] = byteAt(words[index], 0);
        }
        m_view.showProgress(pageProgress(a));
    }
    return std::nullopt;
}

bool UploadSequence::exchange(const Bytes& command, int replyLength) {
    // Checked before writing, so an interrupted run sends nothing more.
    if (m_wait.interrupted()) {
        return false;
    }
    m_port.writeBytes(command);
    m_wait.waitForReply(replyLength);
    // True whatever the reply's length; callers judge the reply.
    return !m_wait.interrupted();
}

// The page's address, the 64 "c"/"C" pairs that fill the page buffer with the
// page at `offset`, and the address again for the page write. The addresses go
// with the loads: none of them makes the board wait for its transmitter (three
// bytes in, one out), and the page write ("m") is sent alone once every answer
// before it was judged.
CommandPipeline UploadSequence::pageLoads(int offset) const {
    // Each command awaits a one-byte answer, and program() takes the replies in this order.
    std::vector<CommandPipeline::Command> loads{{setAddress(offset), 1}};
    for (int k = 0; k < kPageSize; ++k) {
        loads.push_back(
            {withByte(k % 2 == 0 ? 'c' : 'C', m_image[static_cast<std::size_t>(offset + k)]), 1});
    }
    loads.push_back({setAddress(offset), 1});
    return CommandPipeline(m_port, m_wait, m_windows.loads, std::move(loads));
}

// The page's address, then the 64 "R" that read it back, two bytes each. The
// address is sent while the board is idle and its receiver and transmitter
// empty (every answer before it was read), so it takes the three bytes as they
// come and its one-byte answer delays the reads' answers, not their taking.
CommandPipeline UploadSequence::pageReads(int offset, int window) const {
    std::vector<CommandPipeline::Command> reads{{setAddress(offset), 1}};
    // resize appends kPageSize/2 "R" commands after the address, each awaiting two bytes.
    reads.resize(1 + kPageSize / 2, {"R", 2});
    return CommandPipeline(m_port, m_wait, window, std::move(reads));
}

bool UploadSequence::acknowledged() const {
    // The reply must be the single acknowledgement byte and nothing more.
    return m_wait.replyBytes() == kAck;
}

UploadOutcome UploadSequence::fail(const std::string& message) {
    // Closing also works when the port is already closed, since a second closePort does nothing.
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
    // High byte, then low: offset 0x0180 gives 'A', 0x01, 0x80.
    return Bytes{'A', static_cast<char>(offset / 256), static_cast<char>(offset % 256)};
}

}  // namespace kelofw
