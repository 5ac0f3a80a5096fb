// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' layout table and the page's own texts as JSON: the page is
// built with it (web_page.cmake puts it in), so that the window is drawn
// before the program in its Worker has started.
#pragma once

#include <nlohmann/json.hpp>

namespace srs::web {

// What the page shows besides the laid-out controls, in the words the
// windows use, in the language in use.
nlohmann::json Texts();

// Everything of the page's own in the language in use, for a change of
// language: its code, each control's text and hint in table order, Texts().
nlohmann::json LanguageTexts();

// The frames, the controls in table order, the tab chains, the names the
// page's script finds controls by, the year list, the texts.
nlohmann::json Layout();

} // namespace srs::web
