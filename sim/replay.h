// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-sim --replay: the cable's side of a saved support log, played on a
// pseudo-terminal at the times the log shows, and --check, which also runs
// srsdiag-cli for each action the log holds and compares what it did.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cable/frame.h"
#include "supportlog/logread.h"

namespace srs::sim {

// What the cable answers to one frame the program sends.
struct ReplayStep {
    Bytes request;
    std::size_t line = 0;   // of the frame in the log
    std::size_t action = 0; // index into the log's actions
    struct Out {
        std::uint8_t byte = 0;
        long long after = 0; // ms after the request's last byte came
        bool early = false;  // came in before the request's last byte went out
    };
    std::vector<Out> out;
};

struct ReplayScript {
    std::vector<ReplayStep> steps;
};

// The steps of every action, in order; an action the log trimmed cannot be
// replayed: then the reason, with *line set to where it starts.
std::optional<std::string> BuildScript(const logread::Log& log, ReplayScript& script,
                                       std::size_t* line);

// srsdiag-cli's arguments for an action, the command alone ("id",
// "faults --year 1998 --model Astra-F", "flash FILE"); none for an action it
// does not run.
std::optional<std::vector<std::string>> CliCommandOf(const logread::Action& action,
                                                     const std::string& firmware);

// The firmware file an update sent, rebuilt from its frames: the header of
// its commit frames, each block as its frames carried it, and as many
// blocks as the log says the file had ("block 3 of 20"), else as it sent.
Bytes RebuildFirmware(const logread::Action& action);

// Exit statuses of a replay.
inline constexpr int ReplayAgrees = 0;
inline constexpr int ReplayFailed = 1;  // the system failed us
inline constexpr int ReplayBadLog = 2;  // the log cannot be replayed
inline constexpr int ReplayDiffers = 3; // the program did something else

// Plays the log at link until a stop (SIGINT, SIGTERM) or a difference;
// with check, runs cli for each action instead and ends after the last.
int RunReplay(const std::string& logPath, std::string link, bool check, const std::string& cli,
              const volatile int& stop, const sigset_t* waitMask);

// srsdiag-cli beside this program (installed, or in the build tree), else
// the one in PATH.
std::string CliBeside(const std::string& argv0);

} // namespace srs::sim
