// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/loader.h"
#include "cable/messages.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace srs {

namespace {

#ifdef _WIN32
// Binary, or the C library would turn CR LF into LF and stop at 0x1A.
constexpr int OpenFlags = O_RDONLY | O_BINARY;
#else
// Non-blocking, or opening a FIFO would wait for a writer that may never
// come. It changes nothing for the regular file that is read in the end.
constexpr int OpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
#endif

Refusal TooBig() {
    return {msg::FileTooBig, {}};
}

std::string FileDetail(const std::string& path) {
    return path.empty() ? "No file was chosen." : "File: " + path;
}

Refusal FileError(const std::string& path, const std::string& reason) {
    return {std::string(msg::CantReadFile) + "\r" + reason, FileDetail(path)};
}

// Why what a path names is not read as a firmware file: only a regular file
// is, as a FIFO would be waited on and a device read without end.
std::optional<std::string> NotAFile(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return "It is a folder, not a file.";
    if (S_ISFIFO(st.st_mode)) return "It is a pipe (FIFO), not a file.";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "It is a device, not a file.";
    return "It is not a regular file.";
}

class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() { (void)::close(fd_); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int fd_;
};

} // namespace

std::optional<Refusal> CheckRomImage(const Bytes& image) {
    if (image.size() > RomMaxSize) return TooBig();
    if (image.empty() || image[0] != RomFormatMark) return Refusal{msg::UnknownFormat, {}};
    const std::string holds = "The file holds " + std::to_string(image.size()) + " bytes; ";
    if (image.size() < RomFirstBlock)
        return Refusal{msg::FileTooShort,
                       holds + "its header alone needs " + std::to_string(RomFirstBlock) + "."};
    const std::size_t blocks = image[RomBlockCountOffset];
    const std::size_t needed = RomFirstBlock + RomBlockSize * blocks;
    if (image.size() < needed)
        return Refusal{msg::FileTooShort, holds + "its header and " + std::to_string(blocks) +
                                              " blocks need " + std::to_string(needed) + "."};
    return std::nullopt;
}

std::optional<Refusal> LoadRomFile(const std::string& path, Bytes& image) {
    struct stat st {};
    // Looked at before it is opened: opening a device may already act on it,
    // a serial port's control lines for one. When stat fails, open tells why.
    if (::stat(path.c_str(), &st) == 0)
        if (const auto why = NotAFile(st)) return FileError(path, *why);
    const int fd = ::open(path.c_str(), OpenFlags);
    if (fd < 0) return FileError(path, std::strerror(errno));
    const FdCloser closer(fd);
    // Again on what was opened, in case the path was swapped meanwhile.
    if (fstat(fd, &st) != 0) return FileError(path, std::strerror(errno));
    if (const auto why = NotAFile(st)) return FileError(path, *why);
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > RomMaxSize) return TooBig();

    const auto size = static_cast<std::size_t>(st.st_size);
    image.assign(size, 0);
    std::size_t got = 0;
    while (got < size) { // one read; more only if the system hands it out in parts
        // Windows counts in unsigned int; a file is at most RomMaxSize bytes.
        const ssize_t n = ::read(fd, image.data() + got, static_cast<unsigned>(size - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return FileError(path, std::strerror(errno));
        }
        if (n == 0) return FileError(path, "The file got shorter while it was read.");
        got += static_cast<std::size_t>(n);
    }
    return CheckRomImage(image);
}

} // namespace srs
