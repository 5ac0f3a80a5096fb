// The virtual cable: one pseudo-terminal whose far end the program opens,
// answering frames as the interface cable and the vehicle behind it would.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "cable/frame.h"
#include "sim/scenario.h"

namespace srs::sim {

// Which frame of the update a reply answers, for injections aimed at it.
struct Context {
    int block = 0;
    int frame = -1;
};

class VirtualCable {
public:
    VirtualCable(Scenario scenario, std::string link, std::FILE* log, std::string firmwareOut);
    ~VirtualCable();

    // Creates the pseudo-terminal and points the link at it. False on failure.
    bool Plug();
    // Serves until stop becomes true.
    void Run(const volatile int& stop);
    const std::string& slavePath() const { return slave_; }

private:
    using Clock = std::chrono::steady_clock;

    void Unplug();
    void At(Clock::time_point when, std::function<void()> fn);
    void After(int ms, std::function<void()> fn) {
        At(Clock::now() + std::chrono::milliseconds(ms), std::move(fn));
    }
    void RunDue();
    void ReadInput();
    void OnByte(std::uint8_t b, Clock::time_point t);
    void OnFrame(const Bytes& frame);
    void OnPurge();
    void AfterPurge(std::function<void()> fn);

    void SendRaw(const Bytes& bytes);
    void SendFrame(std::uint8_t code, const Bytes& data, Context ctx = {});
    void Reply(std::uint8_t code, const Bytes& data, Context ctx = {});

    void StartStream();
    void StreamByte(int left, unsigned token);
    void OnBlockFrame(const Bytes& data);
    void OnCommit(const Bytes& data);
    void SaveFirmware();

    void Log(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void Violation(const std::string& what);

    Scenario sc_;
    std::string link_, slave_, firmwareOut_;
    std::FILE* log_;
    int master_ = -1, slaveFd_ = -1;
    unsigned generation_ = 0; // bumped at every unplug: pending sends die with the line
    std::multimap<Clock::time_point, std::pair<unsigned, std::function<void()>>> queue_;

    // Receiving.
    FrameParser parser_;
    std::vector<double> gaps_;
    Clock::time_point lastByte_{}, frameStart_{}, lastPurge_{};
    std::function<void()> awaitingPurge_;
    unsigned purgeToken_ = 0;

    // Sending.
    int sent_ = 0;
    Clock::time_point sendFree_{}; // with a byte gap, when the line is free again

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

} // namespace srs::sim
