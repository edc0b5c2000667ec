// The booking dialog's values: the first contents, the chosen patient, clearing, what counts as
// complete and the booking that crosses the wire.
#include <QCoroTask>
#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/inpatient/bed_book_dialog_provider.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;

namespace bed_book_dialog_provider_test {

constexpr const char* kCreate = "/ipd/bed-patient-assignment-map/";

// Supplies both ids the booking is expected to carry: the bed's own and that of its room.
Bed roomBed() {
    Bed bed;
    bed.id = "bed-7";
    bed.locationId = "room-3";
    return bed;
}

class BedBookDialogProviderTest : public test::ServerFixture {};

TEST_F(BedBookDialogProviderTest, AFilledFormPostsTheBookingFromMidnightForItsDays) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"bpa-9","voided":false,"bedId":"bed-7"})"));
    // Opened at 14:30, but the start field keeps just the day, which is why the booking posted
    // below begins at midnight.
    BedBookDialogProvider holder(std::nullopt, DialogType::create, roomBed(), DateTime::local(2025, 5, 5, 14, 30));
    EXPECT_EQ(holder.values().at(BedBookDialogProvider::startField), "2025-05-05");
    EXPECT_EQ(holder.initialLos(), QString());
    // The start date is filled from the outset, yet it is not enough for a complete form.
    EXPECT_FALSE(holder.validate()) << "no patient, no days";

    // The patient arrives as the JSON text of a whole record, and values() then shows its id
    // alone. The start field is not in this update and keeps its first value.
    holder.updatedValues({{BedBookDialogProvider::patientField, QStringLiteral(R"({"id":"pat-4","voided":false,"firstName":"Bat"})")},
                          {BedBookDialogProvider::losField, QStringLiteral("3")}});
    EXPECT_EQ(holder.values().at(BedBookDialogProvider::patientField), "pat-4");
    ASSERT_TRUE(holder.validate());
    const auto reply = QCoro::waitFor(holder.save());
    EXPECT_TRUE(reply.isSuccess);
    ASSERT_EQ(stub->requestsTo("POST", kCreate).size(), 1u);
    const Json sent = Json::parse(stub->requestsTo("POST", kCreate).front().body);
    EXPECT_EQ(sent["patientId"], "pat-4");
    EXPECT_EQ(sent["bedId"], "bed-7");
    EXPECT_EQ(sent["locationId"], "room-3");
    // The default lets the check pass whether the key is absent or sent as null.
    EXPECT_TRUE(sent.value("admissionId", Json()).is_null()) << sent.dump();
    EXPECT_TRUE(sent.value("status", Json()).is_null()) << sent.dump();
    // The times are parsed and compared as moments, so the test does not depend on how the text is
    // written.
    const auto start = DateTime::parseIso(sent["startDatetime"].get<std::string>());
    const auto end = DateTime::parseIso(sent["endDateTime"].get<std::string>());
    ASSERT_TRUE(start && end);
    EXPECT_EQ(*start, DateTime::local(2025, 5, 5));
    // Midnight on 5 May and three days give midnight on 8 May.
    EXPECT_EQ(*end, DateTime::local(2025, 5, 8));
}

TEST_F(BedBookDialogProviderTest, IncompleteOrBadValuesDoNotValidateAndSendNothing) {
    // Each case spoils one field and leaves the other two good, so a refusal can be traced to that
    // field. "2a" must not pass as 2, and the date is accepted in its year-first form but not with
    // slashes.
    const struct {
        const char* what;
        const char* patient;
        const char* los;
        const char* start;
    } cases[] = {
        {"no patient", "", "2", "2025-05-05"},
        {"a patient that does not read", "not json", "2", "2025-05-05"},
        {"days not a number", R"({"id":"p","voided":false})", "2a", "2025-05-05"},
        {"no days", R"({"id":"p","voided":false})", "", "2025-05-05"},
        {"no date", R"({"id":"p","voided":false})", "2", ""},
        {"a date that does not read", R"({"id":"p","voided":false})", "2", "05/05/2025"},
    };
    for (const auto& c : cases) {
        BedBookDialogProvider holder(std::nullopt, DialogType::create, roomBed(), DateTime::local(2025, 5, 5));
        // The bare numbers are the form's field keys: 1 the patient, 2 the days, 3 the start date.
        holder.updatedValues({{1, QString::fromUtf8(c.patient)}, {2, QString::fromUtf8(c.los)}, {3, QString::fromUtf8(c.start)}});
        EXPECT_FALSE(holder.validate()) << c.what;
        // save() is called although validate() refused: it has to hold back the request by itself
        // and report no success.
        EXPECT_FALSE(QCoro::waitFor(holder.save()).isSuccess) << c.what;
    }
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
}

TEST_F(BedBookDialogProviderTest, ClearRaisesTheFormKeyAndForgetsEveryValue) {
    BedBookDialogProvider holder(std::nullopt, DialogType::create, roomBed(), DateTime::local(2025, 5, 5));
    holder.updatedValues({{1, QStringLiteral(R"({"id":"p","voided":false})")}, {2, QStringLiteral("2")}});
    ASSERT_TRUE(holder.validate());
    holder.clear();
    // The key was not raised by the updates before, so one clear() leaves it at 1.
    EXPECT_EQ(holder.formKey(), 1);
    EXPECT_TRUE(holder.values().empty());
    EXPECT_FALSE(holder.validate()) << "the shown start date counts as missing until changed";
}

TEST_F(BedBookDialogProviderTest, AnEditedBookingStartsWithItsPatientAndWholeDays) {
    BedPatientAssignmentMap booking;
    booking.startDatetime = DateTime::local(2025, 5, 5, 10);
    booking.endDateTime = DateTime::local(2025, 5, 9, 9);
    Patient patient;
    patient.id = "pat-2";
    patient.firstName = "Saraa";
    booking.patient = patient;
    BedBookDialogProvider holder(booking, DialogType::edit, roomBed(), *booking.startDatetime);
    EXPECT_EQ(holder.values().at(1), "pat-2");
    // From 10:00 on 5 May to 09:00 on 9 May is 95 hours, one short of four days. Started days are
    // not rounded up, so the field shows 3.
    EXPECT_EQ(holder.values().at(2), "3");
    EXPECT_EQ(holder.values().at(3), "2025-05-05");
    booking.endDateTime.reset();
    BedBookDialogProvider open(booking, DialogType::edit, roomBed(), *booking.startDatetime);
    // A booking without an end has no initial number of days, which differs from the empty text a
    // new booking starts with. In the field itself it still appears as empty text.
    EXPECT_EQ(open.initialLos(), std::nullopt);
    EXPECT_EQ(open.values().at(2), "");
}

} // namespace bed_book_dialog_provider_test
