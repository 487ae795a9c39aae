// COM port numbers for the serial devices of this machine.
//
// Both programs name ports by number, as installers know them. The numbers live
// in `ports.ini` in the configuration folder, section [Ports], lines such as
// COM3=/dev/ttyUSB0. A USB serial adapter seen for the first time gets the lowest
// free number and is written there under its stable /dev/serial/by-id/ path, so it
// keeps its number between runs. Built-in UARTs that really exist appear as
// ttyS0 = COM1, ttyS1 = COM2, ... unless the file gives that number to another
// device. An entry may name any path; tests point numbers at pseudo-terminals.
//
// A file that cannot be read (no permission, not a regular file, too large) is
// reported once and never written over: the numbers then live in memory only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileLock.h"

namespace platform {

class IniFile;

struct PortInfo {
    int number = 0;
    std::string path;         // what to open
    std::string description;  // e.g. "FTDI FT232R USB UART (/dev/ttyUSB0)"
};

class PortRegistry {
public:
    // Uses `iniPath`, or `configDirectory()/ports.ini` when empty. `deviceRoot`
    // prefixes /dev and /sys lookups, so tests can give a made-up machine.
    explicit PortRegistry(std::string iniPath = {}, std::string deviceRoot = {});

    // Reads the file, looks for serial devices, numbers new adapters and writes
    // the file back when it changed. Malformed lines are kept; a file that cannot
    // be written leaves the numbers working in memory.
    void refresh();

    // Ports whose device is present now, by increasing number.
    std::vector<PortInfo> presentPorts() const;

    // The port with this number, when its device is present now.
    std::optional<PortInfo> find(int number) const;

    // The device path for a number, whether or not it is present.
    std::optional<std::string> pathOf(int number) const;

    // Writes `number = path` into the file (replacing what the number named)
    // and into memory. Returns false when the file could not be written.
    bool assign(int number, const std::string& path);

    // Removes the number's entry from the file and from memory.
    bool release(int number);

    // Lends `number` to a simulator's line `path`: writes the entry and, in the
    // same step, a lease file that records the line and what the number named
    // before. The lease is held for as long as the returned lock lives (the
    // system lets go of it when the simulator dies, even by kill -9); the next
    // writer of the file that finds a lease nobody holds puts the entry back.
    // Holds nothing when the file cannot be written.
    FileLock lend(int number, const std::string& path, const std::optional<std::string>& previous);

    // Ends a lease from lend(): puts back what the number named before, unless
    // someone changed the entry meanwhile, and removes the lease file.
    void endLease(FileLock lease);

    const std::string& iniPath() const { return m_iniPath; }
    bool lastSaveFailed() const { return m_saveFailed; }
    // Why the file could not be read at the last look; empty when it could.
    const std::string& readProblem() const { return m_readProblem; }

private:
    struct Entry {
        int number;
        std::string path;
    };

    void readFile();
    bool writeEntry(int number, const std::optional<std::string>& path);
    // One read-change-write of the file under the writers' lock, after ending
    // the leases of simulators that died. False, with nothing written, when the
    // file cannot be read or written or `change` gives up.
    bool update(const std::function<bool(IniFile&)>& change);
    // Puts back the entries of leases nobody holds; gives those leases, to be
    // removed once the file is written.
    std::vector<FileLock> endDeadLeases(IniFile& file) const;
    void noteReadProblem(const std::string& problem);
    std::vector<std::string> scanAdapters() const;
    std::vector<Entry> scanBuiltInUarts() const;
    bool devicePresent(const std::string& path) const;
    std::string describe(const std::string& path) const;
    std::string withRoot(const std::string& path) const;

    std::string m_iniPath;
    std::string m_root;
    std::vector<Entry> m_entries;  // from the file and new adapters
    std::vector<Entry> m_uarts;    // built-in UARTs found present
    bool m_saveFailed = false;
    std::string m_readProblem;
};

// "COM" followed by the number, as the programs show a port.
std::string comName(int number);

// True for the line of a pseudo-terminal (/dev/pts/N), which simulators use.
bool isPseudoTerminal(const std::string& path);

}  // namespace platform
