#include "sim/pty_cable.h"
#include "cable/hex.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace srs::sim {

namespace {

constexpr int StallMs = 400; // longer than either receive time-out
// Answer anyway when no purge comes. Long enough for a caller kept off the
// processor to get to its purge (the answer follows it), short enough for a
// wake-up's answer to land within the caller's 300 ms wait.
constexpr int PurgeFallbackMs = 150;
// A pause this long ends a half-received frame. A loaded sender can stall
// for tens of ms inside a frame; a sender whose frame got no reply waits
// 300 ms before it sends anything else.
constexpr int FrameGapResetMs = 250;
constexpr int StreamLimitMs = 180000;

} // namespace

VirtualCable::VirtualCable(Scenario scenario, std::string link, std::FILE* log,
                           std::string firmwareOut)
    : sc_(std::move(scenario)), link_(std::move(link)), firmwareOut_(std::move(firmwareOut)),
      log_(log) {}

VirtualCable::~VirtualCable() {
    if (master_ >= 0) close(master_);
    if (slaveFd_ >= 0) close(slaveFd_);
    unlink(link_.c_str());
}

void VirtualCable::Log(const char* fmt, ...) {
    if (log_ == nullptr) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(log_, fmt, ap);
    va_end(ap);
    std::fputc('\n', log_);
    std::fflush(log_);
}

void VirtualCable::Violation(const std::string& what) {
    Log("violation %s", what.c_str());
}

bool VirtualCable::Plug() {
    char name[128];
    if (openpty(&master_, &slaveFd_, name, nullptr, nullptr) != 0) return false;
    slave_ = name;
    // Keep the slave open ourselves: the master then never sees a hang-up
    // between the program's opens, and settings survive them.
    termios t{};
    tcgetattr(slaveFd_, &t);
    cfmakeraw(&t);
    tcsetattr(slaveFd_, TCSANOW, &t);
    // Packet mode tells us when the program purges its port.
    int one = 1;
    ioctl(master_, TIOCPKT, &one);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slaveFd_, F_SETFD, FD_CLOEXEC);

    const std::string tmp = link_ + ".new";
    unlink(tmp.c_str());
    if (symlink(slave_.c_str(), tmp.c_str()) != 0 || rename(tmp.c_str(), link_.c_str()) != 0)
        return false;
    Log("plug %s", slave_.c_str());
    return true;
}

void VirtualCable::Unplug() {
    Log("unplug");
    ++generation_;
    ++streamToken_;
    awaitingPurge_ = nullptr;
    close(master_);
    close(slaveFd_);
    master_ = slaveFd_ = -1;
    unlink(link_.c_str());
    parser_ = FrameParser{};
    opened_ = false;
    if (sc_.replugMs >= 0) {
        // Not tied to the dead line's generation.
        queue_.emplace(Clock::now() + std::chrono::milliseconds(sc_.replugMs),
                       std::make_pair(generation_, [this] {
                           if (!Plug()) Log("error replug failed");
                       }));
    }
}

void VirtualCable::At(Clock::time_point when, std::function<void()> fn) {
    queue_.emplace(when, std::make_pair(generation_, std::move(fn)));
}

void VirtualCable::RunDue() {
    while (!queue_.empty() && queue_.begin()->first <= Clock::now()) {
        auto [gen, fn] = std::move(queue_.begin()->second);
        queue_.erase(queue_.begin());
        if (gen == generation_) fn();
    }
}

void VirtualCable::Run(const volatile int& stop) {
    while (stop == 0) {
        int timeout = -1;
        if (!queue_.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                queue_.begin()->first - Clock::now());
            timeout = static_cast<int>(std::max<long>(0, (left.count() + 999) / 1000));
        }
        pollfd p{master_, POLLIN, 0};
        const int r = poll(&p, master_ >= 0 ? 1 : 0, timeout);
        if (r < 0 && errno != EINTR) break;
        if (r > 0 && (p.revents & POLLIN) != 0) ReadInput();
        RunDue();
    }
}

void VirtualCable::ReadInput() {
    std::uint8_t buf[512];
    for (;;) {
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return;
        const auto now = Clock::now();
        if (buf[0] != TIOCPKT_DATA) {
            if ((buf[0] & TIOCPKT_FLUSHREAD) != 0) OnPurge();
            continue;
        }
        for (ssize_t i = 1; i < n; ++i)
            OnByte(buf[i], now);
    }
}

void VirtualCable::OnPurge() {
    lastPurge_ = Clock::now();
    Log("purge");
    if (awaitingPurge_) {
        auto fn = std::move(awaitingPurge_);
        awaitingPurge_ = nullptr;
        After(1, std::move(fn));
    }
}

// Runs fn once the program has purged its port after the frame just received,
// so that what we send is not thrown away by that purge.
void VirtualCable::AfterPurge(std::function<void()> fn) {
    if (lastPurge_ >= frameStart_) { // the purge overtook the frame's last bytes
        After(1, std::move(fn));
        return;
    }
    awaitingPurge_ = std::move(fn);
    const unsigned token = ++purgeToken_;
    After(PurgeFallbackMs, [this, token] {
        if (token != purgeToken_ || !awaitingPurge_) return;
        Log("no purge seen");
        auto f = std::move(awaitingPurge_);
        awaitingPurge_ = nullptr;
        f();
    });
}

void VirtualCable::OnByte(std::uint8_t b, Clock::time_point t) {
    if (!parser_.Text().empty() && t - lastByte_ > std::chrono::milliseconds(FrameGapResetMs)) {
        Log("rx-partial %s", HexBytes(parser_.Text()).c_str());
        parser_ = FrameParser{};
    }
    if (parser_.Text().empty()) {
        frameStart_ = t;
        gaps_.clear();
    } else {
        gaps_.push_back(std::chrono::duration<double, std::milli>(t - lastByte_).count());
    }
    lastByte_ = t;
    if (!parser_.Push(b, false)) return;

    const Bytes frame = parser_.Text();
    const auto status = parser_.Status();
    parser_ = FrameParser{};
    if (status != RxStatus::Good) {
        Log("rx-bad status %u: %s", static_cast<unsigned>(status), HexBytes(frame).c_str());
        return;
    }
    std::string gaps;
    char num[32];
    for (const double g : gaps_) {
        std::snprintf(num, sizeof num, " %.2f", g);
        gaps += num;
    }
    Log("rx %02X %s gaps%s", frame[7], HexBytes(frame).c_str(), gaps.c_str());
    OnFrame(frame);
}

void VirtualCable::OnFrame(const Bytes& frame) {
    const std::uint8_t cmd = frame[7];
    const Bytes data = FrameData(frame);
    switch (cmd) {
    case 0xAA:
        ++streamToken_;
        if (sc_.wakeDelayMs >= 0)
            After(sc_.wakeDelayMs, [this] { SendFrame(0x06, {}); });
        else
            AfterPurge([this] { SendFrame(0x06, {}); });
        break;
    case 0x10:
        Reply(0x10, sc_.id);
        break;
    case 0x17:
        Reply(sc_.statusCode, {});
        break;
    case 0x4F:
    case 0x4B: {
        ++streamToken_;
        dataRequests_ = 0;
        openedWithK_ = cmd == 0x4B;
        const std::uint8_t expected = sc_.vehicleType >= 4 ? 0x4B : 0x4F;
        if (data != Bytes{cmd}) {
            Violation("opening data must be the command letter");
            break;
        }
        if (sc_.vehicleType != 0 && cmd != expected) {
            Log("wrong opening for module type %d: the vehicle stays silent", sc_.vehicleType);
            break;
        }
        AfterPurge([this] { StartStream(); });
        break;
    }
    case 0x45: {
        ++streamToken_;
        const int k = dataRequests_++;
        if (data != Bytes{'O'}) Violation("fault data request must carry 'O'");
        const Bytes* set = openedWithK_ && sc_.hasDataK ? sc_.dataK : sc_.data;
        Reply(sc_.dataCode, k < 3 ? set[k] : Bytes{});
        break;
    }
    case 0x55:
        OnBlockFrame(data);
        break;
    case 0x46:
        OnCommit(data);
        break;
    default:
        Log("unknown command %02X", cmd);
        break;
    }
}

void VirtualCable::StartStream() {
    if (sc_.streamSilent) return;
    const unsigned token = ++streamToken_;
    Log("stream %s", sc_.streamForever ? "forever" : std::to_string(sc_.streamCount).c_str());
    After(sc_.streamGapMs, [this, token] { StreamByte(sc_.streamCount, token); });
}

void VirtualCable::StreamByte(int left, unsigned token) {
    if (token != streamToken_) return;
    if (sc_.streamForever) {
        if (left > -StreamLimitMs / std::max(1, sc_.streamGapMs)) {
            SendRaw({sc_.streamByte});
            After(sc_.streamGapMs, [this, left, token] { StreamByte(left - 1, token); });
        }
        return;
    }
    if (left > 0) {
        SendRaw({sc_.streamByte});
        After(sc_.streamGapMs, [this, left, token] { StreamByte(left - 1, token); });
        return;
    }
    SendRaw({0x07});
    SendFrame(sc_.ackCode, {});
}

void VirtualCable::OnBlockFrame(const Bytes& data) {
    if (data.size() == 2) {
        opened_ = true;
        trail_ = data[0];
        lead_ = data[1];
        blockData_.clear();
        dataFrames_ = 0;
        Reply(0x06, {}, {block_, 0});
        return;
    }
    if (data.size() != 16) {
        Violation("block frame with " + std::to_string(data.size()) + " data bytes");
        Reply(0x15, {}, {block_, -1});
        return;
    }
    if (!opened_ || dataFrames_ >= 16) {
        Violation("block data without an opening, or more than 16 data frames");
        Reply(0x15, {}, {block_, -1});
        return;
    }
    blockData_.insert(blockData_.end(), data.begin(), data.end());
    ++dataFrames_;
    Reply(0x06, {}, {block_, dataFrames_});
}

void VirtualCable::OnCommit(const Bytes& data) {
    const Context ctx{block_, 17};
    if (data.size() != 10 || !opened_ || dataFrames_ != 16) {
        Violation("commit of block " + std::to_string(block_) + " after " +
                  std::to_string(dataFrames_) + " data frames, " + std::to_string(data.size()) +
                  " header bytes");
        Reply(0x15, {}, ctx);
        return;
    }
    // A reply that will be spoiled means the cable never saw the commit.
    const bool spoiled =
        std::any_of(sc_.injections.begin(), sc_.injections.end(), [&](const Injection& i) {
            return !i.used && ((i.reply == sent_ + 1) || (i.block == block_ && i.frame == 17));
        });
    std::uint8_t code = 0x06;
    if (!spoiled) {
        const auto it = sc_.commitCodes.find(block_);
        if (it != sc_.commitCodes.end() && commits_ < it->second.size())
            code = it->second[commits_];
        ++commits_;
    }
    if (!spoiled && code == 0x06) {
        if (!header_.empty() && header_ != data)
            Violation("commit header differs from earlier blocks");
        header_ = data;
        accepted_.push_back(lead_);
        accepted_.insert(accepted_.end(), blockData_.begin(), blockData_.end());
        accepted_.push_back(trail_);
        Log("accepted block %d", block_);
        ++block_;
        commits_ = 0;
        opened_ = false;
        SaveFirmware();
    } else if (!spoiled) {
        Log("rejected block %d with %02X", block_, code);
        opened_ = false;
    }
    Reply(code, {}, ctx);
}

void VirtualCable::SaveFirmware() {
    if (firmwareOut_.empty()) return;
    std::ofstream f(firmwareOut_, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(header_.data()),
            static_cast<std::streamsize>(header_.size()));
    f.write(reinterpret_cast<const char*>(accepted_.data()),
            static_cast<std::streamsize>(accepted_.size()));
}

void VirtualCable::Reply(std::uint8_t code, const Bytes& data, Context ctx) {
    if (sc_.replyDelayMs > 0)
        After(sc_.replyDelayMs, [this, code, data, ctx] { SendFrame(code, data, ctx); });
    else
        SendFrame(code, data, ctx);
}

void VirtualCable::SendRaw(const Bytes& bytes) {
    if (master_ < 0) return;
    if (sc_.byteGapMs <= 0) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                Log("error write dropped %zu bytes", bytes.size() - off);
                return;
            }
            off += static_cast<std::size_t>(n);
        }
        return;
    }
    const auto gap = std::chrono::milliseconds(sc_.byteGapMs);
    auto t = std::max(Clock::now(), sendFree_);
    for (const auto b : bytes) {
        At(t, [this, b] {
            if (master_ >= 0) (void)!write(master_, &b, 1);
        });
        t += gap;
    }
    sendFree_ = t;
}

void VirtualCable::SendFrame(std::uint8_t code, const Bytes& data, Context ctx) {
    const int number = ++sent_;
    Bytes f = BuildFrame(code, data);
    for (auto& inj : sc_.injections) {
        if (inj.used) continue;
        const bool hit = inj.reply == number ||
                         (inj.block > 0 && inj.block == ctx.block && inj.frame == ctx.frame);
        if (!hit) continue;
        inj.used = true;
        static const char* names[] = {"silent", "badsum", "badxor", "preamble",
                                      "cut",    "stall",  "unplug"};
        Log("inject %s at reply %d", names[static_cast<int>(inj.fault)], number);
        switch (inj.fault) {
        case Fault::Silent:
            return;
        case Fault::BadSum:
            f.back() ^= 0xFF;
            break;
        case Fault::BadXor:
            f[6] ^= 0x01;
            break;
        case Fault::Preamble:
            f[2] ^= 0xFF;
            break;
        case Fault::Cut:
            f.resize(f.size() / 2);
            break;
        case Fault::Stall: {
            const Bytes head(f.begin(), f.begin() + 8), tail(f.begin() + 8, f.end());
            SendRaw(head);
            After(StallMs, [this, tail] { SendRaw(tail); });
            Log("tx %s (stalled)", HexBytes(f).c_str());
            return;
        }
        case Fault::Unplug:
            Unplug();
            return;
        }
        break;
    }
    Log("tx %s", HexBytes(f).c_str());
    SendRaw(f);
}

} // namespace srs::sim
