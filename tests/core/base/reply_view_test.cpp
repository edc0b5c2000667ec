/*
 * Holds the readers that work directly on reply text to the behaviour of those that work on a
 * parsed tree. An input is read both ways, each result or error is turned into one string, and the
 * two strings must be equal. No expected values are written down: the tree path is the reference,
 * so a change to it shifts what the text path is measured against. The inputs are whole pages,
 * fixture files from the source tree and hand-written rows, many of them broken on purpose.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/appointment/appointment.h"
#include "core/base/base_table.h"
#include "core/base/json_parse.h"
#include "core/base/list_response.h"
#include "core/base/schema.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/emr/encounter.h"
#include "core/lab/lab_records.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"
#include "support/source_tree.h"

using namespace his;

namespace {
namespace HIS_LOCAL {

// What a read gives: its records written back, or the error it ended with.
template <class Read> std::string outcome(Read read) {
    try {
        return read();
    } catch (const RecordReadError& e) {
        // Every part of the error goes into the string, so the two paths must agree on the record,
        // key, expectation and actual value, not just on failing. This handler stands before the
        // general one, which would keep only what().
        return "RecordReadError " + e.record() + "|" + e.key() + "|" + e.expected() + "|" + e.actual();
    } catch (const std::exception& e) {
        return std::string("error ") + e.what();
    }
}

template <class R> std::string written(const std::vector<R>& rows) {
    std::string out;
    for (const auto& r : rows) out += r.toJson().dump() + "\n";
    return out;
}

// Includes the count of rows left out and the first error among them, so a page that skips
// different rows fails the comparison even if its counters match.
template <class R> std::string written(const ListResponse<R>& page) {
    return std::to_string(page.page) + "/" + std::to_string(page.count) + "/" + std::to_string(page.totalPage) +
           "/" + std::to_string(page.totalCount) + " left out " + std::to_string(page.leftOut.count) + ": " +
           page.leftOut.firstError + "\n" + written(page.data);
}

// Reads one list both ways for record type R. The name only labels the failure message.
template <class R> void expectSamePaths(const std::string& list, const std::string& name) {
    const std::string tree = outcome([&] {
        const Json rows = parseJsonOrThrow(list);
        // The tree path checks for a list by hand and throws the error that readRecordList is
        // expected to give, with an empty key because the reply as a whole is at fault.
        if (!rows.is_array()) throw RecordReadError(R::kRecordName, "", "list", jsonKindName(rows));
        std::vector<R> out;
        // The first bad row ends the read, so an error in a later row must not be the one reported
        // by the text path.
        for (const auto& row : rows) out.push_back(R::fromJson(row));
        return written(out);
    });
    const std::string view = outcome([&] { return written(readRecordList<R>(list)); });
    EXPECT_EQ(view, tree) << R::kRecordName << " from " << name;
}

// The same text goes through record types it was not written for. That is intended: a mismatch of
// types has to give the same error on both paths too.
void expectSamePathsForAll(const std::string& list, const std::string& name) {
    expectSamePaths<BaseTableVoid>(list, name);
    expectSamePaths<Patient>(list, name);
    expectSamePaths<Visit>(list, name);
    expectSamePaths<Practitioner>(list, name);
    expectSamePaths<Location>(list, name);
    expectSamePaths<Appointment>(list, name);
    expectSamePaths<Encounter>(list, name);
    expectSamePaths<LabResult>(list, name);
}

// A page read from its text and from the parsed tree: the same counters, records and error.
template <class R> void expectSamePage(const std::string& reply, const std::string& name) {
    const std::string tree = outcome([&] { return written(ListResponse<R>::fromJson(parseJsonOrThrow(reply))); });
    const std::string text = outcome([&] { return written(readListPageText<R>(reply)); });
    EXPECT_EQ(text, tree) << R::kRecordName << " page from " << name;
}

} // namespace HIS_LOCAL

TEST(ReplyView, PagesReadFromTheirTextAsFromTheTree) {
    const std::string row = R"({"id":"1","dateCreated":"2024-05-01T02:00:00.000Z","voided":false})";
    // The pages vary where the rows are found, under data, result or both, and then break the
    // counters, the container, single rows, the encoding and the nesting depth. One page mixes bad
    // rows with good ones, so the handling of left-out rows is compared as well.
    const std::string pages[] = {
        R"({"page":2,"count":1,"totalPage":3,"totalCount":21,"data":[)" + row + "]}",
        R"({"result":[)" + row + "," + row + "]}",
        R"({"data":null,"result":[)" + row + "]}",
        R"({"data":[)" + row + R"(],"result":[{"id":7}]})",
        R"({"count":2})",
        R"({"page":"2","data":[]})",
        R"({"page":1.5,"data":[]})",
        R"({"totalCount":99999999999,"data":[]})",
        R"({"page":null,"data":[]})",
        R"({"data":{}})",
        R"({"data":[5]})",
        R"({"data":[[1,2]]})",
        R"({"data":[{"id":5}]})",
        R"({"data":[{"voided":"no"},{"id":5}]})",
        R"({"data":[{"voided":"no"},)" + row + R"(,7,{"dateCreated":"x"},)" + row + "]}",
        R"({"result":[null,)" + row + "]}",
        R"({"data":[{"id":"a","id":"b"}]})",
        "[]",
        "{",
        "{\"data\":[{\"id\":\"\xff\"}]}",
        std::string(300, '[') + std::string(300, ']'),
    };
    for (const auto& reply : pages) {
        // Replies are cut to 40 characters for the message. substr(0, n) is valid for shorter
        // texts, including "{".
        HIS_LOCAL::expectSamePage<BaseTableVoid>(reply, reply.substr(0, 40));
        HIS_LOCAL::expectSamePage<Patient>(reply, reply.substr(0, 40));
        HIS_LOCAL::expectSamePage<Visit>(reply, reply.substr(0, 40));
    }
}

TEST(ReplyView, TheFixturesReadTheSameAsFromTheTree) {
    const auto dir = his::test::sourceTreePath("tests/fuzz/readers");
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Binary mode keeps the bytes as they are on disk, without newline translation on Windows.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A fixture holds a single value, and the brackets turn it into a one-row list.
        HIS_LOCAL::expectSamePathsForAll("[" + text.str() + "]", entry.path().filename().string());
        ++seen;
    }
    // Without this check an empty directory would let the test pass having compared nothing.
    EXPECT_GT(seen, 5);
}

TEST(ReplyView, RowsAndErrorsAreTheSameAsFromTheTree) {
    // The rows cover wrong types, a repeated key, numbers beyond int64 and double, escapes, an
    // invalid UTF-8 byte and broken JSON. The empty row becomes "[]", the empty list.
    const char* cases[] = {
        R"({"id":"1","dateCreated":"2024-05-01T02:00:00.000Z","creatorUserId":"u1","voided":false})",
        R"({"id":"1","dateChanged":"2024-05-02T10:00:00.123456","uuid":null,"voidReason":"x","voided":true})",
        R"({"id":5})",
        R"({"voided":"no"})",
        R"({"dateCreated":"not a date"})",
        R"({"dateCreated":17})",
        R"({"id":"a","id":"b"})",
        R"({"voided":true,"extra":{"deep":[1,2,{"x":null}]}})",
        R"({"age":"30","firstName":"Бат","lastName":"Дорж","gender":"male"})",
        R"({"age":30.5})",
        R"({"age":-0})",
        R"({"age":123456789012345678901234567890})",
        R"({"age":1e400})",
        R"({"age":9223372036854775808})",
        R"({"id":"\u00e9\ud83d\ude00"})",
        "{\"id\":\"\xff\"}",
        "[]",
        "5",
        "null",
        "{",
        "",
    };
    for (const char* row : cases) HIS_LOCAL::expectSamePathsForAll(std::string("[") + row + "]", row);
    // The reply itself not a list, too deep, or not JSON.
    for (const std::string& reply : {std::string("{}"), std::string("7"), std::string(257, '[') + std::string(257, ']'),
                                    std::string(255, '[') + std::string(255, ']'), std::string("[1,")})
        HIS_LOCAL::expectSamePaths<BaseTableVoid>(reply, reply.substr(0, 20));
}

} // namespace
