// The full registration holder against the stub: the three checks of a ten-character register
// number and their late replies, the insurance-cover answer, the duplicate question, the save
// body and its refusals, the offline queue, success and clear.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QUrl>

#include "core/app/failed_request_provider.h"
#include "core/app/registry/patient_registration_controller.h"
#include "core/base/clock.h"
#include "core/patient/patient.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;
using StubHandler = test::StubServer::Handler;

// The insurance check carries the register number inside its path, so requests to it are
// recognised by this beginning; the three paths after it stand whole, and their data travels in
// the body.
const char* const kEmdPrefix = "/main/patient/check-emd/";
const char* const kSearchPath = "/main/patient/search";
const char* const kRegisterPath = "/main/patient/check-register-number";
const char* const kCreatePath = "/main/patient/";
// Two Cyrillic letters and eight digits: ten characters as a QString, but twelve bytes in UTF-8.
// The tests cut it with QString::left, so left(9) drops the last digit and does not split a
// letter.
const QString kNumber = QStringLiteral("УБ90010112");

// Stands in for the form. A test sets `invalid` to what validation should report, and the two
// counters show whether the holder asked for validation or a reset at all.
struct RecordingRegistrationView : PatientRegistrationView {
    QStringList invalid;
    int validated = 0, resets = 0;
    QStringList validateForm() override {
        ++validated;
        return invalid;
    }
    void resetForm() override { ++resets; }
};

// The queue's list without its deletions, which these tests do not ask.
struct NoDeleteQuestions : FailedRequestView {
    QCoro::Task<std::optional<bool>> confirmDelete(QString) override { co_return std::nullopt; }
};

// A change that carries the number alone. onChangedValues lays a change over the values already
// held, so the other fields need not be repeated.
FormValues typed(const QString& number) { return FormValues{{"nationalityId", FormValue(number.toStdString())}}; }

// What a filled form hands the holder.
FormValues filledForm() {
    // The number here has nine characters, one short of a full one, so handing this form over
    // starts no checks and a save test sees no stray check requests. The insurance type must not
    // be empty, or save() stops at its info popup. The age is text, as typed, and becomes a number
    // in the save body.
    return FormValues{{"emdType", FormValue("Даатгуулагч")},
                      {"nationalityId", FormValue("УБ9001011")},
                      {"lastName", FormValue("Дорж")},
                      {"firstName", FormValue("Бат")},
                      {"firstEmail", FormValue("bat@example.mn")},
                      {"marriage", FormValue("MARRIED")},
                      {"age", FormValue("42")},
                      {"gender", FormValue("MALE")}};
}

// Runs one holder at a time against the stub server. Popups, tabs and toasts are recorded in the
// fixture and not in the holder, so they add up over several make() calls unless a test clears
// them.
class PatientRegistrationControllerTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // The base goes first, because the default reply below is set on its stub.
        ServerFixture::SetUp();
        // With an empty translator the texts come out as their keys, such as "Profile_success",
        // and the expectations compare against those keys.
        Translator::instance().clear();
        // By default a save succeeds with patient p9. A test that needs a refusal or a dropped
        // connection sets another reply for the same path, which takes the place of this one.
        stub->on("POST", kCreatePath, StubReply::json(R"({"id":"p9","name":[{"lastName":"Дорж","firstName":"Бат"}]})"));
    }
    void TearDown() override {
        // The holder goes before the base is torn down, so it does not outlive the server and
        // stores it works with.
        holder.reset();
        ServerFixture::TearDown();
    }
    // Gives a test a holder with fresh values over the same view. The new holder is built first
    // and the previous one is destroyed on assignment, so a reference from an earlier make() must
    // not be used after the next call.
    PatientRegistrationController& make(PatientRegistrationOptions options = {}) {
        holder = std::make_unique<PatientRegistrationController>(view, std::move(options));
        return *holder;
    }
    // Each check's requests since the last clearRequests.
    std::size_t emdCalls() const {
        std::size_t n = 0;
        // rfind with start position 0 can match at index 0 alone, which makes this a test for
        // "begins with".
        for (const auto& r : stub->requests())
            if (r.method == "GET" && r.path.rfind(kEmdPrefix, 0) == 0) ++n;
        return n;
    }
    // Parses the bodies of the POST requests to one path. A body that is not JSON throws here and
    // fails the test.
    std::vector<Json> bodiesTo(const char* path) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(Json::parse(r.body));
        return out;
    }
    // Saves through the current holder and gives back the one body sent. The count runs since the
    // last clearRequests, so a test that saves twice must clear in between: with no request, or
    // with two, the result is a null Json.
    Json savedBody() {
        QCoro::waitFor(holder->save());
        const auto sent = bodiesTo(kCreatePath);
        return sent.size() == 1 ? sent.front() : Json();
    }
    static std::string valueText(const PatientRegistrationController& h, const char* key) {
        const FormValue* v = h.values().find(key);
        return v && !v->isDateTime() && v->json().is_string() ? v->json().get<std::string>() : std::string("<none>");
    }

    RecordingRegistrationView view;
    // None of the three recorders is handed to the holder. Tests read what they recorded, and put
    // the replies to confirmation questions into `popups.answers` beforehand.
    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
    test::RecordingNotifier toasts;
    // Declared after the view and the recorders, so it is destroyed before them should it still
    // exist at that point.
    std::unique_ptr<PatientRegistrationController> holder;
};

TEST_F(PatientRegistrationControllerTest, TheTenthCharacterRunsTheThreeChecksOnce) {
    // The general handler answers the insurance check; the search and the register lookup get
    // replies of their own below.
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json("true"); });
    stub->on("POST", kSearchPath, StubReply::json(R"({"data":[],"count":0})"));
    stub->on("POST", kRegisterPath, StubReply::json(R"({"age":34,"birthDate":"1990-01-01","gender":"MALE"})"));
    auto& h = make();
    // Types the number one character at a time, from "У" up to the ninth character. None of these
    // steps is a full number.
    for (int i = 1; i <= 9; ++i) h.onChangedValues(typed(kNumber.left(i)));
    // A request count of zero proves something only after waiting, since a check could still be on
    // its way.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestCount(), 0u);

    h.onChangedValues(typed(kNumber));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(emdCalls(), 1u);
    const auto searches = bodiesTo(kSearchPath);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0]["range"]["count"], 1);
    EXPECT_EQ(searches[0]["range"]["page"], 0);
    EXPECT_NE(searches[0].dump().find(kNumber.toStdString()), std::string::npos);  // as typed
    const auto lookups = bodiesTo(kRegisterPath);
    ASSERT_EQ(lookups.size(), 1u);
    // The two bodies differ in case: the search carries "УБ90010112" as it was typed, the lookup
    // "уб90010112".
    EXPECT_EQ(lookups[0], Json({{"registerNumber", kNumber.toLower().toStdString()}}));
    EXPECT_EQ(h.checkedNationalityId(), kNumber);
    EXPECT_EQ(h.emdValidity(), QStringLiteral("Valid"));
    EXPECT_EQ(valueText(h, "birthDate"), "1990-01-01");
    EXPECT_EQ(h.values().find("age")->json(), 34);
    // The reply of the register lookup fills birth date, age and gender in one go, which takes the
    // revision from 0 to 1. The insurance answer and the empty search add nothing to it.
    EXPECT_EQ(h.formRevision(), 1);

    // Another field afterwards: nothing more; another full number: the checks again.
    stub->clearRequests();
    h.onChangedValues(FormValues{{"firstName", FormValue("Бат")}, {"nationalityId", FormValue(kNumber.toStdString())}});
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestCount(), 0u);
    h.onChangedValues(typed(QStringLiteral("АБ12345678")));
    ASSERT_TRUE(waitForReplies());
    // The requests were cleared before the unchanged number was sent again, so these counts of one
    // belong to the new number alone.
    EXPECT_EQ(emdCalls(), 1u);
    EXPECT_EQ(bodiesTo(kSearchPath).size(), 1u);
    EXPECT_EQ(bodiesTo(kRegisterPath).size(), 1u);
}

// Answers a request that names the earlier number late with `early`, any other at once with `later`.
StubHandler byNumber(std::string early, std::string later) {
    return [early = std::move(early), later = std::move(later)](const test::RecordedRequest& r) {
        // The same number appears in three shapes: as typed in the search body, in lower case in
        // the lookup body, and percent-encoded in the insurance path. Leaving one out would answer
        // that check as if it were for the later number.
        const std::string number = kNumber.toStdString(), lower = kNumber.toLower().toStdString();
        const bool earlier = r.body.find(number) != std::string::npos || r.body.find(lower) != std::string::npos ||
                             QUrl::fromPercentEncoding(QByteArray::fromStdString(r.path)).toStdString().find(number) !=
                                 std::string::npos;
        StubReply reply = StubReply::json(earlier ? early : later);
        // The delay puts this reply behind the later number's, which comes at once. Without it the
        // replies would arrive in the order of typing and the test would prove nothing.
        if (earlier) reply.delay = std::chrono::milliseconds(300);
        return reply;
    };
}

// Emptying the panel must also forget which number was checked. Otherwise the same number typed
// for the next patient would count as done, and insurance cover, duplicates and register data
// would not be asked again.
TEST_F(PatientRegistrationControllerTest, AClearedOrSavedPanelChecksTheSameNumberAgain) {
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json("true"); });
    stub->on("POST", kSearchPath, StubReply::json(R"({"data":[],"count":0})"));
    stub->on("POST", kRegisterPath, StubReply::json(R"({"age":34,"birthDate":"1990-01-01","gender":"MALE"})"));
    struct Case {
        const char* name;
        // The way this case empties the panel, run after the first round of checks has finished.
        std::function<void(PatientRegistrationController&)> empty;
    };
    const std::vector<Case> cases = {
        {"clear", [](PatientRegistrationController& h) { h.clear(); }},
        {"save", [this](PatientRegistrationController& h) {
             // The save needs the other fields as well. This replaces the full number with the
             // nine-character one, which starts no new checks.
             h.onChangedValues(filledForm());
             QCoro::waitFor(h.save());
             // Makes sure the save reached the server; a save refused earlier would leave the
             // panel filled and the rest of the case would be about something else.
             ASSERT_EQ(bodiesTo(kCreatePath).size(), 1u);
         }},
    };
    for (const Case& c : cases) {
        auto& h = make();
        h.onChangedValues(typed(kNumber));
        ASSERT_TRUE(waitForReplies());
        c.empty(h);
        EXPECT_FALSE(h.checkedNationalityId()) << c.name;
        stub->clearRequests();
        h.onChangedValues(typed(kNumber));
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(emdCalls(), 1u) << c.name;
        EXPECT_EQ(bodiesTo(kSearchPath).size(), 1u) << c.name;
        EXPECT_EQ(bodiesTo(kRegisterPath).size(), 1u) << c.name;
        EXPECT_EQ(h.checkedNationalityId(), kNumber) << c.name;
        stub->clearRequests();
    }
}

TEST_F(PatientRegistrationControllerTest, ALateReplyForAnEarlierNumberChangesNothing) {
    stub->on("POST", kRegisterPath, byNumber(R"({"age":70,"birthDate":"1954-01-01","gender":"FEMALE"})",
                                             R"({"age":34,"birthDate":"1990-01-01","gender":"MALE"})"));
    stub->on("POST", kSearchPath, byNumber(R"({"data":[{"id":"old"}],"count":1})", R"({"data":[],"count":0})"));
    stub->onAny(byNumber("true", "false"));
    auto& h = make();
    h.onChangedValues(typed(kNumber));
    // Sent without waiting in between, so the first number's three replies are still outstanding
    // when the second number takes over.
    h.onChangedValues(typed(QStringLiteral("АБ12345678")));
    ASSERT_TRUE(waitForReplies());
    // Both lookups were sent. The holder does not hold back or merge requests; it drops the reply
    // that no longer fits the number in the form.
    EXPECT_EQ(bodiesTo(kRegisterPath).size(), 2u);
    EXPECT_EQ(valueText(h, "birthDate"), "1990-01-01");
    EXPECT_EQ(valueText(h, "gender"), "MALE");
    EXPECT_EQ(h.values().find("age")->json(), 34);
    // The earlier number's late reply is `true` and would have turned this into "Valid".
    EXPECT_EQ(h.emdValidity(), QStringLiteral("Invalid"));
    EXPECT_TRUE(popups.shown.empty());  // the old number's duplicate is not offered

    // A number edited below ten characters drops the replies of the full one.
    auto& again = make();
    again.onChangedValues(typed(kNumber));
    again.onChangedValues(typed(kNumber.left(9)));
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(again.values().find("birthDate"));
    EXPECT_FALSE(again.emdValidity());
    EXPECT_EQ(again.formRevision(), 0);
    // The stub does answer this number's search with a hit, so the empty list shows a dropped
    // reply and not a search without a match.
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(PatientRegistrationControllerTest, TheInsuranceCoverAnswer) {
    // No `validity` means the check reached no verdict, which is different from "Invalid". An
    // empty `toast` means that no error toast may appear.
    struct Case {
        StubReply reply;
        std::optional<QString> validity;
        QString toast;
    };
    // With status 200 the JSON value `true` alone gives "Valid"; `false`, an empty body and the
    // text "true" in quotes all give "Invalid". The 500 and 201 replies give no verdict but an
    // error toast, even where the body says `true`.
    const std::vector<Case> cases = {
        {StubReply::json("true"), QStringLiteral("Valid"), {}},
        {StubReply::json("false"), QStringLiteral("Invalid"), {}},
        {StubReply::json(""), QStringLiteral("Invalid"), {}},
        {StubReply::json("\"true\""), QStringLiteral("Invalid"), {}},
        {StubReply::json(R"({"message":"Сервер алдаа"})", 500), std::nullopt, QStringLiteral("Сервер алдаа")},
        // Without a message of its own: the check's own failure text, never the status text.
        {StubReply::json("{}", 500), std::nullopt, QStringLiteral("Insurance_check_failed")},
        {StubReply::json("true", 201), std::nullopt, QStringLiteral("Insurance_check_failed")},  // only 200 counts
    };
    for (const Case& c : cases) {
        toasts.entries.clear();
        // No path has a handler of its own in this test, so the search and the register lookup
        // receive the same reply as the insurance check.
        stub->onAny([reply = c.reply](const test::RecordedRequest&) { return reply; });
        auto& h = make();
        h.onChangedValues(typed(kNumber));
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(h.emdValidity(), c.validity) << c.reply.body;
        // Just the first toast is compared. If there is none, or it is not an error, an empty text
        // is compared with the expected one.
        const bool toasted = !toasts.entries.empty() && toasts.entries.front().kind == "error";
        EXPECT_EQ(toasted ? toasts.entries.front().description : QString(), c.toast) << c.reply.body;
    }
}

TEST_F(PatientRegistrationControllerTest, ADuplicateIsOfferedOnlineAndNotFromTheCache) {
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json("true"); });
    stub->on("POST", kSearchPath,
             StubReply::json(R"({"data":[{"id":"p1","name":[{"lastName":"Дорж","firstName":"Бат"}]}],"count":1})"));
    // One scripted "yes" for the one expected question; it is what leads on to the profile tab of
    // p1.
    popups.answers = {true};
    auto& h = make();
    h.onChangedValues(typed(kNumber));
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "confirmation");
    EXPECT_EQ(popups.shown[0].text, "User_already_registered_would_you_visit");
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].path, "/patient-profile/p1");
    EXPECT_EQ((*tabs.opened[0].extra)["id"], "p1");

    // Offline the same search is answered from the cache (status 999): nothing is asked.
    popups.shown.clear();
    setNetwork(false);
    // Both the general handler and the search drop the connection, so whatever arrives offline can
    // only come from what the online part left in the cache.
    StubReply unreachable;
    unreachable.dropConnection = true;
    stub->onAny([unreachable](const test::RecordedRequest&) { return unreachable; });
    stub->on("POST", kSearchPath, unreachable);
    auto& offline = make();
    offline.onChangedValues(typed(kNumber));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
    // Still the one tab from the online part, because the tab record was not cleared in between.
    EXPECT_EQ(tabs.opened.size(), 1u);
}

TEST_F(PatientRegistrationControllerTest, AnEmptyInsuranceTypeGivesOnlyTheInfoPopup) {
    auto& h = make();
    // The form would report this field if it were asked. That makes the zero count of validations
    // below meaningful: the insurance type is looked at before the form's own validation.
    view.invalid = {QStringLiteral("⚠️ Овог isRequired")};
    h.onChangedValues(FormValues{{"emdType", FormValue("")}});
    QCoro::waitFor(h.save());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].text, "Даатгалын төрөл сонгоно уу");
    EXPECT_EQ(view.validated, 0);
    EXPECT_TRUE(toasts.entries.empty());
    EXPECT_TRUE(bodiesTo(kCreatePath).empty());
}

TEST_F(PatientRegistrationControllerTest, RefusedBeforeSending) {
    // `invalid` is what the view reports and `extra` is laid over the filled form. An empty
    // `toast` means that the wording is not compared, though an error toast must still appear.
    struct Case {
        const char* what;
        QStringList invalid;
        FormValues extra;
        QString toast;
    };
    // The last two cases pass the form's validation and fail on a JSON type: the number 5 where
    // the civil id is text, and a bare 1 in the list of family members. They too must end in a
    // toast and not in an exception.
    const std::vector<Case> cases = {
        {"invalid fields", {QStringLiteral("a"), QStringLiteral("b")}, {}, QStringLiteral("Required")},
        {"foreign without birth date", {}, FormValues{{"isForeign", FormValue(Json(true))}}, QStringLiteral("Please_provide_birth_date")},
        {"a number for text", {}, FormValues{{"civilId", FormValue(Json(5))}}, QString()},
        {"a mistyped list", {}, FormValues{{"familyMembers", FormValue(Json::array({1}))}}, QString()},
    };
    for (const Case& c : cases) {
        toasts.entries.clear();
        view.invalid = c.invalid;
        auto& h = make();
        h.onChangedValues(filledForm());
        h.onChangedValues(c.extra);
        QCoro::waitFor(h.save());
        ASSERT_EQ(toasts.entries.size(), 1u) << c.what;
        EXPECT_EQ(toasts.entries[0].kind, "error") << c.what;
        if (!c.toast.isEmpty()) { EXPECT_EQ(toasts.entries[0].description, c.toast) << c.what; }
        if (!c.invalid.isEmpty()) { EXPECT_EQ(toasts.entries[0].messages, c.invalid); }
        // Each way out of save() has to give the loading flag back, the refusals before sending
        // included.
        EXPECT_FALSE(h.loading()) << c.what;
        EXPECT_TRUE(bodiesTo(kCreatePath).empty()) << c.what;
    }
}

// Form keys and body keys differ. "firstEmail" becomes a list entry with the use "Personal",
// "marriage" becomes "maritalStatus", and the age typed as "42" goes out as the number 42 under
// "estimatedAge". The consent file name sets both "isConsent" and "consentPdf".
TEST_F(PatientRegistrationControllerTest, TheSaveBodyCarriesTheMappedKeys) {
    auto& h = make();
    h.onChangedValues(filledForm());
    h.consentCallback("consent-1.pdf");
    h.onChangedContactValues({PersonContact::fromJson(Json{{"use", "Ажлын утас"}, {"phone", "70110000"}})});
    const Json body = savedBody();
    ASSERT_TRUE(body.is_object());
    EXPECT_EQ(body["requestType"], "patientCreate");
    EXPECT_EQ(body["email"], Json::parse(R"([{"use":"Personal","email":"bat@example.mn"}])"));
    EXPECT_EQ(body["maritalStatus"], "MARRIED");
    EXPECT_EQ(body["isConsent"], true);
    EXPECT_EQ(body["consentPdf"], "consent-1.pdf");
    EXPECT_EQ(body["estimatedAge"], 42);
    // Not part of the filled form: it comes from the values a new holder starts with.
    EXPECT_EQ(body["nationality"], "Mongolia");
    EXPECT_EQ(body["isHur"], false);
    EXPECT_EQ(body["contact"], Json::parse(R"([{"use":"Ажлын утас","phone":"70110000"}])"));
    EXPECT_EQ(body["name"][0]["lastName"], "Дорж");
    EXPECT_FALSE(body.contains("insurance"));

    // An age that does not read as a number is left out.
    for (const char* age : {"сорок", "", "4.5"}) {
        stub->clearRequests();
        auto& other = make();
        other.onChangedValues(filledForm());
        other.onChangedValues(FormValues{{"age", FormValue(age)}});
        EXPECT_TRUE(savedBody()["estimatedAge"].is_null()) << age;
    }
}

TEST_F(PatientRegistrationControllerTest, ACitizenDownloadMarksTheBodyIsHur) {
    // The age is worked out from the birth date and today, so today is fixed: from 1990-03-04 to
    // 2024-05-01 is 2024 - 1990 = 34, with the birthday already past.
    ScopedClock clock(DateTime::local(2024, 5, 1, 10, 0, 0));
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json("true"); });
    stub->on("POST", kRegisterPath, StubReply::json("{}", 404));  // the downloaded age stays
    stub->on("POST", kSearchPath, StubReply::json(R"({"data":[],"count":0})"));
    auto& h = make();
    // The form starts with age 42 and the nine-character number, so the 34 and the full number
    // found below must come from the download.
    h.onChangedValues(filledForm());
    Patient fetched = Patient::fromJson(Json::parse(R"({"nationalityId":"УБ90010112","birthDate":"1990-03-04",
        "civilId":"C7","gender":"MALE","isForeign":false,"numberOfFamilies":4,
        "name":[{"lastName":"Дорж","firstName":"Бат","familyName":"Боржигин"}],
        "address":[{"use":"HOME","city":"Улаанбаатар","district":"Сүхбаатар","khoroo":"1","text":"12-34","state":"Монгол"}]})"));
    h.onFetchXyp(fetched);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(h.checkedNationalityId(), kNumber);  // the new number was checked
    EXPECT_EQ(h.values().find("age")->json(), 34);
    EXPECT_EQ(valueText(h, "familyName"), "Боржигин");
    stub->clearRequests();
    const Json body = savedBody();
    EXPECT_EQ(body["isHur"], true);
    EXPECT_EQ(body["civilId"], "C7");
    EXPECT_EQ(body["numberOfFamilies"], 4);
    EXPECT_EQ(body["address"][0]["city"], "Улаанбаатар");

    // Without a birth date: a warning, and the values stay as they were.
    auto& other = make();
    other.onChangedValues(filledForm());
    // The warning is expected without waiting for replies, so it has to be raised inside the call
    // itself.
    other.onFetchXyp(Patient::fromJson(Json::parse(R"({"nationalityId":"АБ12345678"})")));
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "warning");
    EXPECT_EQ(valueText(other, "nationalityId"), "УБ9001011");
    EXPECT_FALSE(other.values().find("fetchDateXyp"));
    // The revision goes up even for a refused download, although no value has changed.
    EXPECT_EQ(other.formRevision(), 1);
}

TEST_F(PatientRegistrationControllerTest, SuccessClearsAndHandsThePatientOn) {
    std::vector<std::string> created;
    int cleared = 0;
    // The callbacks write to locals of this test by reference. That holds because save() and
    // clear() both run before the test body ends.
    auto& h = make({.onSuccess = [&](const Patient& p) { created.push_back(p.id.value_or("")); },
                    .setToAppProvider = true,
                    .onClear = [&] { ++cleared; }});
    h.onChangedValues(filledForm());
    QCoro::waitFor(h.save());
    EXPECT_EQ(created, std::vector<std::string>{"p9"});
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(view.resets, 1);
    EXPECT_EQ(tabs.removed, 1);
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_EQ(popups.shown.back().text, "Profile_success");
    EXPECT_FALSE(h.loading());
    // After a successful save the holder is back at its starting values, so nationality and the
    // foreign flag are set again while the typed name is gone.
    EXPECT_EQ(valueText(h, "nationality"), "Mongolia");
    EXPECT_EQ(h.values().find("isForeign")->json(), false);
    EXPECT_FALSE(h.values().find("lastName"));

    h.clear();
    // An explicit clear goes further than the save did: not even the starting nationality remains.
    // The page revision has reached 2 after the save and this clear.
    EXPECT_TRUE(h.values().empty());
    EXPECT_EQ(h.pageRevision(), 2);
    EXPECT_TRUE(h.contacts().empty());
}

// A refusal leaves the typed values in place to be corrected and sent again. The server's message
// becomes the popup text, and the texts under "validation" become its messages without their field
// names, so {"lastName":"Овог буруу"} gives the single line "Овог буруу".
TEST_F(PatientRegistrationControllerTest, ARefusalKeepsTheValues) {
    stub->on("POST", kCreatePath,
             StubReply::json(R"({"message":"Алдаа","validation":{"lastName":"Овог буруу"}})", 400));
    auto& h = make();
    h.onChangedValues(filledForm());
    QCoro::waitFor(h.save());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "warning");
    EXPECT_EQ(popups.shown[0].text, "Алдаа");
    EXPECT_EQ(popups.shown[0].messages, QStringList{QStringLiteral("Овог буруу")});
    EXPECT_EQ(valueText(h, "lastName"), "Дорж");
    EXPECT_FALSE(h.loading());
}

TEST_F(PatientRegistrationControllerTest, OfflineTheRegistrationWaitsInTheFailedRequestBox) {
    setNetwork(false);
    StubReply unreachable;
    unreachable.dropConnection = true;
    stub->on("POST", kCreatePath, unreachable);
    auto& h = make();
    h.onChangedValues(filledForm());
    QCoro::waitFor(h.save());
    // Read straight from the store, so the entry is known to be written there and not just held in
    // memory.
    const auto queued = HiveQorImpl::getListData(HiveQorImpl::kFailedRequests);
    ASSERT_EQ(queued.size(), 1u);
    // The request type in the entry marks it as a registration.
    EXPECT_NE(queued[0].dump().find("patientCreate"), std::string::npos);
    EXPECT_FALSE(h.loading());
    EXPECT_EQ(valueText(h, "lastName"), "Дорж");
}

TEST_F(PatientRegistrationControllerTest, AStoredRegistrationLeavesTheQueueOnlyOnceRegistered) {
    // `kept` tells whether the stored entry must still exist after the save. A 400 means the
    // server took no patient, so removing the entry then would lose the registration.
    struct Case {
        const char* name;
        StubReply reply;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"refused", StubReply::json(R"({"message":"Алдаа"})", 400), true},
        {"registered", StubReply::json(R"({"id":"p9"})"), false},
    };
    for (const Case& c : cases) {
        const FailedRequest stored = FailedRequest::create("POST", QUrl(url(kCreatePath)),
                                                           Json{{"requestType", "patientCreate"}, {"lastName", "Дорж"}},
                                                           RequestType::patientCreate);
        // Puts the entry into the store as an earlier failed save would have left it.
        HiveQorImpl::setData(HiveQorImpl::kFailedRequests, stored.toJson());
        stub->on("POST", kCreatePath, c.reply);
        // The draft fills the form from the stored body, and the id ties this holder to the entry
        // it has to remove on success.
        auto& h = make({.body = FailedRequestProvider::registrationDraft(stored), .queuedRequestId = stored.id});
        h.onChangedValues(filledForm());
        QCoro::waitFor(h.save());
        EXPECT_EQ(HiveQorImpl::getData(HiveQorImpl::kFailedRequests, stored.id).has_value(), c.kept) << c.name;
        // The refused case leaves its entry behind on purpose, so it is removed here and the next
        // case starts without it.
        HiveQorImpl::deleteFailedRequest(stored.id);
    }
}

// A registration that failed offline, replayed from the queue while still offline (through the
// form, corrected there, and through the refresh), stays one entry under its id, and the list
// shows it as corrected; registered once online, the server took one patient and the queue is
// empty.
TEST_F(PatientRegistrationControllerTest, AQueuedRegistrationReplayedOfflineStaysOneEntryAndReachesTheServerOnce) {
    // The stub's handler keeps a share of both values. They therefore stay valid until the handler
    // is gone, even though the test body ends before TearDown.
    auto offline = std::make_shared<bool>(true);
    auto taken = std::make_shared<int>(0);
    stub->on("POST", kCreatePath, [offline, taken](const test::RecordedRequest&) {
        StubReply reply = StubReply::json(R"({"id":"p9","name":[{"lastName":"Доржоо","firstName":"Бат"}]})");
        if (*offline) reply.dropConnection = true;
        else ++*taken;
        return reply;
    });
    const auto queue = [] { return HiveQorImpl::getListData(HiveQorImpl::kFailedRequests); };
    setNetwork(false);
    make().onChangedValues(filledForm());
    QCoro::waitFor(holder->save());
    ASSERT_EQ(queue().size(), 1u);
    // The id given on the first failure. Each replay below must find and keep it, since a new id
    // would mean a second entry for the same patient.
    const std::string id = queue()[0]["id"].get<std::string>();

    NoDeleteQuestions noQuestions;
    // Created after the questions object it points to, so it is destroyed first.
    FailedRequestProvider list(&noQuestions);
    // The list's "Open": the registration form over the entry, registered with a corrected name.
    const auto registerFromList = [&] {
        ASSERT_EQ(list.groups().size(), 1u);
        ASSERT_EQ(list.groups()[0].requests.size(), 1u);
        // A copy, because the reread at the end changes the list this entry comes from.
        const FailedRequest stored = list.groups()[0].requests[0];
        auto& h = make({.body = FailedRequestProvider::registrationDraft(stored), .queuedRequestId = stored.id});
        FormValues corrected = filledForm();
        corrected.set("lastName", FormValue("Доржоо"));
        h.onChangedValues(corrected);
        QCoro::waitFor(h.save());
        // Brings the list in line with the store: after an offline replay it shows the corrected
        // name, after a successful one it no longer has the entry.
        list.reread(stored.id);
    };

    registerFromList();
    ASSERT_EQ(queue().size(), 1u) << "the form's replay stands in for its entry";
    EXPECT_EQ(queue()[0]["id"], id);
    EXPECT_EQ(queue()[0]["body"]["lastName"], "Доржоо");
    EXPECT_EQ(list.groups()[0].requests.at(0).title(), "Доржоо Бат");
    // False stands for "not registered". The failed retry must leave the one entry, neither adding
    // a copy nor removing it.
    EXPECT_FALSE(QCoro::waitFor(list.retryRequest(id)));
    ASSERT_EQ(queue().size(), 1u) << "the refresh's replay too";
    EXPECT_EQ(queue()[0]["id"], id);

    // Two switches are needed: this one for the application's idea of the network, the next for
    // the stub, which drops connections while it is set.
    setNetwork(true);
    *offline = false;
    registerFromList();
    EXPECT_EQ(*taken, 1);
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(list.groups()[0].requests.empty());
    // The id is no longer in the queue, so the retry reports false and sends nothing; the count of
    // patients taken stays at 1.
    EXPECT_FALSE(QCoro::waitFor(list.retryRequest(id)));
    EXPECT_EQ(*taken, 1);
}

TEST_F(PatientRegistrationControllerTest, StartingValues) {
    EXPECT_TRUE(make().canRegister());
    EXPECT_EQ(valueText(*holder, "nationality"), "Mongolia");

    // A body with an id is an existing patient, so it cannot be registered, and the default
    // nationality is not added when the body has none. The entry under "email" fills the single
    // field "firstEmail".
    auto& stored = make({.body = Json::parse(R"({"id":"p1","isForeign":true,"patientClass":"VIP",
        "email":[{"use":"Personal","email":"a@b.mn"}],"contact":[{"use":"Гар утас","phone":"99112233"}]})")});
    EXPECT_FALSE(stored.canRegister());
    EXPECT_TRUE(stored.isForeign());
    EXPECT_EQ(stored.categoryReturn(), QStringLiteral("VIP"));
    EXPECT_EQ(valueText(stored, "firstEmail"), "a@b.mn");
    ASSERT_EQ(stored.contacts().size(), 1u);
    EXPECT_FALSE(stored.values().find("nationality"));

    // A queued request's body has a request type but no patient id, so it still counts as a new
    // registration.
    auto& queuedBody = make({.body = Json::parse(R"({"requestType":"patientCreate","isHur":false,"insuranceIds":null,
        "emdType":"X","lastName":"Бат","familyMembers":[{"relation":"эхнэр","firstName":"Сараа"}],
        "email":[{"use":"Personal","email":"a@b.mn"}]})")});
    EXPECT_TRUE(queuedBody.canRegister());
    // Saved without any change from the form, so the family member and the email get here only if
    // the holder took them over from the draft.
    const Json body = savedBody();
    EXPECT_EQ(body["familyMembers"][0]["firstName"], "Сараа");
    EXPECT_EQ(body["email"][0]["email"], "a@b.mn");
}

} // namespace
} // namespace his
