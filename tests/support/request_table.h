#pragma once

// Table-driven request tests: each row sends one repository call against the loopback stub and
// names what must cross the wire (verb, path, body) and what the reader must give back.

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/json_record.h"
#include "core/base/list_response.h"
#include "core/base/map_extensions.h"
#include "core/base/record.h"
#include "core/net/response_helper.h"
#include "support/server_fixture.h"

namespace his::test {

// The smallest record and page replies the endpoint tables answer with.
inline constexpr const char* kOneRecordReply = R"({"id":"r1"})";
inline constexpr const char* kOnePageReply = R"({"data":[{"id":"r1"}],"totalCount":1,"totalPage":1})";
// The same for records that require their "voided" flag beside the id.
inline constexpr const char* kOneVoidableRecordReply = R"({"id":"r1","voided":false})";
inline constexpr const char* kOneVoidablePageReply = R"({"data":[{"id":"r1","voided":false}],"totalCount":1,"totalPage":1})";

// What a call gave back: its success flag and the id of what its reader read (of the first item
// of a page; the text itself for a text result).
struct SentCall {
    bool success = false;
    bool hasResult = false;
    std::optional<std::string> readId;
};

template <class T> std::optional<std::string> idOfResult(const T& result) {
    if constexpr (std::is_same_v<T, std::string>) {
        return result;
    } else if constexpr (std::is_same_v<T, Json>) {
        const auto it = result.find("id");
        if (it == result.end() || !it->is_string()) return std::nullopt;
        return it->template get<std::string>();
    } else if constexpr (requires { result.data.front(); }) {
        if (result.data.empty()) return std::nullopt;
        return idOfResult(result.data.front());
    } else if constexpr (requires { result.raw.find("id"); }) {  // a record kept whole
        const auto it = result.raw.find("id");
        if (it == result.raw.end() || !it->is_string()) return std::nullopt;
        return it->template get<std::string>();
    } else if constexpr (requires { result.id; }) {
        return result.id;
    } else {
        return std::nullopt;
    }
}

template <class T> SentCall sentCall(QCoro::Task<ResponseHelper<T>> task) {
    const auto r = QCoro::waitFor(std::move(task));
    SentCall out;
    out.success = r.isSuccess;
    out.hasResult = r.result.has_value();
    if (r.result) out.readId = idOfResult(*r.result);
    return out;
}

// A body as the repositories send it: its empty keys left out.
inline Json cleanedBody(const BaseBody& body) { return MapExtensions::clearEmptyKeys(body.toJson()); }

// A call that gives a plain list: success means a non-empty list, read from its first item.
template <class T> SentCall listedCall(QCoro::Task<std::vector<T>> task) {
    const auto list = QCoro::waitFor(std::move(task));
    if (list.empty()) return {};
    return {true, true, idOfResult(list.front())};
}

struct RequestRow {
    std::string name;
    std::string verb;
    std::string path;          // as the server sees it, decoded
    std::optional<Json> body;  // nothing: no body at all
    std::string reply;
    std::optional<std::string> reads;  // the id the reader gives; nothing: no result is read
    std::function<SentCall()> call;
};

class RequestTableTest : public ServerFixture {
protected:
    void checkRows(const std::vector<RequestRow>& rows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            stub->clearRequests();
            const std::string reply = row.reply;
            stub->onAny([reply](const RecordedRequest&) { return StubReply::json(reply); });
            const SentCall sent = row.call();
            const auto seen = stub->requests();
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen.front().method, row.verb);
            EXPECT_EQ(seen.front().path, row.path);
            if (row.body) {
                ASSERT_FALSE(seen.front().body.empty());
                EXPECT_EQ(Json::parse(seen.front().body), *row.body);
            } else {
                EXPECT_EQ(seen.front().body, "");
            }
            EXPECT_TRUE(sent.success);
            EXPECT_EQ(sent.hasResult, row.reads.has_value());
            EXPECT_EQ(sent.readId, row.reads);
        }
    }
};

} // namespace his::test
