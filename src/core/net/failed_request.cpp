/*
 * Keeps an unsent write as a record that can be stored as JSON, read back and aimed at a server
 * again. create() stamps the id, toJson() and fromJson() carry the record through storage, and
 * resendUrl() rebuilds the address. Reading back takes the request type from the body's own
 * "requestType" marker, so the body has to be read before the type.
 */
#include "core/net/failed_request.h"

#include "core/base/record.h"
#include "core/base/clock.h"

namespace his {
namespace {
// A missing key or a value that is not a string reads as "", so such a field does not throw here.
std::string failedRequestText(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
} // namespace

FailedRequest FailedRequest::create(std::string method, QUrl url, Json body, RequestType type) {
    // Milliseconds, bumped past the last id handed out so two captures never share a key.
    static std::int64_t lastId = 0;
    std::int64_t id = Clock::now().toEpochMicros() / 1000;
    // Also covers a clock set back: with 5000 as the last id and a clock at 4990, the new id is
    // 5001.
    if (id <= lastId) id = lastId + 1;
    lastId = id;
    FailedRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    r.body = std::move(body);
    r.requestType = type;
    r.id = std::to_string(id);
    return r;
}

FailedRequest FailedRequest::fromJson(const Json& json) {
    if (!json.is_object()) throw RecordReadError("FailedRequest", "", "object", "other");
    FailedRequest r;
    r.method = failedRequestText(json, "method");
    r.url = QUrl(QString::fromStdString(failedRequestText(json, "url")));
    // Anything but an object leaves the body unset, and then there is no marker to take the type
    // from.
    if (const auto b = json.find("body"); b != json.end() && b->is_object()) r.body = *b;
    if (const auto c = json.find("retryCount"); c != json.end() && c->is_number_integer())
        r.retryCount = c->get<int>();
    const std::string typeName = r.body ? failedRequestText(*r.body, "requestType") : std::string();
    const auto type = requestTypeFromString(typeName);
    if (!type) throw RecordReadError("FailedRequest", "body.requestType", "request type", typeName);
    r.requestType = *type;
    r.id = failedRequestText(json, "id");
    return r;
}

Json FailedRequest::toJson() const {
    Json out = Json::object();
    out["method"] = method;
    out["url"] = url.toString(QUrl::FullyEncoded).toStdString();
    out["body"] = body ? *body : Json();
    out["retryCount"] = retryCount;
    out["type"] = std::string(requestTypeName(requestType));
    out["id"] = id;
    return out;
}

std::string FailedRequest::title() const {
    if (requestType != RequestType::patientCreate || !body) return "";
    return failedRequestText(*body, "lastName") + " " + failedRequestText(*body, "firstName");
}

QUrl FailedRequest::resendUrl(const QUrl& server) const {
    QString serverPath = server.path(QUrl::FullyEncoded);
    // Without this, a server path "/api/" put before "/v1/x" would give a double slash.
    if (serverPath.endsWith('/')) serverPath.chop(1);
    QString path = url.path(QUrl::FullyEncoded);
    // For server path "/api", a stored "/api/v1/x" is cut to "/v1/x" and joined again as
    // "/api/v1/x"; a stored "/v1/x" is kept whole and gives the same result.
    if (!serverPath.isEmpty() && path.startsWith(serverPath)) path = path.mid(serverPath.size());
    QUrl out = server;
    // The path is already percent-encoded; the default decoded mode would encode its percent signs
    // a second time.
    out.setPath(serverPath + path, QUrl::StrictMode);
    out.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return out;
}

} // namespace his
