#pragma once

// What an ERP repository call gave back, as one line of text, and the relay bodies it must send.

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <QCoroTask>

#include "core/erp/erp_reply.h"
#include "support/stub_server.h"

namespace his::test {

template <class T> std::string shown(const T& v);

template <class T> std::string shownList(const std::vector<T>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + shown(items[i]);
    return out + "]";
}

template <class T> std::string shown(const T& v) {
    if constexpr (std::is_same_v<T, Json>) {
        return v.dump();
    } else if constexpr (std::is_same_v<T, NoResult>) {
        return "nothing";
    } else if constexpr (std::is_same_v<T, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "\"" + v + "\"";
    } else if constexpr (requires { v.data; v.totalCount; v.totalPage; }) {
        return "page " + std::to_string(v.totalCount) + "/" + std::to_string(v.totalPage) + " " + shownList(v.data);
    } else if constexpr (requires { v.front(); v.size(); }) {
        return shownList(v);
    } else if constexpr (requires { v.begin()->second; }) {
        std::string out = "{";
        for (const auto& [key, value] : v) out += (out.size() > 1 ? "," : "") + shown(key) + ":" + shown(value);
        return out + "}";
    } else if constexpr (requires { v.raw; }) {
        return v.raw.dump();
    } else {
        return v.toJson().dump();
    }
}

// "ok <result>" or "failed <result>", the result "none" when there is none; a sequence that
// stopped adds " at <step>".
template <class R> std::string outcome(const R& r) {
    std::string out = (r.isSuccess ? "ok " : "failed ") + (r.result ? shown(*r.result) : std::string("none"));
    if constexpr (requires { r.failedStep; })
        if (r.failedStep) out += " at " + *r.failedStep;
    return out;
}

template <class T> std::string outcomeOf(QCoro::Task<T> task) { return outcome(QCoro::waitFor(std::move(task))); }

// The relay body of an ERP call; no "kwargs" key when there are none.
inline Json erpBody(const std::string& model, const std::string& method, Json params, bool admin = false,
                    std::optional<Json> kwargs = std::nullopt, const std::string& execute = "execute") {
    Json body = Json::object();
    body["model"] = model;
    body["method"] = method;
    body["execute"] = execute;
    body["service"] = "object";
    body["params"] = std::move(params);
    if (kwargs) body["kwargs"] = std::move(*kwargs);
    body["admin"] = admin;
    return body;
}

inline Json erpSearch(const std::string& model, const BaseOdooFilter& filter, bool admin = false) {
    return erpBody(model, "web_search_read", filter.toJsonRpc(), admin);
}

// Answers the relay's calls in turn with the given replies; past them, a 404.
inline StubServer::Handler inTurn(std::vector<StubReply> replies) {
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    return [replies = std::move(replies), next](const RecordedRequest&) {
        const std::size_t i = (*next)++;
        return i < replies.size() ? replies[i] : StubReply::json("{}", 404);
    };
}

} // namespace his::test
