// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message boxes on Windows, and what counts as user input
// when the window holds it back.
#pragma once

#include <functional>
#include <string>

#include "base/win32.h"
#include "cable/userio.h"

namespace srs::win32 {

// Where messages go; tests answer them here instead of on screen.
using MessageSink = std::function<void(const Message&)>;

// What the real box says: the text, each '\r' a line break, then the detail
// after a blank line.
std::wstring MessageBoxText(const Message& m);

// The real thing: a modal box without owner, OK only, with the title and the
// icon of the message. A detail waits under "Show Details...", where the
// system has that box; elsewhere it follows the text as MessageBoxText has it.
void ShowMessageBox(const Message& m);

// Mouse and keyboard messages, client area and frame; nothing a program
// sends or the system asks.
bool IsUserInput(UINT msg);

} // namespace srs::win32
