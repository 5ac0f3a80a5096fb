// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/replay.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "cable/hex.h"
#include "cable/link.h"
#include "sim/pty_cable.h"

extern char** environ;

namespace srs::sim {

namespace {

using Event = logread::Event;
using Clock = std::chrono::steady_clock;

bool Starts(const std::string& s, const std::string& p) {
    return s.rfind(p, 0) == 0;
}

} // namespace

std::optional<std::string> BuildScript(const logread::Log& log, ReplayScript& script,
                                       std::size_t* line) {
    for (std::size_t a = 0; a < log.actions.size(); ++a) {
        const logread::Action& action = log.actions[a];
        if (action.trimmed) {
            *line = action.line;
            return "the action \"" + action.name +
                   "\" lost its first lines to the log's size limit: only a whole action "
                   "replays (a trace file, SRSDIAG_TRACE or --trace, keeps it whole)";
        }
        ReplayStep* step = nullptr;
        long long sentAt = 0;
        std::size_t index = 0, waiting = 0;
        for (const Event& e : action.events) {
            if (e.kind == Event::Kind::Sent) {
                script.steps.push_back({e.bytes, e.line, a, {}});
                step = &script.steps.back();
                sentAt = e.at;
                waiting = e.waiting;
                index = 0;
            } else if (e.kind == Event::Kind::Received && step != nullptr) {
                for (std::size_t i = 0; i < e.bytes.size(); ++i, ++index) {
                    ReplayStep::Out o;
                    o.byte = e.bytes[i];
                    // What a purge took was in before it: it goes at once.
                    o.after = e.mark == "purged" ? 0 : std::max(0LL, e.byteAt[i] - sentAt);
                    o.early = index < waiting;
                    step->out.push_back(o);
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> CliCommandOf(const logread::Action& action,
                                                     const std::string& firmware) {
    const std::string& n = action.name;
    if (n == "Read unit ID code") return std::vector<std::string>{"id"};
    const std::string faults = "Read fault codes: ";
    if (Starts(n, faults) && n != faults + "no model chosen") {
        const std::string rest = n.substr(faults.size());
        const auto space = rest.find(' ');
        if (space == std::string::npos) return std::nullopt;
        return std::vector<std::string>{"faults", "--year", rest.substr(0, space), "--model",
                                        rest.substr(space + 1)};
    }
    if (Starts(n, "Update the cable's firmware: "))
        return std::vector<std::string>{"flash", firmware};
    return std::nullopt;
}

Bytes RebuildFirmware(const logread::Action& action) {
    Bytes header(10, 0);
    std::vector<Bytes> blocks; // lead, 256 data, trail
    std::size_t accepted = 0, count = 0;
    bool commitSent = false;
    for (const Event& e : action.events) {
        if (e.kind == Event::Kind::Note) {
            int k = 0, n = 0;
            if (std::sscanf(e.text.c_str(), "block %d of %d", &k, &n) == 2 && n > 0)
                count = static_cast<std::size_t>(n);
            continue;
        }
        if (e.kind == Event::Kind::Received && commitSent && e.mark == "status 0") {
            commitSent = false;
            if (ReplyCode(e.bytes) == ReplyOk) ++accepted;
            continue;
        }
        if (e.kind != Event::Kind::Sent) continue;
        const int command = ReplyCode(e.bytes);
        const Bytes data = FrameData(e.bytes);
        if (command == CmdBlock && data.size() == 2) {
            if (blocks.size() <= accepted) blocks.resize(accepted + 1);
            blocks[accepted] = {data[1]};
            blocks[accepted].push_back(data[0]); // the trail, moved to the end below
        } else if (command == CmdBlock && data.size() == 16 && accepted < blocks.size()) {
            Bytes& b = blocks[accepted];
            b.insert(b.end() - 1, data.begin(), data.end());
        } else if (command == CmdCommit && data.size() == 10) {
            header = data;
            commitSent = true;
        }
    }
    count = std::max(count, blocks.size());
    Bytes file;
    file.reserve(1 + header.size() + 5 + count * 258);
    file.push_back(0xCD);
    file.insert(file.end(), header.begin(), header.end());
    file.push_back(static_cast<std::uint8_t>(count));
    file.insert(file.end(), 4, 0);
    for (std::size_t i = 0; i < count; ++i) {
        Bytes b = i < blocks.size() ? blocks[i] : Bytes{};
        b.resize(258, 0);
        file.insert(file.end(), b.begin(), b.end());
    }
    return file;
}

namespace {

// The pseudo-terminal the program opens (OpenLinkedPty).
struct Pty {
    int master = -1, slave = -1;
    std::string slavePath;
    bool Open(const std::string& link) { return OpenLinkedPty(link, master, slave, slavePath); }
};

class Player {
public:
    Player(const ReplayScript& script, std::string logName, int master)
        : script_(script), logName_(std::move(logName)), master_(master) {}

    // Takes what the program wrote; false once it differs from the log.
    bool Input() {
        std::uint8_t buf[512];
        for (;;) {
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return true;
            if (buf[0] != TIOCPKT_DATA) continue; // a purge: the line drops what waits
            for (ssize_t i = 1; i < n; ++i)
                if (!Byte(buf[i])) return false;
        }
    }
    // Writes what fell due.
    void Output() {
        const auto now = Clock::now();
        Bytes run;
        while (!due_.empty() && due_.begin()->first <= now) {
            run.push_back(due_.begin()->second);
            due_.erase(due_.begin());
        }
        Write(run);
    }
    std::optional<Clock::time_point> NextDue() const {
        if (collecting_) return lastByte_ + CollectFor;
        if (due_.empty()) return std::nullopt;
        return due_.begin()->first;
    }
    // A frame that differs is read on to its end, or until the line is quiet,
    // so that the difference shows the whole of it. False once it was told.
    bool Tick() {
        if (collecting_ && Clock::now() >= lastByte_ + CollectFor) return Told();
        return difference_.empty();
    }
    bool Done() const { return step_ >= script_.steps.size() && got_.empty(); }
    std::size_t Step() const { return step_; }
    // What differs, once it did.
    const std::string& difference() const { return difference_; }
    // The program stopped: a frame begun and not finished, or frames the log has left.
    void Ended(const std::string& how) {
        if (collecting_) {
            Told();
            return;
        }
        if (!got_.empty())
            Differ("got", got_);
        else if (step_ < script_.steps.size())
            difference_ = "line " + std::to_string(script_.steps[step_].line) + " of " + logName_ +
                          ":\n  the log's frame: " + HexBytes(script_.steps[step_].request) +
                          "\n  got:             nothing, " + how;
    }

private:
    static constexpr std::chrono::milliseconds CollectFor{100};

    static bool Finished(const Bytes& bytes) {
        FrameParser p;
        for (const std::uint8_t b : bytes)
            if (p.Push(b, false)) return true;
        return false;
    }
    bool Told() {
        collecting_ = false;
        Differ("got", got_);
        return false;
    }
    bool Byte(std::uint8_t b) {
        got_.push_back(b);
        lastByte_ = Clock::now();
        if (collecting_) return Finished(got_) ? Told() : true;
        const bool differs = step_ >= script_.steps.size() ||
                             got_.size() > script_.steps[step_].request.size() ||
                             got_.back() != script_.steps[step_].request[got_.size() - 1];
        if (differs) {
            // Nothing more is answered: only what the log showed goes out.
            due_.clear();
            collecting_ = true;
            return Finished(got_) ? Told() : true;
        }
        const ReplayStep& s = script_.steps[step_];
        const auto now = Clock::now();
        if (got_.size() + 1 == s.request.size())
            for (const ReplayStep::Out& o : s.out)
                if (o.early) due_.emplace(now, o.byte);
        if (got_.size() < s.request.size()) return true;
        for (std::size_t i = 0; i < s.out.size(); ++i)
            if (!s.out[i].early)
                due_.emplace(now + std::chrono::milliseconds(s.out[i].after) +
                                 std::chrono::microseconds(i),
                             s.out[i].byte);
        got_.clear();
        ++step_;
        Output();
        return true;
    }
    bool Differ(const char* what, const Bytes& got) {
        const bool more = step_ < script_.steps.size();
        difference_ = more ? "line " + std::to_string(script_.steps[step_].line) + " of " +
                                 logName_ +
                                 ":\n  the log's frame: " + HexBytes(script_.steps[step_].request)
                           : "after the last frame of " + logName_ + ":\n  the log's frame: none";
        difference_ += std::string("\n  ") + what + ":             " + HexBytes(got);
        return false;
    }
    void Write(const Bytes& bytes) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            off += static_cast<std::size_t>(n);
        }
    }

    const ReplayScript& script_;
    std::string logName_;
    int master_;
    std::size_t step_ = 0;
    Bytes got_;
    bool collecting_ = false;
    Clock::time_point lastByte_{};
    std::multimap<Clock::time_point, std::uint8_t> due_;
    std::string difference_;
};

std::optional<std::string> ReadLogFile(const std::string& path, std::string& text) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "cannot read " + path + ": " + std::strerror(errno);
    text.resize(logread::MaxLogBytes + 1);
    f.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(f.gcount()));
    return std::nullopt;
}

// Frames sent and what the user was told, as a check compares them.
std::vector<std::string> Conduct(const logread::Action& a, const std::string& firmwareName) {
    std::vector<std::string> out;
    for (const Event& e : a.events) {
        // What a window told after that (a save refused, say) was no part of the action.
        if (e.kind == Event::Kind::PortClosed) break;
        if (e.kind == Event::Kind::Sent) out.push_back("> " + HexBytes(e.bytes));
        if (e.kind != Event::Kind::Said) continue;
        // A path to the firmware file differs between the user's and the check's.
        std::string t = e.text;
        if (!firmwareName.empty())
            for (std::size_t at = t.find(firmwareName); at != std::string::npos;
                 at = t.find(firmwareName, at + 1)) {
                std::size_t from = at;
                while (from > 0 && t[from - 1] != ' ' && t[from - 1] != '(' && t[from - 1] != '"')
                    --from;
                t.replace(from, at - from, "");
                at = from;
            }
        out.push_back(t);
    }
    return out;
}

} // namespace

int RunReplay(const std::string& logPath, std::string link, bool check, const std::string& cli,
              const volatile int& stop, const sigset_t* waitMask) {
    std::string text;
    if (auto err = ReadLogFile(logPath, text)) {
        std::fprintf(stderr, "srsdiag-sim: %s\n", err->c_str());
        return ReplayBadLog;
    }
    const logread::Result parsed = logread::Read(text);
    if (!parsed.log) {
        std::fprintf(stderr, "srsdiag-sim: %s, line %zu: %s\n", logPath.c_str(), parsed.line,
                     parsed.error.c_str());
        return ReplayBadLog;
    }
    const logread::Log& log = *parsed.log;
    ReplayScript script;
    std::size_t line = 0;
    if (auto err = BuildScript(log, script, &line)) {
        std::fprintf(stderr, "srsdiag-sim: %s, line %zu: %s\n", logPath.c_str(), line,
                     err->c_str());
        return ReplayBadLog;
    }
    if (log.format < 2)
        std::fprintf(stderr,
                     "srsdiag-sim: %s is of format %d: it has no steady times and no purged "
                     "bytes, so its replay is as close as it can be, not exact\n",
                     logPath.c_str(), log.format);
    std::string dir;
    if (check && link.empty()) {
        char tmpl[] = "/tmp/srsdiag-replay-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) {
            std::fprintf(stderr, "srsdiag-sim: cannot make a folder: %s\n", std::strerror(errno));
            return ReplayFailed;
        }
        dir = tmpl;
        link = dir + "/cable";
    }
    Pty pty;
    if (!pty.Open(link)) {
        std::fprintf(stderr, "srsdiag-sim: cannot create the line at %s: %s\n", link.c_str(),
                     std::strerror(errno));
        return ReplayFailed;
    }
    Player player(script, logPath, pty.master);
    const auto cleanUp = [&] {
        unlink(link.c_str());
        if (!dir.empty()) {
            std::remove((dir + "/firmware.bin").c_str());
            for (const auto& a : log.actions) {
                const auto colon = a.name.find(": ");
                if (colon != std::string::npos)
                    std::remove((dir + "/" + a.name.substr(colon + 2)).c_str());
            }
            rmdir(dir.c_str());
        }
    };

    // Serves the line until the program ends (pid, its standard error on
    // errFd), a stop, or a difference. False on a difference or a stop.
    const auto serve = [&](pid_t pid, int errFd, std::string* err) {
        for (;;) {
            if (stop != 0) return false;
            timespec timeout{};
            timespec* wait = nullptr;
            if (const auto due = player.NextDue()) {
                const auto left = std::max(*due - Clock::now(), Clock::duration::zero());
                timeout.tv_sec = static_cast<time_t>(left / std::chrono::seconds(1));
                timeout.tv_nsec = static_cast<long>((left % std::chrono::seconds(1)).count());
                wait = &timeout;
            }
            pollfd p[2] = {{pty.master, POLLIN, 0}, {errFd, POLLIN, 0}};
            const int r = ppoll(p, errFd >= 0 ? 2 : 1, wait, waitMask);
            if (r < 0 && errno != EINTR) return false;
            if (r > 0 && (p[0].revents & POLLIN) != 0 && !player.Input()) return false;
            if (!player.Tick()) return false;
            player.Output();
            if (errFd >= 0 && r > 0 && (p[1].revents & (POLLIN | POLLHUP)) != 0) {
                char buf[4096];
                const ssize_t n = read(errFd, buf, sizeof buf);
                if (n > 0) {
                    err->append(buf, static_cast<std::size_t>(n));
                } else {
                    int status = 0;
                    waitpid(pid, &status, 0);
                    return true;
                }
            }
        }
    };

    if (!check) {
        std::printf("ready %s\n", pty.slavePath.c_str());
        std::fflush(stdout);
        serve(-1, -1, nullptr);
        if (player.difference().empty()) player.Ended("the replay was stopped");
        cleanUp();
        if (!player.difference().empty()) {
            std::fprintf(stderr, "srsdiag-sim: the program did not do what the log shows:\n%s\n",
                         player.difference().c_str());
            return ReplayDiffers;
        }
        return ReplayAgrees;
    }

    int status = ReplayAgrees;
    for (std::size_t a = 0; a < log.actions.size() && status == ReplayAgrees; ++a) {
        const logread::Action& action = log.actions[a];
        std::string firmware, firmwareName;
        if (Starts(action.name, "Update the cable's firmware: ")) {
            firmwareName = action.name.substr(action.name.find(": ") + 2);
            const auto slash = firmwareName.find_last_of("/\\");
            if (slash != std::string::npos) firmwareName = firmwareName.substr(slash + 1);
            firmware = dir + "/" + firmwareName;
            const Bytes fw = RebuildFirmware(action);
            std::FILE* f = std::fopen(firmware.c_str(), "wb");
            if (f == nullptr || std::fwrite(fw.data(), 1, fw.size(), f) != fw.size()) {
                std::fprintf(stderr, "srsdiag-sim: cannot write %s\n", firmware.c_str());
                if (f != nullptr) std::fclose(f);
                cleanUp();
                return ReplayFailed;
            }
            std::fclose(f);
        }
        const auto command = CliCommandOf(action, firmware);
        if (!command) {
            std::fprintf(stderr,
                         "srsdiag-sim: %s, line %zu: srsdiag-cli has no command for \"%s\"\n",
                         logPath.c_str(), action.line, action.name.c_str());
            cleanUp();
            return ReplayBadLog;
        }
        std::vector<std::string> args{cli, "--device", link, "--trace"};
        const std::string lang = log.Field("Language");
        if (!lang.empty()) args.insert(args.end(), {"--lang", lang});
        args.insert(args.end(), command->begin(), command->end());
        std::vector<char*> argv;
        for (auto& s : args)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        int pipeFd[2];
        if (pipe(pipeFd) != 0) return ReplayFailed;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 2);
        posix_spawn_file_actions_addclose(&fa, pipeFd[0]);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, cli.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(pipeFd[1]);
        if (spawned != 0) {
            close(pipeFd[0]);
            std::fprintf(stderr, "srsdiag-sim: cannot run %s: %s\n", cli.c_str(),
                         std::strerror(spawned));
            cleanUp();
            return ReplayFailed;
        }
        std::string err;
        const bool ended = serve(pid, pipeFd[0], &err);
        close(pipeFd[0]);
        if (!ended) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        std::printf("%s: %s\n", action.name.c_str(), ended ? "ran" : "stopped");
        if (!player.difference().empty()) {
            std::fprintf(stderr, "srsdiag-sim: the program did not do what the log shows:\n%s\n",
                         player.difference().c_str());
            status = ReplayDiffers;
            break;
        }
        if (!ended) {
            status = ReplayFailed;
            break;
        }
        // The frames sent and the messages, against the log's.
        const logread::Result got = logread::Read(err, {.skipForeign = true});
        const std::vector<std::string> want = Conduct(action, firmwareName);
        std::vector<std::string> did;
        if (got.log)
            for (const auto& ga : got.log->actions) {
                const auto c = Conduct(ga, firmwareName);
                did.insert(did.end(), c.begin(), c.end());
            }
        for (std::size_t i = 0; i < std::max(want.size(), did.size()); ++i) {
            if (i < want.size() && i < did.size() && want[i] == did[i]) continue;
            std::fprintf(stderr,
                         "srsdiag-sim: the program did not do what the log shows, in \"%s\" "
                         "(line %zu):\n  log: %s\n  got: %s\n",
                         action.name.c_str(), action.line,
                         i < want.size() ? want[i].c_str() : "(nothing more)",
                         i < did.size() ? did[i].c_str() : "(nothing more)");
            status = ReplayDiffers;
            break;
        }
    }
    if (status == ReplayAgrees && !player.Done()) {
        player.Ended("srsdiag-cli ended");
        std::fprintf(stderr, "srsdiag-sim: the program did not do what the log shows:\n%s\n",
                     player.difference().c_str());
        status = ReplayDiffers;
    }
    cleanUp();
    if (status == ReplayAgrees) std::printf("the program did what the log shows\n");
    return status;
}

std::string CliBeside(const std::string& argv0) {
    const auto slash = argv0.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : argv0.substr(0, slash);
    for (const std::string& at : {dir + "/srsdiag-cli", dir + "/../src/cli/srsdiag-cli"})
        if (access(at.c_str(), X_OK) == 0) return at;
    return "srsdiag-cli"; // looked up in PATH
}

} // namespace srs::sim
