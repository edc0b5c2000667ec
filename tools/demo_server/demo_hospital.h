#pragma once

// The sample hospital behind qorvane-demo-server: the data files of one folder held in memory,
// and the routes of routes.json answering the workstation's calls from them. Writes change the
// records in memory only, so what a user registers shows in the lists until the process ends.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace his::demo {

using Json = nlohmann::ordered_json;

struct DemoRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // raw, without "?"
    std::string body;
    std::string authorization;  // the "Authorization" header
};

struct DemoReply {
    int status = 200;
    std::string body;
    std::string route;  // the route that answered ("" when none did)
};

class DemoHospital {
public:
    // Reads every "*.json" directly inside the folder; false with a message when one cannot be
    // read, or routes.json is missing.
    bool load(const std::string& folder, std::string* error);

    DemoReply handle(const DemoRequest& request);

    // The sign-in names and passwords of the sample staff, for the start-up lines.
    std::vector<std::pair<std::string, std::string>> demoUsers() const;
    // A data file as the routes see it (dates filled in); null when there is none.
    Json file(const std::string& name) const;
    // Seconds since the epoch used for today's dates and token times; the real clock by default.
    void setNow(long long seconds) { now_ = seconds; }
    // The server's own address ("http://127.0.0.1:8080"), written where the data says "{{origin}}".
    void setOrigin(std::string origin) { origin_ = std::move(origin); }

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;  // "{name}" takes one segment, a last "*" the rest
        Json spec;
        std::string text;
    };
    using Params = std::map<std::string, std::string>;

    DemoReply answer(const Route& route, const Params& params, const DemoRequest& request, const Json& body);
    Json& collection(const std::string& name);
    Json search(const Json& spec, const Json& body);
    Json* findById(const std::string& collection, const std::string& id);
    Json login(const Json& body, int& status);
    Json erpCall(const Json& spec, const Json& body);
    Json userInfo(const std::string& authorization);
    Json registerNumber(const Json& body) const;
    std::string today() const;
    std::string nowText() const;
    long long now() const;
    std::string nextId(const std::string& collection);
    // The reply text of a value with "{{origin}}" filled in.
    std::string replyText(const Json& value) const;

    std::map<std::string, Json> files_;  // file name without ".json" -> contents
    std::vector<Route> routes_;
    std::map<std::string, int> counters_;
    long long now_ = 0;
    std::string origin_;
    std::mutex mutex_;
};

// A path is refused before any route is looked at when it holds "..", a backslash, a NUL or a
// percent-encoded dot or slash.
bool pathRefused(const std::string& path);

} // namespace his::demo
