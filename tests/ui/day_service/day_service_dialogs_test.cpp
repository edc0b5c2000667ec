// The day-service enrolment dialog, the consent form and the template list screen, driven
// through their widgets over the loopback stub and the preferences in memory.
#include <chrono>
#include <optional>
#include <string>

#include <QApplication>
#include <QCoroTask>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/json.h"
#include "core/day_service/day_service_consent_form.h"
#include "core/patient/patient.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_check_tile.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/modal_surface.h"
#include "ui/day_service/day_service_consent_form.h"
#include "ui/day_service/day_service_enroll_dialog.h"
#include "ui/day_service/day_service_form_template_screen.h"

using his::Json;
using his::test::StubReply;

namespace {
namespace day_service_ui_test {

// Tests seed the preferences under this key and read them back through stored(); the value is a
// JSON array with one object per template.
constexpr const char* kTemplatesKey = "DAY_SERVICE_CONSENT_FORM_TEMPLATE";

// Gives each test a window of known size, a fixed clock, timers that move only by hand and a
// recorder for popups, so that dates, widths and typed text come out the same on every run.
class DayServiceDialogsTest : public his::test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        // With the texts cleared, the checks can compare against bare keys such as Enroll_patient.
        his::Translator::instance().clear();
        his::Translator::instance().setLanguage("en");
        // The enrolment dialog takes its body width from these 1280 pixels.
        showWindow(QSize(1280, 800));
    }
    // A null parent gives null back, so lookups can be nested: click() then reports the missing
    // widget instead of the lookup crashing.
    template <class T = QWidget> static T* find(QWidget* in, const char* name) {
        return in ? in->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    static void click(QWidget* w) {
        // A failed ASSERT leaves only this helper, not the test that called it, so a missing
        // widget may be followed by further failures.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        his::test::settle();
    }
    // Types into the text field at a position of the form's first row, without its pause running out.
    static void typeInto(his::AppFormGenerator* form, int position, const QString& text) {
        // Positions count the renderers of row 0 from zero. In the enrolment form 1 is the number
        // of days and 2 the reason.
        auto* field = qobject_cast<his::FormBodyText*>(form->row(0)->renderer(position));
        ASSERT_NE(field, nullptr);
        field->field()->editor()->input()->setFocus();
        QTest::keyClicks(field->field()->editor()->input(), text);
    }
    // The shown surface of a type, wherever it was parented.
    template <class T> static T* shown() {
        // Hidden surfaces are skipped, so a form that was closed but not yet destroyed is not
        // returned. The first visible match wins; with two of one type open, the caller cannot
        // choose between them.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* self = qobject_cast<T*>(top); self && self->isVisible()) return self;
            for (T* child : top->findChildren<T*>())
                if (child->isVisible()) return child;
        }
        return nullptr;
    }
    // The raw text as stored, so a test can tell an empty array from an absent key and see
    // unreadable text unchanged.
    std::optional<std::string> stored() { return prefs().getString(kTemplatesKey); }

    his::ManualTimers timers_;  // deliveries wait for the test
    his::test::RecordingPopupPort popups_;
    // The planned dates count from this day: 9 March 2026, with a time of day that must not show
    // up in the request.
    his::ScopedClock clock_{his::DateTime::local(2026, 3, 9, 10, 30)};
};

// --- enrolment

TEST_F(DayServiceDialogsTest, TypedThenEnrollSendsWhatWasTypedAndClosesWithTrue) {
    stub->on("POST", "/main/episode/", StubReply::json(R"({"id":"ep1","voided":false})"));
    auto* dialog = new his::DayServiceEnrollPatientDialog(window_.get(), his::Patient(std::string("p1")));
    // The task stays unfinished while the dialog is open; it is kept here and its result read
    // after the dialog has closed.
    auto task = his::showModalBool(dialog);
    his::test::settle();
    EXPECT_EQ(dialog->title(), "Enroll_patient");
    // 1280 / 1.24 is 1032.26, cut to 1032.
    EXPECT_EQ(dialog->bodyWidth(), int(1280 * (1.0 / 1.24)));
    // The services are booked on their own: filled in on screen, and the note says they are not sent.
    EXPECT_TRUE(dialog->services()->isEnabled());
    EXPECT_TRUE(find(dialog, "dayServiceEnrollServicesNote")->isVisible());

    // Service rows are not part of the episode.
    dialog->services()->provider().onAddMoreService();
    // Row 0 exists only after the call above. Its 4 differs from the 5 typed below, so an end date
    // taken from the service row would show as 13 March instead of 14.
    dialog->services()->provider().onUpdateService(0, {{3, "4"}});
    typeInto(dialog->form(), 1, "5");
    typeInto(dialog->form(), 2, "Chemo course");
    // No timer is advanced between typing and this click, so Enroll itself has to pick up text
    // that still waits for its typing pause.
    click(find(dialog, "dayServiceEnrollButton"));
    ASSERT_TRUE(waitForReplies());
    his::test::settle();

    const auto sent = stub->requestsTo("POST", "/main/episode/");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    // The start is the clock's day at midnight, the 10:30 dropped; five days on from 9 March gives
    // 14 March.
    EXPECT_EQ(body["plannedStartDate"], "2026-03-09T00:00:00.000");
    EXPECT_EQ(body["plannedEndDate"], "2026-03-14T00:00:00.000");
    EXPECT_EQ(body["comment"], "Chemo course");
    EXPECT_EQ(body["patientId"], "p1");
    // Fields the dialog does not ask for may be left out or sent as null; both pass.
    for (const char* key : {"outcome", "title", "locationId", "organizationId", "practitionerId", "specialityId"})
        EXPECT_TRUE(!body.contains(key) || body[key].is_null()) << key;
    // Asserted before the wait below: a dialog that stayed open fails here instead of blocking the
    // test on a task that never ends.
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::optional<bool>(true));
    ASSERT_EQ(popups_.shown.size(), 1u);
    EXPECT_EQ(popups_.shown[0].kind, "success");
    EXPECT_EQ(popups_.shown[0].text, "Patient_enrolled_successfully");
}

TEST_F(DayServiceDialogsTest, MissingFieldsBlockEnrollAndAFailedCreateKeepsTheDialog) {
    // The message in the body of this 400 reply is what the error popup has to show.
    stub->on("POST", "/main/episode/", StubReply::json(R"({"message":"No free place"})", 400));
    auto* dialog = new his::DayServiceEnrollPatientDialog(window_.get(), his::Patient(std::string("p1")));
    auto task = his::showModalBool(dialog);
    his::test::settle();

    click(find(dialog, "dayServiceEnrollButton"));  // no day count, no reason
    EXPECT_TRUE(stub->requestsTo("POST", "/main/episode/").empty());
    // An unfinished task is the sign that the dialog is still open.
    EXPECT_FALSE(task.isReady());
    EXPECT_TRUE(popups_.shown.empty());

    typeInto(dialog->form(), 1, "2");
    typeInto(dialog->form(), 2, "Dialysis");
    click(find(dialog, "dayServiceEnrollButton"));
    ASSERT_TRUE(waitForReplies());
    his::test::settle();
    // Exactly one request: the click blocked earlier was not sent later on.
    EXPECT_EQ(stub->requestsTo("POST", "/main/episode/").size(), 1u);
    EXPECT_FALSE(task.isReady());
    ASSERT_EQ(popups_.shown.size(), 1u);
    EXPECT_EQ(popups_.shown[0].kind, "error");
    EXPECT_EQ(popups_.shown[0].text, "No free place");
    // The number of days is typed at position 1 and kept under key 5. It has to survive the
    // failure, and loading has to end, so that the user can try again.
    EXPECT_EQ(dialog->provider().values().at(5), "2");
    EXPECT_FALSE(dialog->provider().isLoading());
    // The failed create left the dialog open, so the test closes it itself before the window goes.
    dialog->leave();
}

// The service rows through their buttons and fields: two added, the second's day count typed,
// the first removed; the typed row keeps its value and nothing is sent.
TEST_F(DayServiceDialogsTest, ServiceRowsAreAddedEditedAndRemovedOnScreen) {
    auto* dialog = new his::DayServiceEnrollPatientDialog(window_.get(), his::Patient(std::string("p1")));
    auto task = his::showModalBool(dialog);
    his::test::settle();
    his::DayServiceEnrollPatientListTile* services = dialog->services();
    click(find(services, "dayServiceEnrollAddService"));
    click(find(services, "dayServiceEnrollAddService"));
    ASSERT_EQ(services->provider().rows().size(), 2u);
    ASSERT_NE(services->rowForm(1), nullptr);
    // Position 2 of a row's form is its day count, which the provider keeps under key 3.
    typeInto(services->rowForm(1), 2, "3");
    // Moves the manual clock past the typing pause, which hands the typed text to the provider.
    // Without this step the row would have no value yet, since nothing here presses Enroll.
    timers_.advance(std::chrono::seconds(2));
    his::test::settle();
    // Checked first because at() throws on a missing key.
    ASSERT_EQ(services->provider().rows()[1].values.count(3), 1u);
    EXPECT_EQ(services->provider().rows()[1].values.at(3), "3");

    const auto removes = services->findChildren<QWidget*>(QStringLiteral("dayServiceEnrollRemoveService"));
    ASSERT_EQ(removes.size(), 2);
    // Removing the first row moves the typed one from index 1 to 0, so the 3 is looked for there.
    // The list of buttons was taken before the click and is not used again after it.
    click(removes[0]);
    ASSERT_EQ(services->provider().rows().size(), 1u);
    EXPECT_EQ(services->provider().rows()[0].values.at(3), "3");
    EXPECT_TRUE(stub->requestsTo("POST", "/main/episode/").empty());
    dialog->leave();
}

// --- consent form and templates

TEST_F(DayServiceDialogsTest, TheTemplateScreenCreatesOpensAndDeletesTemplates) {
    // Stored before the screen is built, so that its first load finds the template.
    prefs().set(kTemplatesKey, R"([{"templateName":"Endoscopy","risks":["Bleeding"]}])");
    auto* screen = new his::DayServiceFormTemplateScreen(window_.get());
    window_->setCentralWidget(screen);
    his::test::settle();
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(find<QLabel>(screen->rows()[0], "consentTemplateName")->text(), "Endoscopy");
    EXPECT_FALSE(find(screen, "consentTemplateProblem")->isVisible());

    // A new template: the name typed just before Save counts.
    click(find(screen, "consentTemplateCreate"));
    auto* form = shown<his::DayServiceConsentForm>();
    ASSERT_NE(form, nullptr);
    // A new template has a name field and no patient section; an opened one, further down, has it
    // the other way round.
    EXPECT_EQ(form->patientSection(), nullptr);
    typeInto(form->nameForm(), 0, "Colonoscopy");
    click(find(form, "consentFormSave"));
    ASSERT_EQ(screen->rows().size(), 2u);
    // The new template is added at the end, so Endoscopy keeps index 0.
    Json now = Json::parse(stored().value());
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[1]["templateName"], "Colonoscopy");
    // Nothing was entered under risks, and that is stored as an empty list, not as a list with one
    // blank text.
    EXPECT_EQ(now[1]["risks"], Json::array());

    // An opened template shows the patient's section and is replaced on Save.
    click(screen->rows()[0]);
    // The pointer is fetched again, since the click opened another form than the one saved above.
    form = shown<his::DayServiceConsentForm>();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->patientSection(), nullptr);
    EXPECT_EQ(form->nameForm(), nullptr);
    auto* risks = form->section("risks");
    ASSERT_EQ(risks->rowCount(), 1);
    EXPECT_EQ(risks->tile(0)->field()->text(), "Bleeding");
    EXPECT_EQ(form->section("otherTreatments")->rowCount(), 1);  // a missing list: one empty text
    click(find(risks, "titleWithStringListAdd"));
    EXPECT_EQ(risks->rowCount(), 2);
    // Typed into the row just added and, as with the name above, saved without its pause running
    // out.
    QTest::keyClicks(risks->tile(1)->field()->editor()->input(), "Perforation");
    his::test::settle();
    // The explanation needs both ticks, pregnant and husband consents: it is still hidden after
    // the first and appears with the second. isVisibleTo asks about the widgets up to the form,
    // whatever the state of the window around it.
    EXPECT_FALSE(form->explanation()->isVisibleTo(form));
    click(find(form, "consentFormPregnant"));
    EXPECT_TRUE(find(form, "consentFormHusbandConsents")->isVisibleTo(form));
    EXPECT_FALSE(form->explanation()->isVisibleTo(form));
    click(find(form, "consentFormHusbandConsents"));
    EXPECT_TRUE(form->explanation()->isVisibleTo(form));
    click(find(form, "consentFormSave"));
    now = Json::parse(stored().value());
    // Still two entries, with Endoscopy at index 0: Save replaced the template in its place and
    // added no copy.
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0]["templateName"], "Endoscopy");
    EXPECT_EQ(now[0]["risks"], Json::array({"Bleeding", "Perforation"}));

    // Deleting goes at once.
    click(find(screen->rows()[1], "consentTemplateDelete"));
    click(find(screen->rows()[0], "consentTemplateDelete"));
    EXPECT_TRUE(screen->rows().empty());
    // Removing the last template leaves an empty array under the key, not an absent key.
    EXPECT_EQ(stored(), "[]");
    EXPECT_TRUE(popups_.shown.empty());
}

TEST_F(DayServiceDialogsTest, AnUnreadableStoreIsToldAndNeverWrittenOver) {
    // The array and its object are never closed, so this does not parse as JSON.
    prefs().set(kTemplatesKey, "[{broken");
    auto* screen = new his::DayServiceFormTemplateScreen(window_.get());
    window_->setCentralWidget(screen);
    his::test::settle();
    EXPECT_TRUE(find(screen, "consentTemplateProblem")->isVisible());
    EXPECT_TRUE(screen->rows().empty());
    // Loading alone has already copied the unreadable text to the backup key; no save was needed
    // for it.
    EXPECT_EQ(prefs().getString(his::kDayServiceConsentFormTemplateBackup), "[{broken");

    click(find(screen, "consentTemplateCreate"));
    auto* form = shown<his::DayServiceConsentForm>();
    ASSERT_NE(form, nullptr);
    click(find(form, "consentFormSave"));
    // The same pointer, not merely another form of this type: the refused Save did not close it
    // and reopen a new one.
    EXPECT_EQ(shown<his::DayServiceConsentForm>(), form);  // the form stays open
    // Writing even a valid list here would destroy whatever could still be recovered by hand.
    EXPECT_EQ(stored(), "[{broken");
    ASSERT_EQ(popups_.shown.size(), 1u);
    EXPECT_EQ(popups_.shown[0].text, "Consent_templates_unreadable");
    form->leave();
}

TEST_F(DayServiceDialogsTest, PicturesOfTheTemplateListTheConsentFormAndTheEnrolment) {
    his::test::usePictureTexts();
    // One template with most fields filled and one with only a name, so that the list is drawn
    // with both.
    prefs().set(kTemplatesKey, R"([{"templateName":"Endoscopy","type":"work","anesthesia":"general",)"
                               R"("risks":["Bleeding","Perforation"],"recommendations":["A clear view of the bowel"],)"
                               R"("doctor":{"id":"d1","firstName":"Bold","lastName":"Dorj","contact":[{"phone":"99110011"}]}},)"
                               R"({"templateName":"Chemotherapy course"}])");
    auto* screen = new his::DayServiceFormTemplateScreen(window_.get());
    window_->setCentralWidget(screen);
    his::test::settle();
    // Unset, this is empty: the widgets are still drawn and checked, but no file is written.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Dialogs are windows of their own: each is taken by itself.
    const auto picture = [&](QWidget* shownWidget, const char* name) {
        his::test::settle();
        const QImage image = shownWidget->grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (!folder.isEmpty()) {
            // QImage::save does not create folders, so the one named has to exist or this fails.
            EXPECT_TRUE(image.save(folder + QStringLiteral("/") + QString::fromLatin1(name)));
        }
    };
    picture(window_.get(), "day-service-templates.png");

    click(screen->rows()[0]);
    auto* form = shown<his::DayServiceConsentForm>();
    ASSERT_NE(form, nullptr);
    // Both ticks, so that the explanation is part of the form when it is drawn.
    click(find(form, "consentFormPregnant"));
    click(find(form, "consentFormHusbandConsents"));
    picture(form, "day-service-consent-form.png");
    // Only the part scrolled into view is drawn, so the lower end of the form needs a picture of
    // its own.
    form->scrollArea()->verticalScrollBar()->setValue(form->scrollArea()->verticalScrollBar()->maximum());
    picture(form, "day-service-consent-patient.png");
    form->leave();
    his::test::settle();

    his::PersonName name;
    name.firstName = "Saraa";
    name.lastName = "Bat";
    auto* dialog = new his::DayServiceEnrollPatientDialog(window_.get(), his::Patient(std::string("p1"), {name}));
    auto task = his::showModalBool(dialog);
    picture(dialog, "day-service-enrolment.png");
    dialog->leave();
}

} // namespace day_service_ui_test
} // namespace
