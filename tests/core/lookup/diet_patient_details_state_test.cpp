// The diet advice form's patient section without its widgets: an admission chosen fills the
// section and hands up ids and references (bed, room, ward), one without a bed or queue entry
// replaces the earlier hand-ups, a clear empties everything, and only the newest diagnosis
// lookup applies.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/lookup/diet_patient_details_state.h"
#include "core/store/translator.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace diet_patient_details_test {

constexpr const char* kIcd = "/solr/ICDALL/select";
// PARENT and the full code differ on purpose: the text expected later is "J18 - Pneumonia", so it
// is PARENT that stands in front of the name.
constexpr const char* kIcdHit =
    R"({"response":{"numFound":1,"start":0,"docs":[{"id":"J18.9","_CODE":["J18.9"],"PARENT":"J18","NAMEF":"Pneumonia"}]}})";

// Every part the section reads is present, which lets the tests tell a field that was filled from
// one that was left empty. The age is a number here and is expected as the text "34".
constexpr const char* kAdmission = R"({"id":"adm-1","visitId":"v-7","admissionDate":"2026-12-19T08:15:00.000",
    "patient":{"id":"p-21","gender":"FEMALE","age":34},
    "practitioner":{"fullName":"G. Sarnai"},
    "admissionQueue":{"primaryDiagnosisIcd10":"J18.9"},
    "bed":{"id":"bed-1","bedType":{"displayName":"Standard"},"ward":{"id":"w-1","name":"Ward 3"},
           "room":{"id":"r-301","name":"Room 301"}}})";
// Leaves out the age, admission date, practitioner, queue entry and bed, so each of them must be
// emptied when this admission follows a full one.
constexpr const char* kBare = R"({"id":"adm-2","visitId":"v-8","patient":{"id":"p-22","gender":"OTHER"}})";

// What the section handed up, in order.
struct HandUps {
    // One log for all six callbacks, so the order between different kinds of hand-up can be
    // checked and not only their values.
    std::vector<std::string> log;
    // The callbacks keep a pointer to this object. It has to outlive the state and must not be
    // moved, which is why each test declares it before the state.
    DietPatientReports reports() {
        // Makes the callback for one role. An absent reference is logged as "bed=null", while a
        // reference without id and name gives "bed=|", so the two cases stay distinguishable in
        // the log.
        const auto ref = [this](const char* role) {
            return [this, role](const std::optional<Tube>& t) {
                log.push_back(std::string(role) + "=" +
                              (t ? t->id.value_or("") + "|" + t->name.value_or("") : std::string("null")));
            };
        };
        return {[this](const QString& t) { log.push_back("patient=" + t.toStdString()); },
                [this](const QString& t) { log.push_back("visit=" + t.toStdString()); },
                ref("bed"),
                ref("room"),
                ref("ward"),
                [this](const QString& t) { log.push_back("instructions=" + t.toStdString()); }};
    }
};

// The admission travels as JSON in the item's second field; the first is only the shown name,
// which the tests expect nowhere in the result.
AutocompleteItem choice(const char* json) { return {QStringLiteral("name"), QString::fromUtf8(json)}; }

class DietPatientDetailsTest : public test::ServerFixture {};

TEST_F(DietPatientDetailsTest, AnAdmissionFillsTheSectionAndHandsUpIdsThenBedRoomWard) {
    stub->on("GET", kIcd, StubReply::json(kIcdHit));
    HandUps up;
    DietPatientDetailsState state(up.reports());
    state.onChangedPatient(choice(kAdmission));
    // Compared without any waiting, so the hand-ups must happen within onChangedPatient itself.
    // Only the diagnosis text comes later, with the index reply.
    EXPECT_EQ(up.log, (std::vector<std::string>{"patient=p-21", "visit=v-7", "bed=bed-1|Standard",
                                                "room=r-301|Room 301", "ward=w-1|Ward 3"}));
    EXPECT_EQ(state.text(DietPatientDetailsState::kAge), "34");
    EXPECT_EQ(state.gender(), QStringLiteral("2"));
    EXPECT_EQ(state.text(DietPatientDetailsState::kBed), "Standard");
    EXPECT_EQ(state.text(DietPatientDetailsState::kWard), "Ward 3");
    EXPECT_EQ(state.text(DietPatientDetailsState::kRoom), "Room 301");
    EXPECT_EQ(state.text(DietPatientDetailsState::kDoctor), "G. Sarnai");
    ASSERT_TRUE(state.admissionDate().has_value());
    EXPECT_EQ(state.admissionDate()->toDateString(), "2026-12-19");
    // The code is known at once from the queue entry, before the lookup has answered.
    EXPECT_EQ(state.diagnosisCode(), "J18.9");
    ASSERT_TRUE(test::waitFor([&] { return !state.diagnosisText().empty(); }, 5000));
    EXPECT_EQ(state.text(DietPatientDetailsState::kDiagnosis), "J18 - Pneumonia");
    const auto asked = stub->requestsTo("GET", kIcd);
    ASSERT_EQ(asked.size(), 1u);
    // The recorded query is still percent-encoded and has to be decoded first. Searching for "J18"
    // also matches "J18.9", so this does not fix which of the two was sent.
    EXPECT_NE(QUrl::fromPercentEncoding(QByteArray::fromStdString(asked[0].query)).toStdString().find("J18"),
              std::string::npos);
}

// An admission without bed, queue entry or practitioner after a full one: its texts are emptied,
// the references handed up are null, and no lookup runs.
TEST_F(DietPatientDetailsTest, AnAdmissionWithoutABedHandsUpNullReferencesAndRunsNoLookup) {
    stub->on("GET", kIcd, StubReply::json(kIcdHit));
    HandUps up;
    DietPatientDetailsState state(up.reports());
    state.onChangedPatient(choice(kAdmission));
    // The first lookup has to be over before the second admission is chosen, so that its text is
    // really there to be emptied and its request is already counted.
    ASSERT_TRUE(test::waitFor([&] { return !state.diagnosisText().empty(); }, 5000));
    up.log.clear();
    state.onChangedPatient(choice(kBare));
    EXPECT_EQ(up.log, (std::vector<std::string>{"patient=p-22", "visit=v-8", "bed=null", "room=null", "ward=null"}));
    for (const char* key : {DietPatientDetailsState::kBed, DietPatientDetailsState::kWard, DietPatientDetailsState::kRoom,
                            DietPatientDetailsState::kAge, DietPatientDetailsState::kDoctor,
                            DietPatientDetailsState::kDiagnosis}) {
        EXPECT_EQ(state.text(key), "") << key;
    }
    EXPECT_FALSE(state.gender().has_value());
    EXPECT_FALSE(state.admissionDate().has_value());
    // Gives a lookup started by mistake time to reach the stub. The single request counted
    // afterwards is the one for the first admission.
    QTest::qWait(50);
    EXPECT_EQ(stub->requestsTo("GET", kIcd).size(), 1u);
}

TEST_F(DietPatientDetailsTest, GenderChoicesAndTheCodesAnAdmissionSelects) {
    const auto choices = DietPatientDetailsState::genderChoices();
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].value, QStringLiteral("1"));
    EXPECT_EQ(choices[2].value, QStringLiteral("3"));
    struct Case {
        const char* gender;
        std::optional<QString> selected;
    };
    // OTHER and an empty gender select nothing, even though a third choice "3" is offered.
    for (const Case& c : {Case{"MALE", QStringLiteral("1")}, Case{"FEMALE", QStringLiteral("2")}, Case{"OTHER", {}},
                          Case{"", {}}}) {
        HandUps up;
        DietPatientDetailsState state(up.reports());
        // Has no queue entry, so these admissions start no lookup and the index route needs no
        // stub.
        const std::string json = std::string(R"({"visitId":"v","patient":{"id":"p","gender":")") + c.gender + "\"}}";
        state.onChangedPatient(choice(json.c_str()));
        EXPECT_EQ(state.gender(), c.selected) << c.gender;
    }
}

TEST_F(DietPatientDetailsTest, ClearingThePatientEmptiesTheSectionAndTheFormsHandUps) {
    stub->on("GET", kIcd, StubReply::json(kIcdHit));
    HandUps up;
    DietPatientDetailsState state(up.reports());
    state.onChangedPatient(choice(kAdmission));
    up.log.clear();
    state.clearPatient();
    // The ids are handed up as empty strings but the references as null, in the same order as when
    // an admission is chosen.
    EXPECT_EQ(up.log, (std::vector<std::string>{"patient=", "visit=", "bed=null", "room=null", "ward=null"}));
    EXPECT_TRUE(state.patientId().empty());
    EXPECT_TRUE(state.diagnosisCode().empty());
    EXPECT_EQ(state.text(DietPatientDetailsState::kWard), "");
    // The lookup the admission started applies no more.
    QTest::qWait(200);
    EXPECT_EQ(state.text(DietPatientDetailsState::kDiagnosis), "");
    // The cleared field's empty choice is ignored.
    up.log.clear();
    state.onChangedPatient({});
    EXPECT_TRUE(up.log.empty());
}

TEST_F(DietPatientDetailsTest, WardRoomAndBedChosenByHandHandUpTheirReference) {
    HandUps up;
    DietPatientDetailsState state(up.reports());
    state.onChangedWard({"Ward 5", "dw-5"});
    state.onChangedRoom({"Room 9", "dr-9"});
    state.onChangedBed({"Soft", "bed-9"});
    // An empty item from the ward field still hands up a reference, only without content, and is
    // logged as "ward=|". That differs from clearPatient, which hands up null.
    state.onChangedWard({});
    state.setInstruction("Low fat");
    EXPECT_EQ(up.log, (std::vector<std::string>{"ward=dw-5|Ward 5", "room=dr-9|Room 9", "bed=bed-9|Soft", "ward=|",
                                                "instructions=Low fat"}));
}

// A late lookup of an earlier admission does not overwrite the newer one's diagnosis; no hit
// shows the code, a failure empties the text.
TEST_F(DietPatientDetailsTest, OnlyTheNewestLookupAppliesAndFailuresEmptyTheDiagnosis) {
    // Chooses the reply by the code in the decoded query: J18 gets a hit after 300 ms, I10 an
    // empty result at once, and everything else an error.
    stub->on("GET", kIcd, [](const RecordedRequest& r) {
        const std::string q = QUrl::fromPercentEncoding(QByteArray::fromStdString(r.query)).toStdString();
        if (q.find("J18") != std::string::npos) {
            StubReply slow = StubReply::json(kIcdHit);
            slow.delay = std::chrono::milliseconds(300);
            return slow;
        }
        if (q.find("I10") != std::string::npos) return StubReply::json(R"({"response":{"numFound":0,"start":0,"docs":[]}})");
        return StubReply::json(R"({"message":"index down"})", 500);
    });
    HandUps up;
    DietPatientDetailsState state(up.reports());
    state.onChangedPatient(choice(kAdmission));
    // Started while the admission's slow lookup is still under way, and finished before it. With
    // no document found, the code itself becomes the text.
    QCoro::waitFor(state.searchICD10("I10"));
    EXPECT_EQ(state.text(DietPatientDetailsState::kDiagnosis), "I10");
    // Longer than the 300 ms delay, so the late reply for J18 has come in by the next check and
    // would have shown "J18 - Pneumonia" if it still applied.
    QTest::qWait(450);
    EXPECT_EQ(state.text(DietPatientDetailsState::kDiagnosis), "I10");
    // Z99 matches neither branch of the stub and gets the error, so the earlier text "I10" must
    // give way to an empty one.
    QCoro::waitFor(state.searchICD10("Z99"));
    EXPECT_EQ(state.text(DietPatientDetailsState::kDiagnosis), "");
}

} // namespace diet_patient_details_test
