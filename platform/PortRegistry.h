// COM port numbers for the serial devices of this machine.
//
// Both programs name ports by number, as installers know them. The numbers live
// in `ports.ini` in the configuration folder, section [Ports], lines such as
// COM3=/dev/ttyUSB0. A USB serial adapter seen for the first time gets the lowest
// free number and is written there under its stable /dev/serial/by-id/ path, so it
// keeps its number between runs. Built-in UARTs that really exist appear as
// ttyS0 = COM1, ttyS1 = COM2, ... unless the file gives that number to another
// device. An entry may name any path; tests point numbers at pseudo-terminals.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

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

    const std::string& iniPath() const { return m_iniPath; }
    bool lastSaveFailed() const { return m_saveFailed; }

private:
    struct Entry {
        int number;
        std::string path;
    };

    void readFile();
    bool writeEntry(int number, const std::optional<std::string>& path);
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
};

// "COM" followed by the number, as the programs show a port.
std::string comName(int number);

// True for the line of a pseudo-terminal (/dev/pts/N), which simulators use.
bool isPseudoTerminal(const std::string& path);

}  // namespace platform
