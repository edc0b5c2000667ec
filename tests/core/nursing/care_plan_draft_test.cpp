// A new care plan as the dialog enters it: the plan's date rules, the activities keyed by
// service with their defaults, a service added twice, the repeat count, and the create body.
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/directory/location.h"
#include "core/directory/service.h"
#include "core/nursing/care_plan_draft.h"
#include "core/reception/visit.h"
#include "support/record_keys.h"

using namespace his;

namespace care_plan_draft_test {

// Drives a CarePlanDraft through the calls a user's choices would lead to: set the plan dates, add
// services, adjust activities by service id, then ask for a refusal and the body. Both plan dates
// start at the time given to the constructor, so the order of calls matters: the end has to move
// before a later start can pass. The date setters answer with a message key when they refuse and
// with null when they accept, and a refused plan date leaves the old one in place. The fixed clock
// reads 10:30, not midnight, which tells rules counted in hours from rules counted in days.
const DateTime kNow = DateTime::local(2025, 3, 7, 10, 30);

Service serviceOf(const char* id, const char* name) { return Service(std::string(id), std::string(name)); }

// The lower limit on the start is counted in hours: from 10:30 on the 7th, midnight of the 7th is
// 10.5 hours back and passes, while midnight of the 6th is 34.5 hours back and is refused.
TEST(CarePlanDraft, ThePlanDatesFollowTheirRules) {
    const struct {
        const char* name;
        std::optional<DateTime> start;
        const char* refusal;
    } cases[] = {
        {"today passes", DateTime::local(2025, 3, 7), nullptr},
        {"yesterday at midnight is more than 24 hours back", DateTime::local(2025, 3, 6),
         "Date_must_be_in_future"},
        {"two days back", DateTime::local(2025, 3, 5), "Date_must_be_in_future"},
        {"tomorrow lies after the end, which is still today", DateTime::local(2025, 3, 8),
         "Start_date_must_be_before_end_date"},
        {"no choice gives now", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own draft, because a start accepted in one case would otherwise be
        // the old start, or clash with the end, in the next.
        CarePlanDraft draft("v1", "p1", "e1", kNow);
        const char* refusal = draft.setStartDate(c.start, kNow);
        // Null is turned into empty text on both sides, since EXPECT_STREQ takes a null pointer
        // and "" as different.
        EXPECT_STREQ(refusal ? refusal : "", c.refusal ? c.refusal : "");
        if (!c.refusal) EXPECT_EQ(draft.startDate(), c.start.value_or(kNow));
        else EXPECT_EQ(draft.startDate(), kNow) << "the old start stays";
    }
    CarePlanDraft draft("v1", "p1", "e1", kNow);
    EXPECT_STREQ(draft.setEndDate(DateTime::local(2025, 3, 6), kNow), "End_date_must_be_after_start_date");
    EXPECT_EQ(draft.endDate(), kNow);
    // Midnight of the 7th is 10.5 hours before the 10:30 start and still passes, so the end is
    // compared by day and not by time.
    EXPECT_EQ(draft.setEndDate(DateTime::local(2025, 3, 7), kNow), nullptr) << "the start's own day is no earlier day";
    EXPECT_EQ(draft.setEndDate(DateTime::local(2025, 3, 10), kNow), nullptr);
    // The table above refuses this same date while the end is the 7th; with the end on the 10th it
    // passes.
    EXPECT_EQ(draft.setStartDate(DateTime::local(2025, 3, 8), kNow), nullptr);
}

// An activity takes the plan's room at the moment it is added: s1 comes before any room is chosen
// and stays without one, s2 comes after r1 and carries it. The second s1 is refused by its id and
// the list stays at two.
TEST(CarePlanDraft, AServiceIsAddedOnceWithItsDefaultsAndThePlanRoomChosenBeforeIt) {
    CarePlanDraft draft("v1", "p1", "e1", kNow);
    EXPECT_EQ(draft.addService(serviceOf("s1", "Dressing")), nullptr);
    Location room;
    room.id = "r1";
    room.name = "Room 1";
    draft.locationId = "r1";
    draft.location = room;
    EXPECT_EQ(draft.addService(serviceOf("s2", "Turning")), nullptr);
    EXPECT_STREQ(draft.addService(serviceOf("s1", "Dressing")), "Service_already_added");
    ASSERT_EQ(draft.activities().size(), 2u);
    EXPECT_EQ(draft.addedCount(), 2);
    const CreateCarePlanActivity& first = draft.activities()[0].second;
    EXPECT_EQ(draft.activities()[0].first, "s1");
    EXPECT_EQ(first.frequency, "QD");
    EXPECT_EQ(first.repeatCount, 1);
    EXPECT_EQ(first.startDate, kNow);
    EXPECT_FALSE(first.locationId) << "the room chosen afterwards does not change it";
    EXPECT_EQ(draft.activities()[1].second.locationId, "r1");
}

TEST(CarePlanDraft, AnActivityTakesItsStartWithinThePlanDaysAndAnyRepeatText) {
    CarePlanDraft draft("v1", "p1", "e1", kNow);
    draft.addService(serviceOf("s1", "Dressing"));
    EXPECT_STREQ(draft.setActivityStart("s1", DateTime::local(2025, 3, 8)), "Start_date_must_be_between_plan_dates");
    // No choice is accepted, not refused, and the activity's start is then the draft's 10:30.
    EXPECT_EQ(draft.setActivityStart("s1", std::nullopt), nullptr);
    EXPECT_EQ(draft.activities()[0].second.startDate, kNow);
    // The plan has to be widened first: the 8th, refused three lines earlier, lies within the 7th
    // to the 9th. An ASSERT, because the next checks mean nothing if the end did not move.
    ASSERT_EQ(draft.setEndDate(DateTime::local(2025, 3, 9), kNow), nullptr);
    EXPECT_EQ(draft.setActivityStart("s1", DateTime::local(2025, 3, 8)), nullptr);
    EXPECT_EQ(draft.activities()[0].second.startDate, DateTime::local(2025, 3, 8));
    const struct {
        QString text;
        std::int64_t count;
    } repeats[] = {{"4", 4}, {"", 1}, {"x", 1}, {" 12 ", 12}};
    // One draft runs through the rows in order, so the blank text after "4" shows that the count
    // goes back to 1 and does not keep the 4.
    for (const auto& r : repeats) {
        draft.setActivityRepeat("s1", r.text);
        EXPECT_EQ(draft.activities()[0].second.repeatCount, r.count) << r.text.toStdString();
    }
    draft.setActivityFrequency("s1", std::string("BID"));
    EXPECT_EQ(draft.activities()[0].second.frequency, "BID");
}

TEST(CarePlanDraft, TheBodyHasTheKeysInOrderWithActivitiesKeyedByService) {
    CarePlanDraft draft("v1", "p1", "e1", kNow);
    EXPECT_STREQ(draft.saveRefusal(), "Please_add_at_least_one_activity");
    draft.title = "Wound care";
    draft.addService(serviceOf("s1", "Dressing"));
    EXPECT_EQ(draft.saveRefusal(), nullptr);
    const Json body = draft.body("pr-1").toJson();
    // Compared as a list, so the order of the keys counts as well as their presence; a key without
    // a value, such as locationId here, is still written.
    EXPECT_EQ(test::keysOf(body),
              (std::vector<std::string>{"practitionerId", "description", "startDate", "endDate", "baseType", "episodeId",
                                        "patientId", "title", "activities", "patientIds", "packageId", "episodeType",
                                        "locationId", "organizationId", "emd"}));
    EXPECT_EQ(body["practitionerId"], "pr-1");
    EXPECT_EQ(body["episodeId"], "e1");
    EXPECT_EQ(body["patientId"], "p1");
    EXPECT_EQ(body["episodeType"], "OUTPATIENT");
    // The clock is a local time, so its text ends without a zone mark.
    EXPECT_EQ(body["startDate"], "2025-03-07T10:30:00.000");
    EXPECT_EQ(body["activities"], Json::parse(R"({"s1":{"frequency":"QD","repeatCount":1,
        "startDate":"2025-03-07T10:30:00.000","locationId":null}})"));
}

// An unknown type is passed over, not stored: the draft keeps its OUTPATIENT default after the
// first call and changes only on the second.
TEST(CarePlanDraft, TheVisitsTypeBecomesThePlansWhenItIsAnEpisodeType) {
    CarePlanDraft draft("v1", "p1", "e1", kNow);
    Visit visit;
    visit.type = "NOT_A_TYPE";
    draft.takeEpisodeTypeOf(visit);
    EXPECT_EQ(draft.episodeType, "OUTPATIENT");
    visit.type = "INPATIENT";
    draft.takeEpisodeTypeOf(visit);
    EXPECT_EQ(draft.episodeType, "INPATIENT");
}

} // namespace care_plan_draft_test
