// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/port_choice.h"

#include <algorithm>

#include "base/i18n.h"
#include "base/text.h"

namespace srs {

bool IsAutoValue(const std::string& value) {
    return text::EqualsNoCase(value, "auto");
}

bool IsDemoValue(const std::string& value) {
    return text::EqualsNoCase(value, "demo");
}

bool IsAutomatic(PortSource source) {
    return source == PortSource::AutoCom1 || source == PortSource::AutoAdapter ||
           source == PortSource::AutoDefault;
}

PortChoice ChoosePort(const PortSources& s) {
    const std::pair<const std::optional<std::string>*, PortSource> named[] = {
        {&s.deviceOption, PortSource::DeviceOption},
        {&s.environment, PortSource::Environment},
        {&s.saved, PortSource::Saved},
    };
    for (const auto& [value, source] : named) {
        if (!value->has_value() || (*value)->empty()) continue;
        if (IsAutoValue(**value)) break;
        return {**value, source};
    }
    if (s.automatic.com1HasUart) return {s.com1, PortSource::AutoCom1};
    if (s.automatic.usbAdapters.size() == 1)
        return {s.automatic.usbAdapters.front(), PortSource::AutoAdapter};
    return {s.com1, PortSource::AutoDefault};
}

std::string SourceText(PortSource source) {
    switch (source) {
    case PortSource::DeviceOption:
        return "--device";
    case PortSource::Environment:
        return "SRSDIAG_COM1";
    case PortSource::Saved:
        // TRANSLATORS: Where the port choice came from, shown in brackets after the port in About:
        // "Cable port: COM3 (saved)".
        return tr("saved");
    case PortSource::AutoCom1:
        // TRANSLATORS: Where the port choice came from, shown in brackets after the port.
        return tr("automatic: COM1 has a serial port");
    case PortSource::AutoAdapter:
        // TRANSLATORS: Where the port choice came from, shown in brackets after the port.
        return tr("automatic: the one USB serial adapter plugged in");
    case PortSource::AutoDefault:
        // TRANSLATORS: Where the port choice came from, shown in brackets after the port. "No
        // single": none, or more than one.
        return tr("automatic: COM1, as no single USB serial adapter is plugged in");
    }
    return {};
}

AutoView SeeAutomatic(const std::vector<rs232::SerialPortInfo>& ports, const std::string& com1) {
    AutoView v;
    for (const auto& p : ports) {
        if (rs232::SamePort(p.value, com1)) {
            v.com1HasUart = true;
        } else if (p.usb && std::find(v.usbAdapters.begin(), v.usbAdapters.end(), p.value) ==
                                v.usbAdapters.end()) {
            v.usbAdapters.push_back(p.value);
        }
    }
    return v;
}

CablePort PortOfValue(const std::string& value, const std::function<CablePort()>& demoCable) {
    if (IsDemoValue(value) && demoCable) return demoCable();
    return {value, {}};
}

} // namespace srs
