// SPDX-License-Identifier: GPL-3.0-or-later
// How the core in the page's Worker reaches the window: a JSON message each
// way. The window draws and asks the user; the Worker runs the controller.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace srs::web {

using Json = nlohmann::json;

// Posts a message to the window. Text that is not UTF-8 (bytes from the
// cable) shows with replacement characters.
void Post(const Json& message);

// Posts a request and waits until the window answers it (a message box
// confirmed, a file name given); the answer.
Json Ask(const Json& request);

// Hands bytes to the window to save as a download under name.
void Download(const std::string& name, const std::string& bytes);

} // namespace srs::web
