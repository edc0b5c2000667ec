#pragma once

// Endpoint declarations. Each server endpoint is one line in its area's endpoint table:
//
//   inline constexpr Call<Patient> getPatient{"GET", "BASE_URL/main/patient/{}"};
//   inline constexpr PageCall<Patient> searchPatient{"POST", "BASE_URL/main/patient/search", "patients"};
//
// and is called like a function: `getPatient(id)` gives the request description, each argument
// filling the next "{}" as one percent-encoded path segment; a last argument that is a body (a
// record, a filter or a JSON value) becomes the request body. The reply reader follows from the
// result type: `T::fromJson` (or `T::fromArray` for rows); `NoResult` and `bool` read nothing,
// and the caller reads the reply text. A "{}" after the "?" takes a query value:
//
//   inline constexpr UploadCall upload{"BASE_URL/file/{}?description={}"};  // upload(id, text, file)

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/base/record.h"
#include "core/net/endpoint.h"
#include "core/net/request_helper.h"

namespace his {

// How a single-record call sends its body.
enum class BodyRule {
    asGiven,  // the record's toJson map or the JSON value as given; no body when none is given
    cleaned,  // "{}" when none is given; a map loses its top-level null and empty-text entries
    whole,    // "{}" when none is given; sent as it is
};

// Whether the reply is read into the result type.
enum class Reply { read, ignored };

// The reader of a result type: its fromJson, or none for results that are not read.
template <class T> JsonReader<T> replyReader() {
    if constexpr (std::is_same_v<T, NoResult> || std::is_same_v<T, bool>) {
        return {};
    } else {
        return readerOf<T>();
    }
}

namespace call_detail {

// The path segments and the body of a call's arguments.
struct CallArgs {
    std::vector<UrlArg> segments;
    std::optional<Json> body;
    std::vector<PickedFile> files;

    template <class A> void take(const A& arg) {
        if constexpr (std::is_base_of_v<BaseBody, A>) {
            body = arg.toJson();
        } else if constexpr (std::is_same_v<A, Json>) {
            body = arg;
        } else if constexpr (std::is_same_v<A, PickedFile>) {
            files.push_back(arg);
        } else {
            segments.emplace_back(arg);
        }
    }
};

template <class... A> CallArgs collect(const A&... args) {
    CallArgs out;
    (out.take(args), ...);
    return out;
}

// The body a single-record call sends under its rule.
std::optional<Json> ruledBody(std::optional<Json> body, BodyRule rule);

} // namespace call_detail

// The one builder under every single-record description.
template <class T>
RequestHelper<T> buildRequest(std::string_view method, const QUrl& url, std::optional<Json> body,
                              BodyRule rule, std::optional<std::string> box, bool withAuth = true,
                              Reply reply = Reply::read) {
    RequestHelper<T> d;
    d.method = std::string(method);
    d.url = url;
    d.body = call_detail::ruledBody(std::move(body), rule);
    if (reply == Reply::read) d.mapper = replyReader<T>();
    d.hiveBoxName = std::move(box);
    d.withAuth = withAuth;
    return d;
}

// The one builder under every list description; the caller sets the item or row reader.
template <class T>
RequestHelperSearch<T> buildSearch(std::string_view method, const QUrl& url, std::optional<Json> body,
                                   std::optional<std::string> box, bool getEntity = true) {
    RequestHelperSearch<T> d;
    d.method = std::string(method);
    d.url = url;
    d.body = std::move(body);
    d.hiveBoxName = std::move(box);
    d.getEntity = getEntity;
    return d;
}

inline std::optional<std::string> boxName(std::string_view box) {
    return box.empty() ? std::nullopt : std::optional<std::string>(box);
}

// A single-record endpoint.
template <class T = NoResult> struct Call {
    std::string_view method;
    std::string_view path;
    std::string_view box = {};
    BodyRule rule = BodyRule::cleaned;
    Reply reply = Reply::read;
    bool withAuth = true;

    template <class... A> RequestHelper<T> operator()(const A&... args) const {
        auto parts = call_detail::collect(args...);
        return buildRequest<T>(method, resolveEndpoint(endpoint(path, parts.segments)), std::move(parts.body),
                               rule, boxName(box), withAuth, reply);
    }
};

// An endpoint that answers a page of records; the body is the filter's map or the JSON given.
template <class T = BaseTableId> struct PageCall {
    std::string_view method;
    std::string_view path;
    std::string_view box = {};
    bool getEntity = true;
    Reply reply = Reply::read;

    template <class... A> RequestHelperSearch<T> operator()(const A&... args) const {
        auto parts = call_detail::collect(args...);
        auto d = buildSearch<T>(method, resolveEndpoint(endpoint(path, parts.segments)), std::move(parts.body),
                                boxName(box), getEntity);
        if (reply == Reply::read) d.mapper = replyReader<T>();
        return d;
    }
};

// A "GET" endpoint whose page items are arrays, each read by `T::fromArray`.
template <class T> struct RowsCall {
    std::string_view path;

    template <class... A> RequestHelperSearch<T> operator()(const A&... args) const {
        auto parts = call_detail::collect(args...);
        auto d = buildSearch<T>("GET", resolveEndpoint(endpoint(path, parts.segments)), std::nullopt, std::nullopt);
        d.arrayMapper = [](const Json& row) { return T::fromArray(row); };
        return d;
    }
};

// A multipart upload: the arguments fill the address as for `Call`, and each `PickedFile` argument
// is one part named "file", streamed from disk when sent.
struct UploadCall {
    std::string_view path;

    template <class... A> RequestHelperMultipart operator()(const A&... args) const {
        auto parts = call_detail::collect(args...);
        return {resolveEndpoint(endpoint(path, parts.segments)), std::move(parts.files)};
    }
};

} // namespace his
