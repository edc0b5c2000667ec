#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include "core/net/request_helper.h"
#include "core/net/response_helper.h"
#include "core/base/list_response.h"
#include "core/net/joined_page.h"
#include "core/net/left_out_rows.h"

class QNetworkAccessManager;
class QObject;

namespace his {

// What a request carries: nothing, a JSON value (objects and arrays are sent as JSON text) or raw
// bytes.
using RequestBody = std::variant<std::monostate, Json, QByteArray>;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// How long a call may go without any transfer before it ends as generalTimeout, and how long it
// may take in all, however steadily its bytes come.
struct CrudTimeLimits {
    std::chrono::milliseconds request{60000};
    std::chrono::milliseconds upload{300000};  // a large file on a slow line
    // A card-terminal service waits for the customer at the terminal (the Golomt service alone
    // may take 540 s); descriptions that name it carry it as their own limit.
    std::chrono::milliseconds terminal{600000};
    // The whole of a call; a call that names its own idle limit (a card terminal's) gets at least
    // that limit.
    std::chrono::milliseconds deadline{300000};
    std::chrono::milliseconds uploadDeadline{3600000};
};

// The largest reply a call reads; a longer one ends as replyTooLarge without being read further.
struct CrudSizeLimits {
    std::int64_t reply = std::int64_t(256) * 1024 * 1024;
};

// A reply is taken from the network in steps of at most this many bytes, into one buffer of at
// most its size limit and one byte, and the network layer is asked to hold no more than one step
// unread, so a call holds its size limit plus about one step. (Qt's network thread may hold more
// for a moment: what it took from the socket while the reader was held up.)
inline constexpr std::int64_t kCrudReadStep = 64 * 1024;

// The one road to the servers. Failures are values: every entry point ends with a ResponseHelper.
class Crud {
public:
    // Sends, decodes, writes through to the box, answers from it when the server cannot be reached,
    // maps failures, captures marked writes that failed offline, logs. No result.
    static QCoro::Task<ResponseHelper<>> baseRequest(std::string method, QUrl url, RequestBody body,
                                                     std::optional<std::string> box,
                                                     bool withAuth = true);

    // One record, joined with its referenced records and read with the description's mapper.
    template <class T> static QCoro::Task<ResponseHelper<T>> request(RequestHelper<T> d);

    // A page of records. Items that do not read are left out (the page's leftOut) and told in one
    // warning toast (showLeftOutRows); a page whose frame does not read fails.
    template <class T> static QCoro::Task<ResponseHelper<ListResponse<T>>> requestSearch(RequestHelperSearch<T> d);

    // A multipart upload of the description's files, each as a part named "file" that reads its
    // file from disk while it is sent; a file that cannot be opened fails the upload unsent.
    static QCoro::Task<ResponseHelper<>> requestMultiPart(RequestHelperMultipart d);

    // The bytes at the address (a picture, a file): a GET with the session headers where the
    // address is the hospital server's, read whole; nothing unless a 2xx reply came. The download
    // ends when `owner`, when given, is destroyed.
    static QCoro::Task<std::optional<QByteArray>> requestBytes(QUrl url, const QObject* owner = nullptr);

    // "Content-Type", "User-Agent" and, when stored, "Authorization" and "X-Tenant-Id".
    static HeaderList getDefaultHeader();

    static QNetworkAccessManager& network();

    // The limits of calls started from now on (tests shorten them).
    static void setTimeLimits(CrudTimeLimits limits);
    static CrudTimeLimits timeLimits();
    static void setSizeLimits(CrudSizeLimits limits);
    static CrudSizeLimits sizeLimits();

    // Untyped cores of request and requestSearch: the (joined) JSON object to read.
    // A time limit of none is the pipeline's request limit; `queuedAs` as in RequestHelper.
    static QCoro::Task<ResponseHelper<Json>> requestObject(std::string method, QUrl url,
                                                           std::optional<Json> body,
                                                           std::optional<std::string> box,
                                                           bool withAuth, bool wantObject,
                                                           std::optional<std::chrono::milliseconds> timeLimit = {},
                                                           std::optional<std::string> queuedAs = {});
    static QCoro::Task<ResponseHelper<Json>> requestPage(std::string method, QUrl url,
                                                         std::optional<Json> body,
                                                         std::optional<std::string> box,
                                                         bool getEntity, bool wantItems, bool wantRows,
                                                         std::optional<std::chrono::milliseconds> timeLimit = {});
    // The page road of requestSearch: the reply parsed once, joined on that form and handed over
    // for reading into records (readJoinedPage).
    static QCoro::Task<ResponseHelper<std::shared_ptr<JoinedPage>>> requestJoinedPage(
        std::string method, QUrl url, std::optional<Json> body, std::optional<std::string> box, bool getEntity,
        std::optional<std::chrono::milliseconds> timeLimit = {});
    // requestJoinedPage from a reply of status 200 with the given text on, without the network:
    // what the road costs once the bytes are in (benchmarks).
    static QCoro::Task<ResponseHelper<std::shared_ptr<JoinedPage>>> joinedPageOfReply(
        std::string method, QUrl url, std::string replyText, std::optional<std::string> box, bool getEntity);
};

template <class T> QCoro::Task<ResponseHelper<T>> Crud::request(RequestHelper<T> d) {
    const bool wantObject = static_cast<bool>(d.mapper);
    auto raw = co_await requestObject(d.method, d.url, d.body, d.hiveBoxName, d.withAuth, wantObject, d.timeLimit,
                                      d.queuedAs);
    ResponseHelper<T> out(raw.takeMeta());
    if (raw.result && d.mapper) {
        try {
            out.result = d.mapper(*raw.result);
        } catch (const std::exception& e) {
            out.fail(e.what());
        }
    }
    co_return out;
}

template <class T>
QCoro::Task<ResponseHelper<ListResponse<T>>> Crud::requestSearch(RequestHelperSearch<T> d) {
    if (d.mapper) {
        auto joined = co_await requestJoinedPage(d.method, d.url, d.body, d.hiveBoxName, d.getEntity, d.timeLimit);
        ResponseHelper<ListResponse<T>> page(std::move(joined));
        if (joined.result) {
            try {
                page.result = readJoinedPage(**joined.result, d.mapper);
                showLeftOutRows(page.result->leftOut);
            } catch (const std::exception& e) {
                page.fail(e.what());
            }
        }
        co_return page;
    }
    const bool wantRows = static_cast<bool>(d.arrayMapper);
    auto raw = co_await requestPage(d.method, d.url, d.body, d.hiveBoxName, d.getEntity, false, wantRows,
                                   d.timeLimit);
    ResponseHelper<ListResponse<T>> out(std::move(raw));
    if (raw.result) {
        try {
            out.result = ListResponse<T>::fromArray(*raw.result, d.arrayMapper);
            showLeftOutRows(out.result->leftOut);
        } catch (const std::exception& e) {
            out.fail(e.what());
        }
    }
    co_return out;
}

// Sending a description: a single record, a page or an upload.
template <class T> QCoro::Task<ResponseHelper<T>> send(RequestHelper<T> d) { return Crud::request(std::move(d)); }
template <class T> QCoro::Task<ResponseHelper<ListResponse<T>>> send(RequestHelperSearch<T> d) {
    return Crud::requestSearch(std::move(d));
}
inline QCoro::Task<ResponseHelper<>> send(RequestHelperMultipart d) { return Crud::requestMultiPart(std::move(d)); }

// A declared endpoint that is sent when called: `inline constexpr Sending<getLocation> getLocation{};`
// in a table of flat request functions. The description is built before the request starts, so
// the arguments need not outlive the call.
template <auto& Declared> struct Sending {
    template <class... A> auto operator()(const A&... args) const { return send(Declared(args...)); }
};

} // namespace his
