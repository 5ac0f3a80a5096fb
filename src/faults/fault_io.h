// SPDX-License-Identifier: GPL-3.0-or-later
// What the fault read shows besides what every exchange does: the report
// area, the fault count, and the wait window while the cable reaches the
// vehicle's module.
#pragma once

#include <string>

#include "cable/userio.h"

namespace srs {

class FaultReadIO : public virtual UserIO {
public:
    // The report area: emptied, then one line per call, empty lines included.
    virtual void ClearReport() {}
    virtual void AppendReport(const std::string& /*line*/) {}
    // The fault count's label.
    virtual void SetFaultCount(const std::string& /*caption*/) {}

    // The wait window. The position is clamped to 0..100.
    virtual void ShowWait() {}
    virtual void SetWaitPosition(int /*position*/) {}
    virtual void HideWait() {}
};

} // namespace srs
