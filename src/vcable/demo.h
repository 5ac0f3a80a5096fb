// SPDX-License-Identifier: GPL-3.0-or-later
// The demo: a cable with a car behind it that lives inside the program, so
// that the windows and the command line can be tried without hardware, on
// every platform. Its port is "demo".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cable/port.h"
#include "vcable/clock.h"
#include "vcable/model.h"
#include "vcable/model_line.h"
#include "vcable/scenario.h"

namespace srs::vcable {

// The demo car in the scenario language: an identity, stored faults for
// every decoded module type, and a wait long enough to see the wait window.
const std::string& DemoScenarioText();
Scenario DemoScenario();

// The demo as a port. Each procedure run gets a fresh line over a fresh demo
// cable and the real clock. opened, when given, is handed each run's cable,
// for a caller that wants to look at it afterwards (its firmware, say).
srs::CablePort DemoPort(std::function<void(std::shared_ptr<const CableModel>)> opened = {});

} // namespace srs::vcable
