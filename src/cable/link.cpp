// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/link.h"

#include <algorithm>
#include <string>

#include "cable/hex.h"

namespace srs {

namespace {
constexpr unsigned BytePauseMs = 3;

// Where, among bytes that came in while a frame was sent, a frame begins
// that is not finished yet: the echo of that frame under way, or a reply
// sent twice whose copy is still coming. bytes.size() when none does.
std::size_t UnfinishedFrameStart(const Bytes& bytes) {
    for (std::size_t start = 0; start < bytes.size(); ++start) {
        FrameParser p;
        bool finished = false;
        for (std::size_t i = start; i < bytes.size() && !finished; ++i)
            finished = p.Push(bytes[i], false);
        if (!finished) return start;
    }
    return bytes.size();
}
} // namespace

std::string StampedHex(const StampedBytes& bytes) {
    if (bytes.empty()) return "none";
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 bytes[i].at.steady - bytes[i - 1].at.steady)
                                 .count();
            s += gap >= 3 ? " +" + std::to_string(gap) + "ms " : " ";
        }
        s += ByteToHex(bytes[i].byte);
    }
    return s;
}

ByteRead HeldLine::ReadByte(std::uint32_t timeoutMs) {
    ByteRead r{};
    StampedByte got;
    if (!held_.empty()) {
        got = held_.front();
        held_.erase(held_.begin());
        r.byte = got.byte;
    } else {
        r = inner_.ReadByte(timeoutMs);
        got = {r.byte, TraceTime{}};
    }
    // Bytes read alone (a wait for the cable to be ready) are traced as
    // they go, sixteen at most to a line, so that no message the exchange
    // shows next comes before them.
    if (r.ComError) {
        if (!framing_ && !read_.empty()) TraceRead("polled");
        return r;
    }
    if (early_ > 0) --early_;
    read_.push_back(got);
    if (!framing_ && read_.size() >= 16) TraceRead("polled");
    return r;
}

void HeldLine::PutBack(std::size_t count) {
    count = std::min(count, read_.size());
    const auto from = read_.end() - static_cast<std::ptrdiff_t>(count);
    held_.insert(held_.begin(), from, read_.end());
    read_.erase(from, read_.end());
}

StampedBytes HeldLine::TakeRead() {
    StampedBytes r;
    r.swap(read_);
    return r;
}

void HeldLine::TraceWaiting(const char* mark) {
    // What was put back and never read again goes too.
    StampedBytes gone = held_;
    gone.insert(gone.begin(), read_.begin(), read_.end());
    read_.clear();
    held_.clear();
    const InputWaiting w = inner_.BytesWaiting();
    for (std::uint32_t i = 0; !w.ComError && i < w.bytes; ++i) {
        const ByteRead r = inner_.ReadByte(0);
        if (r.ComError) break;
        gone.push_back({r.byte, TraceTime{}});
    }
    if (!gone.empty()) ui_.TraceAt("< " + StampedHex(gone) + "  [" + mark + "]", gone.front().at);
}

// The bytes it drops are read out first, so that the trace shows them; the
// trace's file is written only once the purge is done.
void HeldLine::Purge() {
    ui_.HoldTrace(true);
    TraceWaiting("purged");
    early_ = 0;
    purged_ = true;
    inner_.Purge();
    ui_.Trace("# purge");
    ui_.HoldTrace(false);
}

InputWaiting HeldLine::BytesWaiting() {
    InputWaiting w = inner_.BytesWaiting();
    if (!w.ComError) w.bytes += static_cast<std::uint32_t>(held_.size());
    return w;
}

Bytes HeldLine::TakeEarly() {
    Bytes early;
    while (early_ > 0) {
        const ByteRead r = ReadByte(ByteTimeoutMs);
        if (r.ComError) break;
        early.push_back(r.byte);
    }
    early_ = 0;
    return early;
}

// The frame's line is stamped when its last byte went out, and written to a
// file only once the reply is awaited: nothing slows the frame or the purge
// that may follow it.
void CableLink::SendDataFrame(std::uint8_t command, const Bytes& data) {
    const Bytes frame = BuildFrame(command, data);
    ui_.HoldTrace(true);
    TraceRead("polled"); // single bytes read since the last frame
    const std::size_t last = frame.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        line_.WriteByte(frame[i]); // a failed write shows as a missing reply
        ui_.Pause(BytePauseMs);
    }
    // Looked at before the last byte: the echo of the bytes so far is back,
    // and no reply can have begun, however long this program is held up
    // here. Nothing reads in between, so what waits now waits as it goes.
    const InputWaiting waiting = line_.BytesWaiting();
    echo_ = waiting.ComError || waiting.bytes > 0 ? frame : Bytes{};
    line_.MarkEarly(waiting.ComError ? 0 : waiting.bytes);
    line_.WriteByte(frame[last]);
    const TraceTime sent;
    // The bytes that came in before the last byte went out, for a replay.
    ui_.TraceAt("> " + HexBytes(frame) +
                    (!waiting.ComError && waiting.bytes > 0
                         ? "  [" + std::to_string(waiting.bytes) + " waiting]"
                         : ""),
                sent);
}

Bytes HeldLine::TraceRead(const std::string& mark) {
    const StampedBytes read = TakeRead();
    Bytes bytes;
    for (const StampedByte& b : read)
        bytes.push_back(b.byte);
    if (read.empty() && mark == "polled") return bytes;
    if (read.empty()) {
        ui_.TraceAt("< " + StampedHex(read) + "  [" + mark + "]", {});
        return bytes;
    }
    // A long wait's polled bytes go sixteen to a line; a frame stays whole.
    const std::size_t PerLine = mark == "polled" ? 16 : read.size();
    for (std::size_t at = 0; at < read.size(); at += PerLine) {
        const auto from = read.begin() + static_cast<std::ptrdiff_t>(at);
        const StampedBytes part(
            from, from + static_cast<std::ptrdiff_t>(std::min(PerLine, read.size() - at)));
        ui_.TraceAt("< " + StampedHex(part) + "  [" + mark + "]", part.front().at);
    }
    return bytes;
}

Bytes CableLink::TraceRead(const std::string& mark) {
    return line_.TraceRead(mark);
}

void CableLink::Finish() {
    TraceRead("polled");
    line_.TraceWaiting("at close");
    ui_.HoldTrace(false);
}

Received CableLink::ReceiveFrame() {
    FrameParser p;
    ByteRead read;
    bool done = false;
    while (!done) {
        read = line_.ReadByte(p.NextTimeout());
        done = p.Push(read.byte, read.ComError);
    }
    return {p.Status(), p.Text(), read.ComError};
}

void CableLink::Record(LineRecord::Kind kind, const Bytes& bytes, RxStatus status) {
    const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start_);
    record_.entries.push_back({kind, at, bytes, status});
}

// Read out only here, not as the frame goes: the line stays as it was for a
// purge that follows the frame, and the cable gets the last byte at once.
void CableLink::DropEarlyInput() {
    const Bytes early = line_.TakeEarly();
    const std::size_t startAt = UnfinishedFrameStart(early);
    const auto start = early.begin() + static_cast<std::ptrdiff_t>(startAt);
    line_.PutBack(early.size() - startAt);
    if (startAt > 0) Record(LineRecord::Kind::Dropped, TraceRead("dropped"));
    if (start == early.end()) return;
    const Received e = ReceiveFrame();
    const bool echo = e.good() && e.frame == echo_;
    if (echo) echo_.clear();
    Record(echo ? LineRecord::Kind::Echo : LineRecord::Kind::Dropped,
           TraceRead(echo ? "echo" : "dropped"));
}

// The bytes that come first are read for as long as they can still be the
// end of the echo; when they are not, they are put back for the reply. The
// shortest end that fits is taken. False when no byte came at all: failed is
// then that receive, as ReceiveFrame ends it.
bool CableLink::DropEchoTail(Received& failed) {
    if (echo_.empty() || !line_.PurgedSinceMark()) return true;
    Bytes got;
    // Where in echo_ what came could begin; never where a reply could.
    std::vector<std::size_t> starts;
    for (std::size_t s = 1; s < echo_.size(); ++s)
        if (echo_[s] != FrameHeader[0]) starts.push_back(s);
    for (;;) {
        const ByteRead r = line_.ReadByte(got.empty() ? PreambleTimeoutMs : ByteTimeoutMs);
        if (r.ComError) {
            if (!got.empty()) break;
            FrameParser p;
            p.Push(r.byte, true);
            failed = {p.Status(), p.Text(), true};
            return false;
        }
        got.push_back(r.byte);
        std::erase_if(starts, [&](std::size_t s) { return echo_[s + got.size() - 1] != r.byte; });
        if (starts.empty()) break;
        if (starts.back() + got.size() == echo_.size()) {
            Record(LineRecord::Kind::Echo, TraceRead("echo"));
            echo_.clear();
            return true;
        }
    }
    line_.PutBack(got.size());
    return true;
}

Received CableLink::GetDataFrame() {
    ui_.KeepAlive();
    TraceRead("polled");
    ui_.HoldTrace(false); // the frame and its purge are done: the file may be written
    line_.Framing(true);
    DropEarlyInput();
    Received r;
    if (!DropEchoTail(r)) {
        Record(LineRecord::Kind::Unframed,
               TraceRead("status " + std::to_string(static_cast<unsigned>(r.status))), r.status);
        line_.Framing(false);
        return r;
    }
    r = ReceiveFrame();
    if (r.good() && r.frame == echo_) {
        Record(LineRecord::Kind::Echo, TraceRead("echo"));
        echo_.clear();
        r = ReceiveFrame();
    }
    // The bytes as they came off the line: a failed read adds none.
    Record(r.good() ? LineRecord::Kind::Reply : LineRecord::Kind::Unframed,
           TraceRead("status " + std::to_string(static_cast<unsigned>(r.status))), r.status);
    line_.Framing(false);
    return r;
}

RxStatus CableLink::WakeUp() {
    SendDataFrame(CmdWakeUp, {0x10});
    ui_.Pause(1);
    line_.Purge();
    ui_.Pause(10);
    return GetDataFrame().status;
}

bool CableLink::RestartCommunication() {
    unsigned failures = 0;
    for (;;) {
        ui_.Pause((failures + 1u) * 200u);
        if (ui_.StopRequested()) return false;
        line_.Purge();
        if (WakeUp() != RxStatus::Good) {
            ++failures;
            ui_.RecoveryAttemptFailed();
            if (failures >= 3) return false;
            continue;
        }
        if (ui_.StopRequested()) return false;
        SendDataFrame(CmdStatus, {0x10});
        if (GetDataFrame().good()) return true;
        ++failures;
        ui_.RecoveryAttemptFailed();
        if (failures >= 10) return false;
    }
}

} // namespace srs
