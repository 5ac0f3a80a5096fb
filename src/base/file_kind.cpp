// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/file_kind.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/i18n.h"

namespace srs {

namespace {

// Each path type opens in its own encoding: a std::filesystem::path in the
// system's wide one on Windows, a std::string in its narrow code page.
#ifdef _WIN32
// Binary, or the C library would turn CR LF into LF and stop at 0x1A.
constexpr int OpenFlags = O_RDONLY | O_BINARY;
using Stat = struct _stat64;
int StatOf(const std::filesystem::path& p, Stat& st) {
    return _wstat64(p.c_str(), &st);
}
int StatOf(const std::string& p, Stat& st) {
    return _stat64(p.c_str(), &st);
}
int FstatOf(int fd, Stat& st) {
    return _fstat64(fd, &st);
}
int OpenOf(const std::filesystem::path& p) {
    return _wopen(p.c_str(), OpenFlags);
}
int OpenOf(const std::string& p) {
    return _open(p.c_str(), OpenFlags);
}
#else
// Non-blocking, or opening a FIFO would wait for a writer that may never
// come. It changes nothing for the regular file that is read in the end.
constexpr int OpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
using Stat = struct stat;
int StatOf(const std::filesystem::path& p, Stat& st) {
    return ::stat(p.c_str(), &st);
}
int StatOf(const std::string& p, Stat& st) {
    return ::stat(p.c_str(), &st);
}
int FstatOf(int fd, Stat& st) {
    return ::fstat(fd, &st);
}
int OpenOf(const std::filesystem::path& p) {
    return ::open(p.c_str(), OpenFlags);
}
int OpenOf(const std::string& p) {
    return ::open(p.c_str(), OpenFlags);
}
#endif

class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() { (void)::close(fd_); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int fd_;
};

FileRead Failed(int error) {
    return {error == ENOENT ? ReadStatus::Missing : ReadStatus::Failed, std::strerror(error)};
}

} // namespace

FileKind KindOf(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    switch (fs::status(path, ec).type()) {
    case fs::file_type::not_found:
    case fs::file_type::none:
        return FileKind::Missing;
    case fs::file_type::regular:
        return FileKind::Regular;
    case fs::file_type::directory:
        return FileKind::Folder;
    case fs::file_type::fifo:
        return FileKind::Pipe;
    case fs::file_type::block:
    case fs::file_type::character:
        return FileKind::Device;
    default:
        return FileKind::Other;
    }
}

FileKind KindOfMode(unsigned mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
    return FileKind::Other;
}

const char* NotAFileText(FileKind kind) {
    switch (kind) {
    case FileKind::Missing:
    case FileKind::Regular:
        return nullptr;
    case FileKind::Folder:
        // TRANSLATORS: Why a chosen name cannot be read or written: the second line of
        // "Can`t read file !", or the reason a report was not saved.
        return tr("It is a folder, not a file.");
    case FileKind::Pipe:
        // TRANSLATORS: Why a chosen name cannot be read or written.
        return tr("It is a pipe (FIFO), not a file.");
    case FileKind::Device:
        // TRANSLATORS: Why a chosen name cannot be read or written.
        return tr("It is a device, not a file.");
    case FileKind::Other:
        break;
    }
    // TRANSLATORS: Why a chosen name cannot be read or written.
    return tr("It is not a regular file.");
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string u = path.u8string();
    return std::string(u.begin(), u.end());
}

namespace {

template <typename Path>
FileRead ReadWith(const Path& path, std::size_t limit, std::string& bytes) {
    Stat st{};
    // When stat fails, the open tells why.
    if (StatOf(path, st) == 0)
        if (const char* why = NotAFileText(KindOfMode(st.st_mode)))
            return {ReadStatus::NotAFile, why};
    const int fd = OpenOf(path);
    if (fd < 0) return Failed(errno);
    const FdCloser closer(fd);
    // Again on what was opened, in case the path was swapped meanwhile.
    if (FstatOf(fd, st) != 0) return Failed(errno);
    if (const char* why = NotAFileText(KindOfMode(st.st_mode))) return {ReadStatus::NotAFile, why};
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit)
        return {ReadStatus::TooBig, {}};

    const auto size = static_cast<std::size_t>(st.st_size);
    std::string got(size, '\0');
    std::size_t at = 0;
    while (at < size) { // one read; more only if the system hands it out in parts
        // Windows counts in unsigned int; the limits are far below that.
        const auto n = ::read(fd, got.data() + at, static_cast<unsigned>(size - at));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failed(errno);
        }
        // TRANSLATORS: Second line of "Can`t read file !".
        if (n == 0) return {ReadStatus::Failed, tr("The file got shorter while it was read.")};
        at += static_cast<std::size_t>(n);
    }
    bytes = std::move(got);
    return {};
}

} // namespace

FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes) {
    return ReadWith(path, limit, bytes);
}

FileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes) {
    return ReadWith(path, limit, bytes);
}

} // namespace srs
