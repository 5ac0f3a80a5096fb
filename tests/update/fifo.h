// SPDX-License-Identifier: GPL-3.0-or-later
// A FIFO that the program under test must refuse without waiting on it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace srs::test {

// Should a reader wait on the FIFO all the same, a writer comes after
// `rescue` and goes again at once: the reader then sees an empty file, and
// its test fails instead of hanging.
class Fifo {
public:
    Fifo(std::string path, std::chrono::seconds rescue) : path_(std::move(path)) {
        if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_);
        rescuer_ = std::thread([this, rescue] {
            std::unique_lock<std::mutex> lock(m_);
            if (cv_.wait_for(lock, rescue, [this] { return done_; })) return;
            // Opening for writing without blocking works only while a reader
            // has it open; try until one has.
            while (!cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; })) {
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
        });
    }
    ~Fifo() {
        {
            const std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        rescuer_.join();
        ::unlink(path_.c_str());
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread rescuer_;
};

} // namespace srs::test
