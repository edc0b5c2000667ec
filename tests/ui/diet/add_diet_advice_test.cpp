// The diet advice entry screen on the stub: an admission chosen in the patient field fills the
// section, the advice section's choices reach the form, Save posts the plan once and empties the
// page; patients handed over open the template form once per hand-over; the read-only twins of
// a stored plan.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/router.h"
#include "core/patient/patient.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/routed_screen_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/diet/add_diet_advice.h"
#include "ui/diet/diet_advice_sections.h"

using namespace his;
using his::test::StubReply;

namespace add_diet_advice_test {

// Drives the diet advice page in a routed window against a stubbed server. SetUp registers the
// admission and ICD replies, opens the route and places the screen. The tests then pick an
// admission through the patient field, write the advice section's state directly and press Save.
// Results are read from the widgets by object name, from the page's form, from the requests the
// stub recorded and from the recording pop-up and dialog ports. The last test instead builds the
// read-only sections straight from a parsed plan.
constexpr const char* kPath = "/diet/addDietAdvice";
constexpr const char* kAdmissions = "/ipd/admission/search";
constexpr const char* kCreate = "/diet/nutrition_plans/";
// The bed has no name of its own, just a bed type with a display name, which is why "Standard" is
// expected as the bed later on. The diagnosis is a bare code, J18.9; its name has to come from the
// ICD reply.
constexpr const char* kAdmission = R"({"id":"adm-1","voided":false,"visitId":"v-7","admissionDate":"2026-12-19T08:15:00.000",
    "patient":{"id":"p-21","gender":"FEMALE","age":34,"firstName":"Anu","lastName":"Bat"},
    "practitioner":{"fullName":"G. Sarnai"},"admissionQueue":{"primaryDiagnosisIcd10":"J18.9"},
    "bed":{"id":"bed-1","voided":false,"bedType":{"id":"bt-1","voided":false,"displayName":"Standard"},"ward":{"id":"w-1","name":"Ward 3"},
           "room":{"id":"r-301","name":"Room 301"}}})";

Patient patient(const char* id) {
    Patient p;
    p.id = id;
    p.firstName = "Bold";
    return p;
}

// The two ports are members, so they exist before SetUp opens the page and record from its first
// moment.
class AddDietAdviceTest : public test::RoutedScreenFixture {
protected:
    test::RecordingPopupPort popups;
    test::ScriptedDialogPort dialogs;

    void SetUp() override {
        RoutedScreenFixture::SetUp();
        // Replies are registered before the route opens, so a request made while the page starts
        // already finds its answer.
        stub->on("POST", kAdmissions, StubReply::json(std::string(R"({"data":[)") + kAdmission + R"(],"totalCount":1})"));
        // The page is expected to show "J18 - Pneumonia" for J18.9, that is PARENT and NAMEF of
        // this document rather than its id.
        stub->on("GET", "/solr/ICDALL/select",
                 StubReply::json(R"({"response":{"numFound":1,"start":0,"docs":[{"id":"J18.9","PARENT":"J18","NAMEF":"Pneumonia"}]}})"));
        openAt(QString::fromLatin1(kPath));
        screen_ = placeScreen<AddDietAdvice>();
    }
    template <class T> T* field(const char* name) const { return screen_->findChild<T*>(QString::fromLatin1(name)); }
    QString shown(const char* name) const {
        if (auto* input = field<AppInputField>(name)) return input->text();
        auto* w = field<QWidget>(name);
        auto* edit = w ? w->findChild<QLineEdit*>() : nullptr;
        return edit ? edit->text() : QStringLiteral("<none>");
    }
    // The admission as the patient field's source offers it.
    AutocompleteItem offeredAdmission() {
        // Types into the focused field, as a user would, and waits for the list of suggestions.
        // EXPECT is used because a gtest ASSERT cannot return from a function with a result; after
        // a timeout the empty item is returned, so front() is not called on an empty list.
        auto* patientField = screen_->patientSection()->patientField();
        patientField->input()->setFocus();
        QTest::keyClicks(patientField->input(), QStringLiteral("a"));
        // On failure the message gives the field's failure flag and the number of searches sent,
        // which tells a failed search from one that never started.
        EXPECT_TRUE(test::waitFor([&] { return !patientField->suggestions().empty(); }, 5000))
            << patientField->searchFailed() << " " << stub->requestsTo("POST", kAdmissions).size();
        return patientField->suggestions().empty() ? AutocompleteItem{} : patientField->suggestions().front();
    }
    // Waits for the diagnosis text, not just for the choice: its name is found in the ICD reply
    // alone, so once it shows, that lookup has ended and the section is filled.
    void chooseAdmission() {
        const AutocompleteItem item = offeredAdmission();
        screen_->patientSection()->patientField()->choose(item);
        EXPECT_TRUE(test::waitFor([&] { return shown("dietPatientDiagnosis") == QStringLiteral("J18 - Pneumonia"); }, 5000));
    }
    // Sets the state behind the advice section without touching its widgets. In the posted plan
    // the feeding type appears by its label, "Oral", while the category appears by its id,
    // "fcat-1", and the assistance "1" becomes true.
    void fillAdvice() {
        DietAdviceDetailsState& advice = screen_->adviceSection()->state();
        advice.onFeedingType({"Oral", "feed-1"});
        advice.onCategory({"Ward A", "fcat-1"});
        advice.setAssistance(QStringLiteral("1"));
        advice.setStartDate(DateTime::local(2026, 12, 21));
        advice.setEndDate(DateTime::local(2026, 12, 28));
    }

    AddDietAdvice* screen_ = nullptr;
};

TEST_F(AddDietAdviceTest, ThePatientFieldAsksForAdmittedStaysAndAChoiceFillsTheSection) {
    chooseAdmission();
    const auto asked = stub->requestsTo("POST", kAdmissions);
    ASSERT_FALSE(asked.empty());
    // The filter is a list of groups, each a list of conditions, hence the two indexes before the
    // key.
    const Json body = Json::parse(asked[0].body);
    EXPECT_EQ(body["filter"][0][0]["key"], "status");
    EXPECT_EQ(body["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(body["filter"][0][0]["value"], "ADMITTED");
    EXPECT_EQ(body["range"], Json::parse(R"({"count":1000,"page":0})"));
    EXPECT_EQ(shown("dietPatientAge"), "34");
    EXPECT_EQ(shown("dietPatientBed"), "Standard");
    EXPECT_EQ(shown("dietPatientWard"), "Ward 3");
    EXPECT_EQ(shown("dietPatientRoom"), "Room 301");
    EXPECT_EQ(shown("dietPatientDoctor"), "G. Sarnai");
    EXPECT_EQ(field<AppDropdown>("dietPatientGender")->shownText(), translate("FEMALE"));
    // The optional must hold a date before the next line dereferences it. The time of day, 08:15,
    // is dropped from the date compared there.
    ASSERT_TRUE(field<AppDatePicker>("dietPatientAdmissionDate")->selectedDate().has_value());
    EXPECT_EQ(field<AppDatePicker>("dietPatientAdmissionDate")->selectedDate()->toDateString(), "2026-12-19");
    DietAdviceForm& form = screen_->form();
    EXPECT_EQ(form.patientId(), "p-21");
    EXPECT_EQ(form.visitId(), "v-7");
    // Bed, room and ward are dereferenced below, so the test stops here if one is missing.
    ASSERT_TRUE(form.bed() && form.room() && form.ward());
    EXPECT_EQ(form.bed()->id.value_or(""), "bed-1");
    EXPECT_EQ(form.room()->name.value_or(""), "Room 301");
    EXPECT_EQ(form.ward()->id.value_or(""), "w-1");
}

TEST_F(AddDietAdviceTest, SavePostsThePlanOnceAndEmptiesThePage) {
    StubReply stored = StubReply::json(R"({"id":"np-1","status":"OPEN"})", 201);
    // The delay keeps the first request unanswered while the second click arrives. With an instant
    // reply the second click could meet a page already emptied, and the guard against a double
    // save would go untested.
    stored.delay = std::chrono::milliseconds(200);
    stub->on("POST", kCreate, stored);
    chooseAdmission();
    fillAdvice();
    QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
    QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !popups.shown.empty(); }, 5000));
    // Gives a second request, if the other click had started one, time to reach the stub before
    // the count.
    test::settle();
    const auto sent = stub->requestsTo("POST", kCreate);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["patientId"], "p-21");
    EXPECT_EQ(body["visitId"], "v-7");
    EXPECT_EQ(body["categoryId"], "fcat-1");
    EXPECT_EQ(body["feedingType"], "Oral");
    EXPECT_EQ(body["assistanceNeed"], true);
    EXPECT_EQ(body["startDate"], "2026-12-21");
    // The bed is reduced to id and name, and the name is the bed type's display name.
    EXPECT_EQ(body["bed"], Json::parse(R"({"id":"bed-1","name":"Standard"})"));
    EXPECT_EQ(body["status"], "OPEN");
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, "Nutrition_plan_added");
    // A fresh page: nothing of the stored plan is shown or held.
    EXPECT_EQ(shown("dietPatientAge"), "");
    EXPECT_EQ(shown("dietPatientField"), "");
    EXPECT_TRUE(screen_->form().patientId().empty());
}

TEST_F(AddDietAdviceTest, AnUntouchedPageWarnsAndSendsNothing) {
    // The route would answer with success, so an empty request list means the page itself held the
    // save back.
    stub->on("POST", kCreate, StubReply::json(R"({"id":"np-1"})", 201));
    QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !popups.shown.empty(); }, 3000));
    EXPECT_EQ(popups.shown[0].kind, "warning");
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
}

// Each hand-over while the tab is current opens the template form once, under the chosen
// admission's visit (read-only while none is known); a rebuild of the page opens nothing.
TEST_F(AddDietAdviceTest, EachHandOverOpensTheTemplateFormOnce) {
    // No admission has been chosen yet, so the dialog is expected with an empty visit id and in
    // "view" mode. The page also empties the shared patient list, so the same hand-over is not
    // taken twice.
    app().setPatients({patient("p-12")});
    ASSERT_TRUE(test::waitFor([&] { return dialogs.opened.size() == 1; }, 3000));
    EXPECT_TRUE(app().patients().empty());
    const Json& first = dialogs.opened[0].arguments;
    EXPECT_EQ(dialogs.opened[0].name, "FormTemplateDialog");
    EXPECT_EQ(first["templateId"], AddDietAdvice::kTemplateId);
    EXPECT_EQ(first["patientId"], "p-12");
    EXPECT_EQ(first["mode"], "view");
    EXPECT_EQ(first["visitId"], "");

    // The choice and the form change both alter the page after the hand-over was used up; the
    // dialog count has to stay at one.
    chooseAdmission();
    screen_->form().updateMealFrequency("3");
    test::settle();
    EXPECT_EQ(dialogs.opened.size(), 1u);

    // Two patients in one hand-over still open a single dialog, for the first of them. The visit
    // v-7 of the admission chosen above now turns the mode to "create".
    app().setPatients({patient("p-13"), patient("p-14")});
    ASSERT_TRUE(test::waitFor([&] { return dialogs.opened.size() == 2; }, 3000));
    const Json& second = dialogs.opened[1].arguments;
    EXPECT_EQ(second["patientId"], "p-13");
    EXPECT_EQ(second["visitId"], "v-7");
    EXPECT_EQ(second["mode"], "create");
    // The wait ends as soon as the second dialog appears; settling afterwards would reveal a third
    // one for p-14.
    test::settle();
    EXPECT_EQ(dialogs.opened.size(), 2u);
}

TEST_F(AddDietAdviceTest, TheReadOnlyTwinsShowAStoredPlan) {
    // The plan leaves out assistanceNeed and the diagnosis on purpose: the first is expected as
    // "Yes", the second as an empty field that still exists.
    NutritionPlan plan = NutritionPlan::fromJson(Json::parse(R"({"id":"np-1","instructions":"Low salt",
        "patient":{"id":"p1","firstName":"Anu","lastName":"Bat","gender":"FEMALE","birthdate":"1990-06-15T00:00:00"},
        "bed":{"id":"b1","name":"Bed 4"},"room":{"id":"r1","name":"Room 301"},"foodCategory":{"id":"c1","name":"Ward A"},
        "feedingType":"Oral","frequency":"3","restrictions":"No sugar",
        "startDate":"2026-12-21T00:00:00","endDate":"2026-12-28T00:00:00"})"));
    DietPatientDetailsFilled patientSection(plan);
    DietAdviceDetailsFilled adviceSection(plan);
    const auto text = [](QWidget& section, const char* name) {
        auto* f = section.findChild<AppFormField*>(QString::fromLatin1(name));
        return f ? f->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(text(patientSection, "filledGender"), "FEMALE");
    EXPECT_EQ(text(patientSection, "filledBed"), "Bed 4");
    EXPECT_EQ(text(patientSection, "filledRoom"), "Room 301");
    EXPECT_EQ(text(patientSection, "filledInstruction"), "Low salt");
    EXPECT_EQ(text(patientSection, "filledDiagnosis"), "");
    EXPECT_EQ(text(adviceSection, "filledAssistance"), translate("Yes"));
    EXPECT_EQ(text(adviceSection, "filledCategory"), "Ward A");
    EXPECT_EQ(text(adviceSection, "filledRestrictions"), "No sugar");
    EXPECT_EQ(text(adviceSection, "filledStartDate"), "2026-12-21");
    // An explicit false is what gives "No"; a value left out was shown as "Yes" above.
    plan.assistanceNeed = false;
    DietAdviceDetailsFilled refused(plan);
    EXPECT_EQ(text(refused, "filledAssistance"), translate("No"));

    // Whole years, floored; none without a birth date.
    struct Case {
        DateTime now;
        const char* age;
    };
    // The birth date is 1990-06-15. One day before the birthday in 2026 gives 35 and the day
    // itself 36; 2091-01-01 is 101 calendar years on, less one as the birthday is still to come,
    // so 100; 1995-06-01 gives 5 - 1 = 4. The current time is passed in, so the results do not
    // depend on the clock.
    for (const Case& c : {Case{DateTime::local(2026, 6, 14), "35"}, Case{DateTime::local(2026, 6, 15), "36"},
                          Case{DateTime::local(2091, 1, 1), "100"}, Case{DateTime::local(1995, 6, 1), "4"}}) {
        EXPECT_EQ(DietPatientDetailsFilled::ageText(plan, c.now), c.age);
    }
    plan.patient->birthdate.reset();
    EXPECT_EQ(DietPatientDetailsFilled::ageText(plan, DateTime::local(2026, 1, 1)), "");
}

} // namespace add_diet_advice_test
