#include "core/net/crud.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <QCoroNetworkReply>

#include "core/net/crud_context.h"
#include "core/net/crud_error.h"
#include "core/net/crud_helper.h"
#include "core/base/map_extensions.h"
#include "core/base/json_text.h"
#include "core/base/clock.h"
#include "core/base/log.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace crud_detail {

struct ReplyDeleter {
    void operator()(QNetworkReply* r) const { r->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == "https" ? 443 : 80) == b.port(b.scheme() == "https" ? 443 : 80);
}

// A failure reported by the HTTP client without a reply.
CrudErrorType crudErrorOfReply(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::HostNotFoundError: return CrudErrorType::wrongUrl;
    case QNetworkReply::TimeoutError: return CrudErrorType::connectionTimedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError: return CrudErrorType::noConnectionFromServer;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError: return CrudErrorType::noInternet;
    case QNetworkReply::OperationCanceledError: return CrudErrorType::other;
    default: return CrudErrorType::networkError;
    }
}

bool isConnectionKind(CrudErrorType t) {
    return t == CrudErrorType::wrongUrl || t == CrudErrorType::connectionTimedOut ||
           t == CrudErrorType::noConnectionFromServer;
}

std::optional<std::string> decodeUtf8Strict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text.toStdString();
}

// Scheme, host, port and path, with device tokens hidden.
std::string crudLogPath(const QUrl& url) {
    QString path = url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                QUrl::FullyEncoded);
    const QString marker = QStringLiteral("/device-token/");
    if (const int at = path.indexOf(marker); at >= 0) {
        const int start = at + marker.size();
        int end = path.indexOf('/', start);
        if (end < 0) end = path.size();
        path.replace(start, end - start, QStringLiteral("***"));
    }
    return path.toStdString();
}

std::string crudStringOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : textForm(*it);
}

// Qt fills in its own program name for an empty User-Agent; a blank goes out as an empty value.
const QByteArray kEmptyUserAgent(" ");

// The top-level keys the answer reads ("message", "validation", "errors", "error"); the rest of a
// large reply is skipped while parsing instead of being built.
Json crudReplyHead(const std::string& text) {
    const Json::parser_callback_t keep = [](int depth, Json::parse_event_t event, Json& parsed) {
        if (event != Json::parse_event_t::key || depth != 1) return true;
        const auto& key = parsed.get_ref<const std::string&>();
        return key == "message" || key == "validation" || key == "errors" || key == "error";
    };
    return Json::parse(text, keep, false);
}

void applyHeaders(QNetworkRequest& request, const HeaderList& headers) {
    for (const auto& [name, value] : headers) {
        const QByteArray v = name == "User-Agent" && value.empty() ? kEmptyUserAgent
                                                                    : QByteArray::fromStdString(value);
        request.setRawHeader(QByteArray::fromStdString(name), v);
    }
}

} // namespace crud_detail
using namespace crud_detail;

QNetworkAccessManager& Crud::network() {
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager();
        // A redirect never leaves the origin that was asked, so session headers stay home.
        m->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        return m;
    }();
    return *manager;
}

HeaderList Crud::getDefaultHeader() {
    HeaderList headers{{"Content-Type", "application/json"}, {"User-Agent", ""}};
    if (auto token = crud_context::token(); token && !token->empty())
        headers.emplace_back("Authorization", "Bearer " + *token);
    if (auto tenant = crud_context::tenantId(); tenant && !tenant->empty())
        headers.emplace_back("X-Tenant-Id", *tenant);
    return headers;
}

QCoro::Task<ResponseHelper<>> Crud::baseRequest(std::string method, QUrl url, RequestBody body,
                                                std::optional<std::string> box, bool withAuth) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    int status = 999;
    std::optional<std::string> replyText;
    std::optional<CrudErrorType> kind;
    std::optional<std::string> errorText;
    bool fromBox = false;

    // Session headers only ever go to the configured hospital server.
    HeaderList headers = getDefaultHeader();
    const bool home = sameOrigin(url, crud_context::hospitalServer());
    std::erase_if(headers, [&](const auto& h) {
        if (h.first == "Authorization") return !withAuth || !home;
        if (h.first == "X-Tenant-Id") return !home;
        return false;
    });

    QByteArray payload;
    bool hasPayload = false;
    if (const auto* json = std::get_if<Json>(&body)) {
        if (json->is_object() || json->is_array()) {
            try {
                payload = QByteArray::fromStdString(json->dump());
                hasPayload = true;
            } catch (const std::exception& e) {
                kind = CrudErrorType::other;
                errorText = e.what();
            }
        } else if (!json->is_null()) {
            kind = CrudErrorType::argumentError;
            errorText = "Invalid request body \"" + textForm(*json) + "\".";
        }
    } else if (const auto* bytes = std::get_if<QByteArray>(&body)) {
        payload = *bytes;
        hasPayload = true;
    }
    if (!kind && (!url.isValid() || url.host().isEmpty())) {
        kind = CrudErrorType::argumentError;
        errorText = "Invalid request address \"" + url.toString().toStdString() + "\".";
    }

    if (!kind) {
        QNetworkRequest request(url);
        applyHeaders(request, headers);
        // A write without a body still says so; servers otherwise wait for one.
        if (!hasPayload && method != "GET" && method != "HEAD")
            request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        const QByteArray verb = QByteArray::fromStdString(method);
        ReplyPtr reply(hasPayload ? network().sendCustomRequest(request, verb, payload)
                                  : network().sendCustomRequest(request, verb));
        co_await reply.get();
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (code.isValid()) {
            const QByteArray bytes = reply->readAll();
            if (auto text = decodeUtf8Strict(bytes)) {
                replyText = std::move(*text);
                status = code.toInt();
            } else {
                kind = CrudErrorType::other;
                errorText = "FormatException: the reply is not valid UTF-8";
            }
        } else {
            kind = crudErrorOfReply(reply->error());
            if (*kind == CrudErrorType::other) errorText = reply->errorString().toStdString();
        }
    }

    // Write-through of the reply to the named box.
    if (replyText && box) {
        const Json parsed = Json::parse(*replyText, nullptr, false);
        if (parsed.is_discarded()) {
            kind = CrudErrorType::other;
            errorText = "FormatException: the reply is not JSON";
        } else if (parsed.is_object()) {
            crud_context::storeInBox(*box, parsed);
        } else if (parsed.is_array()) {
            crud_context::storeInBox(*box, Json{{"data", parsed}});
        }
    }

    // The server cannot be reached: answer from the box.
    if (kind && isConnectionKind(*kind) && box) {
        if (method == "POST") {
            Json answer = {{"data", Json::array()}};
            for (auto& record : crud_context::readBox(*box)) answer["data"].push_back(std::move(record));
            replyText = answer.dump();
            fromBox = true;
        } else if (method == "GET") {
            const QString path = url.path();
            const std::string last = path.mid(path.lastIndexOf('/') + 1).toStdString();
            if (auto record = crud_context::readFromBox(*box, last)) {
                replyText = record->dump();
                fromBox = true;
            }
        }
    }
    if (kind) diag::print("error type: " + crudErrorTypeText(*kind));

    if (kind && !errorText) errorText = getCrudErrorMessage(*kind);
    if (!kind && (status < 200 || status > 299)) {
        errorText = getStatusErrorMessage(status);
        if (status == 401) crud_context::clearLogin();
    }

    // A marked write that failed because the workstation has no network waits for a resend.
    if (status > 500 && crud_context::workstationOffline()) {
        if (const auto* json = std::get_if<Json>(&body); json && json->is_object())
            CrudHelper::saveFailedRequest(method, url, Json::parse(json->dump()));
    }

    Json replyObject;
    if (replyText && !replyText->empty()) {
        Json parsed = crudReplyHead(*replyText);
        if (!parsed.is_discarded() && parsed.is_object()) replyObject = std::move(parsed);
    }

    diag::print("[" + method + "] time: " + Clock::now().toPlainString() +
                " status: " + std::to_string(status) + " path: " + crudLogPath(url) +
                " SPEED: " + std::to_string(stopwatch.elapsed()) + " ms");
    if (errorText && !errorText->empty()) {
        const bool isObject = replyObject.is_object();
        diag::print("error: " + (isObject ? crudStringOf(replyObject, "error") : std::string()));
        diag::print("message: " + (isObject ? crudStringOf(replyObject, "message") : std::string()));
        diag::printError("[ERROR]: " + *errorText);
    }

    ResponseHelper<> out;
    out.statusCode = status;
    out.isSuccess = fromBox || !errorText;
    out.body = replyText;
    out.error = errorText;
    out.validation = Json::object();
    if (replyObject.is_object()) {
        if (const auto m = replyObject.find("message"); m != replyObject.end() && !m->is_null()) {
            if (!m->is_string()) {
                out.fail("type error: the reply's \"message\" is not text");
                co_return out;
            }
            out.message = m->get<std::string>();
        }
        for (const char* key : {"validation", "errors"}) {
            const auto v = replyObject.find(key);
            if (v == replyObject.end() || v->is_null()) continue;
            if (!v->is_object()) {
                out.fail(std::string("type error: the reply's \"") + key + "\" is not a map");
                co_return out;
            }
            out.validation = *v;
            break;
        }
    }
    if (!out.message) out.message = crud_context::statusText(status).value_or("");
    co_return out;
}

QCoro::Task<ResponseHelper<Json>> Crud::requestObject(std::string method, QUrl url,
                                                      std::optional<Json> body,
                                                      std::optional<std::string> box, bool withAuth,
                                                      bool wantObject) {
    RequestBody sent;
    if (body) sent = *body;
    auto base = co_await baseRequest(method, url, std::move(sent), box, withAuth);
    ResponseHelper<Json> out(base.meta());
    if (!base.isSuccess || !wantObject || !base.body || base.body->empty()) co_return out;
    Json parsed = Json::parse(*base.body, nullptr, false);
    if (!parsed.is_object()) co_return out;
    try {
        out.result = co_await CrudHelper::getEntityMap(std::move(parsed));
    } catch (const std::exception& e) {
        out.fail(e.what());
    }
    co_return out;
}

QCoro::Task<ResponseHelper<Json>> Crud::requestPage(std::string method, QUrl url,
                                                    std::optional<Json> body,
                                                    std::optional<std::string> box, bool getEntity,
                                                    bool wantItems, bool wantRows) {
    RequestBody sent;
    if (body) sent = body->is_object() ? MapExtensions::clearEmptyKeys(*body) : *body;
    auto base = co_await baseRequest(method, url, std::move(sent), box, true);
    ResponseHelper<Json> out(base.meta());
    if (!base.isSuccess || !base.body || (!wantItems && !wantRows)) co_return out;
    Json parsed = Json::parse(*base.body, nullptr, false);
    if (parsed.is_discarded()) {
        out.fail("FormatException: the list reply is not JSON");
        co_return out;
    }
    try {
        if (wantItems) {
            // co_await stays out of conditional expressions (g++ 12 miscompiles them).
            Json page;
            if (parsed.is_object()) page = std::move(parsed);
            else if (parsed.is_array()) page = Json{{"data", std::move(parsed)}};
            if (page.is_object()) {
                if (getEntity) page = co_await CrudHelper::getEntityMap(std::move(page));
                out.result = std::move(page);
            }
        } else {
            if (!parsed.is_object()) {
                out.fail("type error: the list reply is not an object");
                co_return out;
            }
            out.result = std::move(parsed);
        }
    } catch (const std::exception& e) {
        out.fail(e.what());
    }
    co_return out;
}

QCoro::Task<ResponseHelper<>> Crud::requestMultiPart(RequestHelperMultipart d) {
    ResponseHelper<> out;
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& file : d.files) {
        QFile source(file.path);
        if (!source.open(QIODevice::ReadOnly)) {
            delete multipart;
            out.fail("Cannot read the file " + file.path.toStdString());
            co_return out;
        }
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        QString name = file.name.isEmpty() ? QFileInfo(file.path).fileName() : file.name;
        name.replace('"', '_');
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(name));
        part.setBody(source.readAll());
        multipart->append(part);
    }
    QNetworkRequest request(d.url);
    request.setRawHeader("User-Agent", kEmptyUserAgent);
    // Uploads to the hospital server carry the session like every other call.
    if (sameOrigin(d.url, crud_context::hospitalServer())) {
        for (const auto& [name, value] : getDefaultHeader())
            if (name == "Authorization" || name == "X-Tenant-Id")
                request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    ReplyPtr reply(network().post(request, multipart));
    multipart->setParent(reply.get());
    co_await reply.get();
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid()) {
        out.fail(reply->errorString().toStdString());
        co_return out;
    }
    out.statusCode = code.toInt();
    out.isSuccess = out.statusCode >= 200 && out.statusCode <= 299;
    out.body = decodeUtf8Strict(reply->readAll());
    out.message = crud_context::statusText(out.statusCode).value_or("");
    co_return out;
}

} // namespace his
