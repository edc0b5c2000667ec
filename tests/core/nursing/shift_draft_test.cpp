// The add-shift form's rules: contradicting start and end, the end on the next day, the break
// within the shift, what a save needs and the body it sends.
#include <optional>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/nursing/shift_draft.h"
#include "core/store/translator.h"

using namespace his;

namespace shift_draft_test {

// Tests give only day and hour, so at(22, 20) is 22 December 2026, 20:00.
DateTime at(int day, int hour, int minute = 0) { return DateTime::local(2026, 12, day, hour, minute); }

TEST(ShiftDraft, AStartAfterTheEndIsRefusedAndKeepsTheOldStart) {
    ShiftDraft draft;
    // Both choosers return null when the pick is accepted and a message key when it is refused.
    EXPECT_EQ(draft.chooseEnd(at(22, 20)), nullptr);
    EXPECT_EQ(draft.chooseStart(at(22, 8)), nullptr);
    // The 23rd is a later day than the end's 22nd, so moving the end on by one day is not
    // considered and the pick is refused.
    EXPECT_STREQ(draft.chooseStart(at(23, 9)), "Start_date_must_be_before_end_date");
    EXPECT_EQ(draft.start, at(22, 8));
    EXPECT_EQ(draft.chooseStart(std::nullopt), nullptr) << "a cancelled pick clears";
    EXPECT_FALSE(draft.start);
}

TEST(ShiftDraft, AnEndOnADayBeforeTheStartIsRefusedAndCleared) {
    ShiftDraft draft;
    draft.chooseStart(at(22, 8));
    draft.chooseEnd(at(22, 16));
    // Unlike a refused start, a refused end also loses the earlier value: 22 December 16:00 is
    // gone as well.
    EXPECT_STREQ(draft.chooseEnd(at(21, 20)), "End_date_must_be_after_start_date");
    EXPECT_FALSE(draft.end);
}

TEST(ShiftDraft, AnEndAtOrBeforeTheStartOnTheStartsDayIsOnTheNextDay) {
    struct Case {
        DateTime start, end, sent;
    };
    // 20:00 to 08:00 on one day ends on the 23rd, and equal times give a full 24 hours. 16:30
    // after 08:00 stays as picked, and an end already on the 23rd is not moved a second time.
    for (const Case& c : {Case{at(22, 20), at(22, 8), at(23, 8)}, Case{at(22, 8), at(22, 8), at(23, 8)},
                          Case{at(22, 8), at(22, 16, 30), at(22, 16, 30)}, Case{at(22, 20), at(23, 8), at(23, 8)}}) {
        ShiftDraft draft;
        ASSERT_EQ(draft.chooseStart(c.start), nullptr);
        ASSERT_EQ(draft.chooseEnd(c.end), nullptr);
        EXPECT_EQ(draft.shiftEnd(), c.sent) << c.end.toIsoString();
    }
    // Chosen the other way round: the end first, then a later start on its day.
    ShiftDraft draft;
    draft.chooseEnd(at(22, 8));
    // The start is later than the end but on the same day, so it is accepted. The next-day rule
    // therefore has to hold whichever of the two was chosen first.
    EXPECT_EQ(draft.chooseStart(at(22, 20)), nullptr);
    EXPECT_EQ(draft.shiftEnd(), at(23, 8));
}

TEST(ShiftDraft, ASaveNeedsAStartAndAnEndAndABreakWithinTheShift) {
    ShiftDraft draft;
    // With both times missing, the start is reported first. The expected text goes through
    // translate() too, so it does not depend on the wording.
    EXPECT_EQ(draft.saveRefusal(), translate("Start_time") + " " + translate("isRequired"));
    draft.chooseStart(at(22, 20));
    EXPECT_EQ(draft.saveRefusal(), translate("End_time") + " " + translate("isRequired"));
    draft.chooseEnd(at(22, 8));
    EXPECT_TRUE(draft.saveRefusal().isEmpty());

    struct Case {
        int hour;
        DateTime sent;
        bool within;
    };
    // A night shift 20:00 to 08:00: a break at 02:00 lies on the next day.
    for (const Case& c : {Case{2, at(23, 2), true}, Case{23, at(22, 23), true}, Case{9, at(23, 9), false},
                          Case{8, at(23, 8), true}, Case{20, at(22, 20), true}}) {
        // Only the time of day counts; the date in 2000 is dropped. 02:00 is before the 20:00
        // start and moves to the 23rd, while 23:00 stays on the 22nd. 08:00 and 20:00 show that
        // both ends of the shift are allowed, and 09:00 falls an hour after the end.
        draft.breakClock = DateTime::local(2000, 1, 1, c.hour, 0);
        EXPECT_EQ(draft.breakTime(), c.sent) << c.hour;
        EXPECT_EQ(draft.saveRefusal().isEmpty(), c.within) << c.hour;
    }
    draft.chooseEnd(at(23, 7));
    // 19:00 is before the 20:00 start, so it is taken as the 23rd at 19:00, twelve hours after the
    // new end.
    draft.breakClock = DateTime::local(2000, 1, 1, 19, 0);
    EXPECT_EQ(draft.saveRefusal(), translate("Break_time_must_be_within_shift"));
}

TEST(ShiftDraft, TheBodyCarriesTheChoicesWithStatusAssignedAndTheBreakOnTheShift) {
    ShiftDraft draft;
    draft.dutyType = DutyType::fromJson(Json::parse(R"({"id":"dt1","voided":false,"name":"Night"})"));
    draft.department = Organization::fromJson(Json::parse(R"({"id":"o1","name":"Surgery ward"})"));
    draft.employee = Practitioner::fromJson(Json::parse(R"({"id":"pr1","firstName":"Saraa"})"));
    draft.chooseStart(at(22, 20));
    draft.chooseEnd(at(22, 8));
    draft.acceptOverTime = true;

    // Without a break: the start's day at 00:00.
    Json body = draft.body().toJson();
    EXPECT_EQ(body, Json::parse(R"({"practitionerId":"pr1","organizationId":"o1",
        "startTime":"2026-12-22T20:00:00.000","endTime":"2026-12-23T08:00:00.000","dutyTypeId":"dt1",
        "status":"ASSIGNED","breakTime":"2026-12-22T00:00:00.000","acceptOverTime":true})"));

    // 01:30 is before the 20:00 start, so the break is sent with the 23rd as its day.
    draft.breakClock = DateTime::local(2000, 1, 1, 1, 30);
    EXPECT_EQ(draft.body().toJson()["breakTime"], "2026-12-23T01:30:00.000");
}

} // namespace shift_draft_test
