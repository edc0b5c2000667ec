#pragma once

// A loopback stand-in for the hospital server, the ERP relay and the workstation services.
// Replies are scripted per method and path; every request is recorded for assertions.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QString>

namespace his::test {

struct RecordedRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // raw query text, without "?"
    std::multimap<std::string, std::string> params;
    std::multimap<std::string, std::string> headers;  // names in lower case
    std::string body;
    struct Part {
        std::string name, filename, contentType, content;
        std::size_t size = 0;  // bytes received, also when the content was not kept
    };
    std::vector<Part> parts;  // multipart form data

    std::string header(const std::string& name) const;  // "" when absent
    bool hasHeader(const std::string& name) const;
};

struct StubReply {
    int status = 200;
    std::string body;
    // With a charset the stub's own HTTP library sends the body as it stands instead of compressing
    // it, which cost more than the test around it.
    std::string contentType = "application/json; charset=utf-8";
    std::multimap<std::string, std::string> headers;
    std::chrono::milliseconds delay{0};
    bool dropConnection = false;  // close the connection without answering
    bool hang = false;            // read the request, then never answer while the stub runs

    static StubReply json(std::string body, int status = 200) {
        StubReply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    static StubReply hangs() {
        StubReply r;
        r.hang = true;
        return r;
    }
};

class StubServer {
public:
    using Handler = std::function<StubReply(const RecordedRequest&)>;

    StubServer();  // listens on 127.0.0.1 at a free port
    ~StubServer();
    StubServer(const StubServer&) = delete;
    StubServer& operator=(const StubServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // Scripts the reply of one method and path (query ignored). Unscripted requests get 404.
    void on(const std::string& method, const std::string& path, StubReply reply);
    void on(const std::string& method, const std::string& path, Handler handler);
    // Replies to every request not scripted otherwise.
    void onAny(Handler handler);

    // Whether the parts of multipart requests keep their content (the default) or only count
    // their bytes, so a large upload does not sit in the test's memory.
    void keepPartContents(bool keep);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const;
    std::size_t requestCount() const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

} // namespace his::test
