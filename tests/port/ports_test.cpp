// SPDX-License-Identifier: GPL-3.0-or-later
// The serial ports under the names users recognise: the naming rules, and
// the Linux listing over a made-up /dev.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rs232/ports.h"
#ifndef _WIN32
#include "rs232/sysfs.h"
#endif
#include "support/temp_dir.h"

namespace rs232 {
namespace {

TEST(PortNames, ProductOfAByIdLink) {
    const struct {
        const char* link;
        const char* product;
    } cases[] = {
        {"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "FTDI FT232R USB UART"},
        {"usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0",
         "Silicon Labs CP2102 USB to UART Bridge Controller"},
        {"usb-STMicroelectronics_STM32_STLink_066dff485457725187092317-if02",
         "STMicroelectronics STM32 STLink"},
        // No serial number to drop.
        {"usb-1a86_USB2.0-Serial-if00-port0", "1a86 USB2.0-Serial"},
        {"usb-1a86_USB_Serial-if00-port0", "1a86 USB Serial"},
        {"usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
         "Prolific Technology Inc. USB-Serial Controller"},
        {"usb-FTDI_Dual_RS232-HS-if01-port0", "FTDI Dual RS232-HS"},
        // A model that looks like a serial number is kept when it is all
        // there is besides the vendor.
        {"usb-Acme_AB12-if00", "Acme AB12"},
        // Parentheses became underscores.
        {"usb-Arduino__www.arduino.cc__0043_75833353035351B0A0F1-if00",
         "Arduino www.arduino.cc 0043"},
        // Without the bus or the interface.
        {"FTDI_FT232R_USB_UART_A1B2-if00-port0", "FTDI FT232R USB UART"},
        {"usb-FTDI_FT232R_USB_UART_A50285BI", "FTDI FT232R USB UART"},
        {"usb-Acme_Serial-if_Adapter-if00", "Acme Serial-if Adapter"},
        {"usb-Acme_Serial-ifXY-if0a-port12", "Acme Serial-ifXY"},
        // Bytes a link may hold, and nothing at all.
        {"usb-B\xC3\xBCrkert_Adapter-if00", "B\xC3\xBCrkert Adapter"},
        {"usb-Ev\x1Bil_\x7FPort-if00", "Ev?il ?Port"},
        {"usb--if00-port0", ""},
        {"", ""},
        {"-if00", ""},
        {"___", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(ByIdProduct(c.link), c.product);
    }
    // A long name is cut, not inside a character.
    const std::string longName = "usb-Acme_" + std::string(74, 'x') + "\xC3\xBC" + "yyyy-if00";
    EXPECT_EQ(ByIdProduct(longName), "Acme " + std::string(74, 'x') + "...");
}

TEST(PortNames, ComNamesAndTheirOrder) {
    const struct {
        const char* name;
        int number;
    } numbers[] = {
        {"COM1", 1},       {"com7", 7}, {"\\\\.\\COM12", 12}, {"\\\\.\\cOm3", 3}, {"COM256", 256},
        {"COM", 0},        {"COM0", 0}, {"COM01", 0},         {"COM1X", 0},       {"COM1000", 0},
        {"/dev/ttyS0", 0}, {"", 0},     {"\\\\.\\", 0},       {"XCOM1", 0},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(ComNumberOf(c.name), c.number) << c.name;

    EXPECT_TRUE(SamePort("COM1", "\\\\.\\com1"));
    EXPECT_TRUE(SamePort("/dev/ttyS0", "/dev/ttyS0"));
    EXPECT_FALSE(SamePort("COM1", "COM10"));
    EXPECT_FALSE(SamePort("/dev/ttyS0", "/dev/ttyS0/"));
#ifndef _WIN32
    // A port saved as COM1 is the listed /dev/ttyS0 it stands for.
    EXPECT_TRUE(SamePort("COM1", "/dev/ttyS0"));
    EXPECT_TRUE(SamePort("/dev/ttyS2", "com3"));
    EXPECT_FALSE(SamePort("COM1", "/dev/ttyS1"));
#endif

    std::vector<std::string> names = {"ttyUSB10", "COM10", "ttyS0", "ttyUSB2", "COM9",
                                      "ttyACM0",  "COM2",  "COM1",  "ttyUSB02"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    const std::vector<std::string> expected = {"COM1",  "COM2",     "COM9",    "COM10",   "ttyACM0",
                                               "ttyS0", "ttyUSB02", "ttyUSB2", "ttyUSB10"};
    EXPECT_EQ(names, expected);
}

TEST(PortNames, FriendlyTextAndUsb) {
    EXPECT_EQ(WithPortName("USB Serial Port (COM7)", "COM7"), "USB Serial Port (COM7)");
    EXPECT_EQ(WithPortName("USB Serial Port", "COM7"), "USB Serial Port (COM7)");
    EXPECT_EQ(WithPortName("Port (COM17)", "COM7"), "Port (COM17) (COM7)");
    EXPECT_EQ(WithPortName("", "COM7"), "COM7");

    const struct {
        const char* enumerator;
        std::vector<std::string> ids;
        bool usb;
    } cases[] = {
        {"USB", {"USB\\VID_0403&PID_6001&REV_0600"}, true},
        {"usb", {}, true},
        {"FTDIBUS", {"FTDIBUS\\COMPORT&VID_0403&PID_6001"}, true},
        {"", {"ACPI\\PNP0501", "FTDIBUS\\COMPORT&VID_0403&PID_6001"}, true},
        {"ACPI", {"ACPI\\PNP0501", "*PNP0501"}, false},
        {"BTHENUM", {"BTHENUM\\{00001101-0000-1000-8000-00805f9b34fb}"}, false},
        {"USBX", {"USBX\\1"}, false},
        {"", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUsbHardware(c.enumerator, c.ids), c.usb) << c.enumerator;
}

#ifndef _WIN32
namespace fs = std::filesystem;

void Touch(const fs::path& p) {
    std::ofstream(p) << "";
}

TEST(PortListing, MadeUpDev) {
    srs::test::TempDir tmp;
    const fs::path dev = fs::canonical(tmp.path());
    for (const char* n :
         {"ttyUSB0", "ttyUSB1", "ttyUSB10", "ttyACM0", "ttyS0", "ttyS", "tty5", "console"})
        Touch(dev / n);
    fs::create_directories(dev / "serial" / "by-id");
    fs::create_symlink("../../ttyUSB1",
                       dev / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    // Unplugged while the link is being removed.
    fs::create_symlink("../../ttyUSB9", dev / "serial" / "by-id" / "usb-Gone_Adapter_1234-if00");

    // No sysfs: nothing is known of the adapters.
    const std::vector<SerialPortInfo> ports =
        ListSerialPorts(dev.string(), (dev / "no-sys").string());
    std::vector<std::string> seen;
    for (const auto& p : ports) {
        seen.push_back(p.name + " | " + p.friendly + (p.usb ? " | usb" : "") +
                       (p.byId.empty() ? "" : " | by-id"));
        EXPECT_EQ(p.device, (dev / p.name).string());
        EXPECT_EQ(p.value, p.device);
    }
    // ttyS0 is a plain file here, with no UART behind it.
    const std::vector<std::string> expected = {
        "ttyACM0 | USB serial port (ttyACM0) | usb",
        "ttyUSB0 | USB serial port (ttyUSB0) | usb",
        "ttyUSB1 | FTDI FT232R USB UART (ttyUSB1) | usb | by-id",
        "ttyUSB10 | USB serial port (ttyUSB10) | usb",
    };
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[2].byId,
              (dev / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string());

    for (const auto& p : ports)
        EXPECT_EQ(AdapterLabel(p), p.friendly);

    EXPECT_TRUE(ListSerialPorts((dev / "nothing-here").string()).empty());
}

void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// A USB device in a made-up sysfs: its attributes, one interface, and the
// tty under it as the driver makes it (a usb-serial port below the
// interface, or the interface itself for cdc_acm).
struct FakeUsb {
    const char* tty;
    const char* dir; // under devices/.../usb1
    std::vector<std::pair<const char*, const char*>> device;
    std::vector<std::pair<const char*, const char*>> interface;
    const char* driver; // bound to the tty's device
    const char* latency;
    bool portBelowInterface;
};

void MakeUsb(const fs::path& sys, const FakeUsb& u) {
    const fs::path device = sys / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1" / u.dir;
    const fs::path interface = device / (std::string(u.dir) + ":1.0");
    const fs::path port = u.portBelowInterface ? interface / u.tty : interface;
    fs::create_directories(port);
    for (const auto& [name, text] : u.device)
        Write(device / name, text);
    for (const auto& [name, text] : u.interface)
        Write(interface / name, text);
    if (u.driver)
        fs::create_symlink(sys / "bus" / "usb-serial" / "drivers" / u.driver, port / "driver");
    if (u.latency) Write(port / "latency_timer", u.latency);
    fs::create_directories(sys / "class" / "tty" / u.tty);
    fs::create_symlink(port, sys / "class" / "tty" / u.tty / "device");
}

TEST(PortListing, AdaptersFromAMadeUpSysfs) {
    srs::test::TempDir tmp;
    const fs::path root = fs::canonical(tmp.path());
    const fs::path dev = root / "dev", sys = root / "sys";
    fs::create_directories(dev / "serial" / "by-id");
    for (const char* n : {"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB3", "ttyACM0", "ttyACM1"})
        Touch(dev / n);
    fs::create_symlink("../../ttyUSB1",
                       dev / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");

    MakeUsb(sys, {"ttyUSB1",
                  "1-2",
                  {{"idVendor", "0403\n"},
                   {"idProduct", "6001\n"},
                   {"bcdDevice", "0600\n"},
                   {"serial", "A50285BI\n"},
                   {"product", "FT232R USB UART\n"}},
                  {{"bInterfaceClass", "ff\n"}, {"bInterfaceSubClass", "ff\n"}},
                  "ftdi_sio",
                  "16\n",
                  true});
    // No udev link: the adapter's own product string names it.
    MakeUsb(sys, {"ttyUSB0",
                  "1-3",
                  {{"idVendor", "1a86\n"},
                   {"idProduct", "7523\n"},
                   {"bcdDevice", "0264\n"},
                   {"product", "USB Serial\n"}},
                  {{"bInterfaceClass", "ff\n"}},
                  "ch341-uart",
                  nullptr,
                  true});
    MakeUsb(sys, {"ttyACM0",
                  "1-4",
                  {{"idVendor", "2341\n"}, {"idProduct", "0043\n"}, {"serial", "7583\x01X\n"}},
                  {{"bInterfaceClass", "02\n"}, {"bInterfaceSubClass", "02\n"}},
                  "cdc_acm",
                  nullptr,
                  false});
    // Absurd values: each is unknown, nothing else is claimed.
    MakeUsb(sys, {"ttyUSB2",
                  "1-5",
                  {{"idVendor", "ffff\n"}, {"idProduct", "ffff\n"}, {"bcdDevice", "zz\n"}},
                  {{"bInterfaceClass", "\n"}},
                  nullptr,
                  "255\n",
                  true});
    MakeUsb(sys, {"ttyUSB3",
                  "1-6",
                  {{"idVendor", "0403\n"}, {"idProduct", "6001"}, {"bcdDevice", ""}},
                  {},
                  "ftdi_sio",
                  "0\n",
                  true});
    // Unplugged while it is read: its device is gone, the class link left.
    fs::create_directories(sys / "class" / "tty" / "ttyACM1");
    fs::create_symlink(sys / "devices" / "gone", sys / "class" / "tty" / "ttyACM1" / "device");

    const std::vector<SerialPortInfo> ports = ListSerialPorts(dev.string(), sys.string());
    std::vector<std::string> seen;
    for (const auto& p : ports) {
        const AdapterInfo& a = p.adapter;
        char ids[32] = "-";
        if (a.ids.vid && a.ids.pid)
            std::snprintf(ids, sizeof ids, "%04x:%04x", *a.ids.vid, *a.ids.pid);
        seen.push_back(AdapterLabel(p) + " | " + ids + " | " +
                       std::string(FamilyKey(a.chip.family)) + " | " + a.serial + " | " + a.driver +
                       " | " + (a.latencyMs ? std::to_string(*a.latencyMs) + " ms" : "-"));
    }
    const std::vector<std::string> expected = {
        "USB CDC-ACM, ttyACM0 | 2341:0043 | cdc-acm | 7583?X | cdc_acm | -",
        "USB serial port (ttyACM1) | - |  |  |  | -",
        "WCH CH340, ttyUSB0 | 1a86:7523 | ch34x |  | ch341-uart | -",
        "FTDI FT232R, ttyUSB1 | 0403:6001 | ftdi | A50285BI | ftdi_sio | 16 ms",
        "USB serial port (ttyUSB2) | - |  |  |  | -",
        "FTDI FT232, ttyUSB3 | 0403:6001 | ftdi |  | ftdi_sio | -",
    };
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(ports.size(), 6u);
    // The label only: the value and the friendly name stay.
    EXPECT_EQ(ports[3].value, (dev / "ttyUSB1").string());
    EXPECT_EQ(ports[3].friendly, "FTDI FT232R USB UART (ttyUSB1)");
    EXPECT_EQ(ports[2].friendly, "USB Serial (ttyUSB0)");
    EXPECT_EQ(ports[3].adapter.ids.bcdDevice, 0x0600);
    EXPECT_FALSE(ports[4].adapter.ids.bcdDevice);
    EXPECT_FALSE(ports[5].adapter.ids.bcdDevice);

    // Names that would leave /sys/class/tty give nothing.
    for (const char* name : {"", "..", ".", "../class/tty/ttyUSB1"}) {
        const AdapterInfo a = SysfsAdapter(name, sys.string());
        EXPECT_FALSE(a.ids.vid) << name;
        EXPECT_TRUE(a.driver.empty()) << name;
    }
    EXPECT_EQ(SysfsAdapter("ttyUSB1", sys.string()).chip.name, "FTDI FT232R");
}
#endif

// This machine's own ports: whatever is there is named consistently.
TEST(PortListing, ThisMachine) {
    for (const auto& p : ListSerialPorts()) {
        SCOPED_TRACE(p.device);
        std::printf("  %s = %s%s\n", p.value.c_str(), p.friendly.c_str(), p.usb ? ", USB" : "");
        EXPECT_FALSE(p.name.empty());
        EXPECT_NE(p.friendly.find("(" + p.name + ")"), std::string::npos);
#ifdef _WIN32
        EXPECT_EQ(p.value, p.name);
        EXPECT_EQ(p.device, "\\\\.\\" + p.name);
#else
        EXPECT_EQ(p.device, "/dev/" + p.name);
#endif
    }
}

} // namespace
} // namespace rs232
