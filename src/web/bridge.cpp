// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/bridge.h"

#include <emscripten.h>

namespace {

// The bodies are in worker.js.
EM_JS(void, srsdiag_post, (const char* json), { srsdiagPost(UTF8ToString(json)); });
// The await suspends the C++ caller until the window's answer is there, though the call looks like
// an ordinary one from C++.
EM_ASYNC_JS(int, srsdiag_ask, (const char* json),
            { return await srsdiagAskText(UTF8ToString(json)); });
EM_JS(void, srsdiag_answer, (char* out, int size), { srsdiagText(out, size); });
EM_JS(void, srsdiag_download, (const char* name, const char* bytes, int size),
      { srsdiagDownload(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size)); });

// The replace handler matters: by default dump throws on text that is not UTF-8.
std::string Text(const srs::web::Json& message) {
    return message.dump(-1, ' ', false, srs::web::Json::error_handler_t::replace);
}

} // namespace

namespace srs::web {

void Post(const Json& message) {
    srsdiag_post(Text(message).c_str());
}

// Takes two calls: the first waits and returns the answer's size, the second fills a buffer of
// that size.
Json Ask(const Json& request) {
    const int size = srsdiag_ask(Text(request).c_str());
    std::string answer(static_cast<std::size_t>(size), '\0');
    // The extra one is the string's own terminating zero, which follows its size characters.
    srsdiag_answer(answer.data(), size + 1);
    // With exceptions off, a malformed answer becomes a discarded value, so callers test the type
    // before using it.
    return Json::parse(answer, nullptr, false);
}

void Download(const std::string& name, const std::string& bytes) {
    srsdiag_download(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace srs::web
