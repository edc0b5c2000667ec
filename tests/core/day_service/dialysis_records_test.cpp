// The dialysis rows: the keys their maps hold, in order, and the sample rows' date as ISO text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/day_service/dialysis_records.h"

using his::Json;

namespace {
namespace dialysis_records_test {

// Turns dialysis rows into JSON and compares the list of keys, including their order. Two helpers
// do the work: one lists the keys of a map, the other removes the leading keys that the common
// base row writes. The order check relies on the JSON type keeping its insertion order, as the
// expected lists are not alphabetical.
std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Returns the keys a row adds to the base. The base keys are taken from an empty base row and not
// listed here, so a change to the base needs no change in the tests. A row with four keys of its
// own yields the last four.
template <class R> std::vector<std::string> writtenAfterBase(const R& row) {
    const std::vector<std::string> base = keysOf(his::BaseTableVoid().toJson());
    std::vector<std::string> keys = keysOf(row.toJson());
    // An EXPECT and not an ASSERT, because the ASSERT macros can only be used in functions that
    // return void.
    EXPECT_GE(keys.size(), base.size());
    // The base keys must come first and in the same order. The casts to long are there because
    // iterator offsets are signed and size() is not.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + long(base.size())), base);
    return std::vector<std::string>(keys.begin() + long(base.size()), keys.end());
}

TEST(DialysisRecordsTest, ExaminationRowsWriteTheAuditKeysThenTheirFourKeysWithTheDateAsIsoText) {
    const his::DateTime made = his::DateTime::local(2024, 3, 5, 9, 30);
    his::PatientRecordsTableModel record;
    record.id = "1";
    record.date = made;
    record.name = "Patient Name 1";
    record.record = "Record 1";
    record.createdBy = "Doctor Name 1";
    EXPECT_EQ(writtenAfterBase(record), (std::vector<std::string>{"date", "name", "record", "createdBy"}));
    his::DialysisChecklistTableModel check;
    check.date = made;
    check.name = "Patient Name 2";
    check.parameters = "Parameters 2";
    check.recordedBy = "Doctor Name 2";
    const Json map = check.toJson();
    EXPECT_EQ(writtenAfterBase(check), (std::vector<std::string>{"date", "name", "parameters", "recordedBy"}));
    ASSERT_TRUE(map["date"].is_string());
    // Read back and compared as a moment, so the test does not depend on how many decimals the
    // text carries.
    EXPECT_EQ(his::DateTime::parseIso(map["date"].get<std::string>()), made);
    EXPECT_EQ(map["recordedBy"], "Doctor Name 2");
    // Nothing set this value, so a fresh row counts as not voided. The key belongs to the base
    // part, since it is not among the four above.
    EXPECT_EQ(map["voided"], false);
}

TEST(DialysisRecordsTest, ListRowsReadAndWriteTheKeysTheirColumnsRead) {
    struct Case {
        const char* name;
        Json json;
        std::vector<std::string> keys;
    };
    // The keys are the complete list: unlike the rows above, these write no base keys such as
    // "voided". The spelling differs between models, "patientId" for appointments and "patientID"
    // for sessions, and has to stay that way on both reading and writing.
    const Case cases[] = {
        {"appointment",
         Json::parse(R"({"id":"1","date":"2024-03-05T09:30:00.000","name":"Bat","patientId":"P1","age":"40",)"
                     R"("gender":"MALE","dialysisType":"HD","sessionType":"MORNING"})"),
         {"id", "date", "name", "patientId", "age", "gender", "dialysisType", "sessionType"}},
        {"patient",
         Json::parse(R"({"id":"2","nationalID":"УБ90010101","lastName":"Dorj","firstName":"Bat","dateOfBirth":"1990-01-01",)"
                     R"("age":"34","gender":"MALE","healthID":"H1","diagnosis":"N18","doctorName":"Saraa",)"
                     R"("service":"HD","episodeOfCareStatus":"ACTIVE","endDate":"2024-04-01T00:00:00.000",)"
                     R"("startDate":"2024-03-01T00:00:00.000"})"),
         {"id", "nationalID", "lastName", "firstName", "dateOfBirth", "age", "gender", "healthID", "diagnosis",
          "doctorName", "service", "episodeOfCareStatus", "endDate", "startDate"}},
        {"session",
         Json::parse(R"({"id":"3","date":"2024-03-05T09:30:00.000","patientID":"P1","lastName":"Dorj","firstName":"Bat",)"
                     R"("age":"34","gender":"MALE","department":"Nephrology","dialysisType":"HD","notes":"ok"})"),
         {"id", "date", "patientID", "lastName", "firstName", "age", "gender", "department", "dialysisType", "notes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json written;
        // The name selects the model. A case whose name has no branch leaves the JSON null, which
        // has no keys and so fails the comparison below.
        if (std::string(c.name) == "appointment") written = his::DialysisAppointmentModel::fromJson(c.json).toJson();
        if (std::string(c.name) == "patient") written = his::DialysisPatientModel::fromJson(c.json).toJson();
        if (std::string(c.name) == "session") written = his::DialysisSessionModel::fromJson(c.json).toJson();
        // Comparing whole lists catches a missing, an extra and a moved key alike.
        EXPECT_EQ(keysOf(written), c.keys);
        EXPECT_EQ(written["id"], c.json["id"]);
    }
}

} // namespace dialysis_records_test
} // namespace
