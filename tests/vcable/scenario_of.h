// SPDX-License-Identifier: GPL-3.0-or-later
// A scenario from its lines, for the virtual cable's tests; a line the
// language does not take fails the test that gave it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcable/scenario.h"

namespace srs::vcable {

inline Scenario ScenarioOf(const std::vector<std::string>& lines) {
    Scenario s;
    for (const auto& l : lines) {
        const auto err = ApplyLine(s, l);
        EXPECT_FALSE(err) << l << ": " << *err;
    }
    return s;
}

} // namespace srs::vcable
