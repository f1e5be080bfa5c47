// A connection held in memory, for feeding requests to the HTTP library's
// reader without a socket (tests and fuzzing): its incoming bytes are the
// given text and what is written to it is kept.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <string>

class MemoryStream : public httplib::Stream {
public:
    explicit MemoryStream(std::string input) : input_(std::move(input)) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char *ptr, size_t size) override
    {
        size_t n = std::min(size, input_.size() - at_);
        input_.copy(ptr, n, at_);
        at_ += n;
        return (ssize_t)n;
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        output.append(ptr, size);
        return (ssize_t)size;
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 8642;
    }
    socket_t socket() const override { return 0; }

    std::string output;  // what was written

private:
    std::string input_;
    size_t at_ = 0;
};
