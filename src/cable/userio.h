// SPDX-License-Identifier: GPL-3.0-or-later
// How the core reaches the user: the part every exchange with the cable
// uses. The fault read and the update add their own parts on top of it
// (faults/fault_io.h, update/update_io.h). The windows' controller, the
// command-line program and the tests implement them; every procedure of the
// core reports through them and through nothing else.
#pragma once

#include <chrono>
#include <string>

namespace srs {

// When a trace line's event happened: the wall clock for people, the steady
// clock for the gaps between events, which a clock change cannot bend.
struct TraceTime {
    std::chrono::system_clock::time_point wall = std::chrono::system_clock::now();
    std::chrono::steady_clock::time_point steady = std::chrono::steady_clock::now();
};

enum class Icon { Error, Warning, Information };

// One message box: its title, icon and text, and the detail for the curious
// (the system's reason for a failed open, say), shown on request.
struct Message {
    std::string text;
    std::string title;
    Icon icon = Icon::Error;
    std::string detail;

    bool operator==(const Message&) const = default;
};

// Where the user reads what the core says: advice names what that place
// offers (a window's menus, a command line's options).
enum class FrontEnd { Window, Terminal };

// Pauses shorter than this only sleep, in every window: they are the gaps
// between a frame's bytes and the 1 ms before a purge, which a slow repaint
// must never stretch past the cable's reply.
inline constexpr unsigned ShortPauseMs = 10;

class UserIO {
public:
    virtual ~UserIO() = default;

    // Which front end this is, for advice that differs between them.
    virtual FrontEnd Where() const { return FrontEnd::Window; }

    // A modal box with an OK button; returns once it was confirmed. A '\r' in
    // the text breaks it into two lines. The detail, when not empty, is extra
    // text for the curious (the system's reason for a failed open, say).
    virtual void ShowMessage(const std::string& text, const std::string& title, Icon icon,
                             const std::string& detail = {}) = 0;

    // Waits at least ms milliseconds. A window keeps painting meanwhile,
    // except in a pause shorter than ShortPauseMs (below). A pause of
    // ShortPauseMs or more may end early once StopRequested() is true.
    virtual void Pause(unsigned ms) = 0;

    // Called before each wait on the line, so a window can answer its desktop.
    virtual void KeepAlive() {}

    // True once the work should end (a signal, the desktop session ending).
    // The procedures ask between two frames, never inside one, and then end
    // as soon as the cable is in a known state: a read ends without a
    // result, an update says where it stopped and how to recover. Asked
    // often, so it must be cheap; it stays true once it was.
    virtual bool StopRequested() { return false; }

    // One line of the frame trace (hex bytes and receive status), for support.
    virtual void Trace(const std::string& /*line*/) {}
    // The same, for an event that happened at `at` rather than now.
    virtual void TraceAt(const std::string& line, const TraceTime& /*at*/) { Trace(line); }
    // While held, trace lines wait in memory instead of going to a file or a
    // terminal: a write there can take long enough to push a frame's byte or
    // a purge past the cable's timing. Released, they go out in order.
    virtual void HoldTrace(bool /*hold*/) {}

    // The cable's unit identity, shown in the main window.
    virtual void SetUnitId(const std::string& /*text*/) {}
    // An attempt to bring a silent cable back has failed and the next one
    // follows; nothing else runs meanwhile (a window paints itself here).
    virtual void RecoveryAttemptFailed() {}
};

} // namespace srs
