/*
 * Answers HTTP requests on loopback with replies that may break off, trickle or run very long, and
 * records how clients took them. One thread accepts connections and gives each to its own worker,
 * which reads a single request, copies the reply set for its path, sends it and closes. Replies
 * may be set and counters read while workers run, so the reply table, counters and worker list
 * share one mutex. Waiting is cut into short polls or sleeps with a look at the stop flag between
 * them, which lets the destructor join the threads.
 */
#include "support/hostile_server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace his::test {
namespace {

constexpr int kPollMs = 20;
// A small send buffer keeps the bytes counted as sent close to what the client has taken.
constexpr int kSendBuffer = 16 * 1024;

const char* reasonOf(int status) {
    switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
std::string lowerCase(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// The body stays empty, so a length of 100 announces 100 bytes and the connection closes after
// none.
HostileReply HostileReply::cutAfterHeaders(std::uint64_t length, int status) {
    HostileReply r;
    r.status = status;
    r.contentLength = length;
    return r;
}

HostileReply HostileReply::shortBody(std::string sent, std::uint64_t announced) {
    HostileReply r;
    r.body = std::move(sent);
    r.contentLength = announced;
    return r;
}

HostileReply HostileReply::trickling(std::string body, std::chrono::milliseconds pause) {
    HostileReply r;
    r.body = std::move(body);
    r.trickle = pause;
    r.holdOpen = true;
    return r;
}

// The JSON string is opened but not closed. The opening counts towards the size: it is 9 bytes, so
// a size of 1000 leaves 991 of filler. A size below 9 still sends the whole opening.
HostileReply HostileReply::oversized(std::uint64_t size, bool announced) {
    HostileReply r;
    r.body = R"({"data":")";
    r.filler = size > r.body.size() ? size - r.body.size() : 0;
    r.unannounced = !announced;
    return r;
}

HostileReply HostileReply::whole(int status, std::string body) {
    HostileReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

HostileServer::HostileServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("hostile server: no socket");
    const int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0)
        throw std::runtime_error("hostile server: cannot listen");
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, since the loop uses the listener as soon as it runs.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HostileServer::~HostileServer() {
    stopping_ = true;
    // Joined before the listener closes, because the loop still polls it; afterwards no new worker
    // can appear.
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listener_);
    std::vector<std::thread> workers;
    {
        // The workers are taken out under the lock but joined without it, since a worker needs the
        // same mutex to finish its counting.
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers)
        if (w.joinable()) w.join();
}

QString HostileServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void HostileServer::on(const std::string& path, HostileReply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

int HostileServer::requestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = counters_.find(path);
    return it == counters_.end() ? 0 : it->second.requests;
}

// Counts what the socket accepted, headers left out, so it can run ahead of what the client has
// read.
std::uint64_t HostileServer::bodyBytesSent(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = counters_.find(path);
    return it == counters_.end() ? 0 : it->second.bodyBytes;
}

int HostileServer::closedByClient(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = counters_.find(path);
    return it == counters_.end() ? 0 : it->second.closedByClient;
}

void HostileServer::acceptLoop() {
    while (!stopped()) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
        std::lock_guard lock(mutex_);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

// Sends piece by piece, as one send may take only part. False means the server is stopping or the
// connection failed; only the failure counts as closed by the client, and only when counters are
// given.
bool HostileServer::sendAll(int fd, const char* data, std::size_t size, Counters* counters) {
    while (size > 0) {
        if (stopped()) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            if (counters) {
                std::lock_guard lock(mutex_);
                ++counters->closedByClient;
            }
            return false;
        }
        if (counters) {
            std::lock_guard lock(mutex_);
            counters->bodyBytes += std::uint64_t(n);
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

void HostileServer::serve(int fd) {
    // The request: its head, then as much body as it announces (read and dropped).
    std::string request;
    std::size_t headEnd = std::string::npos;
    char buffer[8192];
    while (headEnd == std::string::npos && !stopped()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, std::size_t(n));
        // Searches everything read so far, so a blank line split across two reads is still found.
        headEnd = request.find("\r\n\r\n");
    }
    if (headEnd == std::string::npos) {
        ::close(fd);
        return;
    }
    const std::string head = lowerCase(request.substr(0, headEnd));
    std::size_t bodyLength = 0;
    // The leading line break ties the match to the start of a header line; 17 is the length of the
    // text searched for.
    if (const auto at = head.find("\r\ncontent-length:"); at != std::string::npos)
        bodyLength = std::size_t(std::strtoull(head.c_str() + at + 17, nullptr, 10));
    // The 4 is the blank line after the head. With the head ending at 100 and 110 bytes read, 6
    // body bytes are already here.
    while (request.size() - headEnd - 4 < bodyLength && !stopped()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, std::size_t(n));
    }
    // Cut from the request as it came, not the lowered head, so paths keep their case. "GET /a?x=1
    // HTTP/1.1" gives "/a".
    const std::size_t targetStart = request.find(' ') + 1;
    const std::size_t targetEnd = request.find(' ', targetStart);
    std::string path = request.substr(targetStart, targetEnd - targetStart);
    if (const auto q = path.find('?'); q != std::string::npos) path.resize(q);

    HostileReply reply;
    Counters* counters = nullptr;
    {
        std::lock_guard lock(mutex_);
        const auto it = replies_.find(path);
        reply = it != replies_.end() ? it->second : HostileReply::whole(404, "");
        counters = &counters_[path];  // map nodes stay where they are
        ++counters->requests;
    }

    std::string headers = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\n";
    headers += "Content-Type: application/json\r\nConnection: close\r\n";
    // Without a length, the client can tell the end of the body only by the close.
    if (!reply.unannounced)
        headers += "Content-Length: " + std::to_string(reply.contentLength.value_or(reply.body.size() + reply.filler)) + "\r\n";
    headers += "\r\n";
    bool open = sendAll(fd, headers.data(), headers.size(), nullptr);
    if (open && reply.trickle.count() > 0) {
        for (std::size_t i = 0; open && i < reply.body.size(); ++i) {
            // Each byte, the first included, waits the full pause, slept in slices of at most 5 ms
            // so that stopping is noticed.
            const auto until = std::chrono::steady_clock::now() + reply.trickle;
            while (!stopped() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(reply.trickle, std::chrono::milliseconds(5)));
            open = sendAll(fd, reply.body.data() + i, 1, counters);
        }
    } else if (open) {
        open = sendAll(fd, reply.body.data(), reply.body.size(), counters);
        // One block is sent repeatedly, so a huge reply needs little memory. Filler of 150000 goes
        // out as 65536, 65536 and 18928.
        const std::string zeros(64 * 1024, '0');
        for (std::uint64_t left = reply.filler; open && left > 0;) {
            const std::size_t step = std::size_t(std::min<std::uint64_t>(left, zeros.size()));
            open = sendAll(fd, zeros.data(), step, counters);
            left -= step;
        }
    }
    // Holding on: the client's close shows as the end of its stream.
    while (open && reply.holdOpen && !stopped()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        // Further bytes from the client are dropped and the wait goes on. A close already counted
        // while sending left open false, so it isn't counted twice.
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0) {
            std::lock_guard lock(mutex_);
            ++counters->closedByClient;
            break;
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace his::test
