// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual cable on a pseudo-terminal whose far end the program opens: the
// cable model behind a real line, with the program's purges seen through
// packet mode.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>

#include "vcable/adapter.h"
#include "vcable/model.h"
#include "vcable/scenario.h"

namespace srs::sim {

// A pseudo-terminal for the program to open, reached at link: raw, its
// master in packet mode (which tells of the program's purges) and not
// blocking, both ends kept from programs started later. The slave stays open
// here, so the master never sees a hang-up between the program's opens and
// settings survive them. False, with errno, on failure.
bool OpenLinkedPty(const std::string& link, int& master, int& slave, std::string& slavePath);

class VirtualCable {
public:
    // logName is where log goes, as a message names it. The adapter stands
    // between the cable and the pseudo-terminal.
    VirtualCable(vcable::Scenario scenario, std::string link, std::FILE* log, std::string logName,
                 std::string firmwareOut, vcable::AdapterOptions adapter = {});
    ~VirtualCable();

    // Creates the pseudo-terminal and points the link at it. False on failure.
    bool Plug();
    // Serves until stop becomes true, or until the log or the firmware file
    // could not be written: then failure() says which and why. offOn set means the cable is
    // switched off and on; Run clears it. The signals that set either are blocked but while Run
    // waits, when it waits with waitMask.
    void Run(const volatile int& stop, volatile int& offOn, const sigset_t* waitMask);
    const std::string& slavePath() const { return slave_; }
    const std::string& failure() const { return failure_; }

private:
    static vcable::Time Now();
    void Log(const std::string& line);
    void Unplug();
    void ReadInput();
    void Pump(vcable::Time now);
    void Write(const Bytes& bytes);
    void SaveFirmware();
    void Failed(const std::string& file, int error);

    std::string link_, slave_, logName_, firmwareOut_, failure_;
    std::FILE* log_;
    vcable::CableModel model_;
    vcable::Adapter adapter_;
    int master_ = -1, slaveFd_ = -1;
    int saved_ = 0; // blocks in the firmware file
};

} // namespace srs::sim
