/*
 * Plays scripted HTTP answers over loopback sockets. One thread accepts connections and starts a
 * worker for each, which reads a request up to its blank line, counts the path, copies the
 * matching route and acts it out. The mutex guards the route and hit maps and, while connections
 * are accepted, the descriptor and worker lists; the stop flag and the byte and connection
 * counters are atomic. Waits are cut into polls of 10 or 20 ms, so that raising the stop flag soon
 * ends them.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace jb::test {

LoopbackHttpServer::LoopbackHttpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) std::abort();
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel pick a free port, which getsockname reads back below.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
    if (::listen(listenFd_, 64) != 0) std::abort();
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, since acceptLoop polls listenFd_ as soon as it runs.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop_ = true;
    // Once the acceptor has ended, workers_ and fds_ can no longer grow, so the later loop over
    // workers_ needs no lock.
    acceptor_.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
    }
    // Joined outside the lock: a worker may still need the mutex in handle() to look up its route,
    // and holding it here would deadlock.
    for (std::thread& t : workers_) t.join();
    ::close(listenFd_);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::route(const std::string& path, Route r) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(r);
}

void LoopbackHttpServer::serve(const std::string& path, std::string body, int status) {
    Route r;
    r.status = status;
    r.body = std::move(body);
    route(path, std::move(r));
}

int LoopbackHttpServer::hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

void LoopbackHttpServer::acceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Held until the worker is stored. open_ rises before the thread starts, so the worker's
        // decrement can't come first.
        std::lock_guard<std::mutex> lock(mutex_);
        fds_.push_back(fd);
        ++open_;
        workers_.emplace_back([this, fd] {
            handle(fd);
            ::shutdown(fd, SHUT_RDWR);
            --open_;
        });
    }
}

// Sends all of data across partial sends; false when the server stops or the connection fails.
// Empty data succeeds without touching the socket.
bool LoopbackHttpServer::sendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        if (stop_) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP)) return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits d, or less when the server stops or the peer hangs up; false then.
bool LoopbackHttpServer::sleepUnlessStopped(std::chrono::milliseconds d, int fd) {
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
        if (stop_) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char c;
            // Discards one incoming byte; a result of 0 means the peer has closed.
            if (::recv(fd, &c, 1, MSG_DONTWAIT) <= 0) return false;
        }
    }
    return !stop_;
}

void LoopbackHttpServer::handle(int fd) {
    std::string request;
    char buf[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        if (stop_) return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        request.append(buf, static_cast<std::size_t>(n));
    }
    // "GET /path HTTP/1.1"
    const std::size_t sp1 = request.find(' ');
    const std::size_t sp2 = request.find(' ', sp1 + 1);
    // If there is no space at all, sp1 + 1 wraps to 0 and the second search fails too, so one
    // check after both is enough.
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, giving the 6 characters "/a?b=1".
    const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
    Route r;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++hits_[path];
        if (auto it = routes_.find(path); it != routes_.end()) {
            // Copied so that slow sends run without the lock; a route replaced meanwhile affects
            // later requests only.
            r = it->second;
            known = true;
        }
    }
    if (!known) {
        // r keeps its default kind, Fixed, so an unknown path is answered by that branch, and its
        // hit has been counted already.
        r.status = 404;
        r.body = "not found";
    }
    switch (r.kind) {
        case Kind::Fixed: {
            std::string head = "HTTP/1.1 " + std::to_string(r.status) +
                               " X\r\nContent-Length: " + std::to_string(r.body.size()) +
                               "\r\nConnection: close\r\n" + r.headers + "\r\n";
            if (sendAll(fd, head) && sendAll(fd, r.body)) bytesSent_ += r.body.size();
            // Let the client read everything before the connection goes.
            sleepUnlessStopped(std::chrono::milliseconds(200), fd);
            return;
        }
        case Kind::Stall:
            while (sleepUnlessStopped(std::chrono::milliseconds(50), fd)) {
            }
            return;
        case Kind::Trickle:
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
            // The wait comes first, so the first body byte follows the headers by one interval.
            while (sleepUnlessStopped(r.interval, fd)) {
                if (!sendAll(fd, "x")) return;
                ++bytesSent_;
            }
            return;
        case Kind::Endless: {
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
            // 4000 is the chunk size in hex: 16384 body bytes are counted per chunk, without the 8
            // bytes of framing. No zero-length chunk follows, so the body never completes.
            const std::string chunk = "4000\r\n" + std::string(0x4000, 'z') + "\r\n";
            while (sendAll(fd, chunk)) bytesSent_ += 0x4000;
            return;
        }
        case Kind::Redirect: {
            const std::string head = "HTTP/1.1 302 Found\r\nLocation: " + r.location +
                                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            sendAll(fd, head);
            sleepUnlessStopped(std::chrono::milliseconds(200), fd);
            return;
        }
    }
}

}  // namespace jb::test
