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
constexpr int OpenFlags = O_RDONLY | O_CLOEXEC;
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
    const int fd = ::open(path.c_str(), OpenFlags);
    if (fd < 0) return FileError(path, std::strerror(errno));
    const FdCloser closer(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0) return FileError(path, std::strerror(errno));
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
