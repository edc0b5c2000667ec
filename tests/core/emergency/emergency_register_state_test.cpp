// The emergency quick registration's state over the stub: the body built from the form, the
// required national ID and gender, the temporary ID, an existing patient chosen, and the
// registration's failures (the server's message, a registration kept offline sent only once).
#include <optional>
#include <string>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/form/form_values.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/emergency/emergency_register_state.h"
#include "core/patient/patient.h"
#include "core/patient/patient_bodies.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"

namespace emergency_register_state_test {

using his::EmergencyRegisterState;
using his::FormValues;
using his::Json;
using his::test::StubReply;

// Drives the registration state through its form values and checks three things: the requests that
// reached the stub, the popups recorded and the flags left on the state. save() first checks the
// national ID and the gender, then posts the body built from the form. A created patient or a
// chosen one marks the state registered, a request kept for resending marks it queued, and either
// mark makes a later save() send nothing. A refusal sets neither mark, so the same form can be
// sent again.
constexpr const char* kCreate = "/main/patient/";
constexpr const char* kGenerate = "/main/patient/generate-nationality-id";

// A complete form that passes the checks in save(); tests blank one value to reach a single
// failure. The age is text, as typed, and becomes a number only in the body.
FormValues filled() {
    return FormValues{{"isForeign", "No"},          {"firstLastName", "Дорж"}, {"firstFirstName", "Бат"},
                      {"nationalityId", "УБ99010112"}, {"gender", "MALE"},      {"age", "34"},
                      {"firstContactNumber", "99112233"}, {"firstEmail", "bat@example.mn"}};
}

// An empty or non-numeric age becomes 0 and raises no error. A birth date does not replace the
// age: the fourth case sends both 7 and the date. isForeign is true for "Yes" and false both for
// "No" and for a key that was never set.
TEST(EmergencyRegistrationBody, IsReadFromTheFormValues) {
    using his::FormValue;
    struct Case {
        const char* name;
        FormValue age;
        std::optional<FormValue> birthdate;
        std::optional<const char*> foreign;  // none: the key never set
        Json estimatedAge;
        Json birthDate;  // null: none sent
        bool isForeign;
    };
    const Case cases[] = {
        {"age given", FormValue("34"), std::nullopt, "No", 34, Json(), false},
        {"empty age", FormValue(""), std::nullopt, "No", 0, Json(), false},
        {"age not a number", FormValue("abc"), std::nullopt, "No", 0, Json(), false},
        {"birth date, foreign", FormValue("7"), FormValue(his::DateTime::local(2018, 4, 9)), "Yes", 7,
         "2018-04-09T00:00:00.000", true},
        {"no foreign value", FormValue("1"), std::nullopt, std::nullopt, 1, Json(), false},
    };
    const FormValues base = filled();
    for (const Case& c : cases) {
        // The values are built anew and not copied from the base, so that in the last case
        // isForeign is truly absent and not merely empty.
        FormValues values;
        if (c.foreign) values.set("isForeign", *c.foreign);
        for (const auto& [key, value] : base.entries())
            if (key != "isForeign") values.set(key, value);
        // Set after the copy, so the case's age replaces the 34 of the base form.
        values.set("age", c.age);
        if (c.birthdate) values.set("birthdate", *c.birthdate);
        const Json body = EmergencyRegisterState::registrationBody(values).toJson();
        EXPECT_EQ(body["estimatedAge"], c.estimatedAge) << c.name;
        EXPECT_EQ(body["birthDate"], c.birthDate) << c.name;
        EXPECT_EQ(body["isForeign"], c.isForeign) << c.name;
        EXPECT_EQ(body["isEmergency"], true) << c.name;
        // The form has no field for a family name in these values, so the key is sent as null next
        // to the two names that were typed.
        EXPECT_EQ(body["name"], Json::parse(R"([{"firstName":"Бат","familyName":null,"lastName":"Дорж"}])")) << c.name;
        EXPECT_EQ(body["contact"], Json::parse(R"([{"use":"PHONE","phone":"99112233"}])")) << c.name;
        EXPECT_EQ(body["email"], Json::array()) << "the e-mail has no key: " << c.name;
        EXPECT_EQ(body["requestType"], "patientCreate") << c.name;
    }
}

// The popup port is declared before the state, so it is built first and destroyed last, and the
// state never outlives it. Each test gets a new fixture object and with it an unregistered state.
class EmergencyRegisterStateTest : public his::test::ServerFixture {
protected:
    his::test::RecordingPopupPort popups;
    EmergencyRegisterState state;
};

TEST_F(EmergencyRegisterStateTest, AMissingNationalIdOrGenderShowsItsPopupAndSendsNothing) {
    // A new state already answers "No" for foreign, before any values are set.
    EXPECT_EQ(state.values().find("isForeign")->json(), "No");
    FormValues noId = filled();
    // An empty text for the ID and a null for the gender both count as missing. Each form lacks
    // just one of the two, so each save() must show exactly one popup.
    noId.set("nationalityId", "");
    state.setValues(noId);
    QCoro::waitFor(state.save());
    FormValues noGender = filled();
    noGender.set("gender", Json());
    state.setValues(noGender);
    QCoro::waitFor(state.save());
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Please_input_nationality_id");
    EXPECT_EQ(popups.shown[1].text, "Please_select_gender");
    EXPECT_TRUE(stub->requests().empty());
    EXPECT_FALSE(state.isRegistered());
}

// The text "34" is sent as the number 34, and the patient kept on the state is built from the
// server's reply, which is where the id "pat-9" comes from.
TEST_F(EmergencyRegisterStateTest, ARegisteredPatientOpensTheBookingStep) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"pat-9","firstName":"Бат","lastName":"Дорж"})"));
    state.setValues(filled());
    QCoro::waitFor(state.save());
    // Stops the test here if nothing was posted, since the next line reads the first request.
    ASSERT_EQ(stub->requestsTo("POST", kCreate).size(), 1u);
    const Json sent = Json::parse(stub->requestsTo("POST", kCreate)[0].body);
    EXPECT_EQ(sent["nationalityId"], "УБ99010112");
    EXPECT_EQ(sent["gender"], "MALE");
    EXPECT_EQ(sent["estimatedAge"], 34);
    EXPECT_TRUE(state.isRegistered());
    ASSERT_TRUE(state.chosenPatient());
    EXPECT_EQ(state.chosenPatient()->id, "pat-9");
    // The booking step starts from the patient's map overlaid with the typed values.
    EXPECT_EQ(state.startValues().find("id")->json(), "pat-9");
    // The reply holds no phone number, so this value can only come from the typed form.
    EXPECT_EQ(state.startValues().find("firstContactNumber")->json(), "99112233");
    // Registered: a further press sends nothing.
    QCoro::waitFor(state.save());
    EXPECT_EQ(stub->requestsTo("POST", kCreate).size(), 1u);
}

TEST_F(EmergencyRegisterStateTest, ARefusalShowsTheServersMessageAndAnOfflineOneIsSentOnce) {
    // A refusal with status 400 is an answer from the server: its own message is shown and the
    // request is not kept for resending.
    stub->on("POST", kCreate, StubReply::json(R"({"message":"Регистр давхардсан"})", 400));
    state.setValues(filled());
    QCoro::waitFor(state.save());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Регистр давхардсан"));
    EXPECT_FALSE(state.isRegistered());
    EXPECT_FALSE(state.isQueued());

    // With the network marked as down and a 503 reply, the same form is now kept. The refusal
    // before it left the state neither registered nor queued, which is why this second save() may
    // still post.
    setNetwork(false);
    stub->on("POST", kCreate, StubReply::json("{}", 503));
    QCoro::waitFor(state.save());
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1].text, his::translate("Kept_for_resend"));
    EXPECT_TRUE(state.isQueued());
    // Kept for a resend: a second press sends nothing more.
    QCoro::waitFor(state.save());
    // The two posts are the refused one and the kept one. The stub still records requests, so a
    // third would be counted; sending it could register the patient twice once the kept request
    // goes out.
    EXPECT_EQ(stub->requestsTo("POST", kCreate).size(), 2u);
    EXPECT_EQ(popups.shown.size(), 2u);
}

// A failed request must leave the form without an ID and the flag unset, so that the user can ask
// again.
TEST_F(EmergencyRegisterStateTest, AGeneratedIdFillsTheFormOnceAndAFailureChangesNothing) {
    stub->on("GET", kGenerate, StubReply::json("{}", 500));
    QCoro::waitFor(state.generateNationalityId());
    EXPECT_FALSE(state.isIdGenerated());
    EXPECT_FALSE(state.hasNationalityId());

    // The reply is the bare ID without JSON quotes, and it goes into the form as it stands.
    stub->on("GET", kGenerate, StubReply::json("ЖШ26121601"));
    QCoro::waitFor(state.generateNationalityId());
    EXPECT_TRUE(state.isIdGenerated());
    EXPECT_EQ(state.values().find("nationalityId")->json(), "ЖШ26121601");
    // With an ID in the form no second one is asked for.
    QCoro::waitFor(state.generateNationalityId());
    // One failed request and one successful one; the third call found an ID in the form and sent
    // nothing.
    EXPECT_EQ(stub->requestsTo("GET", kGenerate).size(), 2u);
}

// Choosing an existing patient sets the registered mark without a request, so save() has nothing
// left to do. The patient's firstName appears under the form key firstFirstName, the name that the
// booking step reads.
TEST_F(EmergencyRegisterStateTest, AChosenPatientSkipsTheRegistration) {
    his::Patient patient = his::Patient::fromJson(Json::parse(
        R"({"id":"pat-3","firstName":"Сараа","lastName":"Болд","nationalityId":"УБ80010101","gender":"FEMALE"})"));
    state.selectPatient(patient);
    EXPECT_TRUE(state.isRegistered());
    EXPECT_EQ(state.startValues().find("nationalityId")->json(), "УБ80010101");
    EXPECT_EQ(state.startValues().find("firstFirstName")->json(), "Сараа");
    QCoro::waitFor(state.save());
    EXPECT_TRUE(stub->requests().empty());
}

} // namespace emergency_register_state_test
