#include "cli/ports.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "rs232/rs232.h"

namespace srs::cli {

namespace {

bool HasUart(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct ss{};
    const bool real = ioctl(fd, TIOCGSERIAL, &ss) == 0 && ss.type != PORT_UNKNOWN;
    close(fd);
    return real;
}

} // namespace

int ListPorts() {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::printf("serial devices:\n");
    int found = 0;
    if (fs::is_directory("/dev/serial/by-id", ec))
        for (const auto& e : fs::directory_iterator("/dev/serial/by-id", ec)) {
            std::printf("  %s -> %s\n", e.path().c_str(), fs::canonical(e.path(), ec).c_str());
            ++found;
        }
    std::vector<std::string> devs;
    for (const auto& e : fs::directory_iterator("/dev", ec)) {
        const std::string name = e.path().filename();
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0 ||
            (name.rfind("ttyS", 0) == 0 && HasUart(e.path())))
            devs.push_back(e.path());
    }
    std::sort(devs.begin(), devs.end());
    for (const auto& d : devs)
        std::printf("  %s\n", d.c_str());
    if (found == 0 && devs.empty()) std::printf("  none found\n");
    std::printf("ports:\n");
    for (int n = 1; n <= 4; ++n) {
        const std::string path = rs232::ComDevicePath(n);
        std::printf("  COM%d = %s%s\n", n, path.c_str(), fs::exists(path, ec) ? "" : " (missing)");
    }
    return 0;
}

} // namespace srs::cli
