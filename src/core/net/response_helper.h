#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/json.h"

namespace his {

// The result type of calls that read nothing.
struct NoResult {};

// Everything a call's answer says besides its result.
struct ResponseMeta {
    int statusCode = 999;  // 999: no reply came
    bool isSuccess = false;
    std::optional<std::string> body;   // the reply text, or the answer from a cache box
    std::optional<std::string> error;  // the error text of a failed call
    std::optional<std::string> message;
    std::optional<Json> validation;    // the server's per-field complaints (a JSON object)
    // A marked write that failed for want of a network and waits in the failed-request queue.
    bool keptForResend = false;

    // The text form of every value of `validation`, in order.
    std::vector<std::string> validations() const;
    // Marks the answer failed with the given error text (a reply that could not be read). The
    // text is also the message: the status text ("OK") no longer describes the answer.
    void fail(std::string errorText);
    // The "message" text of the reply's body when that is a JSON object holding one: the server's
    // own words, also after the answer failed to read as its record.
    std::optional<std::string> bodyMessage() const;
    // The answer's own message: the server's, or the error of a call that failed before or while
    // its reply was read; never the status text ("Bad_request") that stands in `message` when the
    // reply said nothing.
    std::optional<std::string> ownMessage() const;
};

// The answer of every server call.
template <class T = NoResult> struct ResponseHelper : ResponseMeta {
    std::optional<T> result;

    ResponseHelper() = default;
    explicit ResponseHelper(ResponseMeta meta, std::optional<T> value = std::nullopt)
        : ResponseMeta(std::move(meta)), result(std::move(value)) {}

    const ResponseMeta& meta() const { return *this; }
    // The same, moved out so that the reply's text is not copied; the result stays here.
    ResponseMeta takeMeta() { return std::move(static_cast<ResponseMeta&>(*this)); }
};

} // namespace his
