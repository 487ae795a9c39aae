/*
 * Converts between flash images and files, using Intel HEX when the path ends in .hex in any case
 * and raw bytes otherwise. toIntelHex groups a sparse address map into data records of up to 16
 * consecutive bytes, each built by record, and always ends with an end-of-file record; the vector
 * overload first maps a block onto addresses. readFlashFile uses hexValue to check each line's
 * length, digits and checksum, then places data records into a 0xFF-filled image. writeFlashFile
 * writes a ".part" file beside the target and renames it over the target.
 */
#include "FlashFile.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace chipbench {

namespace {

// Compares the suffix case-insensitively, so "FW.HEX" counts. Paths shorter than four characters
// never match.
bool endsWithHex(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return tail == ".hex";
}

// Emits the count, the address high and low bytes, the type and the data as upper-case hex pairs,
// then the two's-complement checksum. Only the low 16 bits of address are written. Example: the
// end record (0, 1, empty) sums to 1, so its checksum is 0xFF and the line is ":00000001FF".
std::string record(std::uint32_t address, std::uint8_t type,
                   const std::vector<std::uint8_t>& data) {
    char text[8];
    std::string line = ":";
    unsigned sum = 0;
    const auto add = [&](unsigned value) {
        std::snprintf(text, sizeof text, "%02X", value & 0xFF);
        line += text;
        sum += value & 0xFF;
    };
    add(static_cast<unsigned>(data.size()));
    add(address >> 8);
    add(address);
    add(type);
    for (std::uint8_t b : data) {
        add(b);
    }
    // The outer mask turns a sum that is 0 mod 256 into checksum 00 instead of 0x100.
    add((0x100 - (sum & 0xFF)) & 0xFF);
    return line + "\r\n";
}

// Returns the byte value of the two hex digits at position, in either case. It returns -1 when
// they run past the end or are not hex digits, which callers treat as a malformed line.
int hexValue(const std::string& line, std::size_t position) {
    if (position + 2 > line.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = position; i < position + 2; ++i) {
        const char c = line[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

std::string toIntelHex(const std::map<std::uint32_t, std::uint8_t>& bytes) {
    std::string text;
    std::vector<std::uint8_t> data;
    std::uint32_t start = 0;
    const auto flush = [&] {
        if (!data.empty()) {
            text += record(start, 0, data);
            data.clear();
        }
    };
    for (const auto& [address, value] : bytes) {
        // A new record starts on the first byte, at an address gap, or once 16 bytes are held.
        // Example: addresses 0 to 19 and then 32 give records at 0 (16 bytes), 16 (4 bytes) and 32
        // (1 byte).
        if (data.empty() || address != start + data.size() || data.size() == 16) {
            flush();
            start = address;
        }
        data.push_back(value);
    }
    flush();
    // An empty map yields only the end-of-file line.
    return text + record(0, 1, {});
}

std::string toIntelHex(const std::vector<std::uint8_t>& bytes, std::uint32_t address) {
    std::map<std::uint32_t, std::uint8_t> named;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        named[address + static_cast<std::uint32_t>(i)] = bytes[i];
    }
    return toIntelHex(named);
}

std::optional<std::vector<std::uint8_t>> readFlashFile(const std::string& path, std::size_t size,
                                                       std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string content = buffer.str();
    // Raw files are returned as they are, without 0xFF padding, so the image can be shorter than
    // size.
    if (!endsWithHex(path)) {
        if (content.size() > size) {
            error = path + " is larger than the flash";
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(content.begin(), content.end());
    }
    std::vector<std::uint8_t> image(size, 0xFF);
    std::istringstream lines(content);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Strips the CR of CR LF endings and any trailing blanks before the length check.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const int count = hexValue(line, 1);
        // A record is a colon, 8 header digits, 2*count data digits and 2 checksum digits. For
        // count 16 that is 11 + 32 = 43 characters.
        if (line[0] != ':' || count < 0 || line.size() != 11 + 2 * std::size_t(count)) {
            error = path + ": line " + std::to_string(number) + " is no HEX record";
            return std::nullopt;
        }
        unsigned sum = 0;
        for (std::size_t i = 1; i < line.size(); i += 2) {
            const int value = hexValue(line, i);
            if (value < 0) {
                error = path + ": line " + std::to_string(number) + " is no HEX record";
                return std::nullopt;
            }
            sum += static_cast<unsigned>(value);
        }
        // All bytes, including the checksum byte, must sum to 0 mod 256.
        if ((sum & 0xFF) != 0) {
            error = path + ": checksum error on line " + std::to_string(number);
            return std::nullopt;
        }
        // Other record types are validated but place nothing, and reading continues past an
        // end-of-file record.
        if (hexValue(line, 7) != 0) {
            continue;  // only data records place bytes
        }
        // The address is just the record's 16-bit field; no extended-address record shifts it.
        const std::size_t address = std::size_t(hexValue(line, 3)) * 256 + hexValue(line, 5);
        // Example: with size 0x3800, a 16-byte record at 0x37F8 would end at 0x3808, so it is
        // refused.
        if (address + count > size) {
            error = path + ": line " + std::to_string(number) + " has data beyond the flash";
            return std::nullopt;
        }
        for (int i = 0; i < count; ++i) {
            image[address + i] = static_cast<std::uint8_t>(hexValue(line, 9 + 2 * i));
        }
    }
    return image;
}

bool writeFlashFile(const std::string& path, const std::vector<std::uint8_t>& image,
                    std::string& error) {
    // The target is touched only by the final rename, so a failed write leaves it as it was.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (endsWithHex(path)) {
            out << toIntelHex(image);
        } else {
            out.write(reinterpret_cast<const char*>(image.data()),
                      static_cast<std::streamsize>(image.size()));
        }
        // Flushing before testing the stream surfaces write errors while they can still be
        // reported.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace chipbench
