// Physiotherapy enrolment and the patient list's state: the plan length counting both ends, the
// tile's validation, enrolment and clearing, the dialog's patients, the list's status changes and
// row edits, and the plan update dialog's values.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/day_service/physio_therapy.h"
#include "core/day_service/physio_therapy_list_providers.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"

using his::DateTime;
using his::Json;
using his::PhysioFieldValues;

namespace {
namespace physio_therapy_list_test {

namespace F = his::physio_form;

// Sets just an id and a first name. The tests tell patients apart by the id alone, so it must
// differ within a test.
his::Patient patient(const char* id) {
    his::Patient p;
    p.id = id;
    p.firstName = "Anu";
    return p;
}

// The service field of a row holds a JSON object as text, not a bare name: the validation cases
// show that plain "Massage" is refused.
QString serviceJson(const char* id, const char* name) {
    return QString::fromStdString(Json{{"id", id}, {"name", name}}.dump());
}

// Each test gets a new fixture, so the pinned clock, the recorded popups and notes and the
// enrolled plans start afresh. Tiles and lists are made in the test bodies, after the clock is in
// place.
class PhysioTherapyListTest : public ::testing::Test {
protected:
    // Must stay declared before the clock: members are initialised in declaration order, and the
    // clock is built from this value. The expected dates of 2026-03-01 all rest on it.
    const DateTime now = DateTime::local(2026, 3, 1, 10, 15);
    his::ScopedClock clock{now};
    his::test::RecordingPopupPort popups;
    his::test::RecordingNotifier notes;
    // Filled by the callback from recorder(), so its size tells how often a tile handed a plan
    // over.
    std::vector<his::PhysioTherapyModelDemoModel> enrolled;

    // A tile with the doctor and diagnosis chosen and one service row of `days` days.
    void fill(his::PhysioTherapyEnrollPatientListTileProvider& tile, const char* days) {
        // The doctor is JSON text, the diagnosis plain text. The dates are left alone, so the plan
        // stays one day long until a test moves the end date.
        tile.onChangeValues({{F::kDoctor, QStringLiteral("{\"id\":\"9\"}")}, {F::kDiagnosis, QStringLiteral("I10")}});
        // The row has to exist before index 0 can be updated. On a tile that already has rows this
        // would still write to the first one, so call fill() once per tile.
        tile.onAddMoreService();
        tile.onUpdateService(0, {{F::kService, serviceJson("s1", "Massage")}, {F::kBodyPart, "Head"},
                                 {F::kDay, QString::fromLatin1(days)}});
    }
    // The lambda keeps a pointer to the fixture, which outlives the tiles because they are locals
    // of the test bodies. Each plan is copied, so it can be checked after the tile has changed.
    his::PhysioTherapyEnrollPatientListTileProvider::OnEnroll recorder() {
        return [this](const his::PhysioTherapyModelDemoModel& plan) { enrolled.push_back(plan); };
    }
};

// The length is the number of whole days between the two dates, whatever their order, plus one: 1
// to 8 March is 7 days apart and gives 8. A text that is no date gives no length.
TEST_F(PhysioTherapyListTest, ThePlanLengthCountsBothEndsInEitherOrder) {
    struct Case {
        const char* start;
        const char* end;
        std::optional<std::int64_t> length;
    };
    // The fourth case mixes a bare date with a date and time, as a tile does when only its end
    // date was picked. In the fifth, 23 hours make 0 whole days, so the length is 0 + 1 = 1.
    const Case cases[] = {
        {"2026-03-01", "2026-03-01", 1},
        {"2026-03-01", "2026-03-08", 8},
        {"2026-03-08", "2026-03-01", 8},
        {"2026-03-01", "2026-03-08 00:00:00.000", 8},
        {"2026-03-01 10:00:00.000", "2026-03-02 09:00:00.000", 1},  // not a whole day apart
        {"2026-03-01", "", std::nullopt},
        {"soon", "2026-03-01", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.end);
        EXPECT_EQ(F::inclusiveLength(QString::fromLatin1(c.start), QString::fromLatin1(c.end)), c.length);
    }
    // A ward type may arrive as a choice number or already as its code. "1" is turned into a code,
    // a known code passes unchanged, and an unknown number gives nothing.
    EXPECT_EQ(F::wardTypeCode(QStringLiteral("1")), "TRADITIONAL_MEDICINE");
    EXPECT_EQ(F::wardTypeCode(QStringLiteral("REHABILITATION")), "REHABILITATION");
    EXPECT_EQ(F::wardTypeCode(QStringLiteral("7")), std::nullopt);
}

TEST_F(PhysioTherapyListTest, TheTileStartsWithRehabilitationTodayTwiceAndLengthOne) {
    his::PhysioTherapyEnrollPatientListTileProvider tile(patient("p1"), recorder());
    // The whole map is compared, so an extra key, such as an empty doctor or diagnosis, would fail
    // the test as well as a wrong value.
    const PhysioFieldValues expected{{F::kWardType, "REHABILITATION"}, {F::kStartDate, "2026-03-01"},
                                     {F::kEndDate, "2026-03-01"}, {F::kLength, "1"}};
    EXPECT_EQ(tile.values(), expected);
    EXPECT_TRUE(tile.serviceRows().empty());
    EXPECT_EQ(tile.requiredIds(), (std::vector<int>{1, 2, 3, 4, 5}));
    // A picked end date: the length follows, counting both ends.
    tile.onChangeValues({{F::kEndDate, QStringLiteral("2026-03-08 00:00:00.000")}, {F::kWardType, QStringLiteral("1")}});
    // Only the end date was passed in. The tile counts from its stored start date, 7 days apart
    // plus one, and writes the result back as text.
    EXPECT_EQ(tile.values().at(F::kLength), QStringLiteral("8"));
    // The stored value is the code, not the "1" that was handed in.
    EXPECT_EQ(tile.values().at(F::kWardType), QStringLiteral("TRADITIONAL_MEDICINE"));
}

TEST_F(PhysioTherapyListTest, ValidationNeedsTheFiveFieldsAndSoundServiceRows) {
    his::PhysioTherapyEnrollPatientListTileProvider tile(patient("p1"), recorder());
    EXPECT_FALSE(tile.validate());  // no doctor, diagnosis or row
    tile.onChangeValues({{F::kDoctor, QStringLiteral("{\"id\":\"9\"}")}, {F::kDiagnosis, QStringLiteral("I10")}});
    EXPECT_FALSE(tile.validate());  // no row
    // A row added and deleted again counts for nothing.
    tile.onAddMoreService();
    // Removing goes by position, so the row added just before is index 0.
    tile.removeService(0);
    EXPECT_FALSE(tile.validate());
    EXPECT_TRUE(tile.serviceRows().empty());

    // This one row serves all the cases below, each overwriting index 0.
    tile.onAddMoreService();
    struct Case {
        const char* name;
        PhysioFieldValues row;
        bool valid;
    };
    // The order matters. "No day count" follows a case with day "1", so it can fail only if an
    // update replaces the row's values instead of merging them. The sound case comes last because
    // the checks after the loop use its row.
    const Case cases[] = {
        {"no service", {{F::kDay, "1"}}, false},
        {"service that does not read", {{F::kService, "Massage"}, {F::kDay, "1"}}, false},
        {"no day count", {{F::kService, serviceJson("s1", "Massage")}}, false},
        {"day count not whole", {{F::kService, serviceJson("s1", "Massage")}, {F::kDay, "1.5"}}, false},
        {"day count zero", {{F::kService, serviceJson("s1", "Massage")}, {F::kDay, "0"}}, false},
        {"sound", {{F::kService, serviceJson("s1", "Massage")}, {F::kDay, "1"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tile.onUpdateService(0, c.row);
        EXPECT_EQ(tile.validate(), c.valid);
    }
    // The row left by the last case is read back from its JSON text into a service, which is where
    // the name comes from.
    ASSERT_EQ(tile.chosenServices().size(), 1u);
    EXPECT_EQ(tile.chosenServices()[0].name.value_or(""), "Massage");
    // An empty diagnosis fails again.
    tile.onChangeValues({{F::kDiagnosis, QString()}});
    // The service row is still sound here, so the empty diagnosis alone makes the validation fail.
    EXPECT_FALSE(tile.validate());
}

TEST_F(PhysioTherapyListTest, AOneDayServiceEnrolsOnTheSameDayAndTheCallbackGetsThePlan) {
    his::PhysioTherapyEnrollPatientListTileProvider tile(patient("p1"), recorder());
    fill(tile, "1");
    ASSERT_TRUE(tile.validate());
    // The plan reaches the caller in two ways, as the return value and through the callback, and
    // the callback must run exactly once.
    const auto plan = tile.enroll();
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(enrolled.size(), 1u);
    EXPECT_EQ(enrolled[0].patient->id.value_or(""), "p1");
    EXPECT_EQ(enrolled[0].wardType, "REHABILITATION");
    EXPECT_FALSE(enrolled[0].practitioner.has_value());
    // Start and end are both 1 March, so the length is 0 + 1 = 1. That equals the service's day
    // count, which is still allowed.
    EXPECT_EQ(enrolled[0].length, 1);
    EXPECT_EQ(enrolled[0].startDate.toDateString(), "2026-03-01");
    ASSERT_EQ(enrolled[0].services.size(), 1u);
    EXPECT_EQ(enrolled[0].services[0].service.id.value_or(""), "s1");
    EXPECT_EQ(enrolled[0].services[0].dayCount, 1);
    // The tile itself shows nothing on success. The popup about enrolment comes from the dialog,
    // tested further down.
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(PhysioTherapyListTest, APlanShorterThanItsLongestServiceShowsTheInfoAndKeepsTheInput) {
    his::PhysioTherapyEnrollPatientListTileProvider tile(patient("p1"), recorder());
    fill(tile, "3");
    // 1 to 2 March counts as 2 days, one fewer than the 3 the service needs.
    tile.onChangeValues({{F::kEndDate, QStringLiteral("2026-03-02")}});  // 2 days
    // Taken after the end date was changed, so the comparison below shows that the refused
    // enrolment altered nothing.
    const PhysioFieldValues before = tile.values();
    EXPECT_FALSE(tile.enroll().has_value());
    EXPECT_TRUE(enrolled.empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Day_count_should_be_less_than_or_equal_to_length_of_duration"));
    EXPECT_EQ(tile.values(), before);
    EXPECT_EQ(tile.serviceRows().size(), 1u);
    // Three days are enough.
    tile.onChangeValues({{F::kEndDate, QStringLiteral("2026-03-03")}});
    // 1 to 3 March is 3 days, equal to the day count of 3: the limit is inclusive. The refused
    // attempt leaves the tile usable without filling it again.
    EXPECT_TRUE(tile.enroll().has_value());
}

TEST_F(PhysioTherapyListTest, ClearRestoresTheFirstValuesAndANewFormKey) {
    his::PhysioTherapyEnrollPatientListTileProvider tile(patient("p1"), recorder());
    fill(tile, "2");
    tile.onChangeValues({{F::kWardType, QStringLiteral("1")}, {F::kEndDate, QStringLiteral("2026-03-09")}});
    // Read before clearing, because the test fixes only that the key rises by one, not where it
    // starts.
    const int key = tile.formKey();
    tile.clear();
    const PhysioFieldValues expected{{F::kWardType, "REHABILITATION"}, {F::kStartDate, "2026-03-01"},
                                     {F::kEndDate, "2026-03-01"}, {F::kLength, "1"}};
    EXPECT_EQ(tile.values(), expected);
    EXPECT_TRUE(tile.serviceRows().empty());
    EXPECT_TRUE(tile.chosenServices().empty());
    EXPECT_EQ(tile.formKey(), key + 1);
}

TEST_F(PhysioTherapyListTest, EnrollingOnePatientRemovesOnlyThatPatient) {
    his::PhysioTherapyEnrollPatientProvider dialog({patient("p1"), patient("p2"), patient("p3")});
    // The argument is a position in the current list, not a patient id: index 1 is p2, and p3 then
    // moves up into its place.
    EXPECT_TRUE(dialog.enroll(1));
    ASSERT_EQ(dialog.patients().size(), 2u);
    EXPECT_EQ(dialog.patients()[0].id.value_or(""), "p1");
    EXPECT_EQ(dialog.patients()[1].id.value_or(""), "p3");
    // Two patients are left, so index 5 is out of range. It returns false and adds no popup, as
    // the count of one below confirms.
    EXPECT_FALSE(dialog.enroll(5));
    // Nothing is stored: an info, not a success.
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Physio_kept_while_open"));
    // Enrolling the last patients leaves the dialog's list empty.
    EXPECT_TRUE(dialog.enroll(1));
    EXPECT_TRUE(dialog.enroll(0));
    EXPECT_TRUE(dialog.patients().empty());
    EXPECT_FALSE(dialog.enroll(0));
}

// The id is written as a number because a text id is refused when the row is read. Without a
// status the key is left out altogether, not written as null.
Json rowJson(std::int64_t id, const char* patientId, const char* status = nullptr) {
    Json row{{"id", id}, {"patient", {{"id", patientId}, {"firstName", "Anu"}}}, {"type", "REHABILITATION"}};
    if (status) row["status"] = status;
    return row;
}

TEST_F(PhysioTherapyListTest, TheListAddsEditsAndSetsStatusesOnItsOwnRows) {
    his::PhysioTherapyAppointmentListProvider list;
    ASSERT_TRUE(list.addNewAppointment(rowJson(12, "p1")));
    // Id 0 marks a row that has none yet. With 12 already in the list, the two new rows get 13 and
    // 14, so a later edit by id meets just one row.
    ASSERT_TRUE(list.addNewAppointment(rowJson(0, "p2")));
    ASSERT_TRUE(list.addNewAppointment(rowJson(0, "p3")));
    // Every row can be found again: new rows take the next free id.
    ASSERT_EQ(list.rows().size(), 3u);
    EXPECT_EQ(list.rows()[1].id, 13);
    EXPECT_EQ(list.rows()[2].id, 14);

    // A row with id 12 is replaced when the grid reports "12".
    Json edited = rowJson(12, "p9");
    // The total is given as text and is read into the number 10.
    edited["total"] = "10";
    // The id arrives as text and is matched against the numeric id 12. The row is replaced in
    // place, so the positions of the others hold.
    EXPECT_TRUE(list.updateAppointment("12", edited));
    EXPECT_EQ(list.rows()[0].patient->id.value_or(""), "p9");
    EXPECT_EQ(list.rows()[0].total, 10);
    EXPECT_EQ(list.rows()[1].patient->id.value_or(""), "p2");
    // An unknown id changes nothing.
    EXPECT_FALSE(list.updateAppointment("99", rowJson(99, "p5")));
    EXPECT_EQ(list.rows().size(), 3u);

    // Saving the panel without a status sets DONE and closes it.
    list.select(list.rows()[1]);
    ASSERT_TRUE(list.selected().has_value());
    // The status goes to the selected row alone, and the selection is then dropped. That is why
    // the next save has nothing to act on.
    list.save(his::PhysioTherapyAppointmentListProvider::kDone);
    EXPECT_FALSE(list.selected().has_value());
    EXPECT_EQ(list.rows()[1].status.value_or(""), "DONE");
    // Without a selection nothing changes.
    const std::size_t shown = popups.shown.size();
    list.save("NOT_DONE");
    EXPECT_EQ(popups.shown.size(), shown);

    // Cancel and discharge.
    EXPECT_TRUE(list.cancelTherapy(list.rows()[0]));
    EXPECT_EQ(list.rows()[0].status.value_or(""), "CANCELLED");
    // The second argument replaces the default status, CANCELLED, so one method serves both
    // cancelling and discharging.
    EXPECT_TRUE(list.cancelTherapy(list.rows()[2], his::PhysioTherapyAppointmentListProvider::kFinished));
    EXPECT_EQ(list.rows()[2].status.value_or(""), "FINISHED");
    for (const auto& popup : popups.shown) {
        EXPECT_EQ(popup.kind, "info");
        EXPECT_EQ(popup.text, QStringLiteral("Physio_kept_while_open"));
    }
    EXPECT_TRUE(notes.entries.empty());
}

TEST_F(PhysioTherapyListTest, ValuesThatDoNotReadGiveAnErrorToastAndTheRowsStay) {
    his::PhysioTherapyAppointmentListProvider list;
    ASSERT_TRUE(list.addNewAppointment(rowJson(1, "p1")));
    const Json noPatient{{"id", 0}, {"total", "3"}};
    const Json textId{{"id", "1"}, {"patient", {{"id", "p1"}}}};
    // Each of the three refused calls must leave one error note: a new row without a patient, an
    // edit without a patient, and an edit whose id is text. The stored row keeps its patient.
    EXPECT_FALSE(list.addNewAppointment(noPatient));
    EXPECT_FALSE(list.updateAppointment("1", noPatient));
    EXPECT_FALSE(list.updateAppointment("1", textId));
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0].patient->id.value_or(""), "p1");
    ASSERT_EQ(notes.entries.size(), 3u);
    for (const auto& note : notes.entries) {
        EXPECT_EQ(note.kind, QStringLiteral("error"));
    }
}

TEST_F(PhysioTherapyListTest, TheUpdateDialogStartsFromThePlanAndCountsBothEnds) {
    // The sample plan starts at the pinned time and ends seven days later, which gives the two
    // date texts below.
    his::PhysioTherapyAppointmentUpdateProvider update(his::samplePlan(patient("p1"), now));
    EXPECT_EQ(update.doctorText(), QStringLiteral("Practitioner"));
    EXPECT_EQ(update.startText(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(update.endText(), QStringLiteral("2026-03-08"));
    EXPECT_EQ(update.lengthText(), QStringLiteral("7"));
    // The form's values are kept apart from the texts shown: both dates are 1 March here, and
    // there is no length key until a date changes.
    const PhysioFieldValues first{{F::kWardType, "REHABILITATION"}, {F::kStartDate, "2026-03-01"}, {F::kEndDate, "2026-03-01"}};
    EXPECT_EQ(update.values(), first);
    ASSERT_EQ(update.serviceRows().size(), 3u);
    QStringList days;
    for (const auto& row : update.serviceRows()) days << row.day;
    EXPECT_EQ(days, (QStringList{"4", "1", "7"}));
    EXPECT_EQ(update.serviceRows()[0].service, QStringLiteral("Physiotherapy"));

    // Both dates change in one call. The same day at both ends gives 0 + 1 = 1, in the text and in
    // the values alike.
    update.onChangeValues({{F::kStartDate, QStringLiteral("2026-03-05 00:00:00.000")},
                           {F::kEndDate, QStringLiteral("2026-03-05 00:00:00.000")}});
    EXPECT_EQ(update.lengthText(), QStringLiteral("1"));
    EXPECT_EQ(update.values().at(F::kLength), QStringLiteral("1"));
    update.onChangeValues({{F::kWardType, QStringLiteral("1")}});
    EXPECT_EQ(update.values().at(F::kWardType), QStringLiteral("TRADITIONAL_MEDICINE"));
    update.onAddMoreService();
    EXPECT_EQ(update.serviceRows().size(), 4u);
    EXPECT_TRUE(update.serviceRows()[3].service.isEmpty());
    // The sample plan fills indexes 0 to 2, so the added blank row is index 3.
    update.onUpdateService(3, {{F::kDay, QStringLiteral("2")}});
    EXPECT_EQ(update.serviceRows()[3].values.at(F::kDay), QStringLiteral("2"));
}

TEST_F(PhysioTherapyListTest, TheUpdateFormsLengthCountsBothEndsIntoTheLengthField) {
    struct Case {
        const char* start;
        const char* end;
        const char* length;
    };
    const Case cases[] = {
        {"2026-03-05 00:00:00.000", "2026-03-05 00:00:00.000", "1"},
        {"2026-03-01 00:00:00.000", "2026-03-05 00:00:00.000", "5"},
        {"2026-03-05 00:00:00.000", "2026-03-01 00:00:00.000", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.end);
        // A new provider for each case keeps the dates of the previous case out of the count.
        his::PhysioTherapyAppointmentUpdateProvider update(his::samplePlan(patient("p1"), now));
        update.onChangeValues({{F::kStartDate, QString::fromLatin1(c.start)}});
        // The end date arrives in a call of its own, so the length has to be counted with the
        // start date stored by the call before.
        update.onChangeValues({{F::kEndDate, QString::fromLatin1(c.end)}});
        EXPECT_EQ(update.lengthText(), QString::fromLatin1(c.length));
        EXPECT_EQ(update.values().at(F::kLength), QString::fromLatin1(c.length));
        // The start text is kept exactly as handed in. In the reversed case the dates are not
        // swapped, though the length is still 5.
        EXPECT_EQ(update.values().at(F::kStartDate), QString::fromLatin1(c.start));
    }
}

} // namespace physio_therapy_list_test
} // namespace
