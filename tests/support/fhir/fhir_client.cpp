/*
 * Turns each call into one blocking HTTP request to the loopback server and hands back its status
 * and body. The get, post, put and remove calls return whatever came, a refusal included; create,
 * update and read are built on them and throw FhirRefused for a status outside 200 to 299. A
 * search goes through get as well, following the pages' next links until there is none or the
 * limit is reached. Query text is percent-encoded here, while a path given to get, post or put is
 * not.
 */
#include "support/fhir/fhir_client.h"

#include <httplib.h>

#include "core/base/json_parse.h"

namespace his::test {
namespace {

constexpr const char* kFhirType = "application/fhir+json";
// Ends a search whose next links run in a circle: the 1001st page throws before it is asked for.
constexpr int kPageLimit = 1000;

// Works byte by byte, so UTF-8 text comes out as one escape per byte. The byte must be unsigned: a
// negative char would break both isalnum and the index c >> 4. For '|' (0x7C) the halves 7 and 12
// give "%7C".
std::string percentEncoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

FhirAnswer answerOf(const httplib::Result& result) {
    FhirAnswer answer;
    // Without a response the status stays 0, which ok() counts as a failure, so create, update and
    // read then throw too.
    if (!result) return answer;
    answer.status = result->status;
    answer.body = result->body;
    return answer;
}

httplib::Client clientFor(int port) {
    // A new client for each call leaves no connection shared between threads.
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(20, 0);
    return client;
}

// The outcome's texts, or the body itself when it is none.
std::string outcomeText(const std::string& body) {
    const JsonParsed parsed = parseJsonLimited(body);
    if (!parsed.value.is_object() || parsed.value.value("resourceType", "") != "OperationOutcome") return body;
    std::string out;
    for (const Json& issue : parsed.value.value("issue", Json::array())) {
        std::string text = issue.value("diagnostics", "");
        // An issue with no diagnostics falls back to its details.text; with neither it adds an
        // empty text.
        if (text.empty() && issue.contains("details")) text = issue["details"].value("text", "");
        if (!out.empty()) out += "; ";
        out += text;
    }
    return out;
}

} // namespace

std::string fhirQueryText(const FhirParams& params) {
    std::string out;
    for (const auto& [name, value] : params) {
        if (!out.empty()) out += '&';
        out += percentEncoded(name) + "=" + percentEncoded(value);
    }
    return out;
}

Json FhirAnswer::json() const {
    const JsonParsed parsed = parseJsonLimited(body);
    return parsed.value.is_discarded() ? Json() : parsed.value;
}

FhirRefused::FhirRefused(int status, const std::string& body)
    : std::runtime_error("FHIR server answered " + std::to_string(status) + ": " + outcomeText(body)), status(status) {}

FhirAnswer FhirClient::get(const std::string& path) const {
    auto client = clientFor(port_);
    return answerOf(client.Get("/fhir/" + path));
}

FhirAnswer FhirClient::post(const std::string& path, const Json& body) const {
    auto client = clientFor(port_);
    return answerOf(client.Post("/fhir/" + path, body.dump(), kFhirType));
}

FhirAnswer FhirClient::put(const std::string& path, const Json& body) const {
    auto client = clientFor(port_);
    return answerOf(client.Put("/fhir/" + path, body.dump(), kFhirType));
}

FhirAnswer FhirClient::remove(const std::string& type, const std::string& id) const {
    auto client = clientFor(port_);
    return answerOf(client.Delete("/fhir/" + type + "/" + percentEncoded(id)));
}

Json FhirClient::create(const Json& resource) const {
    const FhirAnswer answer = post(resource.value("resourceType", ""), resource);
    if (!answer.ok()) throw FhirRefused(answer.status, answer.body);
    return answer.json();
}

Json FhirClient::update(const Json& resource) const {
    const FhirAnswer answer = put(referenceOf(resource), resource);
    if (!answer.ok()) throw FhirRefused(answer.status, answer.body);
    return answer.json();
}

Json FhirClient::read(const std::string& type, const std::string& id) const {
    const FhirAnswer answer = get(type + "/" + percentEncoded(id));
    if (!answer.ok()) throw FhirRefused(answer.status, answer.body);
    return answer.json();
}

FhirClient::Found FhirClient::search(const std::string& type, const FhirParams& params, std::size_t limit) const {
    Found found;
    // Next links are absolute while get takes a path under "/fhir/", so this prefix is checked and
    // then cut off.
    const std::string own = "http://127.0.0.1:" + std::to_string(port_) + "/fhir/";
    std::string path = type + (params.empty() ? "" : "?" + fhirQueryText(params));
    // The limit is tested before each request, so a limit of 0 asks the server for nothing.
    while (!path.empty() && found.resources.size() < limit) {
        if (++found.pages > kPageLimit) throw std::runtime_error("FHIR search " + type + ": more than 1000 pages");
        const FhirAnswer answer = get(path);
        if (!answer.ok()) throw FhirRefused(answer.status, answer.body);
        const Json bundle = answer.json();
        if (bundle.value("resourceType", "") != "Bundle") throw std::runtime_error("FHIR search " + type + ": no Bundle");
        if (bundle.contains("total") && bundle["total"].is_number_integer()) found.total = bundle["total"].get<long long>();
        for (const Json& entry : bundle.value("entry", Json::array())) {
            if (found.resources.size() == limit) break;
            if (entry.contains("resource")) found.resources.push_back(entry["resource"]);
        }
        // Cleared before the links are looked at: a page without a next link leaves it empty and
        // ends the loop.
        path.clear();
        for (const Json& link : bundle.value("link", Json::array())) {
            if (link.value("relation", "") != "next") continue;
            const std::string next = link.value("url", "");
            // Only pages of this server are followed.
            if (next.rfind(own, 0) != 0) throw std::runtime_error("FHIR search " + type + ": a next link elsewhere: " + next);
            path = next.substr(own.size());
        }
    }
    return found;
}

std::string referenceOf(const Json& resource) {
    return resource.value("resourceType", "") + "/" + resource.value("id", "");
}

} // namespace his::test
