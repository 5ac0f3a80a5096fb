// SPDX-License-Identifier: GPL-3.0-or-later
// How the core, in the page's Worker, reaches the user: each call becomes a
// message to the window, and a message box waits for the window's OK.
#pragma once

#include "cable/userio.h"

namespace srs::web {

class PageIO : public UserIO {
public:
    void ShowMessage(const std::string& text, const std::string& title, Icon icon,
                     const std::string& detail = {}) override;
    void Pause(unsigned ms) override;
    void Trace(const std::string& line) override;
    void SetUnitId(const std::string& text) override;
};

} // namespace srs::web
