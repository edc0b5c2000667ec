#pragma once

// Reading the relay's replies to ERP calls whose answer is not a page or a list of records, and
// the answer of an ERP call sequence (a wizard: create it, then run its action).

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/net/base_repo.h"

namespace his {

// A reply of the wrong shape for its call.
struct ErpReplyShapeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The answer of an ERP call sequence. Each step waits for the one before; the first step that
// fails ends the sequence, nothing is sent after it, and failedStep names it ("model method").
template <class T> struct ErpSteps : ResponseHelper<T> {
    std::optional<std::string> failedStep;

    ErpSteps() = default;
    explicit ErpSteps(ResponseHelper<T> answer) : ResponseHelper<T>(std::move(answer)) {}
};

// Call bodies of the ERP methods other than the searches.
namespace ErpCall {
// The body of `method` on `model` with the positional arguments, as the user.
Json call(const char* model, const char* method, Json params);
// [value]
Json listOf(Json value);
// The "read" of one record with the given fields: [id, fields], the id alone.
Json readOne(const char* model, std::int64_t id, const std::vector<std::string>& fields);
} // namespace ErpCall

namespace ErpReply {

// Reads a successful relay reply with `read` (a reply of the wrong shape throws). A failed call
// keeps its failure (its toast is already shown); a reply that cannot be read fails the answer and
// shows the error toast. The result is then `empty`.
template <class T, class F>
ResponseHelper<T> read(const ResponseHelper<Json>& raw, F&& read, std::optional<T> empty = std::nullopt) {
    ResponseHelper<T> out(raw.meta(), empty);
    if (!raw.isSuccess) return out;
    try {
        out.result = read(raw.result ? *raw.result : Json());
    } catch (const std::exception& error) {
        out.result = std::move(empty);
        out.fail(error.what());
        BaseRepo::odooErpParseError("");
    }
    return out;
}

// The sequence ended at `step` with the answer of that step and the sequence's empty result.
template <class T, class S>
ErpSteps<T> stoppedAt(const ResponseHelper<S>& answer, std::string step, std::optional<T> empty = std::nullopt) {
    ErpSteps<T> out(ResponseHelper<T>(answer.meta(), std::move(empty)));
    if (out.isSuccess) out.fail("The ERP step " + step + " did not succeed");
    out.failedStep = std::move(step);
    return out;
}

// The sequence went through; its answer is that of its last step with the given result.
template <class T, class S> ErpSteps<T> finished(const ResponseHelper<S>& last, std::optional<T> result) {
    return ErpSteps<T>(ResponseHelper<T>(last.meta(), std::move(result)));
}

// Replies of the shapes the ERP methods give.
std::int64_t id(const Json& reply);                  // an integer id
std::optional<std::int64_t> idUnder(const Json& reply, const char* key);  // a map's integer under key, else none
bool boolean(const Json& reply);                     // true or false
std::optional<bool> successIsTrue(const Json& reply);  // true for any reply of a successful call
std::optional<Json> any(const Json& reply);          // the reply as it came
const Json& firstRecord(const Json& reply);          // a list's first map; null for an empty list
Json recordMap(const Json& record);                  // a record map as it came

// The one record of a "read" reply read by T::fromJson; none for an empty list.
template <class T> std::optional<T> firstOf(const Json& reply) {
    const Json& first = firstRecord(reply);
    if (first.is_null()) return std::nullopt;
    return T::fromJson(first);
}

} // namespace ErpReply

} // namespace his
