// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/connection_check.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "base/i18n.h"
#include "cable/identity.h"

namespace srs {

namespace {

using Clock = std::chrono::steady_clock;

// The line under the link, with the time of every byte that went each way,
// so that each reply can be timed from the frame it answers.
class TimedLine final : public Line {
public:
    explicit TimedLine(Line& inner) : inner_(inner) {}
    ByteRead ReadByte(std::uint32_t timeoutMs) override {
        const ByteRead r = inner_.ReadByte(timeoutMs);
        if (!r.ComError) reads_.push_back(Clock::now());
        return r;
    }
    bool WriteByte(std::uint8_t b) override {
        writes_.push_back(Clock::now());
        return inner_.WriteByte(b);
    }
    void Purge() override { inner_.Purge(); }
    InputWaiting BytesWaiting() override { return inner_.BytesWaiting(); }

    void StartClock() { origin_ = Clock::now(); }

    // The time from the last byte sent before a reply to its first byte:
    // the reply of n bytes that the link had whole at `at`.
    std::optional<int> ReplyMs(std::chrono::milliseconds at, std::size_t n) const {
        if (n == 0) return std::nullopt;
        const auto until = origin_ + at + std::chrono::milliseconds(1);
        std::size_t upTo = 0;
        while (upTo < reads_.size() && reads_[upTo] <= until)
            ++upTo;
        if (upTo < n) return std::nullopt;
        const Clock::time_point first = reads_[upTo - n];
        std::optional<Clock::time_point> sent;
        for (const auto& w : writes_)
            if (w <= first) sent = w;
        if (!sent) return std::nullopt;
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(first - *sent).count());
    }

private:
    Line& inner_;
    Clock::time_point origin_ = Clock::now();
    std::vector<Clock::time_point> reads_, writes_;
};

// The procedures' reports during the check: their boxes are the check's
// business, their pauses and trace go on as always. A window is not kept
// alive just before a read: a repaint there would delay the read, and the
// reply's time would count it.
class QuietIO final : public UserIO {
public:
    explicit QuietIO(UserIO& outer) : outer_(outer) {}
    FrontEnd Where() const override { return outer_.Where(); }
    void ShowMessage(const std::string&, const std::string&, Icon, const std::string&) override {}
    void Pause(unsigned ms) override { outer_.Pause(ms); }
    bool StopRequested() override { return outer_.StopRequested(); }
    void Trace(const std::string& line) override { outer_.Trace(line); }

private:
    UserIO& outer_;
};

PortOpen OpenOf(rs232::OpenFailure kind) {
    switch (kind) {
    case rs232::OpenFailure::Missing:
        return PortOpen::Missing;
    case rs232::OpenFailure::Busy:
        return PortOpen::Busy;
    case rs232::OpenFailure::Denied:
        return PortOpen::Denied;
    case rs232::OpenFailure::Other:
        break;
    }
    return PortOpen::Other;
}

// The identity read over an open line, timed.
void RunIdentity(Line& line, UserIO& ui, ConnectionFacts& f) {
    TimedLine timed(line);
    QuietIO quiet(ui);
    timed.StartClock();
    CableLink link(timed, quiet);
    const IdentityRead r = UnitIdExchange(link);
    f.answered = r.outcome == Outcome::Done;
    if (f.answered) f.unitId = r.unitId;
    // The same query again, for the replies' spread; a reply that fails
    // ends the repeats, the answer stands. A query sent at once after a
    // reply would meet the adapter's timer at the same point of its period
    // each time: the pauses before them move it through a whole period.
    for (int i = 1; f.answered && i < QueryRepeats && !quiet.StopRequested(); ++i) {
        if (const unsigned shift = static_cast<unsigned>(i * 7 % 17); shift > 0) quiet.Pause(shift);
        link.SendDataFrame(CmdUnitId, {0x10});
        if (!link.GetDataFrame().good()) break;
    }
    // Each frame sent gets one reply or unframed entry, in order.
    std::vector<int> queryMs;
    int replies = 0;
    for (const auto& e : link.record().entries) {
        if (e.kind != LineRecord::Kind::Reply && e.kind != LineRecord::Kind::Unframed) continue;
        const int which = replies++;
        if (e.kind != LineRecord::Kind::Reply) continue;
        const std::optional<int> ms = timed.ReplyMs(e.at, e.bytes.size());
        if (!ms) continue;
        f.replies.push_back({which == 0 ? "wake-up" : "identity", *ms});
        if (which > 0) queryMs.push_back(*ms);
    }
    f.line = r.outcome == Outcome::Stopped ? LineSeen::NotRun
                                           : SeenOnLine(link.record(), f.answered, queryMs);
}

std::string PortLabel(const std::string& value) {
    return rs232::DeviceLabel(value);
}

bool IsAcm(const std::string& port) {
    return port.find("ttyACM") != std::string::npos;
}

bool Runs(const ConnectionFacts& f, const char* name) {
    for (const auto& r : f.running)
        if (r == name) return true;
    return false;
}

std::string Hex4(unsigned v) {
    return Format("%04x", v);
}

// The bytes that came for an unframed entry: a frame that a failed read
// ended holds that read's meaningless byte last; one that a length above 30
// ended holds only bytes that came.
std::size_t ReceivedBytes(const LineRecord::Entry& e) {
    if (e.bytes.empty() || e.status != RxStatus::LinkOrLength) return e.bytes.size();
    const bool longLength = e.bytes.size() == FrameHeader.size() + 3 && e.bytes.back() > 30;
    return longLength ? e.bytes.size() : e.bytes.size() - 1;
}

} // namespace

CheckPlatform ThisPlatform() {
#if defined(__EMSCRIPTEN__)
    return CheckPlatform::Web;
#elif defined(_WIN32)
    return CheckPlatform::Windows;
#elif defined(__linux__)
    return CheckPlatform::Linux;
#else
    return CheckPlatform::Other;
#endif
}

bool SlowReplies(const std::vector<int>& queryMs) {
    if (queryMs.empty()) return false;
    const int fastest = *std::min_element(queryMs.begin(), queryMs.end());
    long long sum = 0;
    for (const int ms : queryMs)
        sum += ms - fastest;
    const long long n = static_cast<long long>(queryMs.size());
    return fastest > SlowReplyMs || (queryMs.size() >= 2 && sum > SlowSpreadMs * n);
}

LineSeen SeenOnLine(const LineRecord& record, bool answered, const std::vector<int>& queryMs) {
    if (answered) return SlowReplies(queryMs) ? LineSeen::Slow : LineSeen::Good;
    bool bytes = false, echo = false;
    for (const auto& e : record.entries) {
        switch (e.kind) {
        case LineRecord::Kind::Echo:
            echo = true;
            break;
        case LineRecord::Kind::Reply: // a wake-up answered, the query not
        case LineRecord::Kind::Dropped:
            if (!e.bytes.empty()) bytes = true;
            break;
        case LineRecord::Kind::Unframed:
            if (ReceivedBytes(e) > 0) bytes = true;
            break;
        }
    }
    return bytes ? LineSeen::BytesNoFrame : echo ? LineSeen::EchoOnly : LineSeen::NoByte;
}

const char* PortOpenName(PortOpen open) {
    switch (open) {
    case PortOpen::Opened:
        return "opened";
    case PortOpen::Refused:
        return "refused";
    case PortOpen::Missing:
        return "missing";
    case PortOpen::Denied:
        return "denied";
    case PortOpen::Busy:
        return "busy";
    case PortOpen::Other:
        break;
    }
    return "other";
}

const char* LineSeenName(LineSeen line) {
    switch (line) {
    case LineSeen::NotRun:
        return "not-run";
    case LineSeen::NoByte:
        return "no-byte";
    case LineSeen::EchoOnly:
        return "echo-only";
    case LineSeen::BytesNoFrame:
        return "bytes-no-frame";
    case LineSeen::Slow:
        return "slow";
    case LineSeen::Good:
        break;
    }
    return "good";
}

namespace {

std::string SeenText(LineSeen line) {
    switch (line) {
    case LineSeen::NoByte:
        // TRANSLATORS: What the line did, in a failure's detail and in the connection check.
        return tr("Seen: no byte came back.");
    case LineSeen::EchoOnly:
        // TRANSLATORS: What the line did, in a failure's detail and in the connection check.
        return tr("Seen: only the program's own bytes came back.");
    case LineSeen::BytesNoFrame:
        // TRANSLATORS: What the line did, in a failure's detail and in the connection check.
        return tr("Seen: bytes came back, but no whole frame.");
    case LineSeen::Slow:
        // TRANSLATORS: What the line did, in the connection check.
        return tr("Seen: the cable answered, but slowly.");
    case LineSeen::Good:
        // TRANSLATORS: What the line did, in the connection check.
        return tr("Seen: the cable answered.");
    case LineSeen::NotRun:
        break;
    }
    return {};
}

std::string FurtherHint(FrontEnd where) {
    if (where == FrontEnd::Terminal)
        // TRANSLATORS: Detail of a failure in srsdiag-cli. Keep the command as it is.
        return tr("srsdiag-cli doctor checks the connection further.");
    // TRANSLATORS: Detail of a failure in a window. The menu entry's translation goes in the
    // quotes.
    return Format(tr("\"%s\" in the window's context menu checks the connection further."),
                  tr(CheckMenuTitle));
}

} // namespace

std::string SeenLineDetail(const LineRecord& record, FrontEnd where) {
    // A good frame came: the cable talks, and none of the three applies.
    if (record.entries.empty()) return {};
    for (const auto& e : record.entries)
        if (e.kind == LineRecord::Kind::Reply) return {};
    return SeenText(SeenOnLine(record, false, {})) + "\n" + FurtherHint(where);
}

std::string NoByteDetail(FrontEnd where) {
    return SeenText(LineSeen::NoByte) + "\n" + FurtherHint(where);
}

std::vector<CheckItem> Checklist(const ConnectionFacts& f) {
    std::vector<CheckItem> items;
    const std::string port = PortLabel(f.port);
    const bool window = f.where == FrontEnd::Window;
    const auto choose = [&] {
        return window
                   // TRANSLATORS: The connection check's advice; "Cable port" is the context
                   // menu's submenu: use its translation.
                   ? std::string(tr("choose the cable's port in the window's context menu, Cable "
                                    "port"))
                   // TRANSLATORS: The connection check's advice in srsdiag-cli. Keep the
                   // commands as they are.
                   : std::string(tr("choose another port (srsdiag-cli ports lists them, "
                                    "srsdiag-cli port set keeps a choice)"));
    };
    switch (f.open) {
    case PortOpen::Refused:
        // TRANSLATORS: The connection check's advice: the saved port is no port name. %s is
        // how to choose one.
        items.push_back(
            {"choose-port", Format(tr("The saved port is no port: %s."), choose().c_str())});
        return items;
    case PortOpen::Missing:
        for (const auto& a : f.taken) {
            const std::string ids = Hex4(a.vendor) + ":" + Hex4(a.product);
            const std::string what = a.name.empty() ? ids : a.name + " (" + ids + ")";
            items.push_back(
                {"adapter-taken",
                 a.driver.empty()
                     ? Format(
                           // TRANSLATORS: The connection check's advice. %s is the adapter
                           // (its name and USB ids).
                           tr("The adapter %s is plugged in, but no serial port was made for "
                              "it: no driver took it."),
                           what.c_str())
                     : Format(
                           // TRANSLATORS: The connection check's advice. The first %s is the
                           // adapter (its name and USB ids), the second the driver that holds it.
                           tr("The adapter %s is plugged in, but no serial port was made for "
                              "it: %s holds it."),
                           what.c_str(), a.driver.c_str())});
        }
        if (Runs(f, "brltty"))
            items.push_back(
                {"brltty",
                 // TRANSLATORS: The connection check's advice on Linux. Keep the commands as
                 // they are.
                 tr("brltty runs, and takes CH340 adapters for braille displays. Without a "
                    "braille display, remove it (sudo apt remove brltty), then plug the adapter "
                    "in again.")});
        if (f.taken.empty())
            items.push_back({"unplugged",
                             // TRANSLATORS: The connection check's advice. The first %s is the
                             // port, the second how to choose another.
                             Format(tr("%s is not there: plug the adapter in, or %s."),
                                    port.c_str(), choose().c_str())});
        break;
    case PortOpen::Denied: {
        const std::string group =
            !f.group.empty() && f.group != "root" ? f.group : std::string("dialout");
        items.push_back(
            {"permission",
             // TRANSLATORS: The connection check's advice on Linux. The first %s is the port,
             // the second and third the group (dialout, uucp). Keep the command as it is.
             Format(tr("You may not open %s. Add yourself to the group %s (sudo usermod -aG %s "
                       "$USER), then log out and in again."),
                    port.c_str(), group.c_str(), group.c_str())});
        break;
    }
    case PortOpen::Busy:
        if (!f.holders.empty()) {
            for (const auto& h : f.holders)
                items.push_back(
                    {"busy",
                     // TRANSLATORS: The connection check's advice. The port, the program that
                     // holds it (minicom), its process number.
                     Format(tr("%s is held by %s (process %d): close that program."), port.c_str(),
                            h.command.empty() ? "?" : h.command.c_str(), h.pid)});
        } else {
            items.push_back({"busy",
                             // TRANSLATORS: The connection check's advice. %s is the port.
                             Format(tr("Another program holds %s: close it."), port.c_str())});
        }
        break;
    case PortOpen::Other:
        items.push_back({"open-failed",
                         // TRANSLATORS: The connection check's advice. The port, the system's
                         // reason, how to choose another port.
                         Format(tr("%s could not be opened (%s): %s."), port.c_str(),
                                f.reason.c_str(), choose().c_str())});
        break;
    case PortOpen::Opened:
        break;
    }
    // What the chip is known for on this system (brltty and ModemManager
    // come from what runs, below and above).
    rs232::SystemFacts system;
    system.system = f.platform == CheckPlatform::Windows ? rs232::HostSystem::Windows
                    : f.platform == CheckPlatform::Linux ? rs232::HostSystem::Linux
                    : f.platform == CheckPlatform::Web   ? rs232::HostSystem::Browser
                                                         : rs232::HostSystem::Unknown;
    for (const auto trouble : rs232::KnownTrouble(f.chip, system)) {
        if (trouble == rs232::AdapterTrouble::FtdiPidZero)
            items.push_back(
                {"ftdi-pid-0000",
                 // TRANSLATORS: The connection check's advice.
                 tr("The adapter reads as an FTDI with the product id 0000: a clone chip that a "
                    "driver disabled. Use another adapter.")});
        if (trouble == rs232::AdapterTrouble::OldPl2303OnWindows)
            items.push_back(
                {"old-pl2303",
                 // TRANSLATORS: The connection check's advice on Windows.
                 tr("This is an older PL2303 chip, which Prolific's current Windows driver "
                    "refuses (Code 10 in Device Manager): use another adapter, or an older "
                    "driver of Prolific's.")});
    }
    if (f.open == PortOpen::Opened && Runs(f, "ModemManager") && IsAcm(f.port) && !f.answered)
        items.push_back(
            {"modemmanager",
             // TRANSLATORS: The connection check's advice on Linux. Keep the command as it is.
             tr("ModemManager runs and probes new ttyACM ports: wait half a minute after "
                "plugging in, or stop it (sudo systemctl stop ModemManager).")});

    switch (f.line) {
    case LineSeen::NoByte:
        items.push_back(
            {"no-power",
             // TRANSLATORS: The connection check's advice when no byte came back.
             tr("The cable takes its power from the car: plug it into the car with the ignition "
                "on.")});
        if (!f.inProcess)
            items.push_back({"wrong-port",
                             // TRANSLATORS: The connection check's advice when no byte came
                             // back. The port, how to choose another.
                             Format(tr("The cable may be on another port than %s: %s."),
                                    port.c_str(), choose().c_str())});
        items.push_back(
            {"tx-rx",
             // TRANSLATORS: The connection check's advice when no byte came back.
             tr("TX and RX may be swapped: the adapter's TX goes to the cable's RX, its RX to "
                "the cable's TX.")});
        break;
    case LineSeen::EchoOnly:
        items.push_back(
            {"echo-only",
             // TRANSLATORS: The connection check's advice.
             tr("Only the program's own bytes came back: this is a loopback plug or a K-line "
                "adapter, not the cable.")});
        break;
    case LineSeen::BytesNoFrame:
        items.push_back(
            {"no-frame",
             // TRANSLATORS: The connection check's advice.
             tr("Bytes came back but no whole frame: the speed is wrong (the cable talks at "
                "9600 baud), or the adapter is a clone chip that does not keep it.")});
        break;
    case LineSeen::Slow:
    case LineSeen::Good:
    case LineSeen::NotRun:
        break;
    }

    const bool slow = f.line == LineSeen::Slow;
    if (slow)
        items.push_back(
            {"latency",
             // TRANSLATORS: The connection check's advice: the cable answered late.
             tr("The cable answered, but its replies were held back on the way: the adapter's "
                "latency timer.")});
    const bool latencyHigh = f.latencyMs && *f.latencyMs > 2;
    if (slow || (f.line == LineSeen::Good && latencyHigh)) {
        switch (f.platform) {
        case CheckPlatform::Linux:
            if (f.lowLatency && *f.lowLatency)
                items.push_back({"low-latency",
                                 // TRANSLATORS: The connection check, on Linux.
                                 tr("The driver granted low latency for this port.")});
            else
                items.push_back(
                    {"low-latency",
                     latencyHigh ? Format(
                                       // TRANSLATORS: The connection check, on Linux. %d is the
                                       // adapter's latency timer in milliseconds.
                                       tr("The driver did not grant low latency: the adapter holds "
                                          "bytes up to %d ms."),
                                       *f.latencyMs)
                                 // TRANSLATORS: The connection check, on Linux.
                                 : std::string(tr("The driver did not grant low latency."))});
            break;
        case CheckPlatform::Windows:
            if (latencyHigh || slow)
                items.push_back({"latency-timer",
                                 // TRANSLATORS: The connection check, on Windows: the steps name
                                 // the Device Manager's own words, use its translations.
                                 tr("Set the adapter's latency timer to 1 ms: Device Manager, the "
                                    "port's "
                                    "Properties, Port Settings, Advanced, Latency Timer.")});
            break;
        case CheckPlatform::Web:
            items.push_back({"latency-timer",
                             // TRANSLATORS: The connection check, in the browser page.
                             tr("The page cannot set the adapter's latency timer: Web "
                                "Serial has no way "
                                "to. srsdiag on the desktop can.")});
            break;
        case CheckPlatform::Other:
            break;
        }
    }
    return items;
}

std::string CheckTitle() {
    // TRANSLATORS: Title of the connection check's box.
    return tr("Check the connection");
}

std::string CheckSummary(const ConnectionFacts& f) {
    if (f.answered)
        // TRANSLATORS: The connection check's box: the cable answered; %s is its identity.
        return Format(tr("The cable answered: %s"), f.unitId.c_str());
    if (f.open != PortOpen::Opened)
        // TRANSLATORS: The connection check's box. %s is the port.
        return Format(tr("The port %s could not be opened."), PortLabel(f.port).c_str());
    // TRANSLATORS: The connection check's box.
    return tr("The cable did not answer.");
}

Icon CheckIcon(const ConnectionFacts& f) {
    if (!f.answered) return Icon::Error;
    return f.line == LineSeen::Slow ? Icon::Warning : Icon::Information;
}

std::string CheckDetail(const ConnectionFacts& f) {
    std::string d;
    const auto line = [&d](const std::string& text) { d += text + "\n"; };
    // TRANSLATORS: The connection check: the heading above the ports.
    line(tr("Ports:"));
    for (const auto& p : f.ports)
        line("  " + p.value + "  " + p.friendly);
    // TRANSLATORS: The connection check, under "Ports:".
    if (f.ports.empty()) line(std::string("  ") + tr("(no serial port found)"));
    // TRANSLATORS: The connection check. %s is the port.
    line(Format(tr("Port in use: %s"), PortLabel(f.port).c_str()));
    if (f.inProcess) {
        // TRANSLATORS: The connection check: the demo cable needs no adapter.
        line(tr("Adapter: none, the demo cable is inside the program"));
    } else {
        // TRANSLATORS: Fills the adapter's name or latency when the system does not tell it.
        const std::string unknown = tr("unknown");
        std::string adapter = f.adapter.empty() ? unknown : f.adapter;
        // TRANSLATORS: The connection check. %s is the adapter's name.
        line(Format(tr("Adapter: %s"), adapter.c_str()));
        const std::string latency =
            f.latencyMs
                // TRANSLATORS: The adapter's latency timer, in milliseconds.
                ? Format(tr("%d ms"), *f.latencyMs)
                : unknown;
        // TRANSLATORS: The connection check. %s is "16 ms" or "unknown".
        line(Format(tr("Latency timer: %s"), latency.c_str()));
        if (f.platform == CheckPlatform::Linux && f.lowLatency)
            line(*f.lowLatency
                     // TRANSLATORS: The connection check, on Linux.
                     ? tr("Low latency: granted")
                     // TRANSLATORS: The connection check, on Linux.
                     : tr("Low latency: not granted"));
    }
    switch (f.open) {
    case PortOpen::Opened:
        // TRANSLATORS: The connection check.
        line(tr("Open: the port opened."));
        break;
    case PortOpen::Refused:
    case PortOpen::Missing:
    case PortOpen::Denied:
    case PortOpen::Busy:
    case PortOpen::Other:
        // TRANSLATORS: The connection check. %s is the system's reason.
        line(Format(tr("Open: failed: %s"), f.reason.c_str()));
        break;
    }
    for (const auto& a : f.taken)
        // TRANSLATORS: The connection check: a USB serial adapter no port was made for. The
        // USB ids, its name, the driver that holds it.
        line(Format(tr("USB %s:%s, %s: no serial port, driver %s"), Hex4(a.vendor).c_str(),
                    Hex4(a.product).c_str(), a.name.empty() ? "?" : a.name.c_str(),
                    a.driver.empty() ? "-" : a.driver.c_str()));
    if (!f.running.empty()) {
        std::string names;
        for (const auto& r : f.running)
            names += (names.empty() ? "" : ", ") + r;
        // TRANSLATORS: The connection check: programs that take serial adapters (brltty,
        // ModemManager).
        line(Format(tr("Running: %s"), names.c_str()));
    }
    if (f.open == PortOpen::Opened) {
        if (f.answered)
            // TRANSLATORS: The connection check. %s is the cable's identity.
            line(Format(tr("Identity: %s"), f.unitId.c_str()));
        std::string times;
        for (const auto& r : f.replies) {
            if (r.frame == "wake-up")
                // TRANSLATORS: The connection check: how long the wake-up's reply took. It is
                // read 11 ms after the frame at the earliest.
                line(Format(tr("Reply to the wake-up: %d ms"), r.ms));
            else
                times += (times.empty() ? "" : ", ") + std::to_string(r.ms);
        }
        if (!times.empty())
            // TRANSLATORS: The connection check: how long each reply to the identity query took,
            // "0, 1, 14, 3".
            line(Format(tr("Replies to the identity query, in ms: %s"), times.c_str()));
        const std::string seen = SeenText(f.line);
        if (!seen.empty()) line(seen);
    }
    const auto items = Checklist(f);
    if (!items.empty()) {
        // TRANSLATORS: The connection check: the heading above the checklist.
        line(tr("What to do:"));
        for (const auto& i : items)
            line("- " + i.text);
    }
    if (!d.empty()) d.pop_back();
    return d;
}

ConnectionFacts CheckConnection(const CablePort& port, const std::string& value,
                                const std::vector<rs232::SerialPortInfo>& ports,
                                const CheckSystem& system, UserIO& ui) {
    ConnectionFacts f;
    f.platform = system.platform;
    f.where = ui.Where();
    f.ports = ports;
    f.port = value;
    f.inProcess = port.IsInProcess();
    for (const auto& p : ports)
        if (rs232::SamePort(p.value, value) || rs232::SamePort(p.device, port.device)) {
            f.adapter = rs232::AdapterLabel(p);
            f.latencyMs = p.adapter.latencyMs;
            f.chip = p.adapter.chip;
        }
    f.running = rs232::RunningPrograms({"brltty", "ModemManager"}, system.roots);
    if (!port.refusal.empty()) {
        f.open = PortOpen::Refused;
        f.reason = port.refusal;
        return f;
    }
    if (f.inProcess) {
        f.open = PortOpen::Opened;
        const std::unique_ptr<Line> line = port.inProcess();
        RunIdentity(*line, ui, f);
        return f;
    }
    rs232::OpenResult opened = OpenStandardPort(port.device);
    if (!opened) {
        f.open = OpenOf(opened.error.kind);
        f.reason = opened.error.reason;
        const std::string path = opened.error.path.empty() ? port.device : opened.error.path;
        if (f.open == PortOpen::Missing) f.taken = rs232::UnboundAdapters(system.roots);
        if (f.open == PortOpen::Denied) f.group = rs232::DeviceGroup(path);
        if (f.open == PortOpen::Busy) f.holders = rs232::PortHolders(path, system.roots);
        return f;
    }
    f.open = PortOpen::Opened;
    // The open asked for low latency: what it got, and the timer after it.
    if (opened.port.latencyMs()) f.latencyMs = opened.port.latencyMs();
    if (opened.port.lowLatency() != rs232::LowLatency::NotAsked)
        f.lowLatency = opened.port.lowLatency() == rs232::LowLatency::Granted;
    ComLine line(opened.port.handle());
    RunIdentity(line, ui, f);
    rs232::CloseComPort(opened.port);
    return f;
}

} // namespace srs
