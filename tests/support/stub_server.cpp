/*
 * Runs an HTTP server on a loopback port in a thread of its own and answers from a table of
 * scripted handlers. A request is copied into a RecordedRequest, then stored and matched to a
 * route under one mutex; the handler runs after the mutex is released. Its StubReply decides
 * whether the worker waits for the destructor, sleeps, drops the socket or fills in the response.
 * Tests and server workers share the routes, recordings and flags through that mutex, so tests may
 * script and inspect the stub while requests are running.
 */
#include "support/stub_server.h"

#include <condition_variable>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

namespace his::test {
namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Finds the accepted socket of a request by its two ports and closes it unanswered.
void dropConnection(const httplib::Request& req) {
    // A client in the same process has a socket with the same two ports the other way round, so
    // both are compared. For a client on port 50000 and a stub on 8080, the accepted socket has
    // peer 50000 and local 8080.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in peer{}, local{};
        socklen_t len = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) continue;
        // getpeername overwrote the length with the size it filled in, so it is set again for the
        // next call.
        len = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) continue;
        if (ntohs(peer.sin_port) == req.remote_port && ntohs(local.sin_port) == req.local_port) {
            // Lingering for zero seconds makes the later close reset the connection. The
            // descriptor is shut down but not closed here, because the HTTP library still owns it
            // and closes it itself.
            linger hard{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

} // namespace

std::string RecordedRequest::header(const std::string& name) const {
    // recordOf() stores names in lower case, so the name asked for is lowered too. Of a header
    // sent several times, one value is returned.
    auto it = headers.find(lower(name));
    return it == headers.end() ? std::string() : it->second;
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    return headers.count(lower(name)) > 0;
}

struct StubServer::Impl {
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    Handler fallback;
    std::vector<RecordedRequest> recorded;

    bool keepParts = true;

    static RecordedRequest recordOf(const httplib::Request& req) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        // The query is cut from the raw target, so its escapes stay as sent; params holds the
        // decoded values.
        if (auto q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
        for (const auto& [k, v] : req.params) r.params.emplace(k, v);
        for (const auto& [k, v] : req.headers) r.headers.emplace(lower(k), v);
        return r;
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r = recordOf(req);
        r.body = req.body;
        for (const auto& [name, file] : req.files)
            r.parts.push_back({name, file.filename, file.content_type, file.content, file.content.size()});
        answer(req, res, std::move(r));
    }

    // The body read step by step: multipart parts are counted and, unless told otherwise, kept.
    void handleRead(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        RecordedRequest r = recordOf(req);
        bool keep;
        {
            // The flag is read once, so one setting holds for the whole upload and the mutex is
            // free while the body arrives.
            std::lock_guard lock(mutex);
            keep = keepParts;
        }
        if (req.is_multipart_form_data()) {
            reader(
                [&](const httplib::MultipartFormData& file) {
                    // Opens a new part; the chunks that follow are added to it until the next part
                    // opens. Chunks of 4096 and 100 bytes give a size of 4196.
                    r.parts.push_back({file.name, file.filename, file.content_type, {}, 0});
                    return true;
                },
                [&](const char* data, std::size_t length) {
                    if (r.parts.empty()) return true;
                    r.parts.back().size += length;
                    if (keep) r.parts.back().content.append(data, length);
                    return true;
                });
        } else {
            reader([&](const char* data, std::size_t length) {
                r.body.append(data, length);
                return true;
            });
        }
        answer(req, res, std::move(r));
    }

    void answer(const httplib::Request& req, httplib::Response& res, RecordedRequest r) {
        Handler handler;
        {
            // The request is recorded before its handler runs, so a hanging or dropped one can be
            // seen too. The handler is copied out because it may itself call on() or requests(),
            // which would deadlock on this mutex.
            std::lock_guard lock(mutex);
            recorded.push_back(r);
            auto it = routes.find({r.method, r.path});
            if (it != routes.end()) handler = it->second;
            else handler = fallback;
        }
        StubReply reply;
        if (handler) reply = handler(r);
        else reply = StubReply::json(R"({"message":"not scripted"})", 404);

        if (reply.hang) {
            std::unique_lock lock(mutex);
            // The predicate covers a stop that came before this wait began, whose notification
            // would otherwise be missed.
            stopping.wait(lock, [this] { return stopped; });
            return;
        }
        // The delay comes before the drop, so a reply can ask for both.
        if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
        if (reply.dropConnection) {
            dropConnection(req);
            return;
        }
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        res.set_content(reply.body, reply.contentType);
    }
};

StubServer::StubServer() : impl_(std::make_unique<Impl>()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
    auto& s = impl_->server;
    // One request per connection: a stopped stub never waits out a client's idle keep-alive.
    s.set_keep_alive_max_count(1);
    // A connection whose request was cancelled before it was sent holds a worker until this ends.
    s.set_keep_alive_timeout(1);
    s.set_read_timeout(1, 0);
    s.Get(".*", handler);
    // POST bodies go through a reader so that large uploads can be counted without being held; the
    // other methods get a body already read.
    s.Post(".*", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        impl_->handleRead(req, res, reader);
    });
    s.Put(".*", handler);
    s.Patch(".*", handler);
    s.Delete(".*", handler);
    s.Options(".*", handler);
    // Binding before the thread starts fixes the port for baseUrl(); the loop below then holds the
    // constructor until the server runs.
    port_ = s.bind_to_any_port("127.0.0.1");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StubServer::~StubServer() {
    {
        // Hanging workers must be released before the join below, which would otherwise wait for
        // them without end.
        std::lock_guard lock(impl_->mutex);
        impl_->stopped = true;
    }
    impl_->stopping.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

QString StubServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void StubServer::on(const std::string& method, const std::string& path, StubReply reply) {
    on(method, path, [reply](const RecordedRequest&) { return reply; });
}

void StubServer::on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    // Scripting the same method and path again replaces the earlier handler; a request that has
    // already copied the old one finishes with it.
    impl_->routes[{method, path}] = std::move(handler);
}

void StubServer::onAny(Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = std::move(handler);
}

void StubServer::keepPartContents(bool keep) {
    std::lock_guard lock(impl_->mutex);
    impl_->keepParts = keep;
}

std::vector<RecordedRequest> StubServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    // The caller gets a copy, which later requests cannot change.
    return impl_->recorded;
}

std::vector<RecordedRequest> StubServer::requestsTo(const std::string& method,
                                                    const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : impl_->recorded)
        if (r.method == method && r.path == path) out.push_back(r);
    return out;
}

std::size_t StubServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded.size();
}

void StubServer::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->recorded.clear();
}

} // namespace his::test
