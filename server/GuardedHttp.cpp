#include "GuardedHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

typedef std::chrono::steady_clock Clock;

thread_local bool tooLargeHere = false;
thread_local std::string quickBody;  // the quick answer's body, kept between requests

const int kWriteSeconds = 5;         // to hand one answer to the client
const size_t kDrainBytes = 4 << 20;  // read and dropped after a refused body

std::string addressText(const sockaddr_storage &address)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &((const sockaddr_in &)address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &((const sockaddr_in6 &)address).sin6_addr, text, sizeof text);
    return text;
}

int portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET) return ntohs(((const sockaddr_in &)address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(((const sockaddr_in6 &)address).sin6_port);
    return 0;
}

// Milliseconds left until `deadline`, at least 0.
int millisecondsUntil(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : (int)left;
}

bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p = {fd, events, 0};
        int ready = poll(&p, 1, millisecondsUntil(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

}  // namespace

// The socket as the HTTP library reads and writes it: reads stop at the
// request's deadline and byte limit, writes are gathered and sent at once.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int fd, size_t maxBytes, const std::string &remoteIp, int remotePort)
        : fd_(fd), maxBytes_(maxBytes), remoteIp_(remoteIp), remotePort_(remotePort)
    {
    }

    void beginRequest(int seconds)
    {
        deadline_ = Clock::now() + std::chrono::seconds(seconds);
        readBytes_ = end_ - next_;  // bytes of this request already buffered
    }
    // How long waitForNextRequest waits: the socket's own receive time-out,
    // so the wait and the read are one call.
    bool setIdleWait(int seconds)
    {
        timeval wait = {seconds, 0};
        return setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) == 0;
    }
    // Waits for the next request's first bytes and reads them; false when
    // none came within the idle wait or the client closed.
    bool waitForNextRequest()
    {
        if (next_ < end_) return true;
        next_ = end_ = 0;
        ssize_t n = receive(buffer_, sizeof buffer_, 0);
        if (n <= 0) return false;
        end_ = (size_t)n;
        return true;
    }
    // Reads what the client sent when nothing is buffered; false when
    // nothing came by the request's deadline.
    bool readAhead() { return next_ < end_ || fill(); }
    // Reads more of the request behind what is buffered; false when the
    // buffer is full or nothing more came by the request's deadline.
    bool readMore()
    {
        memmove(buffer_, buffer_ + next_, end_ - next_);
        end_ -= next_;
        next_ = 0;
        size_t want = readBytes_ >= maxBytes_ ? 0 : std::min(sizeof buffer_ - end_, maxBytes_ - readBytes_);
        if (want == 0 || !waitFor(fd_, POLLIN, deadline_)) return false;
        ssize_t n = receive(buffer_ + end_, want, 0);
        if (n <= 0) return false;
        end_ += (size_t)n;
        readBytes_ += (size_t)n;
        return true;
    }
    std::string_view buffered() const { return std::string_view(buffer_ + next_, end_ - next_); }
    void consume(size_t bytes) { next_ += std::min(bytes, end_ - next_); }
    std::string &output() { return out_; }

    bool is_readable() const override { return next_ < end_ || waitFor(fd_, POLLIN, deadline_); }
    bool is_writable() const override { return true; }

    ssize_t read(char *ptr, size_t size) override
    {
        // The HTTP library reads the request line and headers a byte at a time.
        if (size == 1 && next_ < end_) {
            *ptr = buffer_[next_++];
            return 1;
        }
        if (next_ == end_ && !fill()) return -1;
        size_t count = std::min(size, end_ - next_);
        memcpy(ptr, buffer_ + next_, count);
        next_ += count;
        return (ssize_t)count;
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        out_.append(ptr, size);
        return (ssize_t)size;
    }
    // Sends what the answer wrote; false when the client does not take it in time.
    bool flush()
    {
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(kWriteSeconds);
        size_t sent = 0;
        while (sent < out_.size()) {
            ssize_t n = send(fd_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += (size_t)n;
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n < 0 && errno == EAGAIN && waitFor(fd_, POLLOUT, deadline))
                continue;
            else
                return false;
        }
        out_.clear();
        return true;
    }
    // Reads and drops what the client still sends (up to a limit), so the
    // answer to a refused body is read rather than lost to a reset.
    void drain()
    {
        shutdown(fd_, SHUT_WR);
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
        size_t dropped = 0;
        char scrap[16384];
        while (dropped < kDrainBytes && waitFor(fd_, POLLIN, deadline)) {
            ssize_t n = recv(fd_, scrap, sizeof scrap, 0);
            if (n <= 0) break;
            dropped += (size_t)n;
        }
    }

    // The peer does not change: it was asked once, when the connection came.
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = remoteIp_;
        port = remotePort_;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address = {};
        socklen_t length = sizeof address;
        if (getsockname(fd_, (sockaddr *)&address, &length) != 0) return;
        ip = addressText(address);
        port = portOf(address);
    }
    socket_t socket() const override { return fd_; }

private:
    bool fill()
    {
        if (readBytes_ >= maxBytes_) {
            tooLargeHere = true;
            return false;
        }
        next_ = end_ = 0;
        // What was written so far (an interim "100 Continue") goes out
        // before waiting for the client, who may be waiting for it.
        if (!out_.empty() && !flush()) return false;
        // What already came is taken without a wait (one call instead of two).
        size_t want = std::min(sizeof buffer_, maxBytes_ - readBytes_);
        ssize_t n = receive(buffer_, want, MSG_DONTWAIT);
        if (n < 0 && errno == EAGAIN) {
            if (!waitFor(fd_, POLLIN, deadline_)) return false;
            n = receive(buffer_, want, 0);
        }
        if (n <= 0) return false;
        end_ = (size_t)n;
        readBytes_ += (size_t)n;
        return true;
    }

    ssize_t receive(char *into, size_t bytes, int flags)
    {
        ssize_t n;
        do n = recv(fd_, into, bytes, flags);
        while (n < 0 && errno == EINTR);
        return n;
    }

    int fd_;
    size_t maxBytes_;                            // bytes one request may carry
    size_t readBytes_ = 0;                       // bytes of the current request taken from the socket
    Clock::time_point deadline_ = Clock::now();  // the current request must be read by then
    char buffer_[4096];
    size_t next_ = 0, end_ = 0;  // unread bytes are buffer_[next_, end_)
    std::string out_;            // the answer being written
    std::string remoteIp_;
    int remotePort_;
};

namespace {

std::string peerAddress(int fd, int &port)
{
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    if (getpeername(fd, (sockaddr *)&address, &length) != 0) return std::string();
    port = portOf(address);
    return addressText(address);
}

// Told to a connection over its address's limit instead of a silent close.
const char kBusyAnswer[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nRetry-After: 5\r\n"
                           "Connection: close\r\n\r\n";

}  // namespace

std::string limitAddress(const std::string &address)
{
    in6_addr v6;
    if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return address;
    char text[INET6_ADDRSTRLEN] = "";
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
        return text;
    }
    memset(&v6.s6_addr[8], 0, 8);
    inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
}

GuardedHttpServer::GuardedHttpServer() { setLimits(limits_); }

void GuardedHttpServer::setLimits(const ConnectionLimits &limits)
{
    limits_ = limits;
    int workers = limits.workers;
    new_task_queue = [workers] { return new httplib::ThreadPool((size_t)workers); };
    set_keep_alive_max_count((size_t)limits.keepAliveRequests);
    set_keep_alive_timeout(limits.keepAliveSeconds);
    set_read_timeout(limits.requestSeconds, 0);
    set_write_timeout(kWriteSeconds, 0);
}

bool GuardedHttpServer::raiseBacklog() { return ::listen(svr_sock_, limits_.backlog) == 0; }

bool GuardedHttpServer::requestTooLarge() { return tooLargeHere; }

void GuardedHttpServer::markRequestTooLarge() { tooLargeHere = true; }

int GuardedHttpServer::openConnections(const std::string &address)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = open_.find(address);
    return found == open_.end() ? 0 : found->second;
}

bool GuardedHttpServer::admit(const std::string &address)
{
    std::lock_guard<std::mutex> guard(lock_);
    int &count = open_[address];
    if (count >= limits_.perAddress) return false;
    ++count;
    return true;
}

void GuardedHttpServer::release(const std::string &address)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = open_.find(address);
    if (found != open_.end() && --found->second <= 0) open_.erase(found);
}

void GuardedHttpServer::setQuickAnswer(const std::string &path, const QuickAnswer &answer)
{
    quickPath_ = path;
    quickAnswer_ = answer;
}

// A plain request for the quick path, whole in the stream's buffer, is
// answered here; anything else is left to the library.
bool GuardedHttpServer::answerQuickly(DeadlineStream &stream, const std::string &remoteIp, bool last)
{
    QuickRequest request;
    if (!quickAnswer_ || !stream.readAhead()) return false;
    // A client may send the head and the body apart: what came is read on.
    QuickRead read;
    while ((read = readQuickRequest(stream.buffered(), quickPath_, request)) == kQuickPartial)
        if (!stream.readMore()) return false;
    if (read != kQuickWhole) return false;
    std::string &body = quickBody;
    body.clear();
    if (!quickAnswer_(request, remoteIp, body)) return false;
    stream.consume(request.length);
    writeQuickAnswer(stream.output(), body, last, limits_.keepAliveSeconds, limits_.keepAliveRequests);
    return true;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    int port = 0;
    std::string remoteIp = peerAddress(sock, port);
    std::string address = limitAddress(remoteIp);
    bool ok = false;
    if (!admit(address)) {
        // Never waits: a client that does not take it is closed all the same.
        send(sock, kBusyAnswer, sizeof kBusyAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } else {
        int on = 1;
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        DeadlineStream stream(sock, limits_.maxRequestBytes, remoteIp, port);
        stream.setIdleWait(limits_.keepAliveSeconds);
        for (int served = 0; served < limits_.keepAliveRequests && is_running(); ++served) {
            if (served > 0 && !stream.waitForNextRequest()) break;
            stream.beginRequest(limits_.requestSeconds);
            tooLargeHere = false;
            bool closed = false;
            bool last = served + 1 == limits_.keepAliveRequests || !is_running();
            ok = answerQuickly(stream, remoteIp, last) || process_request(stream, last, closed, setup_);
            if (!stream.flush() || !ok || closed || last || tooLargeHere) break;
        }
        if (tooLargeHere) stream.drain();
        tooLargeHere = false;
        release(address);
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return ok;
}
