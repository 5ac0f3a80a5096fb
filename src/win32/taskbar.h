// SPDX-License-Identifier: GPL-3.0-or-later
// The update's progress on the window's taskbar button, where a user sees it
// while the window is behind others.
#pragma once

#include <memory>

#include "base/win32.h"
#include "controller/view.h"

namespace srs::win32 {

class TaskbarProgress {
public:
    virtual ~TaskbarProgress() = default;
    // Normal with a percentage, Error (red), None (the button as usual).
    virtual void Show(HWND window, OutsideProgress state, int percent) = 0;
};

// The system's taskbar (ITaskbarList3); on a system without one, or before
// the button exists, the calls do nothing. COM must be set up on the thread.
std::unique_ptr<TaskbarProgress> SystemTaskbar();

} // namespace srs::win32
