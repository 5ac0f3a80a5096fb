// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/sim_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace srs::test {

namespace {

std::vector<char*> CArgs(const std::vector<std::string>& v) {
    std::vector<char*> out;
    for (const auto& s : v)
        out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

} // namespace

std::string SimProcess::SimBinary() {
    return SRSDIAG_SIM_BIN;
}
std::vector<std::string> SimProcess::ScenarioArgs(const std::vector<std::string>& lines) {
    std::vector<std::string> args;
    for (const auto& line : lines) {
        args.push_back("-e");
        args.push_back(line);
    }
    return args;
}

std::vector<std::string> SimProcess::AdapterArgs(const std::string& latency, bool echo) {
    std::vector<std::string> args{"--adapter-latency", latency};
    if (echo) args.emplace_back("--adapter-echo");
    return args;
}

std::string SimProcess::CliBinary() {
    return SRSDIAG_CLI_BIN;
}

SimProcess::SimProcess(const std::vector<std::string>& args) {
    link_ = dir() + "/com1";
    log_ = dir() + "/sim.log";
    fw_ = dir() + "/firmware.out";
    err_ = dir() + "/sim.err";
    std::vector<std::string> argv{SimBinary(), "--link",         link_, "--log",
                                  log_,        "--firmware-out", fw_};
    argv.insert(argv.end(), args.begin(), args.end());

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (err >= 0) dup2(err, STDERR_FILENO);
        auto cargs = CArgs(argv);
        execv(cargs[0], cargs.data());
        _exit(127);
    }
    close(out[1]);

    // Wait for its "ready" line.
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{out[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (got.rfind("ready", 0) != 0)
        throw std::runtime_error("srsdiag-sim did not start: '" + got + "': " + errors());
}

SimProcess::~SimProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
    }
    // What a failing test needs to see, where it would have seen it.
    std::fputs(errors().c_str(), stderr);
}

std::string SimProcess::errors() const {
    std::ifstream f(err_);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

int SimProcess::WaitForExit() {
    int st = 0;
    if (pid_ <= 0 || waitpid(pid_, &st, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

std::string SimProcess::log() const {
    std::ifstream f(log_);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void SimProcess::switchOffAndOn() const {
    const auto before = log().size();
    kill(pid_, SIGHUP);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (log().find("off-on", before) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("srsdiag-sim was not switched off and on");
        poll(nullptr, 0, 10);
    }
}

std::string SimProcess::WriteFile(const std::string& dir, const std::string& name,
                                  const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::size_t FramesSent(const std::string& trace, int command, int length) {
    // "14:03:22.123  > 2F 5A 47 D1 E4 7E XX CC LL ...": after the preamble,
    // the check byte, the command and the length.
    const std::string sent = "  > 2F 5A 47 D1 E4 7E ";
    std::size_t n = 0;
    for (std::size_t at = trace.find(sent); at != std::string::npos;
         at = trace.find(sent, at + 1)) {
        const std::size_t fields = at + sent.size();
        if (trace.size() < fields + 8) break;
        if (command >= 0 && std::stoi(trace.substr(fields + 3, 2), nullptr, 16) != command)
            continue;
        if (length >= 0 && std::stoi(trace.substr(fields + 6, 2), nullptr, 16) != length) continue;
        ++n;
    }
    return n;
}

std::size_t FramesReceived(const std::string& trace) {
    std::size_t n = 0;
    for (std::size_t at = trace.find("  < "); at != std::string::npos;
         at = trace.find("  < ", at + 1))
        ++n;
    return n;
}

std::size_t FramesTheCableGot(const std::string& simLog) {
    std::size_t n = simLog.rfind("rx ", 0) == 0 ? 1 : 0;
    for (std::size_t at = simLog.find("\nrx "); at != std::string::npos;
         at = simLog.find("\nrx ", at + 1))
        ++n;
    return n;
}

RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& input) {
    return Run(argv, env, input, {});
}

RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& input, const RunOptions& options) {
    using Outputs = RunOptions::Outputs;
    int out[2], err[2], in[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The terminal's master stays with the test; the program opens its slave.
    // The slave is open from here on, so that the master never reads as
    // closed before the program has it.
    int master = -1, slave = -1;
    if (options.outputs == Outputs::Terminal) {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) throw std::runtime_error("no pseudo-terminal");
    }
    // Between the program and tee.
    int job[2] = {-1, -1};
    if (options.outputs == Outputs::Tee && pipe2(job, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        const auto redirect = [](const std::string& file, int pipeEnd, int fd) {
            const int to = file.empty() ? pipeEnd : ::open(file.c_str(), O_WRONLY);
            if (to < 0) _exit(126);
            dup2(to, fd);
        };
        if (options.outputs == Outputs::Terminal) {
            // A session of its own, whose controlling terminal the slave is.
            if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(124);
            dup2(slave, STDIN_FILENO);
            dup2(slave, STDOUT_FILENO);
        } else if (options.outputs == Outputs::Tee) {
            setpgid(0, 0);
            dup2(job[1], STDOUT_FILENO);
            dup2(job[1], STDERR_FILENO);
        } else {
            redirect(options.stdoutTo, out[1], STDOUT_FILENO);
        }
        if (options.stderrTo == "&1")
            dup2(STDOUT_FILENO, STDERR_FILENO);
        else if (options.outputs != Outputs::Tee)
            redirect(options.stderrTo, err[1], STDERR_FILENO);
        // The programs as they start anywhere: in English, with no settings
        // file, unless the test gives a language or a file. The locale is
        // C.UTF-8 rather than none: Wine without one cannot name a file
        // beyond ASCII.
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            unsetenv(v);
        setenv("LANG", "C.UTF-8", 1);
        setenv("XDG_CONFIG_HOME", "/nonexistent/srsdiag-test-config", 1);
        for (const auto& e : env)
            putenv(const_cast<char*>(e.c_str()));
        if (options.userWhenRoot >= 0 && geteuid() == 0) {
            const auto id = static_cast<unsigned>(options.userWhenRoot);
            if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(125);
        }
        auto cargs = CArgs(argv);
        execv(cargs[0], cargs.data());
        _exit(127);
    }
    pid_t tee = -1;
    if (options.outputs == Outputs::Tee) {
        setpgid(pid, pid); // as the program does itself: whichever comes first
        tee = fork();
        if (tee == 0) {
            setpgid(0, pid);
            dup2(job[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            execl("/usr/bin/tee", "tee", options.teeFile.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(tee, pid);
        close(job[0]);
        close(job[1]);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty()) (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    if (master >= 0) {
        close(slave);
        close(out[0]);
        out[0] = master;
    }

    RunResult r;
    std::optional<std::chrono::steady_clock::time_point> signalled;
    pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    const auto closeOut = [&] {
        if (p[0].fd < 0) return;
        close(p[0].fd);
        p[0].fd = -1;
        --open;
    };
    const int watched = options.outputs == Outputs::Tee ? 0 : 1;
    while (open > 0) {
        if (poll(p, 2, -1) < 0 && errno == EINTR) continue;
        for (int i = 0; i < 2; ++i) {
            if (p[i].fd < 0 || p[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n <= 0) { // a terminal without its program reads EIO
                if (i == 0) closeOut();
                if (i == 1) {
                    close(p[i].fd);
                    p[i].fd = -1;
                    --open;
                }
                continue;
            }
            (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
            if (i == 0 && r.out.size() >= options.stdoutLimit) {
                r.out.resize(options.stdoutLimit);
                closeOut();
            }
            if (i == watched && options.watch) {
                for (const int sig : options.watch(i == 0 ? r.out : r.err)) {
                    // Apart, so that each is taken on its own.
                    if (signalled) poll(nullptr, 0, 100);
                    if (!signalled) signalled = std::chrono::steady_clock::now();
                    if (sig == HangUp || sig == CloseStdout)
                        closeOut();
                    else if (sig == CtrlC)
                        kill(-pid, SIGINT);
                    else
                        kill(pid, sig);
                }
            }
        }
    }
    int st = 0;
    waitpid(pid, &st, 0);
    if (tee > 0) waitpid(tee, nullptr, 0);
    const auto end = std::chrono::steady_clock::now();
    r.seconds = std::chrono::duration<double>(end - start).count();
    if (signalled) r.secondsAfterSignal = std::chrono::duration<double>(end - *signalled).count();
    r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

} // namespace srs::test
