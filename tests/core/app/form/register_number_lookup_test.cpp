// The register-number lookup of a described form's row against the stub: when it starts and what
// it sends, what the register reply writes, the insurance check, the already-registered road to
// the profile tab, and replies that are overtaken or reach a row that has gone.
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/app/form/register_number_lookup.h"
#include "core/base/json_parse.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;
using Field = RegisterNumberLookup::Field;

namespace HIS_LOCAL {
const char* const kRegisterPath = "/main/patient/check-register-number";
const char* const kSearchPath = "/main/patient/search";
} // namespace HIS_LOCAL
// The message text, and not the status alone, marks a number as registered: another message with
// the same status 400 starts no search.
const char* const kRegistered = R"({"message":"Аль хэдийн бүртгүүлсэн байна."})";
// The age is a number here but is handed to the row as text, "34".
const char* const kFemale = R"({"age":34,"birthDate":"1990-05-01","gender":"FEMALE","birthdayAgo":{"years":34}})";

// Keeps each call in order, so that a test can see one that came twice or should not have come at
// all.
struct RecordingRow : RegisterNumberLookupView {
    std::vector<RegisterReading> readings;
    std::vector<InsuranceReading> insurance;
    void showRegisterReading(const RegisterReading& reading) override { readings.push_back(reading); }
    void showInsurance(const InsuranceReading& reading) override { insurance.push_back(reading); }
};

class RegisterNumberLookupTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // With no translations loaded, texts come out as their keys, which is why the tests
        // compare with texts such as "Insurance_available".
        Translator::instance().clear();
        lookup = std::make_unique<RegisterNumberLookup>(row);
    }
    void TearDown() override {
        // The lookup goes before the base fixture is taken down, so it does not outlive the server
        // side it talks to.
        lookup.reset();
        ServerFixture::TearDown();
    }
    // Waits for the whole lookup, including the insurance check or the search and popup that may
    // follow the register reply.
    void run(const QString& typed, Field field = Field::text) { QCoro::waitFor(lookup->start(typed, field)); }
    std::vector<Json> registerBodies() const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", HIS_LOCAL::kRegisterPath)) bodies.push_back(parseJsonOrThrow(r.body));
        return bodies;
    }
    // Finds the checks by prefix, since the number is the last part of the path. This also catches
    // a check sent for a number the test did not expect.
    std::vector<test::RecordedRequest> insuranceChecks() const {
        std::vector<test::RecordedRequest> checks;
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test.
        for (const auto& r : stub->requests())
            if (r.method == "GET" && r.path.rfind("/main/patient/check-emd/", 0) == 0) checks.push_back(r);
        return checks;
    }

    RecordingRow row;
    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
    std::unique_ptr<RegisterNumberLookup> lookup;
};

TEST_F(RegisterNumberLookupTest, ATextFieldSendsOnlyFromTheTenthCharacterAndInLowerCase) {
    // A failure with an ordinary message ends the lookup after the first request, so the cases
    // look only at what is sent.
    stub->on("POST", HIS_LOCAL::kRegisterPath, StubReply::json(R"({"message":"no"})", 404));
    struct Case {
        const char* name;
        // The limit counts characters, not bytes: "УБ1234567" has nine characters but takes 11
        // bytes in UTF-8, and it must not be sent.
        QString typed;
        Field field;
        // Empty means that no request is expected, while an empty text means a request carrying an
        // empty number.
        std::optional<std::string> sent;
    };
    // A text field waits for ten characters and lowers the case. A text switch sends whatever it
    // holds, in its own case and at any length, even none.
    const Case cases[] = {
        {"nine characters", QStringLiteral("УБ1234567"), Field::text, std::nullopt},
        {"ten characters", QStringLiteral("УБ12345678"), Field::text, "уб12345678"},
        {"a text switch as typed", QStringLiteral("Аб1"), Field::textSwitch, "Аб1"},
        {"an empty text switch", QString(), Field::textSwitch, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        run(c.typed, c.field);
        const auto bodies = registerBodies();
        if (!c.sent) {
            // Counts all requests, so a call to any other path would fail here as well.
            EXPECT_EQ(stub->requestCount(), 0u);
            continue;
        }
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies.front(), Json({{"registerNumber", *c.sent}}));
    }
    EXPECT_TRUE(row.readings.empty());
    EXPECT_TRUE(popups.shown.empty());  // the register lookup shows nothing on failure
}

TEST_F(RegisterNumberLookupTest, TheReplyIsHandedToTheRowAtOnceAndTheInsuranceIsCheckedForTheNumber) {
    stub->on("POST", HIS_LOCAL::kRegisterPath, StubReply::json(kFemale));
    // Registered in lower case, the form in which a text field's number goes to both requests.
    stub->on("GET", "/main/patient/check-emd/уб12345678", StubReply::json("true"));
    run(QStringLiteral("УБ12345678"));
    ASSERT_EQ(row.readings.size(), 1u);
    const RegisterReading& r = row.readings.front();
    EXPECT_EQ(r.birthDate, QStringLiteral("1990-05-01"));
    EXPECT_EQ(r.age, QStringLiteral("34"));
    EXPECT_EQ(r.gender, QStringLiteral("FEMALE"));
    // The selection is an index kept as text: "0" for MALE, "1" otherwise.
    EXPECT_EQ(r.genderSelection, QStringLiteral("1"));
    ASSERT_TRUE(r.birthDay);
    // The birth date's text is also handed over parsed, as local midnight of that day.
    EXPECT_TRUE(r.birthDay->sameFields(DateTime::local(1990, 5, 1)));
    // Remembers the number in its lowered form, not as it was typed.
    EXPECT_EQ(lookup->lastChecked(), QStringLiteral("уб12345678"));
    const auto checks = insuranceChecks();
    ASSERT_EQ(checks.size(), 1u);
    // The number crossed as one percent-encoded segment.
    EXPECT_EQ(checks.front().path, "/main/patient/check-emd/уб12345678");
    ASSERT_EQ(row.insurance.size(), 1u);
    EXPECT_EQ(row.insurance.front().label, QStringLiteral("Insurance_available"));
    EXPECT_EQ(row.insurance.front().selection, QStringLiteral("0"));
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(RegisterNumberLookupTest, GenderSelectionAndInsuranceFollowTheReplies) {
    // Both readings are exact. Only "MALE" selects "0", so "male" and "OTHERS" fall to "1". Only a
    // bare true counts as insured, so TRUE, a quoted "true" and an empty body all give
    // No_insurance.
    struct Case {
        const char* gender;
        const char* insuranceBody;
        QString selection;
        QString insurance, insuranceSelection;
    };
    const Case cases[] = {
        {"MALE", "true", QStringLiteral("0"), QStringLiteral("Insurance_available"), QStringLiteral("0")},
        {"FEMALE", "false", QStringLiteral("1"), QStringLiteral("No_insurance"), QStringLiteral("1")},
        {"OTHERS", "TRUE", QStringLiteral("1"), QStringLiteral("No_insurance"), QStringLiteral("1")},
        {"male", "\"true\"", QStringLiteral("1"), QStringLiteral("No_insurance"), QStringLiteral("1")},
        {"MALE", "", QStringLiteral("0"), QStringLiteral("No_insurance"), QStringLiteral("1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gender) + " / " + c.insuranceBody);
        // Assigning in place empties the record but keeps the object itself, which the lookup goes
        // on using through the loop.
        row = {};
        stub->on("POST", HIS_LOCAL::kRegisterPath, StubReply::json(R"({"age":3,"birthDate":"2021-01-02","gender":")" + std::string(c.gender) + "\"}"));
        stub->on("GET", "/main/patient/check-emd/уб12345678", StubReply::json(c.insuranceBody));
        run(QStringLiteral("УБ12345678"));
        ASSERT_EQ(row.readings.size(), 1u);
        EXPECT_EQ(row.readings.front().genderSelection, c.selection);
        ASSERT_EQ(row.insurance.size(), 1u);
        EXPECT_EQ(row.insurance.front().label, c.insurance);
        EXPECT_EQ(row.insurance.front().selection, c.insuranceSelection);
    }
}

TEST_F(RegisterNumberLookupTest, AReplyLackingKeysHandsOnlyWhatItCarries) {
    stub->on("POST", HIS_LOCAL::kRegisterPath, StubReply::json(R"({"age":7})"));
    stub->on("GET", "/main/patient/check-emd/уб12345678", StubReply::json("true"));
    run(QStringLiteral("УБ12345678"));
    ASSERT_EQ(row.readings.size(), 1u);
    const RegisterReading& r = row.readings.front();
    EXPECT_EQ(r.age, QStringLiteral("7"));
    // Absent keys leave their fields empty. In particular, a missing gender gives no selection at
    // all, not the "1" that an unknown gender would get.
    EXPECT_FALSE(r.birthDate);
    EXPECT_FALSE(r.birthDay);
    EXPECT_FALSE(r.gender);
    EXPECT_FALSE(r.genderSelection);
}

TEST_F(RegisterNumberLookupTest, ATextSwitchFieldNeitherChecksInsuranceNorOffersTheProfile) {
    stub->on("POST", HIS_LOCAL::kRegisterPath, StubReply::json(kFemale));
    // The number is long enough for a text field to go on to the insurance check, so only the kind
    // of field holds it back here.
    run(QStringLiteral("УБ12345678"), Field::textSwitch);
    EXPECT_EQ(row.readings.size(), 1u);
    EXPECT_TRUE(insuranceChecks().empty());
    // Stays empty because a text switch never reaches the insurance step.
    EXPECT_FALSE(lookup->lastChecked());

    // The same reply sends a text field on to the patient search and the popup.
    stub->on("POST", HIS_LOCAL::kRegisterPath, StubReply::json(kRegistered, 400));
    run(QStringLiteral("УБ12345678"), Field::textSwitch);
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kSearchPath).empty());
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(RegisterNumberLookupTest, AFailedInsuranceCheckShowsTheServersMessageOrTheFixedOne) {
    stub->on("POST", HIS_LOCAL::kRegisterPath, StubReply::json(kFemale));
    stub->on("GET", "/main/patient/check-emd/уб12345678", StubReply::json(R"({"message":"Service down"})", 500));
    run(QStringLiteral("УБ12345678"));
    // An empty message counts as none, so the second run must show the fixed text instead of a
    // blank popup.
    stub->on("GET", "/main/patient/check-emd/уб12345678", StubReply::json(R"({"message":""})", 500));
    run(QStringLiteral("УБ12345678"));
    // One popup from each of the two runs; the first entry belongs to the reply with a message.
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Service down"));
    EXPECT_EQ(popups.shown[1].text, QStringLiteral("Insurance_check_failed"));
    EXPECT_TRUE(row.insurance.empty());
    EXPECT_EQ(row.readings.size(), 2u);  // the row was told before the check answered
}

TEST_F(RegisterNumberLookupTest, ANumberThatIsNotOnePathSegmentIsNeverSentToTheInsuranceCheck) {
    stub->on("POST", HIS_LOCAL::kRegisterPath, StubReply::json(kFemale));
    // Each has 11 characters, enough to pass the length rule, and each contains something that
    // would break a single path segment: slashes with dots, a query mark, a fragment mark or a
    // line break.
    for (const QString& typed : {QStringLiteral("уб1234/../5"), QStringLiteral("уб12345?x=1"), QStringLiteral("уб123456#78"),
                                 QStringLiteral("уб1234567\n8")}) {
        SCOPED_TRACE(typed.toStdString());
        run(typed);
    }
    EXPECT_EQ(registerBodies().size(), 4u);  // the body carries it safely
    EXPECT_TRUE(insuranceChecks().empty());
    // Equal to the number of register requests, so nothing went out under some other path either.
    EXPECT_EQ(stub->requestCount(), 4u);
    ASSERT_EQ(popups.shown.size(), 4u);
    for (const auto& shown : popups.shown) {
        EXPECT_EQ(shown.kind, "error");
        // The user sees the same popup as for a failed check, although no check was sent.
        EXPECT_EQ(shown.text, QStringLiteral("Insurance_check_failed"));
    }
    EXPECT_TRUE(row.insurance.empty());
}

TEST_F(RegisterNumberLookupTest, ARegisteredNumberLeadsToTheSearchThePopupAndTheProfileTab) {
    stub->on("POST", HIS_LOCAL::kRegisterPath, StubReply::json(kRegistered, 400));
    // Two patients match, and the profile opened below is the first one's.
    stub->on("POST", HIS_LOCAL::kSearchPath, StubReply::json(
                                      R"({"data":[{"id":"p1","lastName":"Бат","firstName":"Болд"},{"id":"p2"}],"totalCount":2})"));
    // Scripts the popup's reply: true stands for Continue.
    popups.answers = {true};
    run(QStringLiteral("УБ12345678"));

    const auto searched = stub->requestsTo("POST", HIS_LOCAL::kSearchPath);
    ASSERT_EQ(searched.size(), 1u);
    const Json filter = parseJsonOrThrow(searched.front().body);
    // The registered number is searched as the patient's nationalityId, in the same lower case in
    // which it was checked.
    EXPECT_EQ(filter["filter"][0][0]["key"], "nationalityId");
    EXPECT_EQ(filter["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(filter["filter"][0][0]["value"], "уб12345678");
    EXPECT_EQ(filter["range"]["count"], 100);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "bigConfirmation");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("User_already_registered_would_you_visit"));
    // In order: the title, the accepting button and the declining one.
    EXPECT_EQ(popups.shown[0].messages, (QStringList{"Info", "Continue", "Cancel"}));
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].path, "/patient-profile/p1");
    // Builds the expected tab title from the same record through Patient, so the test does not
    // repeat how a full name is put together.
    const Patient first = Patient::fromJson(parseJsonOrThrow(R"({"id":"p1","lastName":"Бат","firstName":"Болд"})"));
    // An empty name would let the title comparison below pass as "Patient ()" without proving
    // anything.
    ASSERT_FALSE(first.fullName().empty());
    EXPECT_EQ(tabs.opened[0].title, "Patient (" + first.fullName() + ")");
    // The found record travels with the tab, beside the id in its path.
    EXPECT_EQ(tabs.opened[0].extra->value("id", std::string()), "p1");
    EXPECT_TRUE(insuranceChecks().empty());
    // A registered number writes nothing into the row and skips the insurance check.
    EXPECT_TRUE(row.readings.empty());
}

TEST_F(RegisterNumberLookupTest, CancelANobodyFoundAFailedSearchOrAnotherMessageOpenNothing) {
    stub->on("POST", HIS_LOCAL::kRegisterPath, StubReply::json(kRegistered, 400));
    stub->on("POST", HIS_LOCAL::kSearchPath, StubReply::json(R"({"data":[{"id":"p1"}],"totalCount":1})"));
    // The first run finds a patient but the user declines; the second has consent but finds
    // nobody. Either one alone must keep the tab from opening.
    popups.answers = {false};
    run(QStringLiteral("УБ12345678"));
    stub->on("POST", HIS_LOCAL::kSearchPath, StubReply::json(R"({"data":[],"totalCount":0})"));
    popups.answers = {true};
    run(QStringLiteral("УБ12345678"));
    // One popup from each run: the question is asked even when the search found nobody.
    EXPECT_EQ(popups.shown.size(), 2u);
    EXPECT_TRUE(tabs.opened.empty());

    stub->on("POST", HIS_LOCAL::kSearchPath, StubReply::json(R"({"message":"down"})", 500));
    run(QStringLiteral("УБ12345678"));
    EXPECT_EQ(popups.shown.size(), 2u);  // a failed search shows nothing

    // Forgets the searches of the runs above, so that the check for none below concerns only the
    // last run.
    stub->clearRequests();
    // Same status as for a registered number but a different message, so the lookup ends without a
    // search.
    stub->on("POST", HIS_LOCAL::kRegisterPath, StubReply::json(R"({"message":"Буруу дугаар"})", 400));
    run(QStringLiteral("УБ12345678"));
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kSearchPath).empty());
    EXPECT_EQ(popups.shown.size(), 2u);
    EXPECT_TRUE(tabs.opened.empty());
}

TEST_F(RegisterNumberLookupTest, AnOvertakenReplyAndAReplyToARowThatHasGoneChangeNothing) {
    // The older number is answered late, the newer one at once.
    stub->on("POST", HIS_LOCAL::kRegisterPath, [](const test::RecordedRequest& r) {
        // Compared in upper case because a text switch sends the number as typed.
        const bool older = parseJsonOrThrow(r.body)["registerNumber"] == "УБ12345678";
        StubReply reply = StubReply::json(older ? R"({"age":80,"gender":"MALE"})" : R"({"age":20,"gender":"FEMALE"})");
        // Long enough for the newer lookup to start and finish while this reply is still
        // outstanding.
        if (older) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    auto older = lookup->start(QStringLiteral("УБ12345678"), Field::textSwitch);
    // The newer lookup is awaited first and writes its reading; the older one then completes
    // without adding its own.
    QCoro::waitFor(lookup->start(QStringLiteral("УБ87654321"), Field::textSwitch));
    QCoro::waitFor(std::move(older));
    ASSERT_EQ(row.readings.size(), 1u);
    // The age tells whose reading was kept: 20 belongs to the newer number, 80 to the older.
    EXPECT_EQ(row.readings.front().age, QStringLiteral("20"));

    row = {};
    auto gone = lookup->start(QStringLiteral("УБ12345678"), Field::text);
    // No event loop runs between the start and this reset, so the reply cannot have been handled
    // yet.
    lookup.reset();
    QCoro::waitFor(std::move(gone));
    // Lets the reply arrive before the checks; otherwise they would hold simply because nothing
    // had come back.
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(row.readings.empty());
    EXPECT_TRUE(insuranceChecks().empty());
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace
} // namespace his
