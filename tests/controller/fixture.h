// SPDX-License-Identifier: GPL-3.0-or-later
// The controller as a window makes it, over a view that only records, with
// a settings folder of the test's own and no serial port on the machine.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controller/controller.h"
#include "controller/recording_view.h"
#include "support/temp_dir.h"

namespace srs::test {

inline std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ControllerTest : public ::testing::Test {
protected:
    ControllerTest() {
        options.environment.settingsFile =
            std::filesystem::path(home.path()) / "srsdiag" / "srsdiag.ini";
        options.listPorts = [] { return std::vector<rs232::SerialPortInfo>{}; };
    }

    // The controller as a window makes it, then pointed at port.
    Controller& Start(const CablePort& port) {
        controller = std::make_unique<Controller>(view, options);
        controller->FormCreate();
        controller->State().Port = port;
        view.Clear();
        return *controller;
    }

    TempDir home;
    ControllerOptions options;
    RecordingView view;
    std::unique_ptr<Controller> controller;
};

} // namespace srs::test
