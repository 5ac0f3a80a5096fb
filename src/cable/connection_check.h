// SPDX-License-Identifier: GPL-3.0-or-later
// "Check the connection...": what stands between the program and the
// cable, found out without a word to the car. It lists the ports, tries the
// one in use, names the adapter, reads the cable's identity with the
// replies' times, and ends with what to do, from what it saw.
//
// Two halves: CheckConnection() does the looking (the system, the port, the
// line) and fills ConnectionFacts; everything after that (the checklist,
// the texts) is a pure function of the facts, so a table can test it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/i18n.h"
#include "cable/link.h"
#include "cable/port.h"
#include "cable/userio.h"
#include "rs232/port_probe.h"
#include "rs232/ports.h"

namespace srs {

// The system the advice is for: where the groups, drivers and the latency
// timer are set differs.
enum class CheckPlatform { Linux, Windows, Web, Other };

// This build's.
CheckPlatform ThisPlatform();

// How the chosen port's open went.
enum class PortOpen {
    Opened,
    Refused, // a saved value that is no port: never opened
    Missing,
    Denied,
    Busy,
    Other,
};

// What the line did during the identity read.
enum class LineSeen {
    NotRun,       // the port was not opened
    NoByte,       // nothing came back
    EchoOnly,     // only the program's own frames came back
    BytesNoFrame, // bytes, but no good frame
    Slow,         // the cable answered, but late
    Good,         // the cable answered in time
};

// One reply the identity read got: which frame it answered, and how long
// after that frame's last byte went out its first byte came.
struct ReplyTime {
    std::string frame; // "wake-up", "identity"
    int ms = 0;
};

// How the replies' times tell an adapter that holds bytes back. An FTDI's
// latency timer ticks on its own, so a reply waits anything from nothing
// to a whole period: its replies spread, on average half a period above the
// fastest, where a direct line's or a granted low latency's stay within a
// millisecond or two of each other, whatever the line's own time. So the
// identity query is asked QueryRepeats times, and the replies are slow when
// they spread by more than SlowSpreadMs on average, or when even the
// fastest took more than SlowReplyMs.
inline constexpr int QueryRepeats = 20;
inline constexpr int SlowSpreadMs = 4;
inline constexpr int SlowReplyMs = 20;

// Whether the identity query's replies (their times in ms) came slowly.
bool SlowReplies(const std::vector<int>& queryMs);

struct ConnectionFacts {
    CheckPlatform platform = CheckPlatform::Other;
    FrontEnd where = FrontEnd::Window;
    std::vector<rs232::SerialPortInfo> ports; // every port there is now
    std::string port;                         // the one in use, as a user names it
    bool inProcess = false;                   // the demo cable inside the program

    PortOpen open = PortOpen::Other;
    std::string reason;                       // why it did not open, in the system's words
    std::string group;                        // the device's group, when denied
    std::vector<rs232::PortHolder> holders;   // who holds it, when busy and visible
    std::vector<rs232::UnboundAdapter> taken; // adapters with no port made for them
    std::vector<std::string> running;         // brltty and ModemManager, when they run

    // The adapter behind the port, as far as the system tells.
    std::string adapter;            // "FTDI FT232R USB UART (ttyUSB0)"; "" unknown
    std::optional<int> latencyMs;   // its latency timer
    std::optional<bool> lowLatency; // Linux: whether the driver granted low latency
    rs232::UsbChip chip;            // its chip, as its ids tell

    LineSeen line = LineSeen::NotRun;
    bool answered = false; // the identity query got its reply
    std::string unitId;    // what it read, when answered
    std::vector<ReplyTime> replies;
};

// The one verdict a script or a window title needs.
inline bool CableAnswered(const ConnectionFacts& f) {
    return f.answered;
}

// What the line did, from the link's record: answered says whether the
// identity query got its reply, queryMs the replies' times.
LineSeen SeenOnLine(const LineRecord& record, bool answered, const std::vector<int>& queryMs);

// A point of the checklist: a stable name for scripts and its text.
struct CheckItem {
    std::string id; // "no-power", "wrong-port", ...
    std::string text;
};

// What to do, from what was seen; only the points that apply, most likely
// first. A good answer gives none unless the latency could be better.
std::vector<CheckItem> Checklist(const ConnectionFacts& f);

// The short answer for the box's text and its title.
std::string CheckSummary(const ConnectionFacts& f);
Icon CheckIcon(const ConnectionFacts& f);
// TRANSLATORS: The menu entry of every window's context menu; its box's title is "Check the
// connection".
inline constexpr const char* CheckMenuTitle = N_("Check the connection...");
std::string CheckTitle();

// Everything the check saw, line by line, then the checklist: the box's
// detail and srsdiag-cli doctor's output.
std::string CheckDetail(const ConnectionFacts& f);

// The stable names of the states, as JSON gives them.
const char* PortOpenName(PortOpen open);
const char* LineSeenName(LineSeen line);

// One line for a failed exchange's box: what the line did, and where to
// look further. "" when the record says nothing useful (the port never
// opened).
std::string SeenLineDetail(const LineRecord& record, FrontEnd where);
// The same for an exchange that read no byte at all outside the record (the
// fault read's wait for its lone byte).
std::string NoByteDetail(FrontEnd where);

// What the looking needs from the program's start.
struct CheckSystem {
    rs232::SystemRoots roots;
    CheckPlatform platform = ThisPlatform();
};

// Looks: the ports given, the port in use (value as the user names it),
// its open, and the identity read over it. Nothing is shown through ui but
// pauses and the trace; the port is closed again. Nothing else is written.
ConnectionFacts CheckConnection(const CablePort& port, const std::string& value,
                                const std::vector<rs232::SerialPortInfo>& ports,
                                const CheckSystem& system, UserIO& ui);

} // namespace srs
