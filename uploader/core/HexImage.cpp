/*
 * Reads Intel HEX files into the flash image and turns an image back into Intel HEX text. One
 * LineReader feeds both firstLineTest, which looks only at the start of the first line, and
 * loadIntelHex, which reads every field of a record through field(), so a short or malformed field
 * counts as 0 rather than stopping the load. UploadSequence::loadFile runs fileExists and
 * firstLineTest before loadIntelHex. resetImage must fill the image with 0xFF first, because a
 * load writes only the slots its data records name. On the way out, toHexRecord builds one record
 * with its checksum, and intelHexText puts the records together page by page.
 */
#include "HexImage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "FileTests.h"
#include "Utf8Path.h"

namespace kelofw {

namespace {

// Prefixes of the load messages; loadIntelHex appends the 1-based physical line number.
constexpr const char* kMsgChecksum = "Checksum error in intel hex file at line ";
constexpr const char* kMsgBeyondImage = "Data beyond the flash memory in intel hex file at line ";

// Takes upper and lower case; field() stops at the -1 and firstLineTest rejects it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The two-character field at 1-based `position`: read as far as it is hexadecimal,
// 0 when it lies beyond the line or begins with anything else.
int field(const std::string& line, std::size_t position) {
    int value = 0;
    // Reads the characters at indices position-1 and position, stopping at the line end or at the
    // first non-hex one: on ":1G", position 2 gives 1, and position 8 on ":0100" gives 0.
    for (std::size_t i = position - 1; i < position + 1 && i < line.size(); ++i) {
        const int digit = hexDigit(line[i]);
        if (digit < 0) {
            break;
        }
        value = value * 16 + digit;
    }
    return value;
}

struct FileCloser {
    // std::unique_ptr never calls its deleter on a null pointer, so a failed open never reaches
    // fclose.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A record's fields end by position 521 (count FF); later characters are ignored.
constexpr std::size_t kLongestUsefulLine = 1024;

// Reads lines ending in CR LF, CR or LF; a last line without an end still counts.
// Keeps only the part of a line that a record can use, so that a large file
// without line ends (a wrong file picked) cannot take all memory.
class LineReader {
public:
    // A failed open leaves m_file null; both callers check opened() before the first next().
    explicit LineReader(const std::string& path) : m_file(platform::openForReading(path)) {}

    bool opened() const { return m_file != nullptr; }
    // getc returns EOF both at the end and on a read error, so callers ask failed() after reading
    // to tell the two apart.
    bool failed() const { return m_file == nullptr || std::ferror(m_file.get()) != 0; }

    bool next(std::string& line) {
        line.clear();
        int c = std::getc(m_file.get());
        // EOF before any character means there is no further line, so a file that ends in a line
        // end gives no extra empty line.
        if (c == EOF) {
            return false;
        }
        while (c != EOF && c != '\r' && c != '\n') {
            // Characters past the limit are still read and dropped, so the next call starts at the
            // next line.
            if (line.size() < kLongestUsefulLine) {
                line.push_back(static_cast<char>(c));
            }
            c = std::getc(m_file.get());
        }
        // CR LF counts as one line end. Any other character after a CR is pushed back to begin the
        // next line, so "\r\r" ends one line and then gives an empty one.
        if (c == '\r') {
            const int after = std::getc(m_file.get());
            if (after != '\n' && after != EOF) {
                std::ungetc(after, m_file.get());
            }
        }
        return true;
    }

private:
    File m_file;
};

}  // namespace

bool fileExists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    if (!platform::isRegularFile(path)) {
        return false;
    }
    // Takes the last component of the path; a name that begins with a dot is refused.
    const std::string name = platform::utf8FromPath(platform::pathFromUtf8(path).filename());
    return !name.empty() && name[0] != '.';
}

FirstLine firstLineTest(const std::string& path) {
    LineReader reader(path);
    if (!reader.opened()) {
        return FirstLine::Unreadable;
    }
    std::string line;
    const bool haveLine = reader.next(line);
    // Asked after the first read because an open can succeed on a file whose reads fail; that file
    // gives Unreadable, not NotIntelHex.
    if (reader.failed()) {
        return FirstLine::Unreadable;
    }
    // Only the first three characters count: ":1A" passes, while ":1" and " :10" do not, and an
    // empty file has no line at all.
    if (!haveLine || line.size() < 3 || line[0] != ':' || hexDigit(line[1]) < 0 ||
        hexDigit(line[2]) < 0) {
        return FirstLine::NotIntelHex;
    }
    return FirstLine::Pass;
}

void resetImage(FlashImage& image) {
    std::fill(image.begin(), image.begin() + kResetSlots, std::uint8_t{0xFF});
}

HexLoad loadIntelHex(const std::string& path, FlashImage& image) {
    LineReader reader(path);
    if (!reader.opened()) {
        return {false, kMsgCannotOpen};
    }
    // Counts physical lines, empty and non-data ones included, so a message names the line as an
    // editor numbers it; a long long keeps counting past 65535.
    long long lineNumber = 0;
    std::string line;
    while (reader.next(line)) {
        ++lineNumber;
        // The type is the pair at positions 8 and 9. A line too short for it, an empty one
        // included, reads as type 0 with count 0 and a zero checksum, so it loads nothing and
        // passes.
        if (field(line, 8) != 0) {
            continue;  // only data records load
        }
        const int count = field(line, 2);
        // For ":0400100001020304E2" the count is 4 and the address is 0x00*256+0x10 = 16.
        const int address = field(line, 4) * 256 + field(line, 6);
        // The type is 0 here, so it adds nothing. For the record above the sum is
        // 4+0+16+1+2+3+4+0xE2 = 256, which is 0 modulo 256.
        int sum = count + field(line, 4) + field(line, 6);
        bool beyondImage = false;
        for (int k = 0; k < count; ++k) {
            const int value = field(line, 10 + 2 * static_cast<std::size_t>(k));
            sum += value;
            // A byte past the last slot is still summed but not written, so the checksum is judged
            // before the beyond-image error; the bytes of the same record that fit are already
            // written by then.
            if (address + k < kImageSlots) {
                image[static_cast<std::size_t>(address + k)] = static_cast<std::uint8_t>(value);
            } else {
                beyondImage = true;
            }
        }
        // The checksum follows the data at position 10+2*count; when the line ends before it, it
        // reads as 0.
        sum += field(line, 10 + 2 * static_cast<std::size_t>(count));
        if (sum % 256 != 0) {
            // A failure returns with everything loaded so far still in the image.
            return {false, kMsgChecksum + std::to_string(lineNumber)};
        }
        if (beyondImage) {
            return {false, kMsgBeyondImage + std::to_string(lineNumber)};
        }
    }
    // A read error ends the loop just as the end of the file does; this check keeps it from
    // passing as a complete load.
    if (reader.failed()) {
        return {false, kMsgCannotOpen};
    }
    return {true, {}};
}

std::string toHexRecord(std::span<const std::uint8_t> values, int address, int recordType) {
    const auto valueCount = static_cast<unsigned>(values.size());
    const auto high = static_cast<unsigned>(address / 256);
    const auto low = static_cast<unsigned>(address % 256);
    // Values 12 34 at 0x0100 with type 0 sum to 2+1+0+0+0x12+0x34 = 0x49, and (256-0x49)%256 =
    // 0xB7. The outer modulo turns a sum that is a multiple of 256 into 00 rather than 100.
    unsigned sum = valueCount + high + low + static_cast<unsigned>(recordType);
    std::string record = ":" + hexByte(valueCount) + hexByte(high) + hexByte(low) +
                         hexByte(static_cast<unsigned>(recordType));
    for (const std::uint8_t value : values) {
        record += hexByte(value);
        sum += value;
    }
    record += hexByte((256 - sum % 256) % 256);
    return record;
}

std::string hexByte(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

std::string intelHexText(const FlashImage& image, int size, int pageSize) {
    std::string text;
    // Only whole pages inside `size` are written: with size 100 and pageSize 64, only the page at
    // 0.
    for (int page = 0; page + pageSize <= size; page += pageSize) {
        const auto first = image.begin() + page;
        if (std::all_of(first, first + pageSize, [](std::uint8_t b) { return b == 0xFF; })) {
            continue;
        }
        // Records start at the page's start in steps of 16, so when pageSize is a multiple of 16
        // they cover exactly the page.
        for (int a = page; a < page + pageSize; a += 16) {
            text += toHexRecord({image.data() + a, 16}, a, 0) + "\r\n";
        }
    }
    // Type 1 with no data gives the end record ":00000001FF".
    return text + toHexRecord({}, 0, 1) + "\r\n";
}

}  // namespace kelofw
