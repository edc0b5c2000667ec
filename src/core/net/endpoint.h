#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QUrl>

namespace his {

class DateTime;

// One value that goes into an address: text or a number, percent-encoded where it lands.
struct UrlArg {
    std::string text;
    UrlArg(std::string_view v) : text(v) {}
    UrlArg(const std::string& v) : text(v) {}
    UrlArg(const char* v) : text(v ? v : "") {}
    UrlArg(std::int64_t v) : text(std::to_string(v)) {}
    UrlArg(int v) : text(std::to_string(v)) {}
    UrlArg(const DateTime& day);  // written as its date, "yyyy-MM-dd"
};

// "BASE_URL/main/patient/{}/visit" with each "{}" replaced, in order, by its argument as one
// percent-encoded path segment. An empty, "." or ".." argument makes the whole address unusable,
// so a request built from it fails instead of reaching another endpoint. A "{}" after the "?"
// ("BASE_URL/file/{}?description={}") takes its argument as one percent-encoded query value,
// which may be empty.
std::string endpoint(std::string_view pathTemplate, std::initializer_list<UrlArg> segments);
std::string endpoint(std::string_view pathTemplate, const std::vector<UrlArg>& segments);

// The template followed by "?k=v&..." with keys and values percent-encoded; an empty value is
// sent as an empty value.
std::string withQuery(std::string pathTemplate,
                      std::initializer_list<std::pair<std::string_view, UrlArg>> params);

// Replaces the leading "BASE_URL", "BASE_EBARIMT_URL" or "BASE_SLIP_URL" by its configured address
// (built-in defaults where the environment lacks them) and parses the result. Throws the
// environment's not-loaded error before the environment is read. An address built from an empty
// argument comes back invalid.
QUrl resolveEndpoint(std::string_view pathTemplate);

// The built-in addresses used where the environment has no value.
inline constexpr std::string_view kDefaultBaseUrl = "https://localhost:8443";
inline constexpr std::string_view kDefaultEbarimtUrl = "http://localhost:9696";

} // namespace his
