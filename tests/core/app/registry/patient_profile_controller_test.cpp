// The patient profile's holder against the stub: the load, the update built from the record or
// the edited form, verify, the status change, the consent update and the completeness figure.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoroTask>

#include "core/app/registry/patient_profile_controller.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;

// Stands in for the screen and keeps a copy of each patient handed to finish(). The tests use the
// count to tell actions that end in finish(), such as a successful save or status change, from
// those that do not, such as a failed save or a consent update.
class RecordingProfileView : public PatientProfileView {
public:
    void finish(const Patient& patient) override { finished.push_back(patient); }
    std::vector<Patient> finished;
};

// The values are picked to tell similar paths apart. The mobile number is the second contact, so
// taking the first one as the phone would show, and the e-mail's use is in Mongolian although the
// update sends it in English.
Json patientJson() {
    return Json{{"id", "p1"},
                {"patientId", "HN-7"},
                {"code", "C-12"},
                {"status", "ACTIVE"},
                {"nationalityId", "УБ99010112"},
                {"gender", "FEMALE"},
                {"birthDate", "1999-01-01"},
                {"patientClass", "VIP"},
                {"isConsent", false},
                {"verified", false},
                {"maritalStatus", "Гэрлэсэн"},
                {"numberOfFamilies", 4},
                {"name", Json::array({Json{{"firstName", "Батсүх"}, {"lastName", "Дорж"}, {"familyName", "Боржигин"}}})},
                {"email", Json::array({Json{{"use", "Хувийн"}, {"email", "b@example.mn"}}})},
                {"contact", Json::array({Json{{"use", "Гэрийн утас"}, {"phone", "70112233"}},
                                         Json{{"use", "Гар утас"}, {"phone", "99112233"}}})},
                {"address", Json::array({Json{{"use", "HOME"}, {"city", "Улаанбаатар"}, {"district", "СБД"},
                                              {"khoroo", "1"}, {"state", "Монгол"}, {"text", "12-34"}}})}};
}

class PatientProfileControllerTest : public test::ServerFixture {
protected:
    // The base set-up comes first because the replies are registered on its stub. The PUT reply is
    // the unedited record whatever was sent, so a second save in the same test builds on the
    // original values again.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("GET", "/main/patient/p1", StubReply::json(patientJson().dump()));
        stub->on("PUT", "/main/patient/p1", StubReply::json(patientJson().dump()));
    }
    // A missing request is reported by the expectation, and the null Json returned after it avoids
    // reading past the end of the list.
    Json sentUpdate(std::size_t index = 0) {
        const auto sent = stub->requestsTo("PUT", "/main/patient/p1");
        EXPECT_GT(sent.size(), index);
        return sent.size() > index ? parseJsonOrThrow(sent[index].body) : Json();
    }

    RecordingProfileView view;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    // Members are destroyed in reverse order, so the controller, declared last, goes before the
    // view it was given and before the ports that record its output.
    PatientProfileController profile{view};
};

TEST_F(PatientProfileControllerTest, LoadTakesThePatientItsListsAndFlags) {
    QCoro::waitFor(profile.load(QStringLiteral("p1")));
    ASSERT_TRUE(profile.patient());
    EXPECT_FALSE(profile.loading());
    EXPECT_EQ(profile.category(), std::string("VIP"));
    EXPECT_EQ(profile.categoryBadge(), QStringLiteral("VIP"));
    EXPECT_EQ(profile.consent(), false);
    EXPECT_EQ(profile.verified(), false);
    // Verification is offered here while the loaded record has `verified` set to false.
    EXPECT_TRUE(profile.offersVerify());
    ASSERT_EQ(profile.addresses().size(), 1u);
    // The field names differ from the wire: the record's "city" is read into aimagCity and its
    // "text" into apartment.
    EXPECT_EQ(profile.addresses()[0].aimagCity, std::string("Улаанбаатар"));
    EXPECT_EQ(profile.addresses()[0].apartment, std::string("12-34"));
    EXPECT_EQ(profile.contacts().size(), 2u);
    EXPECT_EQ(profile.patientRevision(), 1);
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(PatientProfileControllerTest, AnEmptyIdSendsNothingAndAFailedLoadShowsTheMessage) {
    // An empty id ends without any request, and not just without one for a patient: the whole log
    // of the stub is empty.
    QCoro::waitFor(profile.load(QString()));
    EXPECT_TRUE(stub->requests().empty());
    EXPECT_FALSE(profile.patient());

    stub->on("GET", "/main/patient/gone", StubReply::json(R"({"message":"Олдсонгүй"})", 404));
    QCoro::waitFor(profile.load(QStringLiteral("gone")));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QString::fromUtf8("Олдсонгүй"));
    // The failure path has to clear the loading flag too, or the profile would go on waiting for a
    // patient that does not come.
    EXPECT_FALSE(profile.loading());
    EXPECT_FALSE(profile.patient());
}

TEST_F(PatientProfileControllerTest, TheFormStartsFromTheStoredNamesPhoneAndMaritalState) {
    QCoro::waitFor(profile.load(QStringLiteral("p1")));
    const FormValues values = profile.currentValues();
    // The form uses keys of its own: "marriage" is filled from maritalStatus, and "phoneNumber"
    // from the mobile contact, not from the home number listed before it.
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"lastName", "Дорж"}, {"firstName", "Батсүх"}, {"familyName", "Боржигин"},
        {"phoneNumber", "99112233"}, {"marriage", "Гэрлэсэн"},
    };
    for (const auto& [key, text] : expected) {
        ASSERT_TRUE(values.find(key)) << key;
        EXPECT_EQ(values.find(key)->json(), text) << key;
    }

    // The phone as shown is no edit: a mobile number changed in the contact table is sent.
    std::vector<PersonContact> contacts = profile.contacts();
    contacts[1].phone = "88000000";
    // Only the contact list is handed over, no form. If the save treated the 99112233 shown in the
    // form as an edit, it would overwrite the new 88000000.
    profile.receiveContactInfo(contacts);
    QCoro::waitFor(profile.update());
    EXPECT_EQ(sentUpdate()["contact"][1]["phone"], "88000000");
}

TEST_F(PatientProfileControllerTest, AnEmptyIdAfterALoadedPatientForgetsIt) {
    QCoro::waitFor(profile.load(QStringLiteral("p1")));
    // An edited form is put in place first, so the test can see that forgetting the patient drops
    // unsaved edits as well.
    profile.receivePatientInfo(FormValues{{"gender", "MALE"}});
    int changes = 0;
    // Connected after the first load, so only the signals of the second one are counted. Clearing
    // the patient, the lists and the form gives one signal, not one for each.
    QObject::connect(&profile, &PatientProfileController::changed, [&] { ++changes; });
    QCoro::waitFor(profile.load(QString()));
    EXPECT_FALSE(profile.patient());
    EXPECT_TRUE(profile.addresses().empty());
    EXPECT_TRUE(profile.contacts().empty());
    EXPECT_FALSE(profile.formValues());
    EXPECT_TRUE(profile.currentValues().empty());
    // The revision counts changes of the patient, and losing it is one: 1 after the load, 2 after
    // the reset.
    EXPECT_EQ(profile.patientRevision(), 2);
    EXPECT_EQ(changes, 1);
}

TEST_F(PatientProfileControllerTest, AReplyToAClosedProfileShowsNothing) {
    stub->on("GET", "/main/patient/gone", StubReply::json(R"({"message":"late"})", 404));
    auto closing = std::make_unique<PatientProfileController>(view);
    auto task = closing->load(QStringLiteral("gone"));
    // The controller goes away while its load is still under way. The reply is a 404, which on a
    // living controller would bring up an error popup, so an empty list shows that the late reply
    // was dropped.
    closing.reset();
    QCoro::waitFor(std::move(task));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(PatientProfileControllerTest, AnUntouchedSaveSendsThePatientsOwnValues) {
    QCoro::waitFor(profile.load(QStringLiteral("p1")));
    // No form was received, so the body is built from the loaded record alone.
    QCoro::waitFor(profile.update());
    const Json body = sentUpdate();
    EXPECT_EQ(body["nationalityId"], "УБ99010112");
    EXPECT_EQ(body["gender"], "FEMALE");
    EXPECT_EQ(body["numberOfFamilies"], 4);
    EXPECT_EQ(body["patientId"], "HN-7");
    EXPECT_EQ(body["maritalStatus"], "Гэрлэсэн");
    EXPECT_EQ(body["isConsent"], false);
    EXPECT_EQ(body["verified"], false);
    // Only the start is compared, which leaves room for a time part after the date.
    EXPECT_TRUE(body["birthDate"].get<std::string>().starts_with("1999-01-01")) << body.dump();
    EXPECT_EQ(body["name"], Json::parse(R"([{"firstName":"Батсүх","familyName":"Боржигин","lastName":"Дорж"}])"));
    // The use of the e-mail is mapped from "Хувийн" to "Personal" on the way out, while the uses
    // of the contacts are sent as they were stored.
    EXPECT_EQ(body["email"], Json::parse(R"([{"use":"Personal","email":"b@example.mn"}])"));
    EXPECT_EQ(body["contact"], patientJson()["contact"]);
    ASSERT_EQ(body["address"].size(), 1u);
    const Json& address = body["address"][0];
    const Json expected{{"use", "HOME"}, {"text", "12-34"}, {"city", "Улаанбаатар"}, {"district", "СБД"},
                        {"state", "Монгол"}, {"khoroo", "1"}};
    // The address is compared key by key, so further keys in the sent object do not fail the test.
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(address[key], value) << key;
    ASSERT_EQ(view.finished.size(), 1u);
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_FALSE(profile.loading());
    EXPECT_FALSE(profile.editing());
}

TEST_F(PatientProfileControllerTest, EditedNamesPhoneAndMaritalStateArriveAndMissingOnesKeepTheStoredValues) {
    QCoro::waitFor(profile.load(QStringLiteral("p1")));
    // The form starts as the complete record and five entries are then set, so the other fields
    // arrive with their stored values.
    FormValues edited = FormValues::fromJson(profile.patient()->toJson());
    edited.set("lastName", "Болд");
    edited.set("firstName", "Сараа");
    edited.set("marriage", "Ганц бие");
    edited.set("phoneNumber", "88001122");
    edited.set("isForeign", "true");
    profile.receivePatientInfo(edited);
    QCoro::waitFor(profile.update());
    Json body = sentUpdate(0);
    EXPECT_EQ(body["name"][0]["lastName"], "Болд");
    EXPECT_EQ(body["name"][0]["firstName"], "Сараа");
    EXPECT_EQ(body["name"][0]["familyName"], "Боржигин");
    EXPECT_EQ(body["maritalStatus"], "Ганц бие");
    // The form holds the text "true", but the body must carry a JSON boolean.
    EXPECT_EQ(body["isForeign"], true);
    // The new phone number replaces the mobile entry only; the home number and the order of the
    // contacts stay.
    EXPECT_EQ(body["contact"], Json::parse(R"([{"use":"Гэрийн утас","phone":"70112233"},{"use":"Гар утас","phone":"88001122"}])"));

    // Emptied or absent entries never clear what is stored.
    FormValues blank;
    // Two entries are empty and all others are absent, which covers both ways in which a value can
    // be missing from the form.
    blank.set("lastName", "");
    blank.set("phoneNumber", "");
    profile.receivePatientInfo(blank);
    QCoro::waitFor(profile.update());
    body = sentUpdate(1);
    EXPECT_EQ(body["name"][0]["lastName"], "Дорж");
    EXPECT_EQ(body["name"][0]["firstName"], "Батсүх");
    EXPECT_EQ(body["contact"], patientJson()["contact"]);
    // The number of families does not fall back as the names and the phone do: the received form
    // has no such entry, and 0 is sent instead of the stored 4.
    EXPECT_EQ(body["numberOfFamilies"], 0);
}

TEST_F(PatientProfileControllerTest, VerifySendsVerifiedTrueAndAFailedSaveShowsTheMessage) {
    QCoro::waitFor(profile.load(QStringLiteral("p1")));
    // Verifying uses the same PUT as a save and, when it succeeds, hands the patient to the view.
    // That is the one entry still counted at the end of the test.
    QCoro::waitFor(profile.verify());
    EXPECT_EQ(sentUpdate()["verified"], true);

    stub->on("PUT", "/main/patient/p1", StubReply::json(R"({"message":"Буруу"})", 400));
    QCoro::waitFor(profile.toggleEditing());
    EXPECT_TRUE(profile.editing());
    QCoro::waitFor(profile.update());
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, QString::fromUtf8("Буруу"));
    // Editing ends after a failed save just as after a successful one; what differs is the error
    // popup and that the view is not told.
    EXPECT_FALSE(profile.editing());
    EXPECT_FALSE(profile.loading());
    EXPECT_EQ(view.finished.size(), 1u);
}

TEST_F(PatientProfileControllerTest, AnActivePatientIsAskedAboutAndSentTheInactivation) {
    stub->on("PUT", "/main/patient/p1/inactive", StubReply::json(R"({"id":"p1","status":"INACTIVE"})"));
    QCoro::waitFor(profile.load(QStringLiteral("p1")));
    ASSERT_TRUE(profile.isActive());
    popups.answers = {false};
    // The record is ACTIVE, so the toggle asks about inactivation. A refusal leaves the patient
    // active, which is why the second call asks the same question and sends to the same route.
    QCoro::waitFor(profile.toggleActivationStatus());
    EXPECT_TRUE(stub->requestsTo("PUT", "/main/patient/p1/inactive").empty());
    ASSERT_EQ(popups.shown.back().kind, "bigConfirmation");
    EXPECT_EQ(popups.shown.back().text, translate("You_delete") + " #C-12 " + translate("State_reason"));
    EXPECT_EQ(popups.shown.back().messages, (QStringList{QStringLiteral("Warnings"), QStringLiteral("Continue"), QStringLiteral("Cancel")}));

    popups.answers = {true};
    QCoro::waitFor(profile.toggleActivationStatus());
    EXPECT_EQ(stub->requestsTo("PUT", "/main/patient/p1/inactive").size(), 1u);
    EXPECT_TRUE(stub->requestsTo("PUT", "/main/patient/p1/active").empty());
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Successfully_inactivated"));
    ASSERT_EQ(view.finished.size(), 1u);
    // The view gets the patient from the reply, with its new status. The question prepared for the
    // next toggle has already turned to activation.
    EXPECT_EQ(view.finished[0].status, std::string("INACTIVE"));
    EXPECT_TRUE(profile.statusMessage().startsWith(translate("You_activate") + " #"));

    stub->on("PUT", "/main/patient/p1/active", StubReply::json(R"({"message":"no"})", 500));
    // The status call shows the fixed "Failed" and not the server's "no", unlike a failed save,
    // which shows the server's message. The view's count stays at 1.
    QCoro::waitFor(profile.togglePatientStatus(true));
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Failed"));
    EXPECT_EQ(view.finished.size(), 1u);
}

TEST_F(PatientProfileControllerTest, TheConsentUpdateCarriesOnlyItsTwoKeys) {
    QCoro::waitFor(profile.load(QStringLiteral("p1")));
    QCoro::waitFor(profile.saveConsent("signature-1.png"));
    // The whole body is compared, so any other key would fail. The route is the one a save uses,
    // but the rest of the record is not sent along.
    EXPECT_EQ(sentUpdate(), Json::parse(R"({"isConsent":true,"consentPdf":"signature-1.png"})"));
    // The stub's reply still says `isConsent` is false, so the true here cannot come from the
    // reply: the controller sets it after the successful call.
    EXPECT_EQ(profile.consent(), true);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, translate("Updated"));
    // A saved consent is announced by a toast, and the view's finish() is not called, so the
    // profile stays open for further work.
    EXPECT_TRUE(view.finished.empty());
}

TEST_F(PatientProfileControllerTest, CompletenessCountsTheFormAndTheListsAtMostAHundred) {
    QCoro::waitFor(profile.load(QStringLiteral("p1")));
    // The figure is made of shares of 100/23, about 4.35 each. With no form received only the
    // lists count, and both together make a single share. Emptying the contacts keeps it because
    // an address is left; emptying the addresses too brings the figure to 0.
    EXPECT_NEAR(profile.percentage(), 100.0 / 23, 1e-9);
    profile.receiveContactInfo({});
    EXPECT_NEAR(profile.percentage(), 100.0 / 23, 1e-9);
    profile.receiveAddressInfo({});
    EXPECT_EQ(profile.percentage(), 0);
    // With the whole record received as the form, the figure is exactly 100 although both lists
    // are now empty.
    profile.receivePatientInfo(FormValues::fromJson(profile.patient()->toJson()));
    EXPECT_EQ(profile.percentage(), 100);
}

TEST_F(PatientProfileControllerTest, ACitizenDownloadTakesTheDownloadedPatientForTheForm) {
    test::ScriptedDialogPort dialogs;
    // The scripted result is found by the dialog's name and has to be in place before the download
    // opens it.
    dialogs.results["GetInfoFromHurDialog"] = Json{{"id", "p1"}, {"nationalityId", "УБ99010112"}, {"gender", "MALE"}};
    QCoro::waitFor(profile.load(QStringLiteral("p1")));
    profile.receivePatientInfo(FormValues{{"gender", "FEMALE"}});
    QCoro::waitFor(profile.downloadCitizenData());
    ASSERT_EQ(dialogs.opened.size(), 1u);
    // The dialog is opened with the national id of the loaded patient.
    EXPECT_EQ(dialogs.opened[0].arguments["nationalityId"], "УБ99010112");
    EXPECT_EQ(profile.patient()->gender, std::string("MALE"));
    EXPECT_EQ(profile.patientRevision(), 2);
    // The unsaved form said FEMALE and is dropped, so currentValues() falls back to the downloaded
    // patient and gives MALE. Were the form kept, the old edit would hide the download and go out
    // with the next save.
    EXPECT_FALSE(profile.formValues());
    EXPECT_EQ(profile.currentValues().find("gender")->json(), "MALE");
}

} // namespace
} // namespace his
