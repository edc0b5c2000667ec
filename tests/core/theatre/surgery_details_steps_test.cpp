// The surgery page's buttons, counters, proposed times and refused corrections, by the
// surgery's status and its recorded times.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/theatre/surgery_details_steps.h"
#include "core/theatre/theatre_records.h"
#include "support/time_zone.h"

using namespace his;

namespace surgery_details_steps_test {

using A = SurgeryDetailsAction;

// Feeds small surgeries, built by surgeryWith from a status and four flags, to the free functions
// behind the surgery page; no server or holder takes part. The flags stand in the order of a
// normal operation, so {true, true} means that anesthesia and surgery have both begun and neither
// has ended. A flag left out stays false, which the tables below rely on.
struct Times {
    bool anesthesiaStart = false, actualStart = false, anesthesiaEnd = false, actualEnd = false;
};

// All times hang on 09:00: anesthesia runs from 08:50 to 10:00 and the surgery from 09:00 to
// 10:30. A flag that is not set leaves its field empty.
Surgery surgeryWith(const char* status, Times t) {
    Surgery s;
    s.id = "s1";
    s.status = status;
    const DateTime nine = DateTime::local(2025, 3, 4, 9, 0);
    if (t.anesthesiaStart) s.anesthesiaStartDateTime = nine.addSeconds(-600);
    if (t.actualStart) s.actualStartDateTime = nine;
    if (t.anesthesiaEnd) s.anesthesiaEndDateTime = nine.addSeconds(3600);
    if (t.actualEnd) s.actualEndDateTime = nine.addSeconds(5400);
    return s;
}

TEST(SurgeryDetailsSteps, TheButtonsFollowTheStatusAndTheRecordedTimes) {
    struct Case {
        const char* status;
        Times times;
        // Compared as a whole list, so the order of the buttons counts as well. The cases show
        // that transferWard depends on the recorded end of the surgery, while endSurgery
        // disappears only with the status COMPLETED.
        std::vector<A> buttons;
    } cases[] = {
        {"CONFIRMED", {}, {A::startAnesthesia, A::changePlan, A::history}},
        {"CONFIRMED", {true}, {A::startSurgery, A::changePlan, A::history}},
        {"IN_PROGRESS", {true, true}, {A::endAnesthesia, A::history}},
        {"IN_PROGRESS", {true, true, true}, {A::endSurgery, A::history}},
        {"IN_PROGRESS", {true, true, true, true}, {A::transferWard, A::endSurgery, A::history}},
        {"COMPLETED", {true, true, true, true}, {A::transferWard, A::history}},
        {"COMPLETED", {true, true, true}, {A::history}},
        {"PLANNED", {}, {A::changePlan, A::history}},
        {"CANCELLED", {}, {A::changePlan, A::history}},
    };
    for (const Case& c : cases) {
        const Surgery s = surgeryWith(c.status, c.times);
        // The status and the four flags are printed on failure, since the line number is the same
        // for every case.
        EXPECT_EQ(surgeryDetailsActions(s), c.buttons) << c.status << " " << c.times.anesthesiaStart
                                                       << c.times.actualStart << c.times.anesthesiaEnd << c.times.actualEnd;
    }
    EXPECT_STREQ(surgeryDetailsActionKey(A::startAnesthesia), "Start_anesthesia");
    EXPECT_STREQ(surgeryDetailsActionKey(A::transferWard), "Transfer_ward");
}

TEST(SurgeryDetailsSteps, AnEndProposesTheStartPlusThePlannedMinutesForBothEnds) {
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    Surgery s = surgeryWith("IN_PROGRESS", {true, true});
    // The surgery began at 09:00, so 90 planned minutes give 10:30.
    s.durationMin = 90;
    const DateTime half_past_ten = DateTime::local(2025, 3, 4, 10, 30);
    const auto surgeryEnd = timeEntryOf(A::endSurgery);
    const auto anesthesiaEnd = timeEntryOf(A::endAnesthesia);
    ASSERT_TRUE(surgeryEnd && anesthesiaEnd);
    EXPECT_EQ(proposedEntryTime(s, *surgeryEnd), half_past_ten);
    // The end of anesthesia is also counted from the start of the surgery. Counted from its own
    // start at 08:50 it would be 10:20.
    EXPECT_EQ(proposedEntryTime(s, *anesthesiaEnd), half_past_ten);
    EXPECT_STREQ(timeEntryTitleKey(*anesthesiaEnd), "Surgery_end_time");
    // Starts, and an end without a start, propose nothing (the dialog shows now).
    EXPECT_FALSE(proposedEntryTime(s, *timeEntryOf(A::startSurgery)));
    EXPECT_STREQ(timeEntryTitleKey(*timeEntryOf(A::startAnesthesia)), "Surgery_start_time");
    // Anesthesia has begun here but the surgery has not, and it is the surgery's start that the
    // proposal needs.
    EXPECT_FALSE(proposedEntryTime(surgeryWith("CONFIRMED", {true}), *anesthesiaEnd));
    s.durationMin.reset();
    // Without a planned duration the proposal is the start itself, 09:00.
    EXPECT_EQ(proposedEntryTime(s, *surgeryEnd), s.actualStartDateTime);
    // Not every button records a time, so test the result before dereferencing it.
    EXPECT_FALSE(timeEntryOf(A::history));
}

TEST(SurgeryDetailsSteps, CountersRunUntilBothOfTheirTimesAreRecorded) {
    // Anesthesia has both its times while the surgery still lacks its end, so one counter has
    // stopped and the other goes on.
    const Surgery anesthesiaEnded = surgeryWith("IN_PROGRESS", {true, true, true});
    EXPECT_TRUE(surgeryCounterRunning(anesthesiaEnded));
    EXPECT_FALSE(anesthesiaCounterRunning(anesthesiaEnded));
    const Surgery done = surgeryWith("COMPLETED", {true, true, true, true});
    EXPECT_FALSE(surgeryCounterRunning(done));
}

TEST(SurgeryDetailsSteps, OnlyAnEndBeforeItsOwnStartIsRefused) {
    const Surgery s = surgeryWith("COMPLETED", {true, true, true, true});
    // 08:00 lies before both starts (08:50 and 09:00), and 12:00 below lies after both ends (10:00
    // and 10:30).
    const DateTime early = DateTime::local(2025, 3, 4, 8, 0);
    const DateTime late = DateTime::local(2025, 3, 4, 12, 0);
    EXPECT_TRUE(correctionEndsBeforeStart(s, "actualEnd", early));
    EXPECT_TRUE(correctionEndsBeforeStart(s, "anesthesiaEnd", early));
    EXPECT_FALSE(correctionEndsBeforeStart(s, "actualEnd", late));
    // A start after the end is sent.
    EXPECT_FALSE(correctionEndsBeforeStart(s, "actualStart", late));
    EXPECT_FALSE(correctionEndsBeforeStart(s, "anesthesiaStart", late));
    EXPECT_TRUE(entryEndsBeforeStart(s, *timeEntryOf(A::endSurgery), early));
    // Entering a start is not held against any other time; only ends are compared.
    EXPECT_FALSE(entryEndsBeforeStart(s, *timeEntryOf(A::startSurgery), early));
    EXPECT_EQ(recordedTime(s, "actualEnd"), s.actualEndDateTime);
    // An unknown key gives no time instead of failing.
    EXPECT_FALSE(recordedTime(s, "other"));
}

} // namespace surgery_details_steps_test
