/*
 * Builds request addresses in steps: a template's placeholders are filled, query parameters may be
 * appended, and the leading base word is swapped for a configured address before parsing. A path
 * argument that cannot be used turns the whole text into a marker, which passes through the later
 * steps and ends as an empty QUrl.
 */
#include "core/net/endpoint.h"

#include "core/base/date_time.h"
#include "core/store/env.h"

namespace his {
namespace {

// Marks an address that carries an empty path argument.
constexpr std::string_view kEndpointUnusable = "\x01unusable\x01";

std::string endpointEncode(const std::string& text) {
    // Encodes "/" as %2F and "?" as %3F, so an argument cannot add a segment or start a query.
    // Dots stay unencoded, which is why endpoint checks for them itself.
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

// The template's leading placeholder replaced by its address; an argument further on that
// happens to hold a placeholder's word stays as it is.
void endpointReplaceLeading(std::string& text, std::string_view what, const std::string& by) {
    if (text.starts_with(what)) text.replace(0, what.size(), by);
}

} // namespace

UrlArg::UrlArg(const DateTime& day) : text(day.toDateString()) {}

std::string endpoint(std::string_view pathTemplate, std::initializer_list<UrlArg> segments) {
    return endpoint(pathTemplate, std::vector<UrlArg>(segments));
}

std::string endpoint(std::string_view pathTemplate, const std::vector<UrlArg>& segments) {
    std::string out;
    out.reserve(pathTemplate.size() + 32);
    auto arg = segments.begin();
    bool inQuery = false;
    for (std::size_t i = 0; i < pathTemplate.size(); ++i) {
        // Once the arguments run out, a remaining "{}" is copied as it stands.
        if (pathTemplate[i] == '{' && i + 1 < pathTemplate.size() && pathTemplate[i + 1] == '}' &&
            arg != segments.end()) {
            // "." and ".." would name another path once the address is resolved; a query value
            // may be anything, empty included.
            if (!inQuery && (arg->text.empty() || arg->text == "." || arg->text == ".."))
                return std::string(kEndpointUnusable);
            out += endpointEncode(arg->text);
            ++arg;
            ++i;
        } else {
            // Only the template's own "?" counts: "BASE_URL/file/{}?description={}" with "a b" and
            // "" gives "BASE_URL/file/a%20b?description=".
            inQuery = inQuery || pathTemplate[i] == '?';
            out += pathTemplate[i];
        }
    }
    return out;
}

std::string withQuery(std::string pathTemplate,
                      std::initializer_list<std::pair<std::string_view, UrlArg>> params) {
    // Appending anything would break the exact comparison in resolveEndpoint.
    if (pathTemplate == kEndpointUnusable) return pathTemplate;
    // "x?a=1" with b=2 becomes "x?a=1&b=2".
    char separator = pathTemplate.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [key, value] : params) {
        pathTemplate += separator;
        pathTemplate += endpointEncode(std::string(key));
        pathTemplate += '=';
        pathTemplate += endpointEncode(value.text);
        separator = '&';
    }
    return pathTemplate;
}

QUrl resolveEndpoint(std::string_view pathTemplate) {
    // Read ahead of the marker check, so an environment error surfaces for unusable addresses too.
    const std::string base = Env::value("BASE_URL", std::string(kDefaultBaseUrl));
    if (pathTemplate == kEndpointUnusable) return {};
    std::string text(pathTemplate);
    endpointReplaceLeading(text, "BASE_URL", base);
    endpointReplaceLeading(text, "BASE_EBARIMT_URL", Env::value("BASE_EBARIMT_URL", std::string(kDefaultEbarimtUrl)));
    endpointReplaceLeading(text, "BASE_SLIP_URL", Env::value("BASE_SLIP_URL", std::string(kDefaultBaseUrl) + "/slip"));
    // Strict parsing makes a malformed address invalid instead of repairing it.
    return QUrl(QString::fromStdString(text), QUrl::StrictMode);
}

} // namespace his
