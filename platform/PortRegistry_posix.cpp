#include "PortRegistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>

#include "IniFile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "Ports";
constexpr int kHighestNumber = 255;

// "COM12" gives 12; anything else gives nothing.
std::optional<int> numberOf(const std::string& key) {
    if (key.size() < 4 || std::toupper(static_cast<unsigned char>(key[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(key[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(key[2])) != 'M') {
        return std::nullopt;
    }
    int number = 0;
    const char* begin = key.data() + 3;
    const char* end = key.data() + key.size();
    const auto parsed = std::from_chars(begin, end, number);
    if (parsed.ec != std::errc{} || parsed.ptr != end || *begin == '0' || number < 1 ||
        number > kHighestNumber) {
        return std::nullopt;
    }
    return number;
}

// Holds an exclusive lock on `path` while it lives; without a lock file (a
// folder that cannot be written) it holds nothing and the write goes ahead.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        std::error_code ignored;
        fs::create_directories(fs::path(path).parent_path(), ignored);
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock() {
        if (m_fd >= 0) {
            ::close(m_fd);  // releases the lock
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

std::string canonical(const std::string& path) {
    std::error_code error;
    const auto resolved = fs::canonical(path, error);
    return error ? path : resolved.string();
}

std::string readFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
        line.pop_back();
    }
    return line;
}

std::vector<std::string> sortedEntries(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) {
            found.push_back(entry.path().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// "usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0" gives "FTDI FT232R USB UART A10K1234".
std::string nameFromLink(const std::string& link) {
    std::string name = fs::path(link).filename().string();
    if (name.rfind("usb-", 0) == 0) {
        name.erase(0, 4);
    }
    if (const auto ifPart = name.rfind("-if"); ifPart != std::string::npos) {
        name.erase(ifPart);
    }
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

}  // namespace

std::string comName(int number) {
    return "COM" + std::to_string(number);
}

bool isPseudoTerminal(const std::string& path) {
    return canonical(path).rfind("/dev/pts/", 0) == 0;
}

PortRegistry::PortRegistry(std::string iniPath, std::string deviceRoot)
    : m_iniPath(iniPath.empty() ? configDirectory() + "/ports.ini" : std::move(iniPath)),
      m_root(std::move(deviceRoot)) {}

void PortRegistry::refresh() {
    readFile();
    m_uarts = scanBuiltInUarts();

    std::set<std::string> known;
    for (const auto& entry : m_entries) {
        known.insert(canonical(entry.path));
    }
    for (const auto& adapter : scanAdapters()) {
        if (known.count(canonical(adapter)) != 0) {
            continue;
        }
        int number = 1;
        while (pathOf(number) || std::any_of(m_uarts.begin(), m_uarts.end(),
                                             [&](const Entry& u) { return u.number == number; })) {
            ++number;
        }
        if (number > kHighestNumber) {
            break;
        }
        m_entries.push_back({number, adapter});
        known.insert(canonical(adapter));
        writeEntry(number, adapter);
    }
}

std::vector<PortInfo> PortRegistry::presentPorts() const {
    std::vector<PortInfo> ports;
    for (int number = 1; number <= kHighestNumber; ++number) {
        if (auto port = find(number)) {
            ports.push_back(*port);
        }
    }
    return ports;
}

std::optional<PortInfo> PortRegistry::find(int number) const {
    const auto path = pathOf(number);
    if (!path || !devicePresent(*path)) {
        return std::nullopt;
    }
    return PortInfo{number, *path, describe(*path)};
}

std::optional<std::string> PortRegistry::pathOf(int number) const {
    for (const auto& entry : m_entries) {
        if (entry.number == number) {
            return entry.path;
        }
    }
    for (const auto& uart : m_uarts) {
        if (uart.number == number) {
            return uart.path;
        }
    }
    return std::nullopt;
}

bool PortRegistry::assign(int number, const std::string& path) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.number == number; });
    m_entries.push_back({number, path});
    return writeEntry(number, path);
}

bool PortRegistry::release(int number) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.number == number; });
    return writeEntry(number, std::nullopt);
}

void PortRegistry::readFile() {
    const IniFile file = IniFile::load(m_iniPath);
    // Keep numbers assigned in memory when the file could not be written.
    std::vector<Entry> entries;
    for (const auto& [key, path] : file.entries(kSection)) {
        const auto number = numberOf(key);
        if (!number || path.empty()) {
            continue;  // malformed: ignored here, kept in the file
        }
        const bool taken = std::any_of(entries.begin(), entries.end(),
                                       [&](const Entry& e) { return e.number == *number; });
        if (!taken) {
            entries.push_back({*number, path});
        }
    }
    if (m_saveFailed) {
        for (const auto& entry : m_entries) {
            const bool inFile = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
                return e.number == entry.number;
            });
            if (!inFile) {
                entries.push_back(entry);
            }
        }
    }
    m_entries = std::move(entries);
}

bool PortRegistry::writeEntry(int number, const std::optional<std::string>& path) {
    // Simulators and both programs may write the file at the same moment: one
    // read-change-write at a time, or an entry would be lost.
    const FileLock lock(m_iniPath + ".lock");
    IniFile file = IniFile::load(m_iniPath);
    const std::string key = comName(number);
    if (path) {
        file.setValue(kSection, key, *path);
    } else {
        file.remove(kSection, key);
    }
    m_saveFailed = !file.save(m_iniPath);
    return !m_saveFailed;
}

std::vector<std::string> PortRegistry::scanAdapters() const {
    std::vector<std::string> adapters = sortedEntries(withRoot("/dev/serial/by-id"), "");
    std::set<std::string> covered;
    for (const auto& link : adapters) {
        covered.insert(canonical(link));
    }
    for (const char* prefix : {"ttyUSB", "ttyACM"}) {
        for (const auto& device : sortedEntries(withRoot("/dev"), prefix)) {
            if (covered.insert(canonical(device)).second) {
                adapters.push_back(device);
            }
        }
    }
    return adapters;
}

std::vector<PortRegistry::Entry> PortRegistry::scanBuiltInUarts() const {
    std::vector<Entry> uarts;
    for (const auto& folder : sortedEntries(withRoot("/sys/class/tty"), "ttyS")) {
        const std::string name = fs::path(folder).filename().string();
        int index = 0;
        const char* begin = name.data() + 4;
        const char* end = name.data() + name.size();
        const auto parsed = std::from_chars(begin, end, index);
        if (parsed.ec != std::errc{} || parsed.ptr != end || index + 1 > kHighestNumber) {
            continue;
        }
        // The kernel lists ttyS0 to ttyS31 whether or not a UART is there; a
        // type of 0 means none answered.
        const std::string type = readFirstLine(fs::path(folder) / "type");
        if (type.empty() || type == "0") {
            continue;
        }
        uarts.push_back({index + 1, withRoot("/dev/" + name)});
    }
    return uarts;
}

bool PortRegistry::devicePresent(const std::string& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string PortRegistry::describe(const std::string& path) const {
    const std::string device = canonical(path);
    const std::string name = fs::path(device).filename().string();
    if (isPseudoTerminal(device)) {
        return "pseudo-terminal (" + path + ")";
    }
    if (name.rfind("ttyS", 0) == 0) {
        return "built-in serial port (" + device + ")";
    }
    // Walk up from the tty's device towards the USB device that names it.
    std::error_code error;
    fs::path node = fs::canonical(withRoot("/sys/class/tty/" + name + "/device"), error);
    for (int level = 0; !error && level < 6 && !node.empty(); ++level) {
        const std::string product = readFirstLine(node / "product");
        if (!product.empty()) {
            const std::string maker = readFirstLine(node / "manufacturer");
            return (maker.empty() ? product : maker + " " + product) + " (" + device + ")";
        }
        node = node.parent_path();
    }
    if (path.find("/serial/by-id/") != std::string::npos) {
        return nameFromLink(path) + " (" + device + ")";
    }
    return device;
}

std::string PortRegistry::withRoot(const std::string& path) const {
    return m_root + path;
}

}  // namespace platform
