#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/appointment/appointment.h"
#include "core/base/base_table.h"
#include "core/base/json_parse.h"
#include "core/base/schema.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/emr/encounter.h"
#include "core/lab/lab_records.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"

using namespace his;

namespace {
namespace HIS_LOCAL {

// What a read gives: each record written back, or the error it ended with.
template <class Read> std::string outcome(Read read) {
    try {
        std::string out;
        for (const auto& r : read()) out += r.toJson().dump() + "\n";
        return out;
    } catch (const RecordReadError& e) {
        return "RecordReadError " + e.record() + "|" + e.key() + "|" + e.expected() + "|" + e.actual();
    } catch (const std::exception& e) {
        return std::string("error ") + e.what();
    }
}

template <class R> void expectSamePaths(const std::string& list, const std::string& name) {
    const std::string tree = outcome([&] {
        const Json rows = parseJsonOrThrow(list);
        if (!rows.is_array()) throw RecordReadError(R::kRecordName, "", "list", jsonKindName(rows));
        std::vector<R> out;
        for (const auto& row : rows) out.push_back(R::fromJson(row));
        return out;
    });
    const std::string view = outcome([&] { return readRecordList<R>(list); });
    EXPECT_EQ(view, tree) << R::kRecordName << " from " << name;
}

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

} // namespace HIS_LOCAL

TEST(ReplyView, TheFixturesReadTheSameAsFromTheTree) {
    const auto dir = std::filesystem::path(HIS_ASSETS_DIR) / ".." / "tests" / "fuzz" / "readers";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        HIS_LOCAL::expectSamePathsForAll("[" + text.str() + "]", entry.path().filename().string());
        ++seen;
    }
    EXPECT_GT(seen, 5);
}

TEST(ReplyView, RowsAndErrorsAreTheSameAsFromTheTree) {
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
    for (const std::string reply : {std::string("{}"), std::string("7"), std::string(257, '[') + std::string(257, ']'),
                                    std::string(255, '[') + std::string(255, ']'), std::string("[1,")})
        HIS_LOCAL::expectSamePaths<BaseTableVoid>(reply, reply.substr(0, 20));
}

} // namespace
