// SPDX-License-Identifier: GPL-3.0-or-later
// Which port the cable is on. Four places can name it, in this order: the
// command line's --device, the variable SRSDIAG_COM1, the choice the user
// saved, and the automatic choice. The rule is a pure function of what the
// front end gathered, so every front end agrees and a table can test it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cable/port.h"
#include "rs232/ports.h"

namespace srs {

// What the automatic choice looks at.
struct AutoView {
    bool com1HasUart = false;             // COM1's device exists with a real UART behind it
    std::vector<std::string> usbAdapters; // the USB serial adapters plugged in, as port values
};

struct PortSources {
    std::optional<std::string> deviceOption; // --device; the windows have none
    std::optional<std::string> environment;  // SRSDIAG_COM1
    std::optional<std::string> saved;        // the settings file's choice
    AutoView automatic;
    std::string com1 = rs232::Com1Value(); // COM1's value on this system
};

enum class PortSource {
    DeviceOption,
    Environment,
    Saved,
    AutoCom1,    // automatic: COM1 has a UART
    AutoAdapter, // automatic: the one USB adapter plugged in
    AutoDefault, // automatic: neither, so COM1 as always
};

struct PortChoice {
    std::string value; // a device path, a COMn name, or "demo"; never "auto"
    PortSource source;

    bool operator==(const PortChoice&) const = default;
};

// A value (any case) that asks for the automatic choice, or for the cable
// inside the program.
bool IsAutoValue(const std::string& value);
bool IsDemoValue(const std::string& value);

// The first source that names a port wins; an empty value names none. "auto"
// in any source stops the search there and hands over to the automatic
// choice: COM1 when it has a UART, else the one USB adapter when exactly one
// is plugged in, else COM1, whose open then says what is wrong. A port that
// a source names is taken as it is, present or not: a saved port that has
// gone is reported when it fails to open, never quietly swapped for another.
PortChoice ChoosePort(const PortSources& sources);

bool IsAutomatic(PortSource source);

// Where a choice came from, in a few words for a user: "--device",
// "SRSDIAG_COM1", "saved", "automatic: ...".
std::string SourceText(PortSource source);

// What automatic sees in a listing: COM1 listed (on Linux the listing holds
// a ttyS* only with a UART behind it), and the USB adapters other than COM1.
AutoView SeeAutomatic(const std::vector<rs232::SerialPortInfo>& ports,
                      const std::string& com1 = rs232::Com1Value());

// The port the procedures open for a chosen value: the demo comes from
// demoCable, anything else is a device as the value names it (the serial
// line's open maps COMn to its device).
CablePort PortOfValue(const std::string& value, const std::function<CablePort()>& demoCable);

} // namespace srs
