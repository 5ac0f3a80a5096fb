// SPDX-License-Identifier: GPL-3.0-or-later
// Runs srsdiag-sim as a child process for a test: a virtual cable on a
// pseudo-terminal, reachable through a link in a fresh temporary folder.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cable/port.h"
#include "support/temp_dir.h"

namespace srs::test {

class SimProcess {
public:
    // Starts the sim with the given extra arguments (for example
    // {"--id", "ABC"} or {"--scenario", file}) and waits until it is ready.
    explicit SimProcess(const std::vector<std::string>& args = {});
    ~SimProcess(); // stops the sim and removes its folder
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& link() const { return link_; }       // the device to open
    const std::string& dir() const { return dir_.path(); }  // scratch folder of this sim
    const std::string& logPath() const { return log_; }     // its frame log
    const std::string& firmwarePath() const { return fw_; } // firmware it accepted
    std::string log() const;                                // the frame log so far
    std::string errors() const; // what it said on stderr so far (passed on at the end too)

    // Waits until the sim has ended on its own; its exit status.
    int WaitForExit();

    // This sim as the port a front end hands to the procedures.
    CablePort port() const { return {link_, {}}; }

    // Switches the cable off and on (SIGHUP), and waits until it has been.
    void switchOffAndOn() const;

    // The arguments that give the sim these scenario lines: "-e LINE" each.
    static std::vector<std::string> ScenarioArgs(const std::vector<std::string>& lines);

    // The arguments that put a USB serial adapter between the cable and the
    // line: its latency timer, "off", "1" or "16" (ms), and with echo, every
    // byte written handed back through it.
    static std::vector<std::string> AdapterArgs(const std::string& latency, bool echo = false);

    // Writes a scenario file in the sim's folder and returns its path.
    static std::string WriteFile(const std::string& dir, const std::string& name,
                                 const std::string& text);

    // Path of the srsdiag-sim and srsdiag-cli programs of this build.
    static std::string SimBinary();
    static std::string CliBinary();

private:
    TempDir dir_; // goes after the sim has stopped
    int pid_ = -1;
    std::string link_, log_, fw_, err_;
};

// Runs a program to its end; returns its exit status and what it printed.
struct RunResult {
    int exitCode = -1;
    std::string out, err;
    double seconds = 0;
    // From the first signal that watch sent to the end, when it sent one.
    double secondsAfterSignal = 0;
};

// What RunOptions::watch may ask for besides a signal's number.
inline constexpr int HangUp = -1;      // closes the terminal (Outputs::Terminal)
inline constexpr int CloseStdout = -2; // stdout's reader goes away
inline constexpr int CtrlC = -3;       // SIGINT to the program's whole job, as Ctrl+C sends it

struct RunOptions {
    // Files that stdout and stderr go to instead of the pipes read into
    // RunResult ("/dev/full", say); empty for the pipe; stderrTo "&1" for
    // stdout's pipe, as 2>&1 does.
    std::string stdoutTo = {}, stderrTo = {};
    // Called whenever more came on stderr (with Outputs::Tee, from tee),
    // with all of it so far; returns the signals to send the program now, if
    // any, 100 ms apart, or the actions above.
    std::function<std::vector<int>(const std::string& err)> watch = {};
    // When the test runs as root: the user the program runs as (nobody, say),
    // so that file permissions count. -1 for the test's own.
    int userWhenRoot = -1;
    // How stdout reaches the test, as a user's shell connects it.
    enum class Outputs {
        Pipes, // a pipe, or stdoutTo
        // stdin and stdout on a pseudo-terminal of the program's own, which is
        // its controlling terminal in a session of its own; RunResult::out is
        // what it showed until it closed
        Terminal,
        // stdout and stderr into tee(1) (`2>&1 | tee FILE`), which writes
        // RunResult::out; tee and the program are one job (process group)
        Tee,
    } outputs = Outputs::Pipes;
    std::string teeFile = "/dev/null";
    // Reads at most this many bytes of stdout, then closes its end, as
    // `| head -c N` does.
    std::size_t stdoutLimit = static_cast<std::size_t>(-1);
};

// In a --trace on stderr: how many frames with this command byte (any for
// -1; and, when given, this length byte) the program sent, and how many it
// received.
std::size_t FramesSent(const std::string& trace, int command, int length = -1);
std::size_t FramesReceived(const std::string& trace);

// In the sim's log: how many whole frames the cable received.
std::size_t FramesTheCableGot(const std::string& simLog);

// Runs a program with env added to this process's environment ("NAME"
// without '=' takes a variable away). It starts in the C.UTF-8 locale
// without the machine's other locale variables and settings file: English
// and the defaults, unless env gives others.
RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
              const std::string& input = {});
RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& input, const RunOptions& options);

} // namespace srs::test
