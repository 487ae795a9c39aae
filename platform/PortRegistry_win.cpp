// COM numbers on Windows are the system's own: COMn is `\\.\COMn`, the numbers
// present are those in HARDWARE\DEVICEMAP\SERIALCOMM, and there is no ports.ini.
// Descriptions come from the Ports device class (the friendly name a driver
// gives, e.g. "USB Serial Port (COM3)"), else from the device's kernel name.
// Names are read with the wide calls and kept as UTF-8: a driver may name its
// device in any language.
#include "PortRegistry.h"

// clang-format off
#include <windows.h>
#include <devguid.h>
#include <setupapi.h>
// clang-format on

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "WideText.h"

namespace platform {

namespace {

constexpr int kHighestNumber = 255;

// "COM12" gives 12; anything else gives nothing.
std::optional<int> numberOf(const std::string& name) {
    if (name.size() < 4 || std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'M') {
        return std::nullopt;
    }
    int number = 0;
    const char* begin = name.data() + 3;
    const char* end = name.data() + name.size();
    const auto parsed = std::from_chars(begin, end, number);
    if (parsed.ec != std::errc{} || parsed.ptr != end || *begin == '0' || number < 1 ||
        number > kHighestNumber) {
        return std::nullopt;
    }
    return number;
}

std::string devicePath(int number) {
    return "\\\\.\\" + comName(number);
}

// COM number -> kernel device name ("\Device\Serial0"), for every port present.
std::map<int, std::string> serialCommPorts() {
    std::map<int, std::string> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                        &key) != ERROR_SUCCESS) {
        return ports;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        wchar_t data[256] = {};
        DWORD nameLength = sizeof name / sizeof name[0];
        DWORD dataLength = sizeof data - sizeof data[0];  // in bytes, room for an ending
        DWORD type = 0;
        const LONG status = ::RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataLength);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (status != ERROR_SUCCESS || type != REG_SZ) {
            continue;
        }
        data[dataLength / sizeof data[0]] = L'\0';
        if (const auto number = numberOf(utf8FromWide(data))) {
            ports[*number] = utf8FromWide(std::wstring(name, nameLength));
        }
    }
    ::RegCloseKey(key);
    return ports;
}

// COM number -> friendly name from the Ports device class, where a driver gives one.
std::map<int, std::string> friendlyNames() {
    std::map<int, std::string> names;
    const HDEVINFO devices =
        ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) {
        return names;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const HKEY key =
            ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) {
            continue;
        }
        wchar_t portName[64] = {};
        DWORD length = sizeof portName - sizeof portName[0];
        DWORD type = 0;
        const bool named =
            ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(portName),
                               &length) == ERROR_SUCCESS &&
            type == REG_SZ;
        ::RegCloseKey(key);
        const auto number = named ? numberOf(utf8FromWide(portName)) : std::nullopt;
        if (!number) {
            continue;
        }
        wchar_t friendly[256] = {};
        if (::SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                                reinterpret_cast<BYTE*>(friendly),
                                                sizeof friendly - sizeof friendly[0], nullptr) &&
            friendly[0] != L'\0') {
            names[*number] = utf8FromWide(friendly);
        }
    }
    ::SetupDiDestroyDeviceInfoList(devices);
    return names;
}

}  // namespace

std::string comName(int number) {
    return "COM" + std::to_string(number);
}

bool isPseudoTerminal(const std::string&) {
    return false;
}

PortRegistry::PortRegistry(std::string, std::string) {}

void PortRegistry::refresh() {
    m_entries.clear();
    m_uarts.clear();
    const auto friendly = friendlyNames();
    for (const auto& [number, kernelName] : serialCommPorts()) {
        const auto named = friendly.find(number);
        // Here m_uarts keeps each present port's description, in step with m_entries.
        m_uarts.push_back({number, named != friendly.end() ? named->second : kernelName});
        m_entries.push_back({number, devicePath(number)});
    }
}

std::vector<PortInfo> PortRegistry::presentPorts() const {
    std::vector<PortInfo> ports;
    for (const auto& entry : m_entries) {
        ports.push_back(*find(entry.number));
    }
    return ports;
}

std::optional<PortInfo> PortRegistry::find(int number) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].number == number) {
            return PortInfo{number, m_entries[i].path, m_uarts[i].path};
        }
    }
    return std::nullopt;
}

std::optional<std::string> PortRegistry::pathOf(int number) const {
    // Every number names its device, present or not: the system decides at open.
    if (number < 1 || number > kHighestNumber) {
        return std::nullopt;
    }
    return devicePath(number);
}

bool PortRegistry::assign(int, const std::string&) {
    m_saveFailed = true;  // the system owns COM numbers here
    return false;
}

bool PortRegistry::release(int) {
    m_saveFailed = true;
    return false;
}

}  // namespace platform
