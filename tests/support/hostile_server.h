#pragma once

// A loopback server that breaks HTTP on purpose: replies cut off after their headers or short of
// their Content-Length, bodies sent one byte at a time, bodies larger than any client should read.
// It speaks raw sockets so that it can send what a well-behaved HTTP library never would. Every
// request gets the scripted reply of its path; the bytes sent are counted for assertions.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QString>

namespace his::test {

struct HostileReply {
    int status = 200;
    std::string body;  // sent after the headers, all of it unless the client goes first
    // The Content-Length announced; the body's size when unset. No header at all with `unannounced`
    // (the body then ends where the connection does).
    std::optional<std::uint64_t> contentLength;
    bool unannounced = false;
    // Zeros sent after `body`, for bodies too large to hold in the test.
    std::uint64_t filler = 0;
    // The body one byte at a time with this pause before each byte.
    std::chrono::milliseconds trickle{0};
    // After the bytes, hold the connection open until the client closes it or the server stops.
    bool holdOpen = false;

    // The headers announce `length` bytes, then the connection closes.
    static HostileReply cutAfterHeaders(std::uint64_t length, int status = 200);
    // `sent` is sent, `announced` bytes are announced, then the connection closes.
    static HostileReply shortBody(std::string sent, std::uint64_t announced);
    // `body` one byte per `pause`; the connection stays open until the client ends it.
    static HostileReply trickling(std::string body, std::chrono::milliseconds pause);
    // A JSON text `{"data":"000…"}` of about `size` bytes, announced or not.
    static HostileReply oversized(std::uint64_t size, bool announced);
    // A whole reply with the body as given (no charset in its type, so bytes are not text).
    static HostileReply whole(int status, std::string body);
};

class HostileServer {
public:
    HostileServer();  // listens on 127.0.0.1 at a free port
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    QString url(const std::string& path) const { return baseUrl() + QString::fromStdString(path); }

    // The reply to every request for the path (query ignored); others get an empty 404.
    void on(const std::string& path, HostileReply reply);

    // Requests received for the path.
    int requestsTo(const std::string& path) const;
    // Bytes of the body the kernel took for sending to the client, over all requests for the path.
    std::uint64_t bodyBytesSent(const std::string& path) const;
    // Connections for the path that ended because the client closed them (rather than the server
    // having sent everything).
    int closedByClient(const std::string& path) const;

private:
    struct Counters {
        int requests = 0;
        std::uint64_t bodyBytes = 0;
        int closedByClient = 0;
    };
    void acceptLoop();
    void serve(int fd);
    // Sends all of `data` unless the client closes or the server stops; false then.
    bool sendAll(int fd, const char* data, std::size_t size, Counters* counters);
    bool stopped() const { return stopping_.load(); }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::map<std::string, HostileReply> replies_;
    std::map<std::string, Counters> counters_;
};

} // namespace his::test
