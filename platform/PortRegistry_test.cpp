/*
 * Tests the POSIX registry against a made-up machine built under a temporary configuration home,
 * where /dev nodes, by-id links and sysfs entries are plain files, folders and symlinks passed to
 * the registries as their device root. Each test writes or reads the real ports.ini of that home
 * and checks what a fresh registry sees after refresh.
 */
#include "PortRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "IniFile.h"
#include "testing/TempConfigHome.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A made-up machine under a temporary folder: /dev nodes are plain files.
class FakeMachine {
public:
    explicit FakeMachine(const std::string& root) : m_root(root) {}

    // A device is an empty regular file; devicePresent only needs stat to succeed on something
    // that is not a folder.
    std::string addDevice(const std::string& name) {
        const std::string path = m_root + "/dev/" + name;
        fs::create_directories(m_root + "/dev");
        std::ofstream(path) << "";
        return path;
    }
    std::string addByIdLink(const std::string& link, const std::string& device) {
        fs::create_directories(m_root + "/dev/serial/by-id");
        const std::string path = m_root + "/dev/serial/by-id/" + link;
        // The relative target "../../name" resolves from dev/serial/by-id to dev/name, so
        // canonical() maps the link to the node.
        fs::create_symlink("../../" + device, path);
        return path;
    }
    // A type of "0" stands for a port the kernel lists with no UART behind it; the /dev node is
    // made either way.
    void addUart(int index, const std::string& type) {
        const std::string folder = m_root + "/sys/class/tty/ttyS" + std::to_string(index);
        fs::create_directories(folder);
        std::ofstream(folder + "/type") << type << "\n";
        addDevice("ttyS" + std::to_string(index));
    }
    // The tty's device link points to an interface folder one level below the folder holding
    // manufacturer and product, so describe finds them on its second step.
    void addUsbSysfs(const std::string& tty, const std::string& maker, const std::string& product) {
        const std::string usb = m_root + "/sys/devices/usb1/1-1";
        fs::create_directories(usb + "/1-1:1.0");
        std::ofstream(usb + "/manufacturer") << maker << "\n";
        std::ofstream(usb + "/product") << product << "\n";
        fs::create_directories(m_root + "/sys/class/tty/" + tty);
        fs::create_symlink(usb + "/1-1:1.0", m_root + "/sys/class/tty/" + tty + "/device");
    }
    const std::string& root() const { return m_root; }

private:
    std::string m_root;
};

class PortRegistryTest : public ::testing::Test {
protected:
    // Declared before machine and ini because members are built in declaration order and both read
    // from home.
    testing::TempConfigHome home;
    FakeMachine machine{home.root() + "/machine"};
    std::string ini = home.portsIni();

    // Creates the configuration folder first, since the ini is written before any registry has
    // saved.
    void writeIni(const std::string& text) {
        fs::create_directories(home.keloDir());
        std::ofstream(ini) << text;
    }
    std::string iniText() {
        std::ifstream in(ini);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(PortRegistryTest, AssignedNumbersSurviveARestart) {
    // The name matches neither ttyUSB nor ttyACM, so refresh numbers nothing by itself and COM3 is
    // the only entry.
    const std::string device = machine.addDevice("pts-stand-in");
    {
        PortRegistry registry;  // default path: the configuration folder
        EXPECT_EQ(registry.iniPath(), ini);
        ASSERT_TRUE(registry.assign(3, device));
    }
    PortRegistry again(ini, machine.root());
    again.refresh();
    ASSERT_TRUE(again.find(3).has_value());
    EXPECT_EQ(again.find(3)->path, device);
    EXPECT_EQ(again.presentPorts().size(), 1u);

    // The release rewrites the file, so a third registry reading it finds COM3 gone.
    ASSERT_TRUE(again.release(3));
    PortRegistry third(ini, machine.root());
    third.refresh();
    EXPECT_FALSE(third.pathOf(3).has_value());
}

TEST_F(PortRegistryTest, NewAdaptersTakeTheLowestFreeNumbersAndKeepThem) {
    machine.addDevice("ttyUSB0");
    const std::string link =
        machine.addByIdLink("usb-FTDI_FT232R_USB_UART_A10K-if00-port0", "ttyUSB0");
    const std::string acm = machine.addDevice("ttyACM0");
    machine.addUart(0, "4");  // a real UART: COM1
    machine.addUart(1, "0");  // listed by the kernel, but nothing there
    // COM2's device does not exist, yet the entry keeps that number from new adapters.
    writeIni("[Ports]\nCOM2=/dev/gone-adapter\n");

    PortRegistry registry(ini, machine.root());
    registry.refresh();
    // COM1 is the UART, COM2 is taken in the file: the adapters get 3 and 4,
    // the by-id link standing for ttyUSB0.
    EXPECT_EQ(registry.pathOf(1), machine.root() + "/dev/ttyS0");
    EXPECT_EQ(registry.pathOf(3), link);
    EXPECT_EQ(registry.pathOf(4), acm);
    std::vector<int> present;
    for (const auto& port : registry.presentPorts()) {
        present.push_back(port.number);
    }
    EXPECT_EQ(present, (std::vector<int>{1, 3, 4}));  // COM2's device is not there

    // Unplugging ttyACM0 and plugging a new adapter does not reuse COM4.
    fs::remove(acm);
    machine.addDevice("ttyUSB1");
    PortRegistry later(ini, machine.root());
    later.refresh();
    EXPECT_EQ(later.pathOf(3), link);
    EXPECT_EQ(later.pathOf(4), acm);
    // COM4 is still saved for the removed node, so the next free number is 5.
    EXPECT_EQ(later.pathOf(5), machine.root() + "/dev/ttyUSB1");
    EXPECT_FALSE(later.find(4).has_value());
}

TEST_F(PortRegistryTest, MalformedLinesAreSkippedAndKept) {
    const std::string device = machine.addDevice("ttyUSB0");
    // Each bad line fails one rule: no key, no number, zero, a leading zero, an empty path and a
    // second COM2.
    const std::string original =
        "# my ports\n[Ports]\nnot a port line\nCOMX=/dev/x\nCOM0=/dev/zero-port\nCOM01=/dev/lead\n"
        "COM7=\nCOM2=" +
        device + "\nCOM2=/dev/duplicate\n";
    writeIni(original);
    PortRegistry registry(ini, machine.root());
    registry.refresh();
    EXPECT_EQ(registry.pathOf(2), device);  // the first of two lines for COM2
    EXPECT_FALSE(registry.pathOf(7).has_value());
    EXPECT_EQ(registry.presentPorts().size(), 1u);  // ttyUSB0 is COM2 already

    // Assigning rereads and resaves the whole file, which must keep every line it does not change.
    ASSERT_TRUE(registry.assign(5, device));
    const std::string text = iniText();
    for (const char* kept : {"# my ports", "not a port line", "COMX=/dev/x", "COM0=/dev/zero-port",
                             "COM01=/dev/lead", "COM2=/dev/duplicate"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    }
    EXPECT_NE(text.find("COM5=" + device), std::string::npos);
}

TEST_F(PortRegistryTest, UnwritableFileLeavesNumbersWorkingInMemory) {
    machine.addDevice("ttyUSB0");
    // A regular file where a folder is needed means the ini can never be stored there.
    std::ofstream(home.root() + "/not-a-folder") << "x";
    const std::string unwritable = home.root() + "/not-a-folder/ports.ini";

    PortRegistry registry(unwritable, machine.root());
    registry.refresh();
    EXPECT_TRUE(registry.lastSaveFailed());
    ASSERT_TRUE(registry.find(1).has_value());
    EXPECT_EQ(registry.find(1)->path, machine.root() + "/dev/ttyUSB0");

    registry.refresh();  // the number stays, no second one is handed out
    EXPECT_EQ(registry.presentPorts().size(), 1u);
    // assign reports the failed save but keeps COM4 in memory, so find still answers for it.
    EXPECT_FALSE(registry.assign(4, machine.root() + "/dev/ttyUSB0"));
    EXPECT_TRUE(registry.find(4).has_value());
}

TEST_F(PortRegistryTest, DescriptionsNameTheAdapter) {
    const std::string device = machine.addDevice("ttyUSB0");
    machine.addUsbSysfs("ttyUSB0", "FTDI", "FT232R USB UART");
    machine.addDevice("ttyUSB1");
    const std::string link =
        machine.addByIdLink("usb-Prolific_USB-Serial_Controller-if00-port0", "ttyUSB1");
    machine.addUart(0, "4");

    PortRegistry registry(ini, machine.root());
    registry.refresh();
    std::map<std::string, std::string> byPath;
    for (const auto& port : registry.presentPorts()) {
        // The second adapter is keyed by its by-id link, not by ttyUSB1, because scanAdapters
        // lists the link.
        byPath[port.path] = port.description;
    }
    // The sysfs walk gives maker and product; ttyUSB1 has no sysfs entry and falls back to the
    // link's name.
    EXPECT_EQ(byPath[device], "FTDI FT232R USB UART (" + device + ")");
    EXPECT_EQ(byPath[link], "Prolific USB-Serial Controller (" + machine.root() + "/dev/ttyUSB1)");
    EXPECT_EQ(byPath[machine.root() + "/dev/ttyS0"],
              "built-in serial port (" + machine.root() + "/dev/ttyS0)");
    EXPECT_EQ(comName(12), "COM12");
}

}  // namespace
}  // namespace platform
