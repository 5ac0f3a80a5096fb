// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/std_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <climits>
#include <unistd.h>
#endif

#include "base/i18n.h"
#include "base/save_file.h"

namespace srs {

namespace {

const char* program_ = "";
bool keepStatus_ = false;

// Flushes the stream and closes its descriptor: 0 when everything written
// to it arrived, else errno, or -1 when a write failed earlier and its
// reason is gone. The FILE itself stays, as the C++ streams flush it once
// more at the very end. A stream closed before the program started is fine
// as long as nothing was written to it.
int CloseStream(std::FILE* stream, int fd) {
    errno = 0;
    const bool flushFailed = std::fflush(stream) != 0;
    const int error = errno;
    if (flushFailed || std::ferror(stream) != 0) return flushFailed && error != 0 ? error : -1;
    if (::close(fd) != 0 && errno != EBADF) return errno;
    return 0;
}

// "standard output (/dev/full)": the stream, and where it went when the
// system can tell.
std::string StreamName(int fd) {
    std::string name = fd == 1
                           // TRANSLATORS: Where srsdiag-cli's output goes, in "cannot write
                           // standard output (/dev/full): No space left on device".
                           ? tr("standard output")
                           // TRANSLATORS: Where srsdiag-cli's messages go.
                           : tr("standard error");
#ifdef __linux__
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0) name += " (" + std::string(target, static_cast<std::size_t>(n)) + ")";
#endif
    return name;
}

void CheckAtExit() {
    // Where stdout went is looked up while it is still open.
    const std::string out = StreamName(1);
    const int outError = CloseStream(stdout, 1);
    if (outError != 0) {
        const std::string why = outError > 0 ? CannotWriteText(out, std::strerror(outError))
                                             // TRANSLATORS: %s is where the output went.
                                             : Format(tr("cannot write %s"), out.c_str());
        std::fprintf(stderr, "%s: %s\n", program_, why.c_str());
    }
    const int errError = CloseStream(stderr, 2);
    if ((outError != 0 || errError != 0) && !keepStatus_) std::_Exit(EXIT_FAILURE);
}

} // namespace

void CheckStandardStreamsAtExit(const char* program) {
    program_ = program;
    std::atexit(CheckAtExit);
}

void KeepExitStatusOnFailedOutput() {
    keepStatus_ = true;
}

} // namespace srs
