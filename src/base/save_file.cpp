// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/save_file.h"

#include <algorithm>
#include <random>
#include <system_error>

#include "base/file_kind.h"
#include "base/i18n.h"

#ifdef _WIN32
#include "base/win32.h"
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace srs {

#ifdef _WIN32
std::string WindowsSystemText(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring w = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
    if (text != nullptr) LocalFree(text);
    while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' '))
        w.pop_back();
    if (w.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr,
                                         0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), size, nullptr,
                        nullptr);
    return s;
}

std::string WindowsErrorText(unsigned long code) {
    std::string s = WindowsSystemText(code);
    // TRANSLATORS: Why something failed (Windows), when the system has no text for its error
    // number.
    return s.empty() ? Format(tr("error %lu"), code) : s;
}

#endif

namespace {

std::filesystem::path TempBeside(const std::filesystem::path& target) {
    std::random_device random;
    std::filesystem::path name = target.filename();
    name += ".tmp-" + std::to_string(random() % 1000000);
    return target.parent_path() / name;
}

#ifdef _WIN32

// The C library's rename refuses an existing target on Windows; MoveFileEx
// replaces it, and with WRITE_THROUGH returns only once the move is on disk.
std::string WriteAndReplace(const std::filesystem::path& temp, const std::filesystem::path& target,
                            std::string_view bytes) {
    // A read-only file is the user's wish that it stay; Windows refuses to
    // replace it, some emulations do not.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return WindowsErrorText(ERROR_ACCESS_DENIED);
    const HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return WindowsErrorText(GetLastError());
    DWORD failed = 0;
    std::size_t at = 0;
    while (failed == 0 && at < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 20));
        DWORD written = 0;
        if (WriteFile(f, bytes.data() + at, chunk, &written, nullptr) == FALSE)
            failed = GetLastError();
        else if (written == 0)
            failed = ERROR_DISK_FULL;
        at += written;
    }
    if (failed == 0 && FlushFileBuffers(f) == FALSE) failed = GetLastError();
    CloseHandle(f);
    if (failed == 0 && MoveFileExW(temp.c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == FALSE)
        failed = GetLastError();
    if (failed == 0) return {};
    DeleteFileW(temp.c_str());
    return WindowsErrorText(failed);
}

#else

// Unbuffered, so that a disk that fills up shows as the write that failed.
std::string WriteAndReplace(const std::filesystem::path& temp, const std::filesystem::path& target,
                            std::string_view bytes) {
    // A read-only file is the user's wish that it stay; a rename would
    // replace it all the same. Root may write anything, but not this.
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        // TRANSLATORS: Why a report, a support log or the settings file was not saved.
        return tr("The file is read-only.");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    // A file that is there keeps its owner and permissions, as far as we may.
    if (exists) {
        (void)!::fchown(fd, old.st_uid, old.st_gid);
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    int failed = 0;
    std::size_t at = 0;
    while (failed == 0 && at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            failed = errno;
        else if (n == 0)
            failed = ENOSPC;
        else
            at += static_cast<std::size_t>(n);
    }
    if (failed == 0 && ::fsync(fd) != 0) failed = errno;
    if (::close(fd) != 0 && failed == 0) failed = errno;
    if (failed == 0 && std::rename(temp.c_str(), target.c_str()) != 0) failed = errno;
    if (failed == 0) return {};
    ::unlink(temp.c_str());
    return std::strerror(failed);
}

#endif

// The file that saving to path replaces, symbolic links followed, or why
// nothing may be written there.
std::string WhereToWrite(const std::filesystem::path& path, std::filesystem::path& target) {
    namespace fs = std::filesystem;
    // As many links as the system itself follows.
    constexpr int LinkLimit = 40;
    target = path;
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) break;
        // TRANSLATORS: Why a file was not saved: the name leads through a loop of links.
        if (hops == LinkLimit) return tr("Too many levels of symbolic links.");
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return ec.message();
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    if (const char* why = NotAFileText(KindOf(target))) return why;
    return {};
}

} // namespace

std::string WriteAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path target;
    if (std::string why = WhereToWrite(path, target); !why.empty()) return why;
    return WriteAndReplace(TempBeside(target), target, bytes);
}

std::string NotSavedText(const std::string& heading, const std::string& path,
                         const std::string& reason) {
    return heading + "\r" + path + ": " + reason;
}

std::string CannotWriteText(const std::string& path, const std::string& reason) {
    // TRANSLATORS: Why a file was not saved: the first %s is its path, the second the system's
    // reason.
    return Format(tr("cannot write %s: %s"), path.c_str(), reason.c_str());
}

} // namespace srs
