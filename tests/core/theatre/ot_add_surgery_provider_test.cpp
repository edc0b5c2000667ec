// The surgery request holder against the stub: the body of a new request and of an edit, the
// surgeon rows in order, the planned end from the duration, and the requests that send nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>

#include <gtest/gtest.h>

#include "core/app/form/form_values.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/patient/patient.h"
#include "core/store/app_enums.h"
#include "core/theatre/ot_add_surgery_provider.h"
#include "core/theatre/theatre_records.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace ot_add_surgery_provider_test {

// Drives the request holder from outside: a test builds it, changes its form values and surgeon
// rows, sends, and reads back the JSON bodies that the stub recorded. A new request goes out by
// POST to the common path, an edit by PUT to the surgery's own path. The stub's replies are set
// before a holder exists, and a test that wants a refusal sets its own reply for the same route.
// The time zone and the clock are fixed, so that dates can be compared as literal strings.
constexpr const char* kCreate = "/ot/surgery/";
constexpr const char* kEntityMap = "/main/app/entity-map";

// The last name is always Dorj, so the first name "Anu" must give a row named "Anu Dorj".
QString practitionerJson(const char* id, const char* first) {
    return QString::fromStdString(Json{{"id", id}, {"firstName", first}, {"lastName", "Dorj"}}.dump());
}

class OTAddSurgeryProviderTest : public test::ServerFixture {
protected:
    // The stub belongs to the base fixture, so the base is set up before the routes are added.
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", kCreate, StubReply::json(R"({"id":"new"})"));
        stub->on("PUT", "/ot/surgery/s1", StubReply::json(R"({"id":"s1"})"));
        // Names for d1 and d2, the surgeons of the edited surgery, which itself carries only their
        // ids.
        stub->on("POST", kEntityMap, StubReply::json(R"({"practitioners":{
            "d1":{"id":"d1","firstName":"Anu","lastName":"Bat"},"d2":{"id":"d2","firstName":"Bold","lastName":"Bat"}}})"));
    }
    // Declared before the clock, whose local start time is meant in this zone; members are
    // initialised in the order of declaration.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 4, 8, 15)};
    test::RecordingPopupPort popups;
    test::RecordingNotifier notes;
    // Declared last, so it is destroyed first, while the ports, the clock and the zone are still
    // there.
    std::unique_ptr<OTAddSurgeryProvider> holder;

    // Replaces any earlier holder, so each call starts from a fresh form. A new request has no
    // surgery to start from, hence the null pointer.
    void openCreate(std::optional<Patient> patient = std::nullopt, std::optional<std::string> location = std::nullopt) {
        holder = std::make_unique<OTAddSurgeryProvider>(std::move(patient), DialogType::create, nullptr,
                                                        std::move(location));
    }
    // The form's values with a start at 09:30 on 2025-03-05 and the duration given.
    void fillStart(const std::string& duration) {
        // Starts from the holder's present values, so what it filled in itself is handed back
        // along with the three fields set here.
        FormValues values = holder->values();
        values.set("plannedStartDate", DateTime::local(2025, 3, 5));
        // The day here differs from the planned date on purpose. The body must say
        // 2025-03-05T09:30, so only the time of day may be taken from this field.
        values.set("plannedStartTime", DateTime::local(2025, 3, 4, 9, 30));
        values.set("durationMin", duration);
        holder->setUpdatedValues(values);
    }
    // Blocks until the request is answered or turned down, so the stub's record can be read right
    // after it.
    OTAddSurgeryProvider::SendResult send() { return QCoro::waitFor(holder->createSurgeryRequest()); }
    // Tests rely on the sending order here: index 0 is the first request sent.
    std::vector<Json> bodies(const char* method, const std::string& path) const {
        std::vector<Json> sent;
        for (const auto& r : stub->requestsTo(method, path)) sent.push_back(Json::parse(r.body));
        return sent;
    }
};

// Sends three times from one holder with a row removed in between, so the main surgeon must follow
// the first row: A, then B, then nobody. It also shows that a successful send keeps the rows and
// the start.
TEST_F(OTAddSurgeryProviderTest, TheSurgeonRowsGoOutInOrderWithTheFirstAsMain) {
    openCreate();
    fillStart("90");
    holder->addSurgeon();
    holder->addSurgeon();
    holder->onChangeSurgeon(0, practitionerJson("A", "Anu"));
    holder->onChangeSurgeon(1, practitionerJson("B", "Bold"));
    EXPECT_EQ(holder->surgeons()[0], (OTAddSurgeryProvider::SurgeonRow{"Anu Dorj", "A"}));
    EXPECT_EQ(send(), OTAddSurgeryProvider::SendResult::created);

    // Removing row 0 moves B up to row 0, which is why the next removal uses the same index.
    holder->removeSurgeon(0);
    EXPECT_EQ(send(), OTAddSurgeryProvider::SendResult::created);
    holder->removeSurgeon(0);
    EXPECT_EQ(send(), OTAddSurgeryProvider::SendResult::created);

    const auto sent = bodies("POST", kCreate);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["mainPractitionerId"], "A");
    EXPECT_EQ(sent[0]["surgeons"], Json::parse(R"([{"practitionerId":"A"},{"practitionerId":"B"}])"));
    EXPECT_EQ(sent[1]["mainPractitionerId"], "B");
    EXPECT_EQ(sent[1]["surgeons"], Json::parse(R"([{"practitionerId":"B"}])"));
    // Without rows the main surgeon's key is left out, but the list still goes out as an empty
    // array.
    EXPECT_FALSE(sent[2].contains("mainPractitionerId"));
    EXPECT_EQ(sent[2]["surgeons"], Json::array());
    // A new request is queued, routine, and claims no ASA class.
    EXPECT_EQ(sent[0]["status"], "QUEUED");
    EXPECT_EQ(sent[0]["priority"], "ROUTINE");
    EXPECT_FALSE(sent[0].contains("asaClass"));
    // A created request leaves no notice, unlike an update, which leaves one.
    EXPECT_TRUE(notes.entries.empty());
}

// With 90 minutes, 09:30 becomes 11:00. An empty duration counts as zero, so the end equals the
// start, and the duration's key is left out of the body.
TEST_F(OTAddSurgeryProviderTest, ThePlannedEndIsTheStartPlusTheDuration) {
    struct Case {
        const char* duration;
        const char* end;
        bool hasDuration;
    };
    for (const Case& c : {Case{"90", "2025-03-05T11:00:00.000", true}, Case{"", "2025-03-05T09:30:00.000", false}}) {
        SCOPED_TRACE(c.duration);
        // Without this the second pass would find two bodies and fail the size check.
        stub->clearRequests();
        openCreate();
        fillStart(c.duration);
        ASSERT_EQ(send(), OTAddSurgeryProvider::SendResult::created);
        const auto sent = bodies("POST", kCreate);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["plannedStartDateTime"], "2025-03-05T09:30:00.000");
        EXPECT_EQ(sent[0]["plannedEndDateTime"], c.end);
        EXPECT_EQ(sent[0].contains("durationMin"), c.hasDuration);
    }
}

// The form keeps an id and, under the same key with "|LABEL", its display text. For the two
// diagnoses the body carries the text under the id's key, while the theatre goes out as its plain
// id.
TEST_F(OTAddSurgeryProviderTest, TheIcdFieldsSendTheChosenDisplayTexts) {
    openCreate();
    fillStart("30");
    // Read after fillStart, so the start stays in the values; without it the send would be
    // incomplete.
    FormValues values = holder->values();
    values.set("diagnosisIcd10Id", "icd10-7");
    values.set("diagnosisIcd10Id|LABEL", "K35 - Appendicitis");
    values.set("diagnosisIcd9Id", "icd9-2");
    values.set("diagnosisIcd9Id|LABEL", "47.0 - Appendectomy");
    values.set("priority", "EMERGENCY");
    values.set("operationTheatreId", "t1");
    holder->setUpdatedValues(values);
    ASSERT_EQ(send(), OTAddSurgeryProvider::SendResult::created);
    const Json sent = bodies("POST", kCreate).at(0);
    EXPECT_EQ(sent["diagnosisIcd10Id"], "K35 - Appendicitis");
    EXPECT_EQ(sent["diagnosisIcd9Id"], "47.0 - Appendectomy");
    EXPECT_EQ(sent["priority"], "EMERGENCY");
    EXPECT_EQ(sent["operationTheatreId"], "t1");
}

// A patient given at opening fills the form and can't be changed there.
TEST_F(OTAddSurgeryProviderTest, ARequestForAGivenPatientCarriesThePatientAndTheLocation) {
    Patient patient(std::string("p7"), {}, std::string("Saran"), std::string("F"), DateTime::local(1990, 6, 1));
    openCreate(patient, std::string("ward-3"));
    EXPECT_FALSE(holder->isPatientEditable());
    EXPECT_EQ(holder->values().find("birthDate")->json(), "1990-06-01");
    // The requested date comes from the fixed clock, cut to the minute; the birth date above has
    // no time at all.
    EXPECT_EQ(holder->values().find("requestedDate")->json(), "2025-03-04 08:15");
    fillStart("");
    ASSERT_EQ(send(), OTAddSurgeryProvider::SendResult::created);
    const Json sent = bodies("POST", kCreate).at(0);
    EXPECT_EQ(sent["patientId"], "p7");
    EXPECT_EQ(sent["fromLocationId"], "ward-3");
}

// Takes one holder through three incomplete states: no start, a row without a surgeon, and a row
// whose choice can't be read. The last check proves that none of them reached the server.
TEST_F(OTAddSurgeryProviderTest, AMissingDateTimeOrSurgeonSendsNothing) {
    openCreate();
    EXPECT_TRUE(holder->missing().date);
    EXPECT_TRUE(holder->missing().time);
    EXPECT_EQ(send(), OTAddSurgeryProvider::SendResult::incomplete);
    fillStart("10");
    holder->addSurgeon();
    // Rows are reported by index from zero. Having no rows at all is not a gap, since other tests
    // send without a surgeon.
    EXPECT_EQ(holder->missing().emptySurgeonRows, std::vector<int>{0});
    EXPECT_EQ(send(), OTAddSurgeryProvider::SendResult::incomplete);
    // This text is no practitioner JSON, so the row still has no surgeon and blocks the send.
    holder->onChangeSurgeon(0, "not a practitioner");
    EXPECT_EQ(send(), OTAddSurgeryProvider::SendResult::incomplete);
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
}

// Nothing is changed before the send, so every value in the body must come from the surgery given.
// The status, the ASA class and the other roles have to be carried through the holder.
TEST_F(OTAddSurgeryProviderTest, EditingKeepsTheStatusTheAsaClassAndTheOtherRoles) {
    auto surgery = std::make_shared<Surgery>(Surgery::fromJson(Json::parse(R"({"id":"s1","status":"PLANNED",
        "asaClass":"3","priority":"EMERGENCY","diagnosisIcd10Id":"K35 - Appendicitis","durationMin":45,
        "plannedStartDateTime":"2025-03-06T10:00:00","operationTheatre":{"id":"t1","name":"OR 1"},
        "surgeons":[{"practitionerId":"d1"},{"practitionerId":"d2"}],"anesthesiologists":[{"practitionerId":"an1"}],
        "assistantSurgeons":[{"practitionerId":"as1"}],"anesthesiaNurses":[{"practitionerId":"n1"}]})")));
    holder = std::make_unique<OTAddSurgeryProvider>(std::nullopt, DialogType::edit, surgery, std::nullopt);
    // The surgeon rows are complete only once the team has loaded, so they aren't read before
    // that.
    ASSERT_TRUE(test::waitFor([this] { return holder->isTeamLoaded(); }, 5000));
    ASSERT_EQ(holder->surgeons().size(), 2u);
    EXPECT_EQ(holder->surgeons()[1].id, "d2");
    // The surgery stores the diagnosis as display text, which therefore serves as the label.
    EXPECT_EQ(holder->values().find("diagnosisIcd10Id|LABEL")->json(), "K35 - Appendicitis");
    EXPECT_EQ(holder->values().find("operationTheatreId|LABEL")->json(), "OR 1");

    ASSERT_EQ(send(), OTAddSurgeryProvider::SendResult::updated);
    const auto sent = bodies("PUT", "/ot/surgery/s1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["status"], "PLANNED");
    EXPECT_EQ(sent[0]["asaClass"], "3");
    EXPECT_EQ(sent[0]["priority"], "EMERGENCY");
    // The end is worked out from the stored start and duration: 10:00 plus 45 minutes.
    EXPECT_EQ(sent[0]["plannedEndDateTime"], "2025-03-06T10:45:00.000");
    EXPECT_EQ(sent[0]["mainPractitionerId"], "d1");
    EXPECT_EQ(sent[0]["anesthesiologists"], Json::parse(R"([{"practitionerId":"an1"}])"));
    EXPECT_EQ(sent[0]["assistantSurgeons"], Json::parse(R"([{"practitionerId":"as1"}])"));
    EXPECT_EQ(sent[0]["anesthesiaNurses"], Json::parse(R"([{"practitionerId":"n1"}])"));
    ASSERT_EQ(notes.entries.size(), 1u);
    EXPECT_EQ(notes.entries[0].kind, "success");
}

TEST_F(OTAddSurgeryProviderTest, ARefusedRequestShowsTheServersMessage) {
    // Takes the place of the reply set in SetUp for the same route.
    stub->on("POST", kCreate, StubReply::json(R"({"message":"Theatre closed"})", 400));
    openCreate();
    fillStart("");
    EXPECT_EQ(send(), OTAddSurgeryProvider::SendResult::refused);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    // The popup shows the "message" field of the reply, not a text of the holder's own.
    EXPECT_EQ(popups.shown[0].text, "Theatre closed");
}

// Clearing touches the form values only. The row added here is still empty, yet it stays, and the
// changed form key lets a caller see that the form was reset.
TEST_F(OTAddSurgeryProviderTest, ClearingEmptiesTheValuesAndKeepsTheRows) {
    openCreate();
    holder->addSurgeon();
    const int key = holder->formKey();
    holder->clear();
    EXPECT_TRUE(holder->values().empty());
    EXPECT_NE(holder->formKey(), key);
    EXPECT_EQ(holder->surgeons().size(), 1u);
}

} // namespace ot_add_surgery_provider_test
