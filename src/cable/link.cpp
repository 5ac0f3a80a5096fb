// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/link.h"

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

ByteRead HeldLine::ReadByte(std::uint32_t timeoutMs) {
    ByteRead r{};
    if (!held_.empty()) {
        r.byte = held_.front();
        held_.erase(held_.begin());
    } else {
        r = inner_.ReadByte(timeoutMs);
    }
    if (!r.ComError && early_ > 0) --early_;
    return r;
}

void HeldLine::Purge() {
    held_.clear();
    early_ = 0;
    purged_ = true;
    inner_.Purge();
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

void CableLink::SendDataFrame(std::uint8_t command, const Bytes& data) {
    const Bytes frame = BuildFrame(command, data);
    ui_.Trace("> " + HexBytes(frame));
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
    const auto start = early.begin() + static_cast<std::ptrdiff_t>(UnfinishedFrameStart(early));
    if (start != early.begin()) {
        Record(LineRecord::Kind::Dropped, Bytes(early.begin(), start));
        ui_.Trace("< " + HexBytes(Bytes(early.begin(), start)) + "  [dropped]");
    }
    if (start == early.end()) return;
    line_.PutBack(Bytes(start, early.end()));
    const Received e = ReceiveFrame();
    const bool echo = e.good() && e.frame == echo_;
    if (echo) echo_.clear();
    Record(echo ? LineRecord::Kind::Echo : LineRecord::Kind::Dropped, e.frame);
    ui_.Trace("< " + HexBytes(e.frame) + (echo ? "  [echo]" : "  [dropped]"));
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
            Record(LineRecord::Kind::Echo, got);
            ui_.Trace("< " + HexBytes(got) + "  [echo]");
            echo_.clear();
            return true;
        }
    }
    line_.PutBack(got);
    return true;
}

Received CableLink::GetDataFrame() {
    ui_.KeepAlive();
    DropEarlyInput();
    Received r;
    if (!DropEchoTail(r)) {
        Record(LineRecord::Kind::Unframed, r.frame, r.status);
        ui_.Trace("< " + HexBytes(r.frame) + "  [status " +
                  std::to_string(static_cast<unsigned>(r.status)) + "]");
        return r;
    }
    r = ReceiveFrame();
    if (r.good() && r.frame == echo_) {
        ui_.Trace("< " + HexBytes(r.frame) + "  [echo]");
        Record(LineRecord::Kind::Echo, r.frame);
        echo_.clear();
        r = ReceiveFrame();
    }
    Record(r.good() ? LineRecord::Kind::Reply : LineRecord::Kind::Unframed, r.frame, r.status);
    ui_.Trace("< " + HexBytes(r.frame) + "  [status " +
              std::to_string(static_cast<unsigned>(r.status)) + "]");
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
