/*
 * Keeps the table that ties COM numbers to serial devices on a POSIX system, stored as COMn=path
 * lines in the Ports section of an ini file, and answers which numbers name a device present now.
 * refresh rereads the file, derives numbers for built-in UARTs from sysfs, and gives each newly
 * seen USB adapter the lowest free number, saving it at once so it keeps that number later. Every
 * write goes through update, which takes a lock file, rereads the ini, puts back entries of
 * abandoned leases, applies one change and saves. A lease lends a number to a line while its
 * record file is locked and remembers the previous entry, so endLease, or a later writer that
 * finds the lock free, can restore it. Every scanned system path is prefixed by the device root,
 * so the scans can run against a fake tree.
 */
#include "PortRegistry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "IniFile.h"
#include "SettingsFile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Section of the ini whose keys are COM names and whose values are device paths.
constexpr const char* kSection = "Ports";
// Section inside each lease record file, holding Port, Line and, when there was one, Previous.
constexpr const char* kLeaseSection = "Lease";
// COM numbers run from 1 to this; nothing above it is parsed, handed out or taken from a UART.
constexpr int kHighestNumber = 255;

// "COM12" gives 12; anything else gives nothing.
std::optional<int> numberOf(const std::string& key) {
    // The prefix matches in any case, so "com5" gives 5; a size of at least 4 makes sure a
    // character follows the prefix for the leading-zero check below to read.
    if (key.size() < 4 || std::toupper(static_cast<unsigned char>(key[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(key[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(key[2])) != 'M') {
        return std::nullopt;
    }
    int number = 0;
    const char* begin = key.data() + 3;
    const char* end = key.data() + key.size();
    const auto parsed = std::from_chars(begin, end, number);
    // Rejects trailing text ("COM5x"), a leading zero ("COM01", "COM0") and numbers outside
    // 1..255; from_chars accepts a minus sign, but "COM-1" gives -1 and fails the range test.
    if (parsed.ec != std::errc{} || parsed.ptr != end || *begin == '0' || number < 1 ||
        number > kHighestNumber) {
        return std::nullopt;
    }
    return number;
}

std::string canonical(const std::string& path) {
    std::error_code error;
    // Resolves symlinks and relative parts; when that fails, as for a path that does not exist,
    // the path comes back as given, so comparisons fall back to the literal text.
    const auto resolved = fs::canonical(path, error);
    return error ? path : resolved.string();
}

std::string readFirstLine(const fs::path& file) {
    // A missing or unreadable file leaves the line empty; trailing whitespace is dropped, so "4
    // \r" reads as "4".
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
    // A missing folder sets error and yields no entries instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) {
            found.push_back(entry.path().string());
        }
    }
    // Sorted by full path so scans hand out numbers in a stable order; the order is by text, so
    // "ttyUSB10" comes before "ttyUSB2".
    std::sort(found.begin(), found.end());
    return found;
}

// "usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0" gives "FTDI FT232R USB UART A10K1234".
std::string nameFromLink(const std::string& link) {
    std::string name = fs::path(link).filename().string();
    if (name.rfind("usb-", 0) == 0) {
        name.erase(0, 4);
    }
    // Cuts at the last "-if", dropping the interface and port suffix; a name without "usb-" or
    // "-if" keeps those parts.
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

// Checks the resolved path, so a symlink to a /dev/pts node counts too; the device root is not
// applied here.
bool isPseudoTerminal(const std::string& path) {
    return canonical(path).rfind("/dev/pts/", 0) == 0;
}

// An empty ini path means ports.ini in the configuration folder; an empty device root leaves
// scanned system paths as they are.
PortRegistry::PortRegistry(std::string iniPath, std::string deviceRoot)
    : m_iniPath(iniPath.empty() ? configDirectory() + "/ports.ini" : std::move(iniPath)),
      m_root(std::move(deviceRoot)) {}

// The constructor loads nothing, so until this runs no number names a device.
void PortRegistry::refresh() {
    readFile();
    // UART numbers are recomputed on each call and never written to the file.
    m_uarts = scanBuiltInUarts();

    // Canonical paths of devices the file already numbers, so an adapter saved under its /dev name
    // and now found through a by-id link keeps its number.
    std::set<std::string> known;
    for (const auto& entry : m_entries) {
        known.insert(canonical(entry.path));
    }
    for (const auto& adapter : scanAdapters()) {
        if (known.count(canonical(adapter)) != 0) {
            continue;
        }
        // Lowest number neither in the table nor a UART's: with a UART at COM1 and COM2 in the
        // file, the first new adapter gets 3 and the next 4, since each pushed entry is seen by
        // pathOf. Entries for unplugged devices still block their numbers.
        int number = 1;
        while (pathOf(number) || std::any_of(m_uarts.begin(), m_uarts.end(),
                                             [&](const Entry& u) { return u.number == number; })) {
            ++number;
        }
        // All numbers up to 255 are taken; later adapters stay unnumbered until one is released.
        if (number > kHighestNumber) {
            break;
        }
        m_entries.push_back({number, adapter});
        known.insert(canonical(adapter));
        // A failed write leaves the entry in memory and sets the flag that makes readFile keep it.
        writeEntry(number, adapter);
    }
}

std::vector<PortInfo> PortRegistry::presentPorts() const {
    std::vector<PortInfo> ports;
    // Ascending number order; only numbers whose device is present are listed.
    for (int number = 1; number <= kHighestNumber; ++number) {
        if (auto port = find(number)) {
            ports.push_back(*port);
        }
    }
    return ports;
}

std::optional<PortInfo> PortRegistry::find(int number) const {
    const auto path = pathOf(number);
    // A number whose device is gone, such as an unplugged adapter, is absent here though pathOf
    // still names it.
    if (!path || !devicePresent(*path)) {
        return std::nullopt;
    }
    return PortInfo{number, *path, describe(*path)};
}

// Ini entries are searched before UARTs, so an assignment to a UART's number hides the UART.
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
    // The in-memory entry is replaced even when the save then fails, so the assignment works for
    // this run.
    std::erase_if(m_entries, [&](const Entry& e) { return e.number == number; });
    m_entries.push_back({number, path});
    return writeEntry(number, path);
}

bool PortRegistry::release(int number) {
    // Only the ini entry goes; a UART with this number is still found by pathOf afterwards.
    std::erase_if(m_entries, [&](const Entry& e) { return e.number == number; });
    return writeEntry(number, std::nullopt);
}

void PortRegistry::readFile() {
    std::string problem;
    // An unreadable file counts as empty: no saved number is used, and the problem is reported.
    const std::optional<IniFile> read = IniFile::read(m_iniPath, problem);
    noteReadProblem(problem);
    const IniFile file = read.value_or(IniFile{});
    // Keep numbers assigned in memory when the file could not be written.
    std::vector<Entry> entries;
    for (const auto& [key, path] : file.entries(kSection)) {
        const auto number = numberOf(key);
        if (!number || path.empty()) {
            continue;  // malformed: ignored here, kept in the file
        }
        // For a number listed twice the first line wins: "COM2=/a" then "COM2=/b" gives /a.
        const bool taken = std::any_of(entries.begin(), entries.end(),
                                       [&](const Entry& e) { return e.number == *number; });
        if (!taken) {
            entries.push_back({*number, path});
        }
    }
    // Entries from the file win over in-memory ones with the same number.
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

void PortRegistry::noteReadProblem(const std::string& problem) {
    m_readProblem = problem;
    // An empty problem clears the stored one without reporting anything.
    if (!problem.empty()) {
        reportSettingsProblem(
            problem + ". COM numbers saved there are not used, and new ones are not saved.");
    }
}

bool PortRegistry::writeEntry(int number, const std::optional<std::string>& path) {
    // A path sets the key and no path removes it; the change never refuses, so the result is
    // whether the reread and save succeeded.
    return update([&](IniFile& file) {
        const std::string key = comName(number);
        if (path) {
            file.setValue(kSection, key, *path);
        } else {
            file.remove(kSection, key);
        }
        return true;
    });
}

bool PortRegistry::update(const std::function<bool(IniFile&)>& change) {
    // Simulators and both programs may write the file at the same moment: one
    // read-change-write at a time, or an entry would be lost.
    const FileLock lock = FileLock::wait(m_iniPath + ".lock");
    std::string problem;
    // Reread under the lock instead of taken from memory, so entries other programs saved since
    // are kept.
    std::optional<IniFile> file = IniFile::read(m_iniPath, problem);
    noteReadProblem(problem);
    if (!file) {
        m_saveFailed = true;  // what cannot be read is not written over
        return false;
    }
    // Entries of abandoned leases are put back before the change, so the change sees them and may
    // replace them.
    std::vector<FileLock> deadLeases = endDeadLeases(*file);
    // A refused change saves nothing and leaves m_saveFailed as it was; the dead lease files
    // remain for the next writer.
    if (!change(*file)) {
        return false;
    }
    // A failed save marks the table as unsaved, which makes readFile keep the in-memory entries.
    m_saveFailed = !file->save(m_iniPath);
    if (!m_saveFailed) {
        for (FileLock& lease : deadLeases) {
            lease.removeFile();  // only once its entry is back in the file
        }
    }
    return !m_saveFailed;
}

// The caller checks held() on the result to know whether the lease was taken; previous is what the
// number named before and is written into the record for restoring.
FileLock PortRegistry::lend(int number, const std::string& path,
                            const std::optional<std::string>& previous) {
    std::random_device random;
    // Random digits keep two lenders of the same number apart; the name starts with the ini's file
    // name and ".lease-" so endDeadLeases finds it.
    const std::string leasePath = m_iniPath + ".lease-" + comName(number) + "-" +
                                  std::to_string(random()) + std::to_string(random());
    FileLock lease;
    update([&](IniFile& file) {
        // Written and locked while no writer can look at leases.
        IniFile record;
        record.setValue(kLeaseSection, "Port", comName(number));
        record.setValue(kLeaseSection, "Line", path);
        if (previous) {
            record.setValue(kLeaseSection, "Previous", *previous);
        }
        if (record.save(leasePath)) {
            lease = FileLock::tryTake(leasePath);
        }
        // If the record could not be saved or locked, its file is deleted and the change refused,
        // so the ini stays as it was.
        if (!lease.held()) {
            std::error_code ignored;
            fs::remove(leasePath, ignored);
            return false;
        }
        file.setValue(kSection, comName(number), path);
        return true;
    });
    // Memory follows the file only when the lease is held and the save went through; otherwise the
    // record file is dropped.
    if (lease.held() && !m_saveFailed) {
        std::erase_if(m_entries, [&](const Entry& e) { return e.number == number; });
        m_entries.push_back({number, path});
    } else {
        lease.removeFile();
    }
    return lease;
}

namespace {

// Puts back what a lease's number named before, when the entry is still the
// lease's line. Nothing for a record that is not a lease.
void restoreLeasedEntry(const std::string& leasePath, IniFile& file) {
    std::string ignored;
    const std::optional<IniFile> record = IniFile::read(leasePath, ignored);
    if (!record) {
        return;
    }
    const auto port = record->value(kLeaseSection, "Port");
    const auto line = record->value(kLeaseSection, "Line");
    // Compares the optional value with the line: an entry removed or pointed elsewhere since the
    // lease began is left alone, so a later assignment is not undone.
    if (!port || !line || !numberOf(*port) || file.value(kSection, *port) != line) {
        return;
    }
    // Without Previous the number named nothing before, so the key is removed.
    if (const auto previous = record->value(kLeaseSection, "Previous")) {
        file.setValue(kSection, *port, *previous);
    } else {
        file.remove(kSection, *port);
    }
}

}  // namespace

// A lease that was never taken has nothing to undo.
void PortRegistry::endLease(FileLock lease) {
    if (!lease.held()) {
        return;
    }
    const bool restored = update([&](IniFile& file) {
        restoreLeasedEntry(lease.path(), file);
        return true;
    });
    // Otherwise the lease file stays, no longer held: the next writer puts the
    // entry back.
    if (restored) {
        lease.removeFile();
    }
}

std::vector<FileLock> PortRegistry::endDeadLeases(IniFile& file) const {
    const fs::path ini(m_iniPath);
    // Lease files lie next to the ini: for "/cfg/ports.ini" they are "/cfg/ports.ini.lease-*", and
    // a bare file name looks in the current folder.
    const std::string prefix = ini.filename().string() + ".lease-";
    const fs::path folder = ini.has_parent_path() ? ini.parent_path() : fs::path(".");
    std::vector<FileLock> dead;
    for (const auto& leasePath : sortedEntries(folder, prefix)) {
        // A lease that can be taken has no simulator any more.
        FileLock lease = FileLock::tryTake(leasePath);
        // A lock still held by its owner is skipped; each one taken is returned held, so its file
        // is removed only after the restored entries are saved.
        if (lease.held()) {
            restoreLeasedEntry(leasePath, file);
            dead.push_back(std::move(lease));
        }
    }
    return dead;
}

std::vector<std::string> PortRegistry::scanAdapters() const {
    // by-id links come first, so a device with a link is listed under the link and not under its
    // /dev node.
    std::vector<std::string> adapters = sortedEntries(withRoot("/dev/serial/by-id"), "");
    std::set<std::string> covered;
    for (const auto& link : adapters) {
        covered.insert(canonical(link));
    }
    for (const char* prefix : {"ttyUSB", "ttyACM"}) {
        for (const auto& device : sortedEntries(withRoot("/dev"), prefix)) {
            // insert reports whether the resolved node is new; a node some link already points to
            // is skipped.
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
        // Digits after "ttyS": "ttyS3" gives index 3; a name with nothing or non-digits after the
        // prefix is skipped.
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
        // COMn is ttyS(n-1): ttyS0 becomes COM1.
        uarts.push_back({index + 1, withRoot("/dev/" + name)});
    }
    return uarts;
}

bool PortRegistry::devicePresent(const std::string& path) const {
    struct stat info {};
    // stat follows links, so a by-id link whose device is gone counts as absent; only folders are
    // rejected, any other node counts.
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string PortRegistry::describe(const std::string& path) const {
    // The resolved path decides the kind; the pseudo-terminal text shows the path as given, the
    // others the resolved one.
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
    // At most six steps up; the first folder with a product file gives the text, with the
    // manufacturer in front when there is one, e.g. from .../1-1/1-1:1.0 the second step reads
    // .../1-1/product.
    for (int level = 0; !error && level < 6 && !node.empty(); ++level) {
        const std::string product = readFirstLine(node / "product");
        if (!product.empty()) {
            const std::string maker = readFirstLine(node / "manufacturer");
            return (maker.empty() ? product : maker + " " + product) + " (" + device + ")";
        }
        node = node.parent_path();
    }
    // Without sysfs details a by-id link's own name is used: "usb-Maker_Cable_X-if00-port0" gives
    // "Maker Cable X".
    if (path.find("/serial/by-id/") != std::string::npos) {
        return nameFromLink(path) + " (" + device + ")";
    }
    return device;
}

std::string PortRegistry::withRoot(const std::string& path) const {
    // Plain concatenation: root "/tmp/m" and "/dev" give "/tmp/m/dev".
    return m_root + path;
}

}  // namespace platform
