// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a support log or trace back: its header, and each action's line
// events in order, with their times. Pure: text in, events or the line
// where reading stopped and why out. The replaying cable and the check of a
// replayed session read logs with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cable/frame.h"

namespace srs::logread {

// Larger is no log of ours: a whole trace of the longest update is far less.
inline constexpr std::size_t MaxLogBytes = 16u * 1024u * 1024u;

struct Event {
    enum class Kind {
        Sent,       // "> ..." a frame, stamped when its last byte went out
        Received,   // "< ..." bytes off the line, with their mark
        Purge,      // "# purge"
        PortOpen,   // "# port open ...", text the port and its settings
        PortClosed, // "# port closed"
        Said,       // "! ..." what the user was told, text the whole line
        Note,       // anything else the log says
    };
    Kind kind = Kind::Note;
    long long at = 0;              // ms since the action began
    std::size_t line = 0;          // in the log, from 1
    Bytes bytes;                   // Sent and Received
    std::vector<long long> byteAt; // Received: when each byte came in
    std::string mark;              // Received: "status 0", "echo", "dropped", "purged", ...
    std::size_t waiting = 0;       // Sent: bytes that were in before its last byte went out
    std::string text;              // the line's text after its times
};

struct Action {
    std::string name; // as the "===" line names it, without the port
    std::string port; // the port it names, "" if none
    std::size_t line = 0;
    bool trimmed = false; // its first lines were left out to keep the log small
    std::vector<Event> events;
};

struct Log {
    int format = 1;
    std::string version; // the program's
    std::vector<std::pair<std::string, std::string>> header;
    std::vector<Action> actions;
    std::string Field(std::string_view name) const;
};

struct Result {
    std::optional<Log> log;
    std::size_t line = 0; // where reading stopped, when it did
    std::string error;
};

struct Options {
    // Lines that are no log line are passed over rather than refused: the
    // command line's standard error mixes its messages into its trace.
    bool skipForeign = false;
};

Result Read(std::string_view text, Options options = {});

// The frames and received bytes of a "<" or ">" line's hex: "2F 5A +20ms 07".
// False when it is not that.
bool ParseStampedHex(std::string_view text, Bytes& bytes, std::vector<long long>& gaps);

} // namespace srs::logread
