#include "core/net/crud.h"

#include <algorithm>
#include <climits>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoroNetworkReply>

#include "core/net/crud_context.h"
#include "core/net/crud_error.h"
#include "core/net/crud_helper.h"
#include "core/net/plain_http.h"
#include "core/net/reply_reader.h"
#include "core/base/map_extensions.h"
#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/base/json_view.h"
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

int transferTimeoutOf(std::chrono::milliseconds idle) {
    return int(std::min<std::chrono::milliseconds::rep>(idle.count(), INT_MAX));
}

// The failures of a reply that came but was not read: its status stays with the failure.
bool replyLeftUnread(CrudErrorType t) { return t == CrudErrorType::replyTooLarge || t == CrudErrorType::replyUnreadable; }

// The failures with no reply at all, which a cache box answers.
bool answeredFromBox(CrudErrorType t) {
    return t == CrudErrorType::wrongUrl || t == CrudErrorType::connectionTimedOut ||
           t == CrudErrorType::noConnectionFromServer || t == CrudErrorType::generalTimeout;
}

CrudTimeLimits& crudTimeLimits() {
    static CrudTimeLimits limits;
    return limits;
}

CrudSizeLimits& crudSizeLimits() {
    static CrudSizeLimits limits;
    return limits;
}

// The deadline of a call: the pipeline's, or at least the call's own idle limit when it names one.
std::chrono::milliseconds deadlineOf(std::optional<std::chrono::milliseconds> ownLimit) {
    const std::chrono::milliseconds deadline = crudTimeLimits().deadline;
    return ownLimit ? std::max(*ownLimit, deadline) : deadline;
}

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool validUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= more) return false;
        if (p[1] < low || p[1] > high) return false;
        for (int i = 2; i <= more; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += more + 1;
    }
    return true;
}

// The reply's bytes as UTF-8 text in place, without a leading byte-order mark; false when they
// are not UTF-8.
bool takeUtf8(std::string& bytes) {
    if (!validUtf8(bytes)) return false;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    return true;
}

// The same, for the bytes of an upload's reply.
std::optional<std::string> decodeUtf8Strict(std::string bytes) {
    if (!takeUtf8(bytes)) return std::nullopt;
    return bytes;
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
JsonParsed crudReplyHead(const std::string& text) {
    const Json::parser_callback_t keep = [](int depth, Json::parse_event_t event, Json& parsed) {
        if (event != Json::parse_event_t::key || depth != 1) return true;
        const auto& key = parsed.get_ref<const std::string&>();
        return key == "message" || key == "validation" || key == "errors" || key == "error";
    };
    return parseJsonLimited(text, keep);
}

void applyHeaders(QNetworkRequest& request, const HeaderList& headers) {
    for (const auto& [name, value] : headers) {
        const QByteArray v = name == "User-Agent" && value.empty() ? kEmptyUserAgent
                                                                    : QByteArray::fromStdString(value);
        request.setRawHeader(QByteArray::fromStdString(name), v);
    }
}

// One call on its way through the steps of baseRequest.
struct CrudCall {
    int status = 999;
    bool unauthorised = false;  // the server answered 401, however the reply then went
    std::optional<std::string> replyText;  // the reply, or the answer from the box
    std::optional<CrudErrorType> kind;
    std::optional<std::string> errorText;
    bool fromBox = false;
    // replyText parsed: fully or only its head keys (see parseReply); discarded when not JSON.
    Json value;
};

// The answer and the fully parsed reply (when one was asked for) of baseCall.
struct CrudAnswer {
    ResponseHelper<> answer;
    Json value;
    // The reply as the fast parser read it, when it was asked for and took the text; `value`
    // then holds only the reply's head keys.
    std::shared_ptr<const ParsedReply> parsed;
};

// The default headers; the session ones only go to the configured hospital server.
HeaderList sessionHeaders(const QUrl& url, bool withAuth) {
    HeaderList headers = Crud::getDefaultHeader();
    const bool home = sameOrigin(url, crud_context::hospitalServer());
    std::erase_if(headers, [&](const auto& h) {
        if (h.first == "Authorization") return !withAuth || !home;
        if (h.first == "X-Tenant-Id") return !home;
        return false;
    });
    return headers;
}

// The bytes to send (none for an empty body); a body that cannot be sent is an error of the call.
std::optional<QByteArray> encodePayload(const RequestBody& body, CrudCall& call) {
    if (const auto* json = std::get_if<Json>(&body)) {
        if (json->is_object() || json->is_array()) {
            try {
                return QByteArray::fromStdString(json->dump());
            } catch (const std::exception& e) {
                call.kind = CrudErrorType::other;
                call.errorText = e.what();
            }
        } else if (!json->is_null()) {
            call.kind = CrudErrorType::argumentError;
            call.errorText = "Invalid request body \"" + textForm(*json) + "\".";
        }
    } else if (const auto* bytes = std::get_if<QByteArray>(&body)) {
        return *bytes;
    }
    return std::nullopt;
}

void checkAddress(const QUrl& url, CrudCall& call) {
    if (!call.kind && (!url.isValid() || url.host().isEmpty())) {
        call.kind = CrudErrorType::argumentError;
        call.errorText = "Invalid request address \"" + url.toString().toStdString() + "\".";
    }
    // The session goes to the hospital server over https, plain http only on this machine.
    if (!call.kind && !secureOrLoopback(url) && sameOrigin(url, crud_context::hospitalServer())) {
        call.kind = CrudErrorType::argumentError;
        call.errorText = "The hospital server is reached over https; plain http only on this machine (\"" +
                         url.host().toStdString() + "\").";
    }
}

// The call's status and text from what was read: a transport failure is a failure without a
// reply; a body that is not UTF-8 keeps the status the server sent.
void settleExchange(CrudCall& call, ReplyRead read) {
    call.unauthorised = read.status == 401;
    if (read.failure) {
        call.kind = *read.failure;
        if (replyLeftUnread(*read.failure)) call.status = read.status.value_or(999);
        if (*read.failure == CrudErrorType::replyTooLarge)
            diag::print("reply too large: " + std::to_string(read.taken) + " bytes read, limit " +
                        std::to_string(crudSizeLimits().reply));
        return;
    }
    call.status = *read.status;
    if (takeUtf8(read.body)) {
        call.replyText = std::move(read.body);
    } else if (call.status >= 200 && call.status <= 299) {
        call.kind = CrudErrorType::other;
        call.errorText = "FormatException: the reply is not valid UTF-8";
    }
}

// Sends and awaits the reply: its status and text, or what kind of failure kept it away.
QCoro::Task<CrudCall> exchange(std::string method, QUrl url, HeaderList headers,
                               std::optional<QByteArray> payload, std::chrono::milliseconds timeLimit,
                               std::chrono::milliseconds deadline) {
    CrudCall call;
    QNetworkRequest request(url);
    applyHeaders(request, headers);
    // A write without a body still says so; servers otherwise wait for one.
    if (!payload && method != "GET" && method != "HEAD")
        request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    request.setTransferTimeout(transferTimeoutOf(timeLimit));
    const QByteArray verb = QByteArray::fromStdString(method);
    ReplyPtr reply(payload ? Crud::network().sendCustomRequest(request, verb, *payload)
                           : Crud::network().sendCustomRequest(request, verb));
    payload.reset();
    ReplyRead read = co_await readReply(reply.get(), deadline, crudSizeLimits().reply);
    settleExchange(call, std::move(read));
    co_return call;
}

// The one parse of the reply: whole when it is stored or read, else only the head keys. A reply
// nested too deeply fails the call whatever is read of it: the caller gets its text.
void parseReply(CrudCall& call, bool whole) {
    if (!call.replyText) return;
    if (!whole && call.replyText->empty()) return;
    JsonParsed parsed = whole ? parseJsonLimited(*call.replyText) : crudReplyHead(*call.replyText);
    call.value = std::move(parsed.value);
    if (parsed.failure == JsonParseFailure::tooDeep) {
        call.kind = CrudErrorType::other;
        call.errorText = "FormatException: " + parsed.error;
    }
}

// The reply read by the fast parser; none when there is no reply text or the parser refuses it
// (the tree parser reads it then and names the fault).
std::shared_ptr<const ParsedReply> parseReplyFast(CrudCall& call) {
    if (!call.replyText || call.kind || call.replyText->empty()) return nullptr;
    ParsedReply::pad(*call.replyText);  // no copy when the reply was read with room for it
    auto parsed = std::make_shared<const ParsedReply>(*call.replyText);
    if (!parsed->ok()) return nullptr;
    return parsed;
}

// The head keys of a parsed reply, as crudReplyHead gives them: what the answer reads.
Json replyHeadOf(const JsonView& root) {
    if (!root.isObject()) return Json();
    Json head = Json::object();
    for (const char* key : {"message", "validation", "errors", "error"})
        if (const auto v = root.find(key)) head[key] = v->toJson();
    return head;
}

// Write-through of the (wholly parsed) reply to the named box.
void writeThrough(CrudCall& call, const std::string& box) {
    if (!call.replyText || call.kind) return;
    if (call.value.is_discarded()) {
        call.kind = CrudErrorType::other;
        call.errorText = "FormatException: the reply is not JSON";
    } else if (call.value.is_object()) {
        crud_context::storeInBox(box, call.value);
    } else if (call.value.is_array()) {
        crud_context::storeInBox(box, Json{{"data", call.value}});
    }
}

// writeThrough for a reply the fast parser read: the records' own text goes to the box.
void writeThroughParsed(const CrudCall& call, const std::string& box, const JsonView& root) {
    if (!call.replyText || call.kind) return;
    if (root.isObject() || root.isArray()) crud_context::storeInBox(box, root);
}

// The server cannot be reached: a POST lists the box, a GET reads the record its path ends with.
void answerFromBox(CrudCall& call, const std::string& method, const QUrl& url,
                   const std::string& box) {
    if (!call.kind || !answeredFromBox(*call.kind)) return;
    std::optional<Json> answer;
    if (method == "POST") {
        answer = Json{{"data", Json::array()}};
        for (auto& record : crud_context::readBox(box)) (*answer)["data"].push_back(std::move(record));
    } else if (method == "GET") {
        const QString path = url.path();
        answer = crud_context::readFromBox(box, path.mid(path.lastIndexOf('/') + 1).toStdString());
    }
    if (!answer) return;
    // Box records were parsed from their stored text, so the value is what parsing the dump gives.
    call.replyText = answer->dump();
    call.value = std::move(*answer);
    call.fromBox = true;
}

// The error text of a failed call; a 401 also ends the session.
void settleError(CrudCall& call) {
    if (call.kind) diag::print("error type: " + crudErrorTypeText(*call.kind));
    if (call.kind && !call.errorText) call.errorText = getCrudErrorMessage(*call.kind);
    if (!call.kind && (call.status < 200 || call.status > 299)) call.errorText = getStatusErrorMessage(call.status);
    if (call.unauthorised) crud_context::clearLogin();
}

// A marked write that failed because the workstation has no network waits for a resend; the
// replay of a queued write stands in for its entry. True when the write was kept.
bool queueOfflineWrite(const std::string& method, const QUrl& url, const RequestBody& body, int status,
                       const std::optional<std::string>& queuedAs) {
    if (status <= 500 || !crud_context::workstationOffline()) return false;
    if (const auto* json = std::get_if<Json>(&body); json && json->is_object())
        return CrudHelper::saveFailedRequest(method, url, *json, queuedAs);
    return false;
}

// The parsed reply when it is an object, else null.
const Json& replyObjectOf(const CrudCall& call) {
    static const Json none;
    return call.value.is_object() ? call.value : none;
}

// One line per call, plus the error lines of a failed one.
void logCall(const std::string& method, const QUrl& url, const CrudCall& call,
             const QElapsedTimer& stopwatch) {
    diag::print("[" + method + "] time: " + Clock::now().toPlainString() +
                " status: " + std::to_string(call.status) + " path: " + crudLogPath(url) +
                " SPEED: " + std::to_string(stopwatch.elapsed()) + " ms");
    if (call.errorText && !call.errorText->empty()) {
        const Json& replyObject = replyObjectOf(call);
        const bool isObject = replyObject.is_object();
        diag::print("error: " + (isObject ? crudStringOf(replyObject, "error") : std::string()));
        diag::print("message: " + (isObject ? crudStringOf(replyObject, "message") : std::string()));
        diag::printError("[ERROR]: " + *call.errorText);
    }
}

// Status, text and error of the call; message and validation ("validation" before "errors") from
// the reply, the status text when it has no message.
ResponseHelper<> answerOf(CrudCall& call) {
    ResponseHelper<> out;
    out.statusCode = call.status;
    out.isSuccess = call.fromBox || !call.errorText;
    out.body = std::move(call.replyText);
    out.error = call.errorText;
    out.validation = Json::object();
    const Json& replyObject = replyObjectOf(call);
    if (replyObject.is_object()) {
        if (const auto m = replyObject.find("message"); m != replyObject.end() && !m->is_null()) {
            if (!m->is_string()) {
                out.fail("type error: the reply's \"message\" is not text");
                return out;
            }
            out.message = m->get<std::string>();
        }
        for (const char* key : {"validation", "errors"}) {
            const auto v = replyObject.find(key);
            if (v == replyObject.end() || v->is_null()) continue;
            if (!v->is_object()) {
                out.fail(std::string("type error: the reply's \"") + key + "\" is not a map");
                return out;
            }
            out.validation = *v;
            break;
        }
    }
    if (!out.message) out.message = crud_context::statusText(call.status).value_or("");
    return out;
}

// A page reply as an object: a bare array becomes its "data"; anything else is null.
Json pageOf(Json parsed) {
    if (parsed.is_object()) return parsed;
    if (parsed.is_array()) return Json{{"data", std::move(parsed)}};
    return Json();
}

// The steps of a call once its reply came (or failed to): parse, write-through, answer from the
// box, errors, capture, log. The reply is handed back parsed whole when wantValue (for the callers
// that read a result from it); with wantParsed, read by the fast parser instead when it takes
// the text.
CrudAnswer settleCall(CrudCall& call, const std::string& method, const QUrl& url, const RequestBody& body,
                      const std::optional<std::string>& box, bool wantValue, bool wantParsed,
                      const QElapsedTimer& stopwatch, const std::optional<std::string>& queuedAs = {}) {
    std::shared_ptr<const ParsedReply> parsed;
    if (wantParsed) parsed = parseReplyFast(call);
    if (parsed) {
        call.value = replyHeadOf(parsed->root());
        if (box) writeThroughParsed(call, *box, parsed->root());
    } else {
        parseReply(call, box.has_value() || wantValue || wantParsed);
        if (box) writeThrough(call, *box);
    }
    if (box) answerFromBox(call, method, url, *box);
    settleError(call);
    const bool kept = queueOfflineWrite(method, url, body, call.status, queuedAs);
    logCall(method, url, call, stopwatch);

    CrudAnswer done;
    done.answer = answerOf(call);
    done.answer.keptForResend = kept;
    if (wantValue || (wantParsed && !parsed)) done.value = std::move(call.value);
    done.parsed = std::move(parsed);
    return done;
}

// baseRequest, with the reply handed back as settleCall says.
QCoro::Task<CrudAnswer> baseCall(std::string method, QUrl url, RequestBody body,
                                 std::optional<std::string> box, bool withAuth, bool wantValue,
                                 std::optional<std::chrono::milliseconds> timeLimit = {},
                                 bool wantParsed = false, std::optional<std::string> queuedAs = {}) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    HeaderList headers = sessionHeaders(url, withAuth);
    CrudCall call;
    std::optional<QByteArray> payload = encodePayload(body, call);
    checkAddress(url, call);
    if (!call.kind)
        call = co_await exchange(method, url, std::move(headers), std::move(payload),
                                 timeLimit.value_or(crudTimeLimits().request), deadlineOf(timeLimit));
    co_return settleCall(call, method, url, body, box, wantValue, wantParsed, stopwatch, queuedAs);
}

// The page of a settled call, joined when asked: the parsed reply's, or the tree road's.
QCoro::Task<ResponseHelper<std::shared_ptr<JoinedPage>>> joinedPageOf(CrudAnswer base, bool getEntity) {
    ResponseHelper<std::shared_ptr<JoinedPage>> out(std::move(base.answer));
    if (!out.isSuccess || !out.body) co_return out;
    try {
        std::shared_ptr<JoinedPage> page = JoinedPage::of(base.parsed, getEntity);
        if (!page) {
            // The tree road: the fast parser refused the text, the answer came from a box, or
            // the page has a shape only the tree reader handles.
            Json parsed = base.parsed ? parseJsonLimited(*out.body).value : std::move(base.value);
            base.parsed.reset();
            if (parsed.is_discarded()) {
                out.fail("FormatException: the list reply is not JSON");
                co_return out;
            }
            Json tree = pageOf(std::move(parsed));
            if (!tree.is_object()) co_return out;
            page = JoinedPage::ofTree(std::move(tree));
        }
        if (getEntity) page = co_await CrudHelper::getEntityMap(std::move(page));
        out.result = std::move(page);
    } catch (const std::exception& e) {
        out.fail(e.what());
    }
    co_return out;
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

void Crud::setTimeLimits(CrudTimeLimits limits) { crudTimeLimits() = limits; }
CrudTimeLimits Crud::timeLimits() { return crudTimeLimits(); }
void Crud::setSizeLimits(CrudSizeLimits limits) { crudSizeLimits() = limits; }
CrudSizeLimits Crud::sizeLimits() { return crudSizeLimits(); }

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
    CrudAnswer done = co_await baseCall(std::move(method), std::move(url), std::move(body),
                                        std::move(box), withAuth, false);
    co_return std::move(done.answer);
}

QCoro::Task<ResponseHelper<Json>> Crud::requestObject(std::string method, QUrl url,
                                                      std::optional<Json> body,
                                                      std::optional<std::string> box, bool withAuth,
                                                      bool wantObject,
                                                      std::optional<std::chrono::milliseconds> timeLimit,
                                                      std::optional<std::string> queuedAs) {
    RequestBody sent;
    if (body) sent = std::move(*body);
    CrudAnswer base = co_await baseCall(std::move(method), std::move(url), std::move(sent), std::move(box), withAuth,
                                        wantObject, timeLimit, false, std::move(queuedAs));
    ResponseHelper<Json> out(base.answer.takeMeta());
    if (!out.isSuccess || !wantObject || !out.body || out.body->empty()) co_return out;
    if (base.value.is_discarded()) {
        out.fail("FormatException: the reply is not JSON");
        co_return out;
    }
    if (!base.value.is_object()) co_return out;
    try {
        out.result = co_await CrudHelper::getEntityMap(std::move(base.value));
    } catch (const std::exception& e) {
        out.fail(e.what());
    }
    co_return out;
}

QCoro::Task<ResponseHelper<Json>> Crud::requestPage(std::string method, QUrl url,
                                                    std::optional<Json> body,
                                                    std::optional<std::string> box, bool getEntity,
                                                    bool wantItems, bool wantRows,
                                                    std::optional<std::chrono::milliseconds> timeLimit) {
    RequestBody sent;
    if (body) sent = body->is_object() ? MapExtensions::clearEmptyKeys(*body) : *body;
    const bool wantValue = wantItems || wantRows;
    CrudAnswer base = co_await baseCall(std::move(method), std::move(url), std::move(sent),
                                        std::move(box), true, wantValue, timeLimit);
    ResponseHelper<Json> out(base.answer.takeMeta());
    if (!out.isSuccess || !out.body || !wantValue) co_return out;
    Json parsed = std::move(base.value);
    if (parsed.is_discarded()) {
        out.fail("FormatException: the list reply is not JSON");
        co_return out;
    }
    try {
        if (wantItems) {
            // co_await stays out of conditional expressions (g++ 12 miscompiles them).
            Json page = pageOf(std::move(parsed));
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

QCoro::Task<ResponseHelper<std::shared_ptr<JoinedPage>>> Crud::requestJoinedPage(
    std::string method, QUrl url, std::optional<Json> body, std::optional<std::string> box, bool getEntity,
    std::optional<std::chrono::milliseconds> timeLimit) {
    RequestBody sent;
    if (body) sent = body->is_object() ? MapExtensions::clearEmptyKeys(*body) : *body;
    CrudAnswer base = co_await baseCall(std::move(method), std::move(url), std::move(sent), std::move(box), true,
                                        false, timeLimit, true);
    auto page = co_await joinedPageOf(std::move(base), getEntity);
    co_return page;
}

QCoro::Task<ResponseHelper<std::shared_ptr<JoinedPage>>> Crud::joinedPageOfReply(
    std::string method, QUrl url, std::string replyText, std::optional<std::string> box, bool getEntity) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    CrudCall call;
    call.status = 200;
    call.replyText = std::move(replyText);
    CrudAnswer base = settleCall(call, method, url, RequestBody(), box, false, true, stopwatch);
    auto page = co_await joinedPageOf(std::move(base), getEntity);
    co_return page;
}

QCoro::Task<std::optional<QByteArray>> Crud::requestBytes(QUrl url, const QObject* owner) {
    std::optional<QByteArray> bytes;
    CrudCall call;
    checkAddress(url, call);
    if (call.kind) co_return bytes;
    QNetworkRequest request(url);
    applyHeaders(request, sessionHeaders(url, true));
    const std::chrono::milliseconds idle = crudTimeLimits().request;
    request.setTransferTimeout(transferTimeoutOf(idle));
    ReplyPtr reply(network().get(request));
    if (owner) QObject::connect(owner, &QObject::destroyed, reply.get(), &QNetworkReply::abort);
    ReplyRead read = co_await readReply(reply.get(), deadlineOf(std::nullopt), crudSizeLimits().reply);
    const int status = read.status.value_or(0);
    if (!read.failure && reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299)
        bytes = QByteArray::fromStdString(read.body);
    co_return bytes;
}

QCoro::Task<ResponseHelper<>> Crud::requestMultiPart(RequestHelperMultipart d) {
    ResponseHelper<> out;
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& file : d.files) {
        // Each part reads its file while it is sent, so a large file never sits in memory.
        auto* source = new QFile(file.path, multipart);
        if (!source->open(QIODevice::ReadOnly)) {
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
        part.setBodyDevice(source);
        multipart->append(part);
    }
    if (!secureOrLoopback(d.url) && sameOrigin(d.url, crud_context::hospitalServer())) {
        delete multipart;
        out.fail("The hospital server is reached over https; plain http only on this machine.");
        co_return out;
    }
    QNetworkRequest request(d.url);
    request.setRawHeader("User-Agent", kEmptyUserAgent);
    // Uploads to the hospital server carry the session like every other call.
    if (sameOrigin(d.url, crud_context::hospitalServer())) {
        for (const auto& [name, value] : getDefaultHeader())
            if (name == "Authorization" || name == "X-Tenant-Id")
                request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    const std::chrono::milliseconds idle = crudTimeLimits().upload;
    request.setTransferTimeout(transferTimeoutOf(idle));
    ReplyPtr reply(network().post(request, multipart));
    multipart->setParent(reply.get());
    ReplyRead read = co_await readReply(reply.get(), crudTimeLimits().uploadDeadline, crudSizeLimits().reply);
    if (read.failure) {
        const bool timedOut = *read.failure == CrudErrorType::generalTimeout;
        const bool explained = timedOut || replyLeftUnread(*read.failure);
        out.fail(explained ? getCrudErrorMessage(*read.failure) : reply->errorString().toStdString());
        if (read.status && replyLeftUnread(*read.failure)) out.statusCode = *read.status;
        co_return out;
    }
    out.statusCode = *read.status;
    out.isSuccess = out.statusCode >= 200 && out.statusCode <= 299;
    out.body = decodeUtf8Strict(std::move(read.body));
    // The reply's message when it has one, as for every other call; else the status text.
    const JsonParsed head = crudReplyHead(out.body.value_or(""));
    if (head.ok() && head.value.is_object())
        if (const auto m = head.value.find("message"); m != head.value.end() && m->is_string())
            out.message = m->get<std::string>();
    if (!out.message || out.message->empty()) out.message = crud_context::statusText(out.statusCode).value_or("");
    co_return out;
}

} // namespace his
