#include "core/net/endpoint.h"

#include "core/base/date_time.h"
#include "core/store/env.h"

namespace his {
namespace {

// Marks an address that carries an empty path argument.
constexpr std::string_view kEndpointUnusable = "\x01unusable\x01";

std::string endpointEncode(const std::string& text) {
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

void endpointReplaceAll(std::string& text, std::string_view what, const std::string& by) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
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
    for (std::size_t i = 0; i < pathTemplate.size(); ++i) {
        if (pathTemplate[i] == '{' && i + 1 < pathTemplate.size() && pathTemplate[i + 1] == '}' &&
            arg != segments.end()) {
            if (arg->text.empty()) return std::string(kEndpointUnusable);
            out += endpointEncode(arg->text);
            ++arg;
            ++i;
        } else {
            out += pathTemplate[i];
        }
    }
    return out;
}

std::string withQuery(std::string pathTemplate,
                      std::initializer_list<std::pair<std::string_view, UrlArg>> params) {
    if (pathTemplate == kEndpointUnusable) return pathTemplate;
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
    const std::string base = Env::value("BASE_URL", std::string(kDefaultBaseUrl));
    if (pathTemplate == kEndpointUnusable) return {};
    std::string text(pathTemplate);
    endpointReplaceAll(text, "BASE_URL", base);
    endpointReplaceAll(text, "BASE_EBARIMT_URL", Env::value("BASE_EBARIMT_URL", std::string(kDefaultEbarimtUrl)));
    endpointReplaceAll(text, "BASE_SLIP_URL",
                       Env::value("BASE_SLIP_URL", std::string(kDefaultBaseUrl) + "/slip"));
    return QUrl(QString::fromStdString(text), QUrl::StrictMode);
}

} // namespace his
