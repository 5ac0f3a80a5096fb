// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual cable and the vehicle behind it, without any line: fed the
// bytes the program writes and its purges, each with the time it happened,
// it tells what it sends and when. The time is whatever clock the caller
// keeps (a real one, or one that jumps); the model never reads a clock
// itself, so the same behaviour serves a pseudo-terminal, a line inside the
// program and the tests alike.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cable/frame.h"
#include "vcable/scenario.h"

namespace srs::vcable {

// A point in time, counted from any fixed epoch the caller chooses.
using Time = std::chrono::nanoseconds;

// One thing the cable did: a byte put on the line at `due`, or the line
// pulled out or put back.
struct Output {
    enum class Kind { Byte, Unplug, Replug };
    Time due{};
    Kind kind = Kind::Byte;
    std::uint8_t byte = 0;
};

class CableModel {
public:
    // One line of the cable's log, without its line break.
    using LogSink = std::function<void(const std::string&)>;

    explicit CableModel(Scenario scenario, LogSink log = {});
    // Its pending actions refer to it: it stays where it was made.
    CableModel(const CableModel&) = delete;
    CableModel& operator=(const CableModel&) = delete;

    // The program wrote a byte, or purged its port, at time t. Each call first
    // runs what fell due up to t. Times never go back: an earlier one counts
    // as the latest seen.
    void Receive(Time t, std::uint8_t byte);
    void Purge(Time t);

    // The cable is switched off and on at time t: it forgets everything,
    // the firmware it took included, and answers afresh. A line that is
    // pulled out stays so.
    void SwitchOffAndOn(Time t);

    // Runs everything due up to t.
    void AdvanceTo(Time t);

    // When the cable next means to act, if at all. A transport that wants
    // every byte on time calls AdvanceTo then.
    std::optional<Time> NextWake() const;

    // What the cable did since the last call, oldest first. A byte's due time
    // is never later than the time the model was last advanced to.
    std::vector<Output> TakeOutput();

    bool Plugged() const { return plugged_; }

    // The firmware accepted so far: the update header, then each accepted
    // block as the file holds it (lead byte, 256 data bytes, trail byte).
    // Empty until a block was accepted.
    Bytes Firmware() const;
    int AcceptedBlocks() const { return block_ - 1; }

    // Good frames received, and every byte received.
    int FramesReceived() const { return framesReceived_; }
    std::size_t BytesReceived() const { return bytesReceived_; }
    // What it could not take: frames that failed their checks or broke off,
    // unknown commands, and frames out of place (the log's "rx-bad",
    // "rx-partial", "unknown command" and "violation" lines).
    int Complaints() const { return complaints_; }

    const Scenario& scenario() const { return sc_; }

private:
    // Which frame an answer is for, for injections aimed at it.
    struct Context {
        int block = 0;
        int frame = -1; // 0 opening, 1..16 data, 17 commit
        int answer = 0; // number of the received frame it answers
    };

    void At(Time when, std::function<void()> fn);
    void After(int ms, std::function<void()> fn) {
        At(now_ + std::chrono::milliseconds(ms), std::move(fn));
    }
    void Unplug();
    void ScheduleReplug();
    void PowerCycle();
    void OnByte(std::uint8_t b);
    void OnFrame(const Bytes& frame);
    void OnPurge();
    void AfterPurge(std::function<void()> fn);

    void SendRaw(const Bytes& bytes) { SendPaced(bytes, sc_.byteGapMs, false); }
    void SendPaced(const Bytes& bytes, int gapMs, bool gapFirst);
    void SendCopy(const Bytes& frame);
    void SendFrame(std::uint8_t code, const Bytes& data, Context ctx);
    void Reply(std::uint8_t code, const Bytes& data, Context ctx);
    Injection* PendingInjection(int reply, const Context& ctx);

    void StartStream(Context ctx);
    void StreamByte(int left, unsigned token, Context ctx);
    void OnBlockFrame(const Bytes& data, int answer);
    void OnCommit(const Bytes& data, int answer);

    void Log(const std::string& line);
    void Violation(const std::string& what) {
        ++complaints_;
        Log("violation " + what);
    }

    Scenario sc_;
    LogSink log_;
    Time now_{};
    bool plugged_ = true;
    bool hung_ = false;       // answers nothing until switched off and on
    unsigned generation_ = 0; // bumped at every unplug: pending sends die with the line
    std::multimap<Time, std::pair<unsigned, std::function<void()>>> queue_;
    std::vector<Output> out_;

    // Receiving.
    FrameParser parser_;
    std::vector<double> gaps_;
    Time lastByte_{};
    bool purgedInFrame_ = false; // a purge came after the frame's first byte
    std::function<void()> awaitingPurge_;
    unsigned purgeToken_ = 0;
    int framesReceived_ = 0;
    std::size_t bytesReceived_ = 0;
    int complaints_ = 0;

    // Sending.
    int sent_ = 0;
    Time sendFree_{}; // with a byte gap, when the line is free again
    Bytes late_;      // copies that go out when the program's next byte comes

    // Fault read.
    int dataRequests_ = 0;
    bool openedWithK_ = false;
    unsigned streamToken_ = 0;

    // Firmware update.
    int block_ = 1;
    bool opened_ = false;
    std::uint8_t lead_ = 0, trail_ = 0;
    Bytes blockData_;
    int dataFrames_ = 0;
    std::size_t commits_ = 0;
    Bytes header_;
    Bytes accepted_;
};

} // namespace srs::vcable
