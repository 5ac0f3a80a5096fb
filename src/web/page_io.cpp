// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/page_io.h"

#include <emscripten.h>

#include "rs232/timing.h"

namespace {

// The bodies are in worker.js.
EM_ASYNC_JS(void, srsdiag_ui_message,
            (const char* text, const char* title, int icon, const char* detail),
            { await srsdiagMessage(text, title, icon, detail); });
EM_JS(void, srsdiag_ui_text, (const char* name, const char* text), { srsdiagShow(name, text); });

// These numbers are what srsdiagMessage gets as its icon, so both sides must agree on them.
// Information leaves the switch and shares the last return.
int IconNumber(srs::Icon icon) {
    switch (icon) {
    case srs::Icon::Error:
        return 0;
    case srs::Icon::Warning:
        return 1;
    case srs::Icon::Information:
        break;
    }
    return 2;
}

} // namespace

namespace srs::web {

// Returns only when the awaited promise settles. The pointers stay valid meanwhile, as the
// caller's strings outlive this call.
void PageIO::ShowMessage(const std::string& text, const std::string& title, Icon icon,
                         const std::string& detail) {
    srsdiag_ui_message(text.c_str(), title.c_str(), IconNumber(icon), detail.c_str());
}

void PageIO::Pause(unsigned ms) {
    rs232::SleepMs(ms);
}

// Trace and SetUnitId share one import, told apart by the name passed; neither waits for the
// window.
void PageIO::Trace(const std::string& line) {
    srsdiag_ui_text("trace", line.c_str());
}

void PageIO::SetUnitId(const std::string& text) {
    srsdiag_ui_text("unitid", text.c_str());
}

} // namespace srs::web
