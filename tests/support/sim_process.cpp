// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/sim_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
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

std::string SimProcess::CliBinary() {
    return SRSDIAG_CLI_BIN;
}

SimProcess::SimProcess(const std::vector<std::string>& args) {
    link_ = dir() + "/com1";
    log_ = dir() + "/sim.log";
    fw_ = dir() + "/firmware.out";
    std::vector<std::string> argv{SimBinary(), "--link",         link_, "--log",
                                  log_,        "--firmware-out", fw_};
    argv.insert(argv.end(), args.begin(), args.end());

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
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
        throw std::runtime_error("srsdiag-sim did not start: '" + got + "'");
}

SimProcess::~SimProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
    }
}

std::string SimProcess::log() const {
    std::ifstream f(log_);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string SimProcess::WriteFile(const std::string& dir, const std::string& name,
                                  const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& input) {
    int out[2], err[2], in[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (const auto& e : env)
            putenv(const_cast<char*>(e.c_str()));
        auto cargs = CArgs(argv);
        execv(cargs[0], cargs.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty()) (void)!write(in[1], input.data(), input.size());
    close(in[1]);

    RunResult r;
    pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (poll(p, 2, -1) < 0 && errno == EINTR) continue;
        for (int i = 0; i < 2; ++i) {
            if (p[i].fd < 0 || p[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(p[i].fd);
                p[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
        }
    }
    int st = 0;
    waitpid(pid, &st, 0);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

} // namespace srs::test
