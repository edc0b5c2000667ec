// The registration-with-appointment holder: a picked patient fills the panel's map at once, the
// panel's own clear before a registration is ignored, a registration and init replace the map.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/reception/reception_quick_appointment_provider.h"

namespace his {
namespace {

// Feeds patients to the holder and watches three results together: the panel's JSON map, the form
// revision and the changed signal. Each accepted change of patient replaces the map, raises the
// revision by one and signals once, while init() starts the revision again at 0. The date range is
// taken from the clock when the holder is built or initialised, so tests that check it pin the
// clock first.
Patient patientFrom(const char* json) { return Patient::fromJson(Json::parse(json)); }

TEST(ReceptionQuickAppointmentProviderTest, StartsEmptyOverThirtyDaysFromNow) {
    const ScopedClock clock(DateTime::local(2025, 3, 7, 9, 30));
    ReceptionQuickAppointmentProvider holder;
    EXPECT_FALSE(holder.patient());
    EXPECT_EQ(holder.patientMap(), Json::object());
    EXPECT_EQ(holder.formRevision(), 0);
    EXPECT_EQ(holder.rangeStart(), DateTime::local(2025, 3, 7, 9, 30));
    // Thirty days from 7 March: 24 days reach 31 March and six more give 6 April, at the same time
    // of day.
    EXPECT_EQ(holder.rangeEnd(), DateTime::local(2025, 4, 6, 9, 30));
}

TEST(ReceptionQuickAppointmentProviderTest, TheFirstPickedPatientFillsTheMap) {
    ReceptionQuickAppointmentProvider holder;
    QSignalSpy changed(&holder, &ReceptionQuickAppointmentProvider::changed);
    holder.setPatient(patientFrom(R"({"id":"p1","lastName":"Дорж",
        "address":[{"use":"HOME","city":"Дархан"}],
        "contact":[{"use":"Mobile","phone":"99112233"}],
        "familyMembers":[{"relation":"Spouse","firstName":"Сараа"}]})"));
    // The patient, the map and the revision all change, yet listeners are told once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(holder.formRevision(), 1);
    ASSERT_TRUE(holder.patient());
    const Json& map = holder.patientMap();
    EXPECT_EQ(map["id"], "p1");
    EXPECT_EQ(map["lastName"], "Дорж");
    ASSERT_EQ(map["address"].size(), 1u);
    // The stored keys are renamed on the way in: "use" becomes "type" and "city" becomes
    // "aimagCity".
    EXPECT_EQ(map["address"][0]["type"], "HOME");
    EXPECT_EQ(map["address"][0]["aimagCity"], "Дархан");
    EXPECT_FALSE(map["address"][0].contains("city"));  // a registry row, not the stored entry
    // The patient's "contact" list is found under "contactData" in the map.
    EXPECT_EQ(map["contactData"][0]["phone"], "99112233");
    EXPECT_EQ(map["familyMembers"][0]["firstName"], "Сараа");
}

TEST(ReceptionQuickAppointmentProviderTest, ClearingEmptiesTheMapUnlessARegistrationFollows) {
    ReceptionQuickAppointmentProvider holder;
    holder.setPatient(patientFrom(R"({"id":"p1"})"));
    // The spy is attached after the first patient, so its count starts at 0 while the revision
    // already stands at 1.
    QSignalSpy changed(&holder, &ReceptionQuickAppointmentProvider::changed);

    holder.onPanelCleared(true);  // the panel's clear before it reports a registration
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(holder.patientMap()["id"], "p1");

    holder.onPatientCreated(patientFrom(R"({"id":"p9","firstName":"Бат"})"));
    EXPECT_EQ(changed.count(), 1);
    // The first patient made it 1 and the registration 2; the ignored clear between them did not
    // count.
    EXPECT_EQ(holder.formRevision(), 2);
    EXPECT_EQ(holder.patientMap()["id"], "p9");

    holder.onPanelCleared(false);  // "Clear"
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(holder.patient());
    // No patient: the three list keys alone.
    EXPECT_EQ(holder.patientMap().dump(), R"({"address":[],"contactData":null,"familyMembers":null})");
    EXPECT_EQ(holder.formRevision(), 3);

    holder.setPatient(patientFrom(R"({"id":"p2"})"));
    holder.setPatient(std::nullopt);  // the search field cleared
    // After a clear the map equals emptyPatientMap(), which has its list keys, unlike the bare
    // object of a new holder.
    EXPECT_EQ(holder.patientMap(), ReceptionQuickAppointmentProvider::emptyPatientMap());
    // From 3, picking p2 gives 4 and clearing it gives 5, so setting no patient counts as a change
    // as well.
    EXPECT_EQ(holder.formRevision(), 5);
}

TEST(ReceptionQuickAppointmentProviderTest, InitStartsAgain) {
    // Held in an optional so that the pinned time can be ended and replaced while the holder lives
    // on.
    std::optional<ScopedClock> clock(std::in_place, DateTime::local(2025, 3, 7));
    ReceptionQuickAppointmentProvider holder;
    holder.setPatient(patientFrom(R"({"id":"p1"})"));
    clock.reset();
    clock.emplace(DateTime::local(2025, 5, 1, 8, 0));
    QSignalSpy changed(&holder, &ReceptionQuickAppointmentProvider::changed);
    holder.init();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(holder.patient());
    EXPECT_EQ(holder.patientMap(), Json::object());
    // The revision falls back from 1 to 0, so its values can repeat across an init() and are not
    // unique over the holder's life.
    EXPECT_EQ(holder.formRevision(), 0);
    EXPECT_EQ(holder.rangeStart(), DateTime::local(2025, 5, 1, 8, 0));
    EXPECT_EQ(holder.rangeEnd(), DateTime::local(2025, 5, 31, 8, 0));
}

} // namespace
} // namespace his
