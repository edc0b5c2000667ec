// The patient search field against the loopback stub: what a search sends, what a choice hands
// on (once, to the caller or as the current patient), the read notice and the patient list.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/app/dialogs/patient_dialogs.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/delay_timer.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/timers_run_out.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/floating_panel.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/app_patient_field.h"
#include "ui/common/screen_ports.h"
#include "ui/common/stand_in_dialog.h"
#include "ui/common/suggestion_tiles.h"
#include <QApplication>

namespace his {

using test::RecordedRequest;
using test::StubReply;

namespace {

constexpr const char* kSearchPath = "/main/patient/search";
// Serves three times: as the search reply, as the source of a single patient for the read notice
// test, and as the answer of the registered patient list.
constexpr const char* kTwoPatients =
    R"({"data":[{"id":"p1","firstName":"Бат","lastName":"Дорж","code":"P001","nationalityId":"УБ99010203"},
               {"id":"p2","firstName":"Сараа","lastName":"Болд","code":"P002","nationalityId":"ИЕ88010203"}],
        "totalCount":2,"totalPage":1})";

// Gives the first visible top-level widget with this name and type, or null. The visibility check
// passes over a surface that is already closed but not yet deleted.
template <typename T> T* shownSurface(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

// Keeps one window in which the tests place the field, and records what the field hands on in
// chosen and notices. The search pause runs on timers that a test moves forward itself, so no test
// waits for it in real time.
class PatientFieldTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        // The translator holds just these three texts, so the layout test can compare exact words
        // without depending on the real translations.
        Translator::instance().install("en", {{"Patient", "Patient"}, {"search", "Search"}, {"Patient_list", "Patients"}});
        Translator::instance().setLanguage("en");
        providers_ = std::make_unique<AppProviders>();
        // The tests never hand the providers to the field, so they must be the current ones before
        // a field is made.
        providers_->makeCurrent();
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1200, 800);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        // Qt gives keyboard focus to a widget only in an active window, and the field's behaviour
        // on focus is part of what is tested.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        stub->on("POST", kSearchPath, StubReply::json(kTwoPatients));
    }
    void TearDown() override {
        // The window goes first and takes the field with it. The settle lets pending work finish
        // while the providers still exist, and the providers go before the server of the base
        // fixture.
        window_.reset();
        test::settle();
        providers_.reset();
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    // With recordChoices the callback writes into chosen; without it options.onChanged is left as
    // given, so a choice can go to the current patients instead. The window owns the field and
    // drops the one before it, so a pointer from an earlier call must not be used after the next.
    AppPatientField* makeField(AppPatientField::Options options = {}, bool recordChoices = true) {
        if (recordChoices) options.onChanged = [this](const Patient& p) { chosen.push_back(p); };
        auto* field = new AppPatientField(std::move(options));
        window_->setCentralWidget(field);
        // Replaces the read notice with one that records the practitioner's id and the register
        // number and reports success. The parameters are taken by value so that the coroutine
        // keeps its own copies.
        field->holder().setReadNotice([this](Practitioner practitioner, std::string registerNumber) -> QCoro::Task<bool> {
            notices.emplace_back(practitioner.id.value_or(""), registerNumber);
            co_return true;
        });
        QApplication::processEvents();
        // The events processed before this let the window lay the field out; those after it let
        // the focus take effect before a test starts to type.
        field->input()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        return field;
    }
    std::vector<RecordedRequest> searches() const { return stub->requestsTo("POST", kSearchPath); }
    // Types the text (key by key when it is ASCII) and waits for its one search and the suggestions.
    void typeAndWait(AppPatientField* field, const QString& text, std::size_t searchesAfter) {
        // QTest turns characters into Latin-1 key events, so Cyrillic text cannot be typed that
        // way and is inserted in one piece.
        bool ascii = true;
        for (QChar c : text) ascii = ascii && c.unicode() < 128;
        if (ascii) QTest::keyClicks(field->input(), text);
        else field->input()->insert(text);
        // Checks the pause at its edge: one millisecond short of it nothing may have been sent,
        // and the last millisecond brings the search. searchesAfter is the total expected after
        // that, not the number of new ones.
        timers.advance(kDebounce - std::chrono::milliseconds(1));
        test::settle();
        ASSERT_EQ(searches().size(), searchesAfter - 1);  // not before the pause
        timers.advance(std::chrono::milliseconds(1));
        ASSERT_TRUE(his::test::waitFor([&] { return searches().size() == searchesAfter; }, 5000));
        // The reply must have arrived and the field must have stopped loading before the
        // suggestions can be read.
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(his::test::waitFor([&] { return !field->search()->isLoading(); }, 5000));
    }
    // Stores the user and loads the practitioner that belongs to it. waitFor runs the event loop
    // until the load ends, so the practitioner is known when this returns.
    void signIn() {
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "dr-1"}});
        stub->on("GET", "/main/practitioner/dr-1/full", StubReply::json(R"({"id":"dr-1","code":"DR1"})"));
        ASSERT_TRUE(QCoro::waitFor(providers_->app().getLoggedUser()));
    }

    // The field's pauses run on stepped time.
    ManualTimers timers;
    // Taken from the default options, so the tests follow a change of the pause.
    const std::chrono::milliseconds kDebounce = AppAutoCompleteAsync::Options{}.debounce;
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<QMainWindow> window_;
    std::vector<Patient> chosen;
    std::vector<std::pair<std::string, std::string>> notices;
};

TEST_F(PatientFieldTest, TypingSearchesFourFieldsOfActivePatientsOnceAfterThePause) {
    AppPatientField* field = makeField();
    const std::size_t before = searches().size();  // the focus may list the first patients
    // Uses up the pause that the focus may have started. A search caused by the focus is then
    // counted in opened, apart from the typed one.
    timers.advance(kDebounce);
    ASSERT_TRUE(his::test::waitFor([&] { return !field->search()->isLoading(); }, 5000));
    const std::size_t opened = searches().size();
    EXPECT_LE(opened - before, 1u);
    typeAndWait(field, "AB12", opened + 1);
    test::settle();
    EXPECT_EQ(searches().size(), opened + 1);  // one search for the whole text

    const Json body = Json::parse(searches().back().body);
    const Json active = Json{{"key", "status"}, {"operation", "EQ"}, {"value", "ACTIVE"}};
    // One group for each searched field, made of the text condition and the condition that the
    // patient is active.
    ASSERT_EQ(body["filter"].size(), 4u);
    const char* keys[] = {"fullName", "code", "nationalityId", "phone"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(keys[i]);
        const Json group = body["filter"][i];
        ASSERT_EQ(group.size(), 2u);
        EXPECT_EQ(group[0]["key"], keys[i]);
        EXPECT_EQ(group[0]["operation"], "li");
        // AB12 is sent in lower case between percent signs, so it can match in the middle of a
        // value.
        EXPECT_EQ(group[0]["value"], "%ab12%");  // lower-cased
        // The phone condition alone names "contact" as its object; for the other three the key
        // must be absent, which value() turns into null.
        EXPECT_EQ(group[0].value("obj", Json()), i == 3 ? Json("contact") : Json());
        Json status = group[1];
        // The object key is taken off before the comparison, so the check covers key, operation
        // and value.
        status.erase("obj");
        EXPECT_EQ(status, active);
    }
    EXPECT_EQ(body["range"], Json::parse(R"({"count":20,"page":0})"));
    EXPECT_TRUE(body["sort"].empty());

    ASSERT_EQ(field->search()->suggestions().size(), 2u);
    EXPECT_EQ(field->search()->suggestions()[0].label, "Бат Дорж");
    // The value of a suggestion is the whole patient as JSON text, which a choice has to read
    // back.
    EXPECT_EQ(Json::parse(field->search()->suggestions()[0].value.toStdString())["code"], "P001");
    ASSERT_EQ(field->search()->rows().size(), 2u);
    EXPECT_NE(field->search()->rows()[0]->findChild<AsyncPatientListTile*>(), nullptr);
}

TEST_F(PatientFieldTest, AChoiceIsHandedOnOnceAndEmptiesTheInput) {
    AppPatientField* field = makeField();
    typeAndWait(field, "P00", searches().size() + 1);
    const AutocompleteItem second = field->search()->suggestions()[1];
    // The second row is pressed, so a field that handed on the first patient whatever the choice
    // would fail.
    QTest::mouseClick(field->search()->rows()[1], Qt::LeftButton);
    test::settle();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].id, "p2");
    EXPECT_EQ(chosen[0].nationalityId, "ИЕ88010203");
    EXPECT_EQ(field->input()->text(), "");
    EXPECT_TRUE(providers_->app().patients().empty());  // the caller took it
    EXPECT_TRUE(notices.empty());                        // not asked for

    // The clear icon empties the input and chooses nothing.
    QTest::keyClicks(field->input(), "x");
    QTest::mouseClick(field->search()->clearButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(field->input()->text(), "");
    EXPECT_EQ(chosen.size(), 1u);
    // A value that is not a patient's map chooses nothing either.
    field->search()->choose({"Broken", "[1,2"});
    // The text "[1,2" is not complete JSON, so no patient comes of it. The label stays in the
    // input, where a real choice empties it.
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(field->input()->text(), "Broken");
}

// Only typed text taken away is a clear: not the field emptying itself after a choice, nor an
// empty field refreshed by its focus.
TEST_F(PatientFieldTest, OnlyTypedTextTakenAwayReportsAClear) {
    int cleared = 0;
    AppPatientField* field = makeField({.onClear = [&] { ++cleared; }});
    // Runs the stepped timers out, so a clear reported late would already be counted when cleared
    // is checked.
    const auto quiet = [&] {
        ASSERT_TRUE(test::timersRunOut(timers, field));
    };
    typeAndWait(field, "P00", searches().size() + 1);
    QTest::mouseClick(field->search()->rows()[0], Qt::LeftButton);
    quiet();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(cleared, 0);
    // Leaves and enters the field while it is empty, which may refresh the suggestions but takes
    // no text away.
    field->clearFocus();
    field->input()->setFocus(Qt::MouseFocusReason);
    quiet();
    EXPECT_EQ(cleared, 0);

    // The input goes from typed text to empty by the user's own key, which is the one case that
    // must count.
    QTest::keyClicks(field->input(), "x");
    QTest::keyClick(field->input(), Qt::Key_Backspace);
    quiet();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(PatientFieldTest, WithoutACallbackTheChoiceBecomesTheCurrentPatient) {
    // No callback is set, so the choice has to arrive in the app provider's patients and not in
    // chosen.
    AppPatientField* field = makeField({}, false);
    typeAndWait(field, "Бат", searches().size() + 1);
    QTest::mouseClick(field->search()->rows()[0], Qt::LeftButton);
    test::settle();
    ASSERT_EQ(providers_->app().patients().size(), 1u);
    EXPECT_EQ(providers_->app().patients()[0].id, "p1");
    EXPECT_EQ(field->input()->text(), "");
}

TEST_F(PatientFieldTest, TheReadNoticeNeedsTheFlagAndASignedInPractitioner) {
    struct Case {
        bool notifyRead, signedIn;
    };
    // The order matters: a sign-in stays in the providers for the following rounds, so the case
    // without a practitioner has to come first.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << c.notifyRead << c.signedIn);
        notices.clear();
        if (c.signedIn) signIn();
        AppPatientField* field = makeField({.notifyRead = c.notifyRead});
        // The focus may already have brought suggestions. If not, the same first patient is built
        // from the search reply, so both ways choose p1.
        field->search()->choose(field->search()->suggestions().empty()
                                    ? AutocompleteItem{"Бат Дорж", QString::fromStdString(Json::parse(kTwoPatients)["data"][0].dump())}
                                    : field->search()->suggestions()[0]);
        test::settle();
        if (c.notifyRead && c.signedIn) {
            ASSERT_EQ(notices.size(), 1u);
            // The register number in the notice is the patient's nationalityId.
            EXPECT_EQ(notices[0], (std::pair<std::string, std::string>{"dr-1", "УБ99010203"}));
        } else {
            EXPECT_TRUE(notices.empty());
        }
    }
}

TEST_F(PatientFieldTest, AFailedSearchListsNothingAndKeepsTheTypedText) {
    // Set before the field is made, so a search started by the focus fails as well.
    stub->on("POST", kSearchPath, StubReply::json(R"({"message":"down"})", 500));
    AppPatientField* field = makeField();
    typeAndWait(field, "Дорж", searches().size() + 1);
    test::settle();
    EXPECT_TRUE(field->search()->suggestions().empty());
    EXPECT_EQ(field->input()->text(), "Дорж");
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PatientFieldTest, LayoutLabelAndListButton) {
    AppPatientField* plain = makeField({.width = 300});
    EXPECT_EQ(plain->label(), nullptr);
    EXPECT_EQ(plain->search()->width(), 300);
    EXPECT_EQ(plain->input()->placeholderText(), "Search");
    auto* button = qobject_cast<AppIconButton*>(plain->listButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->codePoint(), Glyph::patientList);
    EXPECT_EQ(button->toolTip(), "Patients");
    EXPECT_EQ(plain->findChild<AppGlyph*>()->codePoint(), Glyph::patientSearch);
    // The button starts 8 pixels after the search box, at 308.
    EXPECT_EQ(button->mapTo(plain, QPoint(0, 0)).x(), 300 + 8);

    AppPatientField* labelled = makeField({.showLabel = true});
    ASSERT_NE(labelled->label(), nullptr);
    EXPECT_EQ(labelled->label()->text(), "Patient");
    // Without a width in the options the search box is 240 wide. The label stands above it with a
    // gap of 8.
    EXPECT_EQ(labelled->search()->width(), 240);
    EXPECT_EQ(labelled->search()->mapTo(labelled, QPoint(0, 0)).y(), labelled->label()->height() + 8);
}

TEST_F(PatientFieldTest, ThePatientListButtonOpensTheDrawerAndHandsOnItsChoice) {
    DialogRegistry::instance().remove(patient_dialogs::kPatientList.dialogName());  // left by an earlier screen registration
    AppPatientField* field = makeField();
    // No list registered: the stand-in, 70 % of the window wide, closed by a press outside.
    QTest::mouseClick(field->listButton(), Qt::LeftButton);
    auto* drawer = shownSurface<StandInDrawer>("standInDrawer");
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->subject().name, "PatientListDrawer");
    EXPECT_EQ(drawer->subject().arguments, QStringList{"onPatientChosen: given"});
    // 70 % of the 1200 pixels set in SetUp.
    EXPECT_EQ(drawer->drawer()->width(), 840);
    EXPECT_TRUE(drawer->barrierDismissible());
    drawer->leave();
    test::settle();
    EXPECT_TRUE(chosen.empty());

    // The registered list answers the ticked patients: the first goes to the caller.
    Json asked;
    // The list records the arguments it was opened with and answers with both patients. The caller
    // gets one callback for one patient, so p1 alone may reach chosen.
    DialogRegistry::instance().add(patient_dialogs::kPatientList.dialogName(), [&asked](QWidget*, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        asked = arguments;
        co_return Json::parse(kTwoPatients)["data"];
    });
    // Text is typed before the list opens, to show that a choice from the list does not empty the
    // input as a choice from the suggestions does.
    QTest::keyClicks(field->input(), "typed");
    QTest::mouseClick(field->listButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(asked, Json::parse(R"({"hasCallback":true})"));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].id, "p1");
    EXPECT_EQ(field->input()->text(), "typed");  // the list leaves the input alone
    EXPECT_TRUE(notices.empty());

    // Without a callback all the ticked patients become the current ones.
    AppPatientField* uncalled = makeField({.notifyRead = true}, false);
    // The flag and the sign-in are both given, which is enough for a notice after a choice in the
    // field. The list must still send none.
    signIn();
    QTest::mouseClick(uncalled->listButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(asked, Json::parse(R"({"hasCallback":false})"));
    ASSERT_EQ(providers_->app().patients().size(), 2u);
    EXPECT_EQ(providers_->app().patients()[1].id, "p2");
    EXPECT_TRUE(notices.empty());
    // The registry outlives the test, while the registered function refers to the local variable
    // asked, so it has to be removed before the test ends.
    DialogRegistry::instance().remove(patient_dialogs::kPatientList.dialogName());
}

} // namespace

} // namespace his
