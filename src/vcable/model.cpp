// SPDX-License-Identifier: GPL-3.0-or-later
#include "vcable/model.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "cable/hex.h"
#include "cable/link.h"

namespace srs::vcable {

namespace {

using std::chrono::milliseconds;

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

constexpr std::uint8_t Refused = 0x15;

const char* FaultName(Fault f) {
    static const char* const names[] = {"silent", "badsum", "badxor", "preamble", "cut",
                                        "stall",  "unplug", "refuse", "hang",     "off-on"};
    return names[static_cast<int>(f)];
}

} // namespace

CableModel::CableModel(Scenario scenario, LogSink log)
    : sc_(std::move(scenario)), log_(std::move(log)) {}

void CableModel::Log(const std::string& line) {
    if (log_) log_(line);
}

void CableModel::At(Time when, std::function<void()> fn) {
    queue_.emplace(when, std::make_pair(generation_, std::move(fn)));
}

void CableModel::AdvanceTo(Time t) {
    while (!queue_.empty() && queue_.begin()->first <= t) {
        now_ = std::max(now_, queue_.begin()->first);
        auto [gen, fn] = std::move(queue_.begin()->second);
        queue_.erase(queue_.begin());
        if (gen == generation_) fn();
    }
    now_ = std::max(now_, t);
}

std::optional<Time> CableModel::NextWake() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.begin()->first;
}

std::vector<Output> CableModel::TakeOutput() {
    std::vector<Output> out;
    out.swap(out_);
    return out;
}

Bytes CableModel::Firmware() const {
    if (accepted_.empty()) return {};
    Bytes f = header_;
    f.insert(f.end(), accepted_.begin(), accepted_.end());
    return f;
}

void CableModel::Receive(Time t, std::uint8_t byte) {
    AdvanceTo(t);
    if (!plugged_) return;
    if (!late_.empty()) {
        if (log_) Log("tx again " + HexBytes(late_));
        SendRaw(std::exchange(late_, {}));
    }
    ++bytesReceived_;
    // On the wire the echo of a byte comes before the program's purge that
    // follows it; so when that purge overtook the frame here, the echo of its
    // remaining bytes is one the purge dropped.
    if (sc_.echo && !(purgedInFrame_ && !parser_.Text().empty()))
        out_.push_back({now_, Output::Kind::Byte, byte});
    if (sc_.echoOnly) return;
    OnByte(byte);
}

void CableModel::Purge(Time t) {
    AdvanceTo(t);
    if (!plugged_ || hung_) return;
    OnPurge();
}

void CableModel::SwitchOffAndOn(Time t) {
    AdvanceTo(t);
    PowerCycle();
}

void CableModel::PowerCycle() {
    Log("off-on");
    // Whatever it meant to send dies with the power; a line that is out
    // stays out and comes back as it would have.
    ++generation_;
    late_.clear();
    if (!plugged_) ScheduleReplug();
    ++streamToken_;
    awaitingPurge_ = nullptr;
    parser_ = FrameParser{};
    hung_ = false;
    dataRequests_ = 0;
    block_ = 1;
    opened_ = false;
    blockData_.clear();
    dataFrames_ = 0;
    commits_ = 0;
    header_.clear();
    accepted_.clear();
}

void CableModel::Unplug() {
    Log("unplug");
    ++generation_;
    ++streamToken_;
    awaitingPurge_ = nullptr;
    late_.clear();
    plugged_ = false;
    out_.push_back({now_, Output::Kind::Unplug, 0});
    parser_ = FrameParser{};
    opened_ = false;
    // Tied to the new generation, so that it outlives the dead line.
    ScheduleReplug();
}

void CableModel::ScheduleReplug() {
    if (sc_.replugMs < 0) return;
    At(now_ + milliseconds(sc_.replugMs), [this] {
        plugged_ = true;
        out_.push_back({now_, Output::Kind::Replug, 0});
    });
}

void CableModel::OnPurge() {
    if (!parser_.Text().empty()) purgedInFrame_ = true;
    Log("purge");
    if (awaitingPurge_) {
        auto fn = std::move(awaitingPurge_);
        awaitingPurge_ = nullptr;
        After(1, std::move(fn));
    }
}

// Runs fn once the program has purged its port after the frame just received,
// so that what we send is not thrown away by that purge. In strict mode the
// answer keeps its time whatever the program does.
void CableModel::AfterPurge(std::function<void()> fn) {
    if (sc_.strictMs >= 0) {
        After(sc_.strictMs, std::move(fn));
        return;
    }
    if (purgedInFrame_) { // the purge overtook the frame's last bytes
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

void CableModel::OnByte(std::uint8_t b) {
    const Time t = now_;
    if (!parser_.Text().empty() && t - lastByte_ > milliseconds(FrameGapResetMs)) {
        ++complaints_;
        Log("rx-partial " + HexBytes(parser_.Text()));
        parser_ = FrameParser{};
    }
    if (parser_.Text().empty()) {
        purgedInFrame_ = false;
        gaps_.clear();
    } else if (log_) {
        gaps_.push_back(std::chrono::duration<double, std::milli>(t - lastByte_).count());
    }
    lastByte_ = t;
    if (!parser_.Push(b, false)) return;

    const Bytes frame = parser_.Text();
    const auto status = parser_.Status();
    parser_ = FrameParser{};
    if (status != RxStatus::Good) {
        ++complaints_;
        Log("rx-bad status " + std::to_string(static_cast<unsigned>(status)) + ": " +
            HexBytes(frame));
        return;
    }
    if (log_) {
        std::string line = "rx " + ByteToHex(frame[7]) + " " + HexBytes(frame) + " gaps";
        char num[32];
        for (const double g : gaps_) {
            std::snprintf(num, sizeof num, " %.2f", g);
            line += num;
        }
        Log(line);
    }
    ++framesReceived_;
    if (hung_) {
        Log("hung: no answer");
        return;
    }
    OnFrame(frame);
}

void CableModel::OnFrame(const Bytes& frame) {
    const std::uint8_t cmd = frame[7];
    const Bytes data = FrameData(frame);
    const int answer = framesReceived_;
    switch (cmd) {
    case CmdWakeUp:
        ++streamToken_;
        if (sc_.strictMs < 0 && sc_.wakeDelayMs >= 0)
            After(sc_.wakeDelayMs, [this, answer] { SendFrame(ReplyOk, {}, {0, -1, answer}); });
        else
            AfterPurge([this, answer] { SendFrame(ReplyOk, {}, {0, -1, answer}); });
        break;
    case CmdUnitId:
        Reply(CmdUnitId, sc_.id, {0, -1, answer});
        break;
    case CmdStatus:
        Reply(sc_.statusCode, {}, {0, -1, answer});
        break;
    case CmdOpenTypes1to3:
    case CmdOpenTypes4to6: {
        ++streamToken_;
        dataRequests_ = 0;
        openedWithK_ = cmd == CmdOpenTypes4to6;
        const std::uint8_t expected = sc_.vehicleType >= 4 ? CmdOpenTypes4to6 : CmdOpenTypes1to3;
        if (data != Bytes{cmd}) {
            Violation("opening data must be the command letter");
            break;
        }
        if (sc_.vehicleType != 0 && cmd != expected) {
            Log("wrong opening for module type " + std::to_string(sc_.vehicleType) +
                ": the vehicle stays silent");
            break;
        }
        AfterPurge([this, answer] { StartStream({0, -1, answer}); });
        break;
    }
    case CmdFaultData: {
        ++streamToken_;
        const int k = dataRequests_++;
        if (data != Bytes{'O'}) Violation("fault data request must carry 'O'");
        const Bytes* set = openedWithK_ && sc_.hasDataK ? sc_.dataK : sc_.data;
        Reply(sc_.dataCode, k < 3 ? set[k] : Bytes{}, {0, -1, answer});
        break;
    }
    case CmdBlock:
        OnBlockFrame(data, answer);
        break;
    case CmdCommit:
        OnCommit(data, answer);
        break;
    default:
        ++complaints_;
        Log("unknown command " + ByteToHex(cmd));
        break;
    }
}

void CableModel::StartStream(Context ctx) {
    if (sc_.streamSilent) return;
    const unsigned token = ++streamToken_;
    Log("stream " + (sc_.streamForever ? std::string("forever") : std::to_string(sc_.streamCount)));
    // A strict cable's answer is the stream's first byte.
    if (sc_.strictMs >= 0)
        StreamByte(sc_.streamCount, token, ctx);
    else
        After(sc_.streamGapMs, [this, token, ctx] { StreamByte(sc_.streamCount, token, ctx); });
}

void CableModel::StreamByte(int left, unsigned token, Context ctx) {
    if (token != streamToken_) return;
    if (sc_.streamForever) {
        if (left > -StreamLimitMs / std::max(1, sc_.streamGapMs)) {
            SendRaw({sc_.streamByte});
            After(sc_.streamGapMs, [this, left, token, ctx] { StreamByte(left - 1, token, ctx); });
        }
        return;
    }
    if (left > 0) {
        SendRaw({sc_.streamByte});
        After(sc_.streamGapMs, [this, left, token, ctx] { StreamByte(left - 1, token, ctx); });
        return;
    }
    SendRaw({LoneReady});
    SendFrame(sc_.ackCode, {}, ctx);
}

void CableModel::OnBlockFrame(const Bytes& data, int answer) {
    if (data.size() == 2) {
        opened_ = true;
        trail_ = data[0];
        lead_ = data[1];
        blockData_.clear();
        dataFrames_ = 0;
        Reply(ReplyOk, {}, {block_, 0, answer});
        return;
    }
    if (data.size() != 16) {
        Violation("block frame with " + std::to_string(data.size()) + " data bytes");
        Reply(Refused, {}, {block_, -1, answer});
        return;
    }
    if (!opened_ || dataFrames_ >= 16) {
        Violation("block data without an opening, or more than 16 data frames");
        Reply(Refused, {}, {block_, -1, answer});
        return;
    }
    blockData_.insert(blockData_.end(), data.begin(), data.end());
    ++dataFrames_;
    Reply(ReplyOk, {}, {block_, dataFrames_, answer});
}

void CableModel::OnCommit(const Bytes& data, int answer) {
    const Context ctx{block_, 17, answer};
    if (data.size() != 10 || !opened_ || dataFrames_ != 16) {
        Violation("commit of block " + std::to_string(block_) + " after " +
                  std::to_string(dataFrames_) + " data frames, " + std::to_string(data.size()) +
                  " header bytes");
        Reply(Refused, {}, ctx);
        return;
    }
    // A reply that will be spoiled means the cable never saw the commit; one
    // that will be refused rejects the block.
    const Injection* pending = PendingInjection(sent_ + 1, ctx);
    const bool spoiled = pending != nullptr && pending->fault != Fault::Refuse;
    std::uint8_t code = ReplyOk;
    if (!spoiled) {
        const auto it = sc_.commitCodes.find(block_);
        if (it != sc_.commitCodes.end() && commits_ < it->second.size())
            code = it->second[commits_];
        ++commits_;
        if (pending != nullptr) code = Refused;
    }
    if (!spoiled && code == ReplyOk) {
        if (!header_.empty() && header_ != data)
            Violation("commit header differs from earlier blocks");
        header_ = data;
        accepted_.push_back(lead_);
        accepted_.insert(accepted_.end(), blockData_.begin(), blockData_.end());
        accepted_.push_back(trail_);
        Log("accepted block " + std::to_string(block_));
        ++block_;
        commits_ = 0;
        opened_ = false;
    } else if (!spoiled) {
        Log("rejected block " + std::to_string(block_) + " with " + ByteToHex(code));
        opened_ = false;
    }
    Reply(code, {}, ctx);
}

void CableModel::Reply(std::uint8_t code, const Bytes& data, Context ctx) {
    if (sc_.strictMs >= 0)
        After(sc_.strictMs, [this, code, data, ctx] { SendFrame(code, data, ctx); });
    else if (sc_.replyDelayMs > 0)
        After(sc_.replyDelayMs, [this, code, data, ctx] { SendFrame(code, data, ctx); });
    else
        SendFrame(code, data, ctx);
}

void CableModel::SendPaced(const Bytes& bytes, int gapMs, bool gapFirst) {
    if (!plugged_) return;
    if (gapMs <= 0) {
        for (const auto b : bytes)
            out_.push_back({now_, Output::Kind::Byte, b});
        return;
    }
    const auto gap = milliseconds(gapMs);
    auto t = std::max(gapFirst ? now_ + gap : now_, sendFree_);
    for (const auto b : bytes) {
        At(t, [this, b] {
            if (plugged_) out_.push_back({now_, Output::Kind::Byte, b});
        });
        t += gap;
    }
    sendFree_ = t;
}

// The first unused injection aimed at the reply with this number or at the
// frame it answers.
Injection* CableModel::PendingInjection(int reply, const Context& ctx) {
    for (auto& inj : sc_.injections) {
        if (inj.used) continue;
        if (inj.reply == reply || (inj.answer > 0 && inj.answer == ctx.answer) ||
            (inj.block > 0 && inj.block == ctx.block && inj.frame == ctx.frame))
            return &inj;
    }
    return nullptr;
}

void CableModel::SendFrame(std::uint8_t code, const Bytes& data, Context ctx) {
    const int number = ++sent_;
    Bytes f = BuildFrame(code, data);
    if (Injection* inj = PendingInjection(number, ctx)) {
        inj->used = true;
        Log(std::string("inject ") + FaultName(inj->fault) + " at reply " + std::to_string(number));
        switch (inj->fault) {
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
            if (log_) Log("tx " + HexBytes(f) + " (stalled)");
            return;
        }
        case Fault::Unplug:
            Unplug();
            return;
        case Fault::Refuse:
            f = BuildFrame(Refused, data);
            break;
        case Fault::Hang:
            hung_ = true;
            return;
        case Fault::OffOn:
            PowerCycle();
            return;
        }
    }
    if (log_) Log("tx " + HexBytes(f));
    SendRaw(f);
    SendCopy(f);
}

void CableModel::SendCopy(const Bytes& frame) {
    switch (sc_.twice) {
    case Twice::Never:
        return;
    case Twice::AtOnce:
        SendRaw(frame);
        break;
    case Twice::Gap:
        SendPaced(frame, std::max(sc_.byteGapMs, 1), true);
        break;
    case Twice::Late:
        late_.insert(late_.end(), frame.begin(), frame.end());
        return;
    }
    if (log_) Log("tx again " + HexBytes(frame));
}

} // namespace srs::vcable
