// The care plan, its activities and tasks: their keys in order, their dates, and what makes a
// plan unreadable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/record.h"
#include "core/nursing/nursing_records.h"
#include "core/nursing/nursing_repo.h"
#include "support/record_keys.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

// Reads care-plan JSON into records and writes it back, checking which keys come out, in which
// order, and how dates and missing values fare. A plan holds its activities and an activity its
// tasks, so a reading error deep inside comes out of CarePlan::fromJson and, one level up, turns
// the repository's reply into a failure. Activity dates are turned into local time, so the tests
// that depend on this set the zone before they read. The ten keys below are common to the plan,
// the activity and the task and come first in each.
const std::vector<std::string> kBaseKeys = {"id",   "dateCreated", "creatorUserId",     "dateChanged", "modifierUserId",
                                            "uuid", "dateVoided",  "invalidatorUserId", "voidReason",  "voided"};

// Puts the common keys in front of a record's own, so that a test lists only what is special to
// the record. The copy leaves kBaseKeys unchanged for the next call.
std::vector<std::string> withBase(std::vector<std::string> own) {
    std::vector<std::string> keys = kBaseKeys;
    keys.insert(keys.end(), own.begin(), own.end());
    return keys;
}

// The empty endDate stands for no date, and the two user objects are there to show that they are
// not written back. The task has no "voided", which a task may lack but an activity may not. The
// last test also serves this text as a good reply.
const char* kPlan = R"({"id":"cp1","voided":false,"creatorUser":{"id":"u1"},"modifierUser":{"id":"u2"},
  "title":"Post-op","status":"ACTIVE","startDate":"2024-03-05T08:00:00Z","endDate":"",
  "activities":[{"id":"ac1","voided":false,"serviceId":"s1","repeatCount":3,"status":"DRAFT",
    "startDate":"2024-03-05T08:00:00Z","tasks":[{"id":"t1","scheduledDate":"2024-03-05T08:00:00Z","practitionerId":"pr1"}]}],
  "servicePackage":{"id":"sp1","voided":false},"patient":{"id":"p1"},"visit":{"id":"v1"},"packageId":"sp1"})";

TEST(CarePlanRecords, EachRecordWritesItsKeysInOrderWithoutTheJoinedUsers) {
    // The activity's start is converted while it is read, so the zone has to be in place before
    // fromJson.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const CarePlan plan = CarePlan::fromJson(Json::parse(kPlan));
    const Json written = plan.toJson();
    EXPECT_EQ(keysOf(written), withBase({"episodeId", "visitId", "patientId", "practitionerId", "title", "status",
                                         "description", "baseType", "startDate", "endDate", "activities",
                                         "servicePackage", "patient", "practitioner", "episode", "visit", "packageId"}));
    // 10 common keys and 17 of the plan's own; the activity below has 10 and 12, the task 10 and
    // 14.
    EXPECT_EQ(written.size(), 27u);
    const Json& activity = written["activities"][0];
    EXPECT_EQ(keysOf(activity), withBase({"carePlanId", "orderDetailId", "serviceId", "frequency", "patientId",
                                          "repeatCount", "startDate", "endDate", "note", "status", "serviceBaseType",
                                          "tasks"}));
    EXPECT_EQ(activity.size(), 22u);
    const Json& task = activity["tasks"][0];
    EXPECT_EQ(keysOf(task), withBase({"activityId", "orderDetailId", "taskType", "serviceBaseType", "patientId",
                                      "scheduledDate", "executedDate", "practitionerId", "status", "resultId", "note",
                                      "practitioner", "serviceId", "service"}));
    EXPECT_EQ(task.size(), 24u);

    EXPECT_EQ(plan.activities.at(0).repeatCount, 3);
    EXPECT_EQ(plan.activities.at(0).tasks.at(0).practitionerId, "pr1");
    EXPECT_EQ(plan.servicePackage->id, "sp1");
    EXPECT_EQ(written["patient"]["id"], "p1");
    // A joined record that was not in the reply is written as null and not left out, which keeps
    // the number of keys fixed.
    EXPECT_TRUE(written["episode"].is_null());
    // Read again, the written form gives the same form.
    EXPECT_EQ(CarePlan::fromJson(written).toJson(), written);
}

// A list that is missing and one that is null both read as empty and come out as [], so code that
// walks the activities or tasks needs no case for null.
TEST(CarePlanRecords, MissingListsReadAsEmptyListsAndAreWrittenSo) {
    for (const char* text : {R"({"id":"cp1"})", R"({"id":"cp1","activities":null})"}) {
        const CarePlan plan = CarePlan::fromJson(Json::parse(text));
        EXPECT_TRUE(plan.activities.empty()) << text;
        EXPECT_EQ(plan.toJson()["activities"], Json::array()) << text;
        EXPECT_FALSE(plan.voided);
    }
    // "voided" has to be given here, because an activity without it does not read; the plan above
    // and the task below take false instead.
    for (const char* text : {R"({"id":"a1","voided":true})", R"({"id":"a1","voided":true,"tasks":null})"}) {
        const auto activity = CarePlanActivity::fromJson(Json::parse(text));
        EXPECT_TRUE(activity.tasks.empty()) << text;
        EXPECT_EQ(activity.toJson()["tasks"], Json::array()) << text;
    }
    const auto task = CarePlanTask::fromJson(Json::parse(R"({"id":"t1"})"));
    EXPECT_FALSE(task.voided);
    // A task without a practitionerId counts as unassigned.
    EXPECT_FALSE(task.assigned());
}

// The same zoned and unzoned texts on each date key: the plan and the task keep the zone, the
// activity turns every date into local time; each is written back in the form it holds.
TEST(CarePlanRecords, DatesKeepTheirZoneOnPlanAndTaskAndTurnLocalOnTheActivity) {
    // This zone is eight hours ahead of universal time on the dates used, so 08:00Z becomes 16:00
    // on the activity and 00:30Z becomes 08:30.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // One date text placed under one key of one record. hour and utc are compared only when
    // present is true; for text that is no date, such as "soon", the date is absent and null is
    // written, without an error. An offset other than Z is turned into universal time: 08:00+01:00
    // is held and written as 07:00Z.
    struct Case {
        const char* record;
        const char* key;
        const char* text;
        bool present;
        int hour;
        bool utc;
        const char* written;  // nullptr: null
    };
    const Case cases[] = {
        {"plan", "startDate", "2024-03-05T08:00:00Z", true, 8, true, "2024-03-05T08:00:00.000Z"},
        {"plan", "endDate", "2024-03-05T08:00:00", true, 8, false, "2024-03-05T08:00:00.000"},
        {"plan", "startDate", "", false, 0, false, nullptr},
        {"plan", "startDate", "soon", false, 0, false, nullptr},
        {"task", "scheduledDate", "2024-03-05T08:00:00Z", true, 8, true, "2024-03-05T08:00:00.000Z"},
        {"task", "executedDate", "2024-03-05T08:00:00+01:00", true, 7, true, "2024-03-05T07:00:00.000Z"},
        {"task", "scheduledDate", "2024-03-05T16:30:00", true, 16, false, "2024-03-05T16:30:00.000"},
        {"activity", "startDate", "2024-03-05T08:00:00Z", true, 16, false, "2024-03-05T16:00:00.000"},
        {"activity", "endDate", "2024-03-05T08:00:00", true, 8, false, "2024-03-05T08:00:00.000"},
        {"activity", "dateCreated", "2024-03-05T00:30:00Z", true, 8, false, "2024-03-05T08:30:00.000"},
        {"activity", "dateChanged", "later", false, 0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + c.key + " " + c.text);
        // The activity needs both "id" and "voided" to read, so they are in the base for the three
        // kinds of record.
        Json map = Json::parse(R"({"id":"x1","voided":false})");
        map[c.key] = c.text;
        Json written;
        std::optional<DateTime> read;
        // Compared as std::string, because == on two const char* would compare addresses and not
        // text.
        if (std::string(c.record) == "plan") {
            const auto r = CarePlan::fromJson(map);
            // Only the keys that the table uses are told apart: any plan key other than startDate
            // is checked against endDate, so a row with a new key needs a new branch here.
            read = std::string(c.key) == "startDate" ? r.startDate : r.endDate;
            written = r.toJson();
        } else if (std::string(c.record) == "task") {
            const auto r = CarePlanTask::fromJson(map);
            read = std::string(c.key) == "scheduledDate" ? r.scheduledDate : r.executedDate;
            written = r.toJson();
        } else {
            const auto r = CarePlanActivity::fromJson(map);
            const std::string key = c.key;
            read = key == "startDate" ? r.startDate : key == "endDate" ? r.endDate : key == "dateCreated" ? r.dateCreated : r.dateChanged;
            written = r.toJson();
        }
        // An ASSERT, because the lines below look into the optional and may do so only if it holds
        // a date.
        ASSERT_EQ(read.has_value(), c.present);
        if (c.present) {
            EXPECT_EQ(read->hour(), c.hour);
            EXPECT_EQ(read->isUtc(), c.utc);
        }
        if (c.written) { EXPECT_EQ(written[c.key], c.written); }
        else EXPECT_TRUE(written[c.key].is_null());
    }
}

// One bad entry is not skipped to save the rest: the read throws and there is no plan at all. A
// value of the wrong kind also differs from a poor one: startDate "soon" above reads as no date,
// while the number 8 is an error.
TEST(CarePlanRecords, AnActivityThatDoesNotReadMakesThePlanUnreadable) {
    const char* unreadable[] = {
        R"({"activities":[{"id":"a1"}]})",                       // no "voided"
        R"({"activities":[{"id":"a1","voided":"no"}]})",         // "voided" not a flag
        R"({"activities":[{"voided":false}]})",                  // no "id"
        R"({"activities":[{"id":7,"voided":false}]})",           // "id" not text
        R"({"activities":[{"id":"a1","voided":false,"tasks":[{"status":1}]}]})",
        R"({"activities":[1]})",
        R"({"title":5})",
        R"({"servicePackage":"sp1"})",
        R"({"patient":[]})",
        R"({"startDate":8})",
    };
    for (const char* text : unreadable) EXPECT_THROW(CarePlan::fromJson(Json::parse(text)), RecordReadError) << text;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own and the stub server.
class CarePlanReadTest : public test::ServerFixture {};

// The reading error must end as a failed reply with its text, not leave getCarePlan as an
// exception, since the caller looks only at the reply.
TEST_F(CarePlanReadTest, APlanWithAnUnreadableActivityIsAFailedReplyNotACrash) {
    stub->on("GET", "/main/careplan/cp1", test::StubReply::json(R"({"id":"cp1","activities":[{"id":"a1"}]})"));
    const auto reply = QCoro::waitFor(NursingRepoImpl::instance().getCarePlan("cp1"));
    EXPECT_FALSE(reply.isSuccess);
    EXPECT_FALSE(reply.result);
    ASSERT_TRUE(reply.error);
    // The message names the missing key, which is what leads to the bad record.
    EXPECT_NE(reply.error->find("voided"), std::string::npos) << *reply.error;

    // A second reply for the same path takes the place of the first, so the next call shows that
    // the earlier failure does not stick to the repository.
    stub->on("GET", "/main/careplan/cp1", test::StubReply::json(kPlan));
    const auto good = QCoro::waitFor(NursingRepoImpl::instance().getCarePlan("cp1"));
    ASSERT_TRUE(good.isSuccess);
    EXPECT_EQ(good.result->activities.at(0).id, "ac1");
}

} // namespace
