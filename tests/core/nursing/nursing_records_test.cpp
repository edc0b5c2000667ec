// The nursing records built field by field: the shift type, the shift and the nursing problem
// plans (the care plan has its own file).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/record.h"
#include "core/nursing/nursing_records.h"
#include "support/record_keys.h"

using namespace his;

namespace {

TEST(NursingRecords, AShiftTypeReadsItsFieldsAndWritesTheAuditKeysThenItsOwn) {
    // The date is not a date and the creator is a bare number, yet the reading must succeed: in a
    // shift type neither makes the record unreadable.
    const char* type =
        R"({"id":"dt1","dateCreated":"later","creatorUser":5,"voided":false,"name":"Night","description":null})";
    const auto dutyType = DutyType::fromJson(Json::parse(type));
    EXPECT_EQ(dutyType.name, "Night");
    EXPECT_FALSE(dutyType.dateCreated) << "audit dates are lenient";
    const Json written = dutyType.toJson();
    EXPECT_EQ(test::keysOf(written), test::auditKeysThen({"name", "description"}));
    EXPECT_EQ(DutyType::fromJson(written).name, "Night") << "a suggestion's value reads back";

    // Each text has a single defect: no id, no voided, and a name that is a number. One required
    // key missing or one wrong type is enough to refuse the record.
    for (const char* text : {R"({"name":"Night","voided":false})", R"({"id":"dt1","name":"Night"})",
                             R"({"id":"dt1","voided":false,"name":1})"})
        EXPECT_THROW(DutyType::fromJson(Json::parse(text)), RecordReadError) << text;
}

// The times are written in UTC, while the expectations are in the local time of a machine at
// UTC+8.
constexpr const char* kShift = R"({"id":"s1","voided":false,"dateCreated":"2026-12-20T01:00:00Z",
    "practitionerId":"pr1","organizationId":"o1","startTime":"2026-12-21T00:00:00Z","endTime":"2026-12-21T12:00:00Z",
    "dutyTypeId":"dt1","status":"ASSIGNED","dutyType":{"id":"dt1","voided":false,"name":"Day"},
    "acceptOverTime":true,"breakTime":"2026-12-21T05:00:00Z",
    "practitioner":{"id":"pr1","firstName":"Saraa","lastName":"Bold"},"organization":{"id":"o1","name":"Surgery ward"}})";

TEST(NursingRecords, AShiftReadsItsTimesInLocalTimeAndNestsItsPractitionerAndDepartment) {
    const auto shift = DutyRoster::fromJson(Json::parse(kShift));
    // Midnight UTC is 8:00 at UTC+8, and in the same way 12:00 becomes 20:00 and the break at 5:00
    // becomes 13:00. These figures hold only while the tests run in that zone.
    EXPECT_EQ(shift.startTime, DateTime::local(2026, 12, 21, 8, 0));
    EXPECT_FALSE(shift.startTime->isUtc());
    EXPECT_EQ(shift.endTime, DateTime::local(2026, 12, 21, 20, 0));
    EXPECT_EQ(shift.breakTime, DateTime::local(2026, 12, 21, 13, 0));
    EXPECT_TRUE(shift.dateCreated->isUtc()) << "audit dates stay in the zone of their text";
    EXPECT_EQ(shift.dutyType->name, "Day");
    EXPECT_EQ(shift.practitioner->fullName(), "Saraa Bold");
    EXPECT_EQ(shift.organization->name, "Surgery ward");
    EXPECT_EQ(shift.acceptOverTime, true);

    const Json written = shift.toJson();
    EXPECT_EQ(test::keysOf(written),
              test::auditKeysThen({"practitionerId", "organizationId", "startTime", "endTime", "dutyTypeId", "status",
                                   "dutyType", "acceptOverTime", "breakTime", "practitioner", "organization"}));
    // The input has only the first and last name; the full name is worked out when the
    // practitioner is written, so a column can point straight at it.
    EXPECT_EQ(written["practitioner"]["fullName"], "Saraa Bold") << "the grid's paths resolve";
    EXPECT_EQ(written["organization"]["name"], "Surgery ward");
    EXPECT_EQ(written["dutyType"]["name"], "Day");
    // The start is written from the converted local value and not in the UTC text it was read
    // from.
    EXPECT_EQ(written["startTime"], DateTime::local(2026, 12, 21, 8, 0).toIsoString());

    // With only the two required keys given, the times and nested records must be written as null
    // and must not make the writing fail.
    const auto bare = DutyRoster::fromJson(Json::parse(R"({"id":"s2","voided":false})"));
    const Json bareWritten = bare.toJson();
    for (const char* key : {"startTime", "dutyType", "breakTime", "practitioner", "organization"})
        EXPECT_TRUE(bareWritten[key].is_null()) << key;
}

TEST(NursingRecords, AShiftWithAnUnreadableTimeOrWithoutIdOrVoidedIsUnreadableButItsBreakIsLenient) {
    // The object is left open on purpose, so that each case adds one field and the closing brace.
    const std::string base = R"({"id":"s1","voided":false,)";
    // Covers a word in place of a time, a month 13 with a day 40, an unreadable audit date, a
    // missing id, a missing voided and a nested shift type lacking both. The audit date is strict
    // here, unlike that of a shift type read on its own.
    for (const std::string& text :
         {base + R"("startTime":"tomorrow"})", base + R"("endTime":"2026-13-40T08:00:00"})",
          base + R"("dateChanged":"soon"})", std::string(R"({"voided":false})"), std::string(R"({"id":"s1"})"),
          base + R"("dutyType":{"name":"Day"}})"})
        EXPECT_THROW(DutyRoster::fromJson(Json::parse(text)), RecordReadError) << text;

    // The break is the one time that may be unreadable: a word, null and an empty string all give
    // none, and the shift itself is still read.
    for (const char* breakTime : {R"("noon")", "null", R"("")"}) {
        const auto shift = DutyRoster::fromJson(Json::parse(base + R"("breakTime":)" + breakTime + "}"));
        EXPECT_FALSE(shift.breakTime) << breakTime;
    }
}

// A problem entry as the search gives it: entry → plans → evaluations, each with its own keys.
constexpr const char* kProblemEntry = R"({"id":"np1","dateCreated":"2024-03-05T01:00:00Z","creatorUser":{"id":"u1"},
    "voided":false,"problemNumber":"#39. Pain","plans":[
    {"id":"pl1","dateCreated":"2024-03-05T01:00:00Z","dateChanged":"not a date","nursingProblemId":"np1",
     "locationId":"w1","plan":"Ease the pain","nursingProblemEvaluation":[
        {"id":"ev1","evaluation":"Pain 3 of 10","nursingProblemPlanId":"pl1","nursingProblemPlan":null}]},
    {"id":"pl2","voided":true,"nursingProblemEvaluation":null}]})";

TEST(NursingRecords, AProblemEntryReadsItsPlansAndEvaluationsThreeDeep) {
    const NursingPlan entry = NursingPlan::fromJson(Json::parse(kProblemEntry));
    EXPECT_EQ(entry.problemNumber, "#39. Pain");
    ASSERT_TRUE(entry.dateCreated);
    // The entry and its plans carry the same dateCreated text but treat it differently, so code
    // that compares or shows the two has to mind the zone.
    EXPECT_FALSE(entry.dateCreated->isUtc()) << "the entry's audit dates are turned into local time";
    ASSERT_EQ(entry.plans.size(), 2u);
    const Plan& first = entry.plans[0];
    EXPECT_EQ(first.locationId, "w1");
    EXPECT_EQ(first.plan, "Ease the pain");
    ASSERT_TRUE(first.dateCreated);
    EXPECT_TRUE(first.dateCreated->isUtc()) << "a plan keeps its dates as parsed";
    EXPECT_FALSE(first.dateChanged) << "unreadable text gives none";
    // The first plan has no voided key and must stay without a value, while its evaluation, which
    // lacks the key as well, reads false. Code that tests a plan's flag therefore has three states
    // to handle.
    EXPECT_FALSE(first.voided) << "no default for a plan's voided";
    ASSERT_EQ(first.nursingProblemEvaluation.size(), 1u);
    EXPECT_EQ(first.nursingProblemEvaluation[0].evaluation, "Pain 3 of 10");
    EXPECT_EQ(first.nursingProblemEvaluation[0].nursingProblemPlanId, "pl1");
    EXPECT_EQ(first.nursingProblemEvaluation[0].voided, false) << "the base reader's default";
    EXPECT_EQ(entry.plans[1].voided, true);
    EXPECT_TRUE(entry.plans[1].nursingProblemEvaluation.empty()) << "null gives an empty list";

    // An explicit null for the plans is an empty list, but a value of the wrong shape is refused
    // below: an object for the list, a number for a plan's text, and a list for the evaluation.
    const NursingPlan bare = NursingPlan::fromJson(Json::parse(R"({"plans":null})"));
    EXPECT_TRUE(bare.plans.empty());
    for (const char* text : {R"({"plans":{}})", R"({"plans":[{"plan":7}]})", R"({"evaluation":[]})"})
        EXPECT_THROW(NursingPlan::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(NursingRecords, ProblemEntriesAndPlansWriteTheirKeysInOrder) {
    const NursingPlan entry = NursingPlan::fromJson(Json::parse(kProblemEntry));
    const Json written = entry.toJson();
    // The keys are collected in the order in which they are written, so the comparison fails on a
    // changed order as well as on a missing key.
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    // Ten audit keys come first and the five of the entry follow. The evaluation and its plan keys
    // are written even though this entry was given none of them.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId",
                                              "uuid", "dateVoided", "invalidatorUserId", "voidReason", "voided",
                                              "problemNumber", "plans", "evaluation", "nursingProblemPlanId",
                                              "nursingProblemPlan"}));
    EXPECT_TRUE(written["dateVoided"].is_null());
    ASSERT_EQ(written["plans"].size(), 2u);
    std::vector<std::string> planKeys;
    for (const auto& [key, value] : written["plans"][0].items()) planKeys.push_back(key);
    // A plan has the same ten audit keys and then four of its own, ending with the list of its
    // evaluations.
    EXPECT_EQ(planKeys, (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged",
                                                  "modifierUserId", "uuid", "dateVoided", "invalidatorUserId",
                                                  "voidReason", "voided", "nursingProblemId", "locationId", "plan",
                                                  "nursingProblemEvaluation"}));
    EXPECT_EQ(written["plans"][0]["dateCreated"], "2024-03-05T01:00:00.000Z") << "kept in its zone";
    EXPECT_TRUE(written["plans"][0]["voided"].is_null());
    EXPECT_EQ(written["plans"][0]["nursingProblemEvaluation"][0]["evaluation"], "Pain 3 of 10");
    // Ten audit keys and five others, the same number as the entry has at the top level.
    EXPECT_EQ(written["plans"][0]["nursingProblemEvaluation"][0].size(), 15u);
    // Read back, the entry writes the same map.
    EXPECT_EQ(NursingPlan::fromJson(written).toJson(), written);
}

} // namespace

namespace nursing_task_record_test {

TEST(NursingRecords, ANursingTaskKeepsItsDatesAsParsedAndWritesSixteenKeys) {
    const auto task = NursingTask::fromJson(Json::parse(R"({"id":"nt1","voided":false,
        "dateCreated":"2026-12-20T01:00:00Z","creatorUser":{"id":"u1"},"date":"2026-12-21T00:00:00Z",
        "practitionerId":"pr1","status":"OPEN","description":"Turn the patient","priority":"HIGH",
        "practitioner":{"id":"pr1","firstName":"Saraa","lastName":"Bold"}})"));
    // Base dates behave differently from record to record: a task keeps them in UTC, while an
    // overtime entry turns them into local time.
    EXPECT_TRUE(task.dateCreated->isUtc()) << "base dates are not turned into local time";
    EXPECT_TRUE(task.date->isUtc());
    EXPECT_EQ(task.date, DateTime::utc(2026, 12, 21));
    EXPECT_EQ(task.priority, "HIGH");
    EXPECT_EQ(task.practitioner->fullName(), "Saraa Bold");

    const Json written = task.toJson();
    EXPECT_EQ(test::keysOf(written),
              test::auditKeysThen({"date", "practitionerId", "status", "description", "priority", "practitioner"}));
    // Ten audit keys and the six of the task make 16. The creatorUser object of the input does not
    // come back as a key of its own.
    EXPECT_EQ(written.size(), 16u) << "the joined users are neither read nor written";
    EXPECT_EQ(written["date"], "2026-12-21T00:00:00.000Z");

    // Unreadable dates give none; "id" and "voided" are required and typed.
    const auto lenient = NursingTask::fromJson(Json::parse(R"({"id":"nt2","voided":true,"date":"soon","dateChanged":""})"));
    EXPECT_FALSE(lenient.date);
    EXPECT_FALSE(lenient.dateChanged);
    // One defect in each text: no id, no voided, a number as id, a text as voided and a number as
    // priority. The lenience shown to the dates does not extend to these.
    for (const char* text : {R"({"voided":false})", R"({"id":"nt1"})", R"({"id":7,"voided":false})",
                             R"({"id":"nt1","voided":"no"})", R"({"id":"nt1","voided":false,"priority":1})"})
        EXPECT_THROW(NursingTask::fromJson(Json::parse(text)), RecordReadError) << text;
}

} // namespace nursing_task_record_test

namespace nursing_overtime_record_test {

using namespace his;

TEST(NursingOvertimeRecord, ReadsItsTimesInTheZoneOfTheTextAndWritesThemAsIsoText) {
    // The start has no zone and the end has a Z, so one record shows both ways of reading a time.
    const auto entry = NursingOvertime::fromJson(Json::parse(R"({"id":"ot1","dateCreated":"2025-03-07T02:00:00Z",
        "startTime":"2025-03-07T18:00:00","endTime":"2025-03-07T12:30:00Z","practitionerId":"pr-1","organizationId":"o1",
        "description":"Handover","practitioner":{"id":"pr-1","firstName":"Saraa","lastName":"Bold"},
        "organization":{"id":"o1","name":"Surgery ward"}})"));
    // Text without a zone is taken as local time, so 18:00 stays 18:00. The end at 12:30Z is not
    // converted, which is why the two can only be compared as moments and not by their clock
    // figures.
    EXPECT_EQ(entry.startTime, DateTime::local(2025, 3, 7, 18, 0));
    EXPECT_FALSE(entry.startTime->isUtc());
    EXPECT_TRUE(entry.endTime->isUtc()) << "a zoned end stays in its zone";
    EXPECT_FALSE(entry.dateCreated->isUtc()) << "the base's dates are turned into local time";
    EXPECT_EQ(entry.voided, false) << "absent voided reads false";
    EXPECT_EQ(entry.practitioner->fullName(), "Saraa Bold");

    const Json written = entry.toJson();
    EXPECT_EQ(test::keysOf(written), test::auditKeysThen({"startTime", "practitionerId", "organizationId", "description",
                                                          "organization", "practitioner", "endTime"}));
    // A local time is written without a suffix and a UTC time with a Z, so each text reads back in
    // the zone it came from.
    EXPECT_EQ(written["startTime"], "2025-03-07T18:00:00.000");
    EXPECT_EQ(written["endTime"], "2025-03-07T12:30:00.000Z");
    EXPECT_EQ(written["organization"]["name"], "Surgery ward");
    EXPECT_EQ(written["practitioner"]["fullName"], "Saraa Bold");
    const Json bare = NursingOvertime::fromJson(Json::parse(R"({"id":"ot2"})")).toJson();
    for (const char* key : {"startTime", "organization", "practitioner", "endTime"}) EXPECT_TRUE(bare[key].is_null()) << key;

    // Unlike a task's date, the start and end of overtime are strict: a word or a month 13 makes
    // the whole entry unreadable, as does a number for the description.
    for (const char* text : {R"({"startTime":"evening"})", R"({"endTime":"2025-13-30T08:00:00"})", R"({"description":5})"})
        EXPECT_THROW(NursingOvertime::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(NursingOvertimeRecord, TheHoursAreTheSpanToATenth) {
    struct Case {
        DateTime start, end;
        const char* hours;
    };
    // Whole hours drop the decimal, so three hours read "3". From 22:00 to 0:20 the span crosses
    // midnight and is 2 hours 20 minutes, or 2.33, shown as "2.3". An end half an hour before the
    // start keeps its sign as "-0.5". In the last case the span is taken between moments: 4:00 UTC
    // is 12:00 local and gives 2, where the clock figures alone would give -6.
    const Case cases[] = {
        {DateTime::local(2025, 3, 7, 18, 0), DateTime::local(2025, 3, 7, 21, 0), "3"},
        {DateTime::local(2025, 3, 7, 18, 0), DateTime::local(2025, 3, 7, 20, 30), "2.5"},
        {DateTime::local(2025, 3, 7, 22, 0), DateTime::local(2025, 3, 8, 0, 20), "2.3"},
        {DateTime::local(2025, 3, 7, 18, 0), DateTime::local(2025, 3, 7, 18, 0), "0"},
        {DateTime::local(2025, 3, 7, 18, 0), DateTime::local(2025, 3, 7, 17, 30), "-0.5"},
        {DateTime::local(2025, 3, 7, 10, 0), DateTime::utc(2025, 3, 7, 4, 0), "2"},  // 12:00 in UTC+8
    };
    for (const Case& c : cases) EXPECT_EQ(overtimeHoursText(c.start, c.end), c.hours) << c.hours;
    // Without a start there is no span, so the result is no text at all, which a caller can tell
    // from the "0" of an empty span.
    EXPECT_EQ(overtimeHoursText(std::nullopt, DateTime::local(2025, 3, 7)), std::nullopt);
}

} // namespace nursing_overtime_record_test
