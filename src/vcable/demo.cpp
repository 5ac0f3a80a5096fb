// SPDX-License-Identifier: GPL-3.0-or-later
#include "vcable/demo.h"

namespace srs::vcable {

namespace {

// What a line over the demo keeps alive: its cable and its clock, which the
// line only refers to, so they come first.
struct DemoParts {
    std::shared_ptr<CableModel> model = std::make_shared<CableModel>(DemoScenario());
    SteadyClock clock;
};

class DemoLine final : private DemoParts, public ModelLine {
public:
    DemoLine() : ModelLine(*model, clock) {}
    std::shared_ptr<const CableModel> cable() const { return model; }
};

} // namespace

Scenario DemoScenario() {
    Scenario s;
    // The text is built in; it always takes.
    ApplyText(s, DemoScenarioText());
    return s;
}

srs::CablePort DemoPort(std::function<void(std::shared_ptr<const CableModel>)> opened) {
    return {"demo", [opened]() -> std::unique_ptr<Line> {
                auto line = std::make_unique<DemoLine>();
                if (opened) opened(line->cable());
                return line;
            }};
}

} // namespace srs::vcable
