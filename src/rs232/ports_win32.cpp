// SPDX-License-Identifier: GPL-3.0-or-later
// The serial ports of a Windows machine: the Device Manager's ports class
// through SetupAPI, then any other COM name the system knows (virtual ports,
// Wine's mappings), which has no friendly name to show. A USB port's
// adapter comes from its hardware ids and those of its parent (the USB
// device that FTDI's and others' port devices hang below), and the FTDI
// driver's latency timer from the port's own registry key.
#include "rs232/ports.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <set>

#include "base/win32.h"
// GUID_DEVCLASS_PORTS is defined here rather than taken from a library.
#include <devguid.h>
#include <initguid.h>
#include <setupapi.h>
// After setupapi.h, which it needs.
#include <cfgmgr32.h>

#include "base/i18n.h"
#include "base/text.h"

namespace rs232 {

namespace {

std::string Utf8(const wchar_t* s, std::size_t n) {
    while (n > 0 && s[n - 1] == L'\0')
        --n;
    if (n == 0) return {};
    const int wn = static_cast<int>(std::min<std::size_t>(n, 32767));
    const int size = WideCharToMultiByte(CP_UTF8, 0, s, wn, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, wn, out.data(), size, nullptr, nullptr);
    return out;
}

// A device's registry property as UTF-16 text; a list (REG_MULTI_SZ) keeps
// its separating NULs.
std::wstring Property(HDEVINFO set, SP_DEVINFO_DATA& info, DWORD property) {
    DWORD size = 0;
    (void)SetupDiGetDeviceRegistryPropertyW(set, &info, property, nullptr, nullptr, 0, &size);
    if (size == 0 || size > 64 * 1024) return {};
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (!SetupDiGetDeviceRegistryPropertyW(set, &info, property, nullptr,
                                           reinterpret_cast<BYTE*>(text.data()), size, nullptr))
        return {};
    return text;
}

std::vector<std::string> MultiSz(const std::wstring& list) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < list.size() && list[at] != L'\0';) {
        const std::size_t end = std::min(list.find(L'\0', at), list.size());
        out.push_back(Utf8(list.data() + at, end - at));
        at = end + 1;
    }
    return out;
}

struct DevKeyValues {
    std::string portName;         // "COM7"
    std::optional<int> latencyMs; // FTDI's LatencyTimer, where the driver keeps one
};

// The values of the device's own registry key (its Device Parameters).
DevKeyValues DevKeyOf(HDEVINFO set, SP_DEVINFO_DATA& info) {
    DevKeyValues out;
    const HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == nullptr || key == INVALID_HANDLE_VALUE) return out;
    wchar_t name[64] = {};
    DWORD size = sizeof name - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ)
        out.portName = Utf8(name, size / sizeof(wchar_t));
    DWORD latency = 0;
    size = sizeof latency;
    if (RegQueryValueExW(key, L"LatencyTimer", nullptr, &type, reinterpret_cast<BYTE*>(&latency),
                         &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof latency)
        out.latencyMs = UsableLatencyMs(static_cast<long long>(latency));
    RegCloseKey(key);
    return out;
}

std::string InstanceIdOf(DEVINST node) {
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    if (CM_Get_Device_IDW(node, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS) return {};
    return Utf8(id, wcslen(id));
}

std::vector<std::string> NodeHardwareIds(DEVINST node) {
    ULONG size = 0;
    ULONG type = 0;
    if (CM_Get_DevNode_Registry_PropertyW(node, CM_DRP_HARDWAREID, &type, nullptr, &size, 0) !=
            CR_BUFFER_SMALL ||
        size == 0 || size > 64 * 1024)
        return {};
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (CM_Get_DevNode_Registry_PropertyW(node, CM_DRP_HARDWAREID, &type, text.data(), &size, 0) !=
        CR_SUCCESS)
        return {};
    return MultiSz(text);
}

// The adapter behind a port: the port device's ids, completed from its
// parent's where they say more (FTDIBUS names no release, a composite
// device's interface no serial number).
AdapterInfo AdapterOfDevice(HDEVINFO set, SP_DEVINFO_DATA& info,
                            const std::vector<std::string>& hardwareIds) {
    std::vector<std::string> ids = hardwareIds;
    for (const std::string& id : MultiSz(Property(set, info, SPDRP_COMPATIBLEIDS)))
        ids.push_back(id);
    UsbIds usb = UsbIdsOfHardwareIds(ids);
    std::string serial = SerialOfInstanceId(InstanceIdOf(info.DevInst));
    DEVINST parent = 0;
    if (CM_Get_Parent(&parent, info.DevInst, 0) == CR_SUCCESS) {
        const UsbIds up = UsbIdsOfHardwareIds(NodeHardwareIds(parent));
        if (!usb.vid && !usb.pid) {
            usb.vid = up.vid;
            usb.pid = up.pid;
        }
        if (!usb.bcdDevice && up.vid == usb.vid && up.pid == usb.pid) usb.bcdDevice = up.bcdDevice;
        if (serial.empty()) serial = SerialOfInstanceId(InstanceIdOf(parent));
    }
    AdapterInfo a = AdapterOf(usb);
    a.serial = serial;
    const std::wstring service = Property(set, info, SPDRP_SERVICE);
    a.driver = srs::text::MaskControlsAndShorten(Utf8(service.data(), service.size()), 40);
    return a;
}

// Every DOS name that is a COM port.
std::vector<std::string> DosComNames() {
    std::vector<char> all(64 * 1024);
    DWORD n = 0;
    while ((n = QueryDosDeviceA(nullptr, all.data(), static_cast<DWORD>(all.size()))) == 0 &&
           GetLastError() == ERROR_INSUFFICIENT_BUFFER && all.size() < 4 * 1024 * 1024)
        all.resize(all.size() * 2);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n && all[i] != '\0';) {
        const std::string name(all.data() + i);
        if (ComNumberOf(name) > 0) names.push_back(name);
        i += name.size() + 1;
    }
    return names;
}

SerialPortInfo PortOf(int n, std::string friendly, bool usb) {
    SerialPortInfo p;
    p.name = p.value = "COM" + std::to_string(n);
    p.device = "\\\\.\\" + p.name;
    p.friendly = WithPortName(friendly, p.name);
    p.usb = usb;
    return p;
}

} // namespace

std::vector<SerialPortInfo> ListSerialPorts(const std::string&, const std::string&) {
    std::vector<SerialPortInfo> ports;
    std::set<int> seen;

    const HDEVINFO set =
        SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set != INVALID_HANDLE_VALUE) {
        SP_DEVINFO_DATA info{};
        info.cbSize = sizeof info;
        for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info) != FALSE; ++i) {
            // The class holds printer ports (LPT1) too.
            const DevKeyValues values = DevKeyOf(set, info);
            const int n = ComNumberOf(values.portName);
            if (n == 0 || !seen.insert(n).second) continue;
            const std::wstring friendly = Property(set, info, SPDRP_FRIENDLYNAME);
            const std::wstring enumerator = Property(set, info, SPDRP_ENUMERATOR_NAME);
            const std::vector<std::string> hardwareIds =
                MultiSz(Property(set, info, SPDRP_HARDWAREID));
            const bool usb = IsUsbHardware(Utf8(enumerator.data(), enumerator.size()), hardwareIds);
            ports.push_back(PortOf(n, Utf8(friendly.data(), friendly.size()), usb));
            if (usb) {
                ports.back().adapter = AdapterOfDevice(set, info, hardwareIds);
                ports.back().adapter.latencyMs = values.latencyMs;
            }
        }
        SetupDiDestroyDeviceInfoList(set);
    }

    for (const std::string& name : DosComNames()) {
        const int n = ComNumberOf(name);
        if (seen.insert(n).second) ports.push_back(PortOf(n, srs::tr("Serial port"), false));
    }

    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        return NaturalLess(a.name, b.name);
    });
    return ports;
}

} // namespace rs232
