// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's caption names the port whenever it is not COM1, and the
// open failure's detail tells how to choose another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cable/port.h"
#include "controller/caption.h"
#include "rs232/rs232.h"
#include "support/temp_dir.h"

namespace srs {
namespace {

// Each row holds a port value, the device that counts as COM1 and the whole caption expected. The
// device is passed in, so the Windows spellings are checked on every platform.
TEST(Caption, NamesThePortWhenItIsNotCom1) {
    const struct {
        // An empty value counts as COM1 and leaves the bare title. A by-id name loses its usb-
        // prefix, its last underscore part and the interface suffix, and its underscores turn into
        // spaces; usb--if00 would have nothing left, so it stays whole. A control character
        // becomes one question mark, and 60 letters are cut to 40 plus three dots.
        std::string value, com1, caption;
    } cases[] = {
        {"/dev/ttyS0", "/dev/ttyS0", "Opel"},
        {"", "/dev/ttyS0", "Opel"},
        {"/dev/ttyS1", "/dev/ttyS0", "Opel - ttyS1"},
        {"/dev/ttyUSB0", "/dev/ttyS0", "Opel - ttyUSB0"},
        {"demo", "/dev/ttyS0", "Opel - demo cable"},
        {"Demo", "COM1", "Opel - demo cable"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "/dev/ttyS0",
         "Opel - FTDI FT232R USB UART"},
        {"/dev/serial/by-id/usb--if00", "/dev/ttyS0", "Opel - usb--if00"},
        {"/tmp/srsdiag-sim/link", "/dev/ttyS0", "Opel - link"},
        {"ttyUSB0", "/dev/ttyS0", "Opel - ttyUSB0"},
        {"/dev/", "/dev/ttyS0", "Opel - /dev/"},
        // Windows spells COM1 several ways.
        {"COM1", "COM1", "Opel"},
        {"com1", "COM1", "Opel"},
        {"\\\\.\\COM1", "COM1", "Opel"},
        {"COM7", "COM1", "Opel - COM7"},
        {"\\\\.\\com12", "COM1", "Opel - COM12"},
        {"\\\\.\\CNCA0", "COM1", "Opel - CNCA0"},
        {"COM10", "COM1", "Opel - COM10"},
        // Whatever a variable holds, the caption stays one short line.
        {"/dev/tty\x1B[2J\n", "/dev/ttyS0", "Opel - tty?[2J?"},
        {"/x/" + std::string(60, 'n'), "/dev/ttyS0", "Opel - " + std::string(40, 'n') + "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowCaption(c.value, c.com1), c.caption) << c.value;
}

// Every device is really opened and must fail, so the reason compared is the system's own text and
// not one fixed here.
TEST(OpenFailure, DetailNamesTheDeviceAndHowToChooseAnother) {
    test::TempDir tmp;
#ifdef _WIN32
    const std::string missing = "\\\\.\\COM199";
    const std::string example = "COM7";
#else
    // Nothing creates this name, so the open finds no device there.
    const std::string missing = tmp.path() + "/ttyUSB9";
    const std::string example = "/dev/ttyUSB0";
#endif
    std::vector<std::string> devices = {missing};
#ifndef _WIN32
    // Opens, but is no terminal.
    devices.push_back(tmp.path() + "/not-a-port");
    // The temporary stream closes at the end of the statement, so the file exists with its one
    // byte before the loop tries to open it.
    std::ofstream(devices.back()) << "x";
#endif
    // Each front end names its own ways to another port, and only those.
    const struct {
        FrontEnd where;
        // Pieces the detail must hold, and pieces that belong to the other front end. The window's
        // hint begins with a newline because it has to start a line of its own.
        std::vector<std::string> has, lacks;
    } fronts[] = {
        {FrontEnd::Window,
         {"\nChoose the cable's port with a right click on the window: Cable port."},
         {"srsdiag-cli", "--device"}},
        {FrontEnd::Terminal,
         {"srsdiag-cli ports", "srsdiag-cli port set " + example, "--device " + example},
         {"click", "window"}},
    };
    for (const std::string& device : devices) {
        for (const auto& f : fronts) {
            SCOPED_TRACE(device +
                         (f.where == FrontEnd::Window ? " in a window" : " in a terminal"));
            const rs232::OpenResult opened = rs232::OpenComDevice(device);
            // An open that succeeds ends the test here, since there would be no failure to
            // describe.
            ASSERT_FALSE(opened);
            const std::string d = OpenFailureDetail(opened.error, f.where);
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means the detail begins with exactly these two lines.
            EXPECT_EQ(d.rfind("Device: " + device + "\nReason: " + opened.error.reason + "\n", 0),
                      0u)
                << d;
            for (const auto& s : f.has)
                EXPECT_NE(d.find(s), std::string::npos) << s << " in " << d;
            for (const auto& s : f.lacks)
                EXPECT_EQ(d.find(s), std::string::npos) << s << " in " << d;
            // Neither front end mentions the environment variable.
            EXPECT_EQ(d.find("SRSDIAG_COM1"), std::string::npos) << d;
        }
    }
}

// The device as the user gave it and as it was opened, and a hint where the
// kind of failure has one.
TEST(OpenFailure, DetailByNameAndKind) {
    using rs232::OpenFailure;
#ifdef _WIN32
    const std::string com3 = "\\\\.\\COM3";
    const std::string com3Shown = com3;
#else
    const std::string com3 = "/dev/ttyS2";
    // COM names count from 1 and ttyS devices from 0, so COM3 is ttyS2. Where the two names
    // differ, both are shown.
    const std::string com3Shown = "COM3 (/dev/ttyS2)";
#endif
    const std::string dialout = "Add it to the dialout group";
    const std::string held = "Another program holds the port.";
    const struct {
        // Made-up errors, so no port is opened and the wording depends on the row alone.
        rs232::OpenError error;
        std::string starts;
        std::string hint; // "" for none
    } cases[] = {
        {{"COM3", com3, 2, "gone", OpenFailure::Missing},
         "Device: " + com3Shown + "\nReason: gone\n",
         ""},
        {{"/dev/ttyUSB0", "/dev/ttyUSB0", 13, "denied", OpenFailure::Denied},
         "Device: /dev/ttyUSB0\nReason: denied\n",
         dialout},
        {{"/dev/ttyUSB0", "/dev/ttyUSB0", 16, "busy", OpenFailure::Busy},
         "Device: /dev/ttyUSB0\nReason: busy\n",
         held},
        {{"/dev/ttyUSB0", "/dev/ttyUSB0", 5, "odd", OpenFailure::Other},
         "Device: /dev/ttyUSB0\nReason: odd\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.reason);
        const std::string d = OpenFailureDetail(c.error);
        EXPECT_EQ(d.rfind(c.starts, 0), 0u) << d;
        // Both hints are looked for in every row, and each must be present exactly when the row
        // names it. For "denied" the dialout hint has to be there and the other must not; an empty
        // hint means neither may appear.
        for (const std::string& hint : {dialout, held}) {
            EXPECT_EQ(d.find(hint) != std::string::npos, hint == c.hint) << hint << "\n" << d;
        }
    }
}

} // namespace
} // namespace srs
