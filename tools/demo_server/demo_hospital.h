#pragma once

// The sample hospital behind qorvane-demo-server: the routes of routes.json answering the
// workstation's calls from the records of DemoData. Writes are checked as the hospital server
// checks them (a missing required key answers 400 with a message), change the records, and are
// kept in the store: in memory for the run, or in a SQLite file that later runs read again.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "demo_data.h"

namespace his::demo {

class DemoStore;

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

// What an action is given: the route's line, the path's parameters, the request and its body,
// and the signed-in user's entry of session.json (null without a valid token).
struct DemoCall {
    DemoData& data;
    const Json& spec;
    const std::map<std::string, std::string>& params;
    const DemoRequest& request;
    const Json& body;
    const Json* user;

    // A path parameter, "" when the route has none of that name.
    std::string param(const std::string& key) const;
    // The body's value at a key, null when absent (or the body is no object).
    Json field(const std::string& key) const;
    // The signed-in user's practitioner id, "" when none.
    std::string practitionerId() const;
};

using DemoAction = std::function<DemoReply(DemoCall&)>;
using DemoActions = std::map<std::string, DemoAction>;

// The answers of the desks' records, by the action names routes.json gives them.
void addClinicActions(DemoActions& actions);   // registration, bookings, visits, the record's forms
void addLabActions(DemoActions& actions);      // orders, specimens, results
void addBillingActions(DemoActions& actions);  // invoices, payments, e-receipts
void addMessagingActions(DemoActions& actions); // the ERP's channel messages
void addPharmacyActions(DemoActions& actions);  // the wards' drug-order collections
// The ERP's own web address: the partners' pictures "/mail/channel/{c}/partner/{p}/avatar_128".
DemoReply erpWebReply(DemoData& data, const std::string& path);

// A reply of the value, or of {"message": text} with the status.
DemoReply jsonReply(const Json& value, int status = 200);
DemoReply errorReply(int status, const std::string& message);

class DemoHospital {
public:
    struct Options {
        std::string seed;   // the data folder (assets/demo)
        std::string store;  // the store's folder; "" keeps the writes in memory for the run
        bool reset = false; // forget what the store kept before
    };
    DemoHospital();
    ~DemoHospital();

    // Reads the data files and opens the store; false with a message when a file cannot be read,
    // routes.json is missing or the store cannot be opened.
    bool open(const Options& options, std::string* error);
    // The data folder with the writes in memory.
    bool load(const std::string& folder, std::string* error) { return open(Options{folder, {}, false}, error); }

    DemoReply handle(const DemoRequest& request);
    // A request to the ERP's web address (served on a port of its own).
    DemoReply handleErpWeb(const std::string& path);

    // The sign-in names and passwords of the sample staff, for the start-up lines.
    std::vector<std::pair<std::string, std::string>> demoUsers() const;
    // A data file as the routes see it (dates filled in, writes applied); null when there is none.
    Json file(const std::string& name) const;
    // The store's file, "" when the writes are kept in memory.
    std::string storePath() const;
    // Seconds since the epoch used for today's dates and token times; the real clock by default.
    void setNow(long long seconds) { data_.setNow(seconds); }
    // The server's own address ("http://127.0.0.1:8080"), written where the data says "{{origin}}".
    void setOrigin(std::string origin) { origin_ = std::move(origin); }

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;  // "{name}" takes one segment, a last "*" the rest
        Json spec;
        std::string text;
    };

    DemoReply answer(const Route& route, const std::map<std::string, std::string>& params, const DemoRequest& request,
                     const Json& body);
    void addBaseActions();
    const Json* userOf(const std::string& authorization) const;
    Json login(const Json& body, int& status);
    DemoReply erpCall(DemoCall& call);
    Json registerNumber(const Json& body) const;
    // The reply text of a value with "{{origin}}" filled in.
    std::string replyText(const Json& value) const;

    DemoData data_;
    std::unique_ptr<DemoStore> store_;
    std::vector<Route> routes_;
    DemoActions actions_;
    std::string origin_;
    std::mutex mutex_;
};

// A path is refused before any route is looked at when it holds "..", a backslash, a NUL or a
// percent-encoded dot or slash.
bool pathRefused(const std::string& path);

// The keys of `required` (slash paths) the body lacks or holds empty; an empty list when it has
// them all.
std::vector<std::string> missingKeys(const Json& body, const Json& required);

} // namespace his::demo
