#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: it binds an ephemeral port, serves each
// connection on its own thread and stops (closing every connection) when destroyed.
//
// Routes map a path to a behaviour: a fixed answer, or one of the hostile ones (never answer,
// trickle a byte at a time, send forever, redirect). Every request is counted per path.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jb::test {

class LoopbackHttpServer {
public:
    enum class Kind {
        Fixed,     ///< status, headers and body, Content-Length set
        Stall,     ///< reads the request and never answers
        Trickle,   ///< 200 without a length, then one byte every `interval`
        Endless,   ///< 200 chunked, 16 KiB chunks as fast as the peer takes them
        Redirect,  ///< 302 to `location`
    };
    struct Route {
        Kind kind = Kind::Fixed;
        int status = 200;
        std::string body;
        std::string location;
        std::string headers;  ///< extra header lines, each ending in "\r\n"
        std::chrono::milliseconds interval{1000};
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    /// "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;

    void route(const std::string& path, Route r);
    void serve(const std::string& path, std::string body, int status = 200);
    /// Requests received for a path (the query string is part of the path).
    int hits(const std::string& path) const;
    /// Bytes of bodies sent over all connections so far.
    std::uint64_t bytesSent() const { return bytesSent_.load(); }
    /// Connections whose handler is still running.
    int openConnections() const { return open_.load(); }

private:
    void acceptLoop();
    void handle(int fd);
    bool sendAll(int fd, const std::string& data);
    bool sleepUnlessStopped(std::chrono::milliseconds d, int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> bytesSent_{0};
    std::atomic<int> open_{0};
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
    std::vector<std::thread> workers_;
    std::vector<int> fds_;
    std::thread acceptor_;
};

}  // namespace jb::test
