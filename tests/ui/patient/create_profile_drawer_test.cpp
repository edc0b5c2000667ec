// The full registration panel on screen against the stub: a patient typed in and registered end
// to end, the sections in their order, the buttons of a panel with a record's id, Clear, and the
// busy layer while a save runs.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/base/json_parse.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form/app_form.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/common/rebuild_host.h"
#include "ui/patient/create_profile_drawer.h"
#include "ui/patient/patient_profile_header.h"
#include "ui/patient/profile_form.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/registration_panel_input.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/tab_walk.h"
#include "ui/common/key_flow.h"
#include "support/widget_fixture.h"
#include "support/wait_for.h"
#include "support/picture_language.h"

namespace his {
namespace {

using test::StubReply;

// Puts the registration panel in a real window and types, picks and clicks in it, while the stub
// answers its lookups and its save. Each test registers its replies first, since typing or
// clicking can send a request at once; show then builds the panel as the window's central widget
// and lets it settle. Results are read where they end up: in the request body, the controller's
// values, the fields and the recorded pop-ups. CreateProfilePicturesTest reuses all this with the
// shipped texts installed in place of bare keys.
class CreateProfileDrawerTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // With no texts installed a key is shown as it is, so the tests can compare with
        // "Patient_registration" or "Profile_success" whatever the language.
        Translator::instance().clear();
        window.resize(1600, 900);
        window.show();
    }
    void TearDown() override {
        // Taking the panel out only schedules its deletion; the settle that follows lets this
        // happen before the server fixture is taken down.
        window.setCentralWidget(nullptr);
        test::settle();
        ServerFixture::TearDown();
    }
    CreateProfileDrawer* show(CreateProfileDrawer::Options options = {}) {
        auto* panel = new CreateProfileDrawer(std::move(options), &window);
        // The window owns the panel and gives up the one it held before, so a pointer from an
        // earlier show must not be used after a second one.
        window.setCentralWidget(panel);
        test::settle();
        return panel;
    }
    static void choose(CreateProfileDrawer* panel, const std::string& key, int position) {
        // Finds the dropdown by its field's key in the form; position counts the menu's entries
        // from 0.
        auto* dropdown = panel->profileForm()->form()->cell(key)->findChild<AppDropdown*>();
        ASSERT_TRUE(dropdown);
        dropdown->openMenu();
        ASSERT_TRUE(dropdown->menu());
        dropdown->menu()->actions()[position]->trigger();
        test::settle();
    }

    QMainWindow window;
    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
    test::RecordingNotifier toasts;
};

TEST_F(CreateProfileDrawerTest, TabWalksTheFormRowByRowAndTypesIntoEachField) {
    // Answers whatever the panel asks with a plain true; the routes registered after it give their
    // own paths a fitting reply.
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json("true"); });
    stub->on("POST", "/main/patient/search", StubReply::json(R"({"data":[],"count":0})"));
    CreateProfileDrawer* panel = show();
    window.activateWindow();
    // Focus and Tab work only in the active window, so the walk cannot start before the window
    // system has made it active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    AppForm* form = panel->profileForm()->form();
    QWidget* rows = form->findChild<QWidget*>("appFormRows");
    ASSERT_TRUE(rows);
    // Where a stop sits on the form: its cell's bottom (cells of one row share it), then its left.
    const auto place = [rows](QWidget* stop) {
        // Climbs from the stop to the direct child of rows that holds it. The stop must lie inside
        // rows, or the climb would run past the top of the widget tree.
        QWidget* cell = stop;
        while (cell->parentWidget() != rows) cell = cell->parentWidget();
        const QPoint at = stop->mapTo(rows, QPoint(0, 0));
        // Pairs compare by their first value, then by the second: a field with bottom 100 and x
        // 400 comes before one with bottom 160 and x 0.
        return std::pair(cell->geometry().bottom(), at.x());
    };
    std::vector<QWidget*> shown;
    // Hidden and disabled stops are left out, because Tab skips them and the walk could never
    // match the list.
    for (QWidget* stop : tabStops(rows))
        if (stop->isVisibleTo(panel) && stop->isEnabled()) shown.push_back(stop);
    // Rules out an empty or nearly empty list, for which front() below would be invalid or the
    // walk would prove little.
    ASSERT_GT(shown.size(), 4u);

    const std::map<std::string, QString> typed = {
        {"lastName", QStringLiteral("Дорж")}, {"firstName", QStringLiteral("Бат")}, {"phoneNumber", QStringLiteral("99112233")}};
    // Keyed by widget, so the walk can tell from the focused field alone whether there is
    // something to type.
    std::map<QWidget*, QString> typing;
    for (const auto& [key, text] : typed) typing[test::panelLine(panel, key)] = text;

    shown.front()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    std::vector<QWidget*> walked{shown.front()};
    // Bounded by the number of stops, so a Tab order that circles inside the form still ends the
    // loop.
    while (walked.size() < shown.size()) {
        // Types before moving on, so Tab is also pressed in fields that have just changed, where a
        // rebuild could lose the focus.
        if (auto it = typing.find(walked.back()); it != typing.end()) test::typeKeys(qobject_cast<QLineEdit*>(walked.back()), it->second);
        QWidget* next = test::pressTab();
        ASSERT_TRUE(next);
        // Focus has left the form too early; the list stays short and the comparison below reports
        // it.
        if (!rows->isAncestorOf(next)) break;
        walked.push_back(next);
    }
    EXPECT_EQ(walked, shown);  // every field, none twice, without leaving the form
    for (std::size_t i = 1; i < walked.size(); ++i)
        EXPECT_LT(place(walked[i - 1]), place(walked[i])) << i;  // in reading order
    // Read after the whole walk, so text lost by a later step would show.
    for (const auto& [key, text] : typed) EXPECT_EQ(test::panelLine(panel, key)->text(), text) << key;
}

TEST_F(CreateProfileDrawerTest, APatientIsTypedInAndRegistered) {
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json("true"); });
    stub->on("POST", "/main/patient/search", StubReply::json(R"({"data":[],"count":0})"));
    stub->on("POST", "/main/patient/check-register-number",
             StubReply::json(R"({"age":34,"birthDate":"1990-01-01","gender":"MALE"})"));
    stub->on("POST", "/main/patient/", StubReply::json(R"({"id":"p9","name":[{"lastName":"Дорж","firstName":"Бат"}]})"));
    // Filled by the success callback, and so also the condition that the wait after the click
    // looks at.
    std::optional<std::string> created;
    CreateProfileDrawer* panel = show({.registration = {.onSuccess = [&](const Patient& p) { created = p.id; }}});
    ASSERT_TRUE(panel->header());
    EXPECT_EQ(panel->header()->options().title, "Patient_registration");
    ASSERT_TRUE(panel->registerButton());
    for (const char* name : {"addressTable", "emergencyContactSection", "createProfileInsurance", "Insurance_rows_not_stored"})
        EXPECT_TRUE(panel->findChild<QWidget*>(name)) << name;
    EXPECT_FALSE(panel->findChild<QWidget*>("nationalityId|foreignChoice"));
    EXPECT_FALSE(panel->profileForm()->form()->cell("isForeign"));  // the header's switch replaces it

    // The insurance type is picked before the id is typed, so both are known when the validity is
    // checked.
    choose(panel, "emdType", 0);
    test::typeKeys(test::panelLine(panel, "nationalityId"), QStringLiteral("УБ90010112"));
    // Typing the id sends requests; their replies must be in before the form is read for the
    // looked-up values.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(panel->controller().emdValidity(), QStringLiteral("Valid"));
    auto* validity = panel->findChild<AppFormField*>("createProfileEmdValidity");
    ASSERT_TRUE(validity);
    EXPECT_EQ(qobject_cast<QLineEdit*>(validity->editor()->input())->placeholderText(), "Valid");
    // The id went in key by key, yet the revision stands at 1.
    EXPECT_EQ(panel->controller().formRevision(), 1);
    EXPECT_EQ(test::panelLine(panel, "age")->text(), "34");  // the form shows the lookup's values
    test::typeKeys(test::panelLine(panel, "lastName"), QStringLiteral("Дорж"));
    test::typeKeys(test::panelLine(panel, "firstName"), QStringLiteral("Бат"));
    test::typeKeys(test::panelLine(panel, "phoneNumber"), QStringLiteral("99112233"));

    QTest::mouseClick(panel->registerButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return created.has_value(); }, 5000));
    test::settle();
    const auto sent = stub->requestsTo("POST", "/main/patient/");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    // The flat fields of the form are nested in the request: phoneNumber becomes contact[0].phone,
    // lastName becomes name[0].lastName, and the looked-up age is sent as the number 34 under
    // estimatedAge.
    EXPECT_EQ(body["nationalityId"], "УБ90010112");
    EXPECT_EQ(body["estimatedAge"], 34);
    EXPECT_EQ(body["gender"], "MALE");
    EXPECT_EQ(body["contact"][0]["phone"], "99112233");
    EXPECT_EQ(body["name"][0]["lastName"], "Дорж");
    EXPECT_EQ(*created, "p9");
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().text, "Profile_success");
    EXPECT_FALSE(panel->loader()->isVisible());
    // After a success the form starts over: the typed name is gone, while nationality, which this
    // test never types, reads "Mongolia".
    EXPECT_EQ(test::panelLine(panel, "nationality")->text(), "Mongolia");
    EXPECT_TRUE(test::panelLine(panel, "lastName")->text().isEmpty());
}

TEST_F(CreateProfileDrawerTest, ClearEmptiesEverySectionAndARecordShowsOnlyClear) {
    // Counts the calls of onClear, so a Clear reported twice would be noticed.
    int cleared = 0;
    CreateProfileDrawer* panel = show({.registration = {.body = Json::parse(
                                                            R"({"id":"p1","lastName":"Дорж","isForeign":true,
                                                                "address":[{"type":"HOME","aimagCity":"Дархан"}]})"),
                                                        .onClear = [&] { ++cleared; }},
                                       .columnCount = 2});
    // The body carries an id, so the panel shows an existing record and offers no registration.
    EXPECT_FALSE(panel->registerButton());
    ASSERT_TRUE(panel->clearButton());
    EXPECT_TRUE(panel->header()->options().isForeign);
    EXPECT_TRUE(panel->findChild<QLabel*>("Licence_type_not_stored"));
    EXPECT_EQ(test::panelLine(panel, "lastName")->text(), "Дорж");
    // Two fields with the same parent stand in the same row, which shows that columnCount reached
    // the form.
    EXPECT_EQ(panel->profileForm()->form()->cell("lastName")->parentWidget(),
              panel->profileForm()->form()->cell("familyName")->parentWidget());  // two per row
    // Kept only to compare addresses. Clear replaces the page, so the old widget must not be
    // touched afterwards.
    QWidget* oldPage = panel->findChild<RebuildHost*>("createProfilePage")->child();

    QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(panel->controller().values().empty());
    EXPECT_NE(panel->findChild<RebuildHost*>("createProfilePage")->child(), oldPage);
    EXPECT_TRUE(test::panelLine(panel, "lastName")->text().isEmpty());
    // Clear leaves nationality empty too, unlike the fresh form after a registration, which shows
    // "Mongolia".
    EXPECT_TRUE(test::panelLine(panel, "nationality")->text().isEmpty());
    EXPECT_FALSE(panel->header()->options().isForeign);
}

// At the smallest window the buttons stand on their own row under the scrolling form, inside the
// window, over no field.
TEST_F(CreateProfileDrawerTest, ClearAndRegisterStandUnderTheFormInsideTheWindow) {
    window.resize(1020, 700);
    CreateProfileDrawer* panel = show();
    test::settle();
    QWidget* row = panel->findChild<QWidget*>("createProfileButtons");
    ASSERT_TRUE(row);
    ASSERT_TRUE(panel->registerButton());
    const QRect scroll = panel->scrollArea()->geometry();
    // QRect::bottom() is the last line inside the rectangle (top + height - 1), so a row directly
    // under the scroll area begins at bottom + 1.
    EXPECT_GE(row->geometry().top(), scroll.bottom());
    EXPECT_LE(row->geometry().bottom(), panel->rect().bottom());
    EXPECT_EQ(panel->registerButton()->parentWidget(), row);
    EXPECT_TRUE(panel->clearButton()->isVisible());
    EXPECT_TRUE(panel->registerButton()->isVisible());
    EXPECT_LT(panel->clearButton()->x(), panel->registerButton()->x());
    // At the row's right end.
    EXPECT_GT(panel->registerButton()->geometry().right(), row->width() * 3 / 4);
}

// The lookup of a typed national id fills the birth date, age and gender into the form where it
// stands: the field typed in keeps the focus, the page does not scroll, and the next key lands in
// the same field.
TEST_F(CreateProfileDrawerTest, TheNationalIdLookupFillsTheFormWithoutMovingTheFocusOrTheScroll) {
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json("true"); });
    stub->on("POST", "/main/patient/search", StubReply::json(R"({"data":[],"count":0})"));
    stub->on("POST", "/main/patient/check-register-number",
             StubReply::json(R"({"age":34,"birthDate":"1990-01-01","gender":"MALE"})"));
    // A window this low makes the form taller than its view, so there is a scroll position that
    // could be lost.
    window.resize(1020, 500);
    CreateProfileDrawer* panel = show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QScrollBar* bar = panel->scrollArea()->verticalScrollBar();
    // The bar limits a value to its maximum; with a shorter range the 60 set next would not be
    // reached and the later check would mislead.
    ASSERT_GT(bar->maximum(), 60);
    bar->setValue(60);
    QLineEdit* id = test::panelLine(panel, "nationalityId");
    ASSERT_TRUE(id);
    ASSERT_GT(id->mapTo(panel->scrollArea()->viewport(), QPoint(0, 0)).y(), 0);  // still in view
    // The form and the id field are remembered by address: finding the same objects after the
    // lookup proves that the values were filled in place and nothing was rebuilt.
    ProfileForm* form = panel->profileForm();
    test::typeKeys(id, QStringLiteral("УБ90010112"));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(test::panelLine(panel, "age")->text(), "34");
    EXPECT_EQ(panel->profileForm(), form);
    EXPECT_EQ(test::panelLine(panel, "nationalityId"), id);
    EXPECT_EQ(QApplication::focusWidget(), id);
    EXPECT_EQ(bar->value(), 60);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // Sent to whichever widget has the focus, not to id by name, so the shortened text proves that
    // the next key still lands in that field.
    QApplication::sendEvent(QApplication::focusWidget(), &back);
    EXPECT_EQ(id->text(), QStringLiteral("УБ9001011"));
    // The looked-up gender stays in the values although the id has just been cut to nine
    // characters.
    EXPECT_EQ(panel->controller().values().find("gender")->json(), "MALE");
}

TEST_F(CreateProfileDrawerTest, TheBusyLayerCoversThePanelWhileASaveRuns) {
    StubReply late = StubReply::json(R"({"id":"p9"})");
    // Keeps the save open for 300 ms; an instant reply could end it before the wait below sees it
    // loading.
    late.delay = std::chrono::milliseconds(300);
    stub->on("POST", "/main/patient/", late);
    CreateProfileDrawer* panel = show();
    choose(panel, "emdType", 0);
    // One character shorter than the id in the lookup tests; this test registers no reply for the
    // register number check.
    test::typeKeys(test::panelLine(panel, "nationalityId"), QStringLiteral("УБ9001011"));
    test::typeKeys(test::panelLine(panel, "lastName"), QStringLiteral("Дорж"));
    test::typeKeys(test::panelLine(panel, "firstName"), QStringLiteral("Бат"));
    test::typeKeys(test::panelLine(panel, "phoneNumber"), QStringLiteral("99112233"));
    QTest::mouseClick(panel->registerButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return panel->controller().loading(); }, 2000));
    EXPECT_TRUE(panel->loader()->isVisible());
    // The layer's geometry is given in the panel's coordinates, so equality with rect() means that
    // it covers the panel from corner to corner.
    EXPECT_EQ(panel->loader()->geometry(), panel->rect());
    ASSERT_TRUE(his::test::waitFor([&] { return !panel->controller().loading(); }, 5000));
    test::settle();
    EXPECT_FALSE(panel->loader()->isVisible());
    // One click, one request, even though the reply was slow to come.
    EXPECT_EQ(stub->requestsTo("POST", "/main/patient/").size(), 1u);
}

// A filled panel over the shipped texts (English unless a snapshot asks): every label has a translation; with
// HIS_SNAPSHOT_DIR set (scripts/snapshot) the panel and its whole column are saved as pictures.
class CreateProfilePicturesTest : public CreateProfileDrawerTest {
protected:
    void SetUp() override {
        // The base SetUp empties the translator, so the texts must be installed after it.
        CreateProfileDrawerTest::SetUp();
        test::usePictureTexts();
    }
};

TEST_F(CreateProfilePicturesTest, TheInfoAndSuccessPopupsShowEnglishTexts) {
    PopupScreenPort port(&window);
    // Replaces the recording port with one that opens real pop-ups, since this test reads the text
    // on screen.
    Ports::install(&port);
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json("true"); });
    stub->on("POST", "/main/patient/", StubReply::json(R"({"id":"p9","name":[{"lastName":"Дорж","firstName":"Бат"}]})"));
    // Returns the title followed by the message lines and closes the pop-up, or an empty list when
    // none is open. Closing matters: the next case waits for a pop-up of the same name and would
    // otherwise find this one.
    const auto shownTexts = [] {
        QStringList texts;
        auto* popup = test::shownTopLevel<ModalSurface>(QStringLiteral("customSmallPopUp"));
        if (!popup) return texts;
        texts << popup->findChild<QLabel*>(QStringLiteral("popupTitle"))->text();
        for (auto* label : popup->findChildren<QLabel*>(QStringLiteral("popupText"))) texts << label->text();
        popup->leave();
        test::settle();
        return texts;
    };
    struct Case {
        const char* name;
        const char* body;
        QStringList shown;
    };
    // The first body has no insurance type and stops at the information pop-up; the second holds
    // the five values that a registration here goes through with.
    const std::vector<Case> cases = {
        {"no insurance type", R"({"lastName":"Дорж"})", {"Info", "Please choose the insurance type"}},
        {"registered", R"({"emdType":"ЭМД өөрөө хариуцах","nationalityId":"УБ9001011","lastName":"Дорж","firstName":"Бат",
                           "phoneNumber":"99112233"})",
         {"Success", "The patient has been registered"}},
    };
    for (const Case& c : cases) {
        CreateProfileDrawer* panel = show({.registration = {.body = Json::parse(c.body)}});
        QTest::mouseClick(panel->registerButton(), Qt::LeftButton);
        ASSERT_TRUE(his::test::waitFor(
            [] { return test::shownTopLevel<ModalSurface>(QStringLiteral("customSmallPopUp")) != nullptr; }, 5000))
            << c.name;
        const QStringList shown = shownTexts();
        // The expected texts are English. In another picture language the pop-ups are still opened
        // and closed, but not compared.
        if (test::picturesInEnglish()) {
            EXPECT_EQ(shown, c.shown) << c.name;
        }
    }
    // The port is a local and must be uninstalled before it goes out of scope. The cast gives the
    // null pointer a type, so that the overload for pop-up ports is chosen.
    Ports::install(static_cast<IPopupPort*>(nullptr));
}

TEST_F(CreateProfilePicturesTest, TheFilledPanel) {
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json("true"); });
    stub->on("POST", "/main/patient/search", StubReply::json(R"({"data":[],"count":0})"));
    stub->on("POST", "/main/patient/check-register-number",
             StubReply::json(R"({"age":34,"birthDate":"1990-01-01","gender":"MALE"})"));
    const Json body = Json::parse(R"({"emdType":"Даатгуулагч","nationalityId":"УБ90010112","lastName":"Дорж",
        "firstName":"Батболд","familyName":"Боржигин","gender":"MALE","birthDate":"1990-01-01","age":34,
        "nationality":"Mongolia","phoneNumber":"99112233","firstEmail":"bat@example.mn","patientClass":"VIP",
        "address":[{"type":"HOME","country":"Mongolia","aimagCity":"Ulaanbaatar","soumDistrict":"Sukhbaatar",
                    "bagKhoroo":"1st khoroo","apartment":"12-34"}],
        "familyMembers":[{"relation":"Spouse","firstName":"Saraa","lastName":"Dorj","phone":"88112233"}],
        "contact":[{"use":"Work phone","phone":"70110000"}]})");
    CreateProfileDrawer* panel = show({.registration = {.body = body}});
    // The id is already in the body; handing it over again as a change lets the panel act on it as
    // on typed input before the replies are awaited.
    panel->controller().onChangedValues(FormValues{{"nationalityId", FormValue("УБ90010112")}});
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // Gathers the text of each label that is shown and not empty, whichever section it belongs to.
    QStringList texts;
    for (auto* label : panel->findChildren<QLabel*>())
        if (label->isVisibleTo(panel) && !label->text().isEmpty()) texts << label->text();
    // A key without a translation is shown as it is, so finding one of these among the labels
    // means that its text is missing.
    for (const char* text : {"Patient_registration", "Is_emd_valid", "Insurance_rows_not_stored", "Address_details"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(text))) << text;
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without the variable the test ends here with its checks done; the pictures are an extra.
    if (dir.isEmpty()) return;
    QTest::qWait(300);
    panel->grab().save(dir + QStringLiteral("/registration-panel.png"));
    // Grabbing the page itself draws its full height, including what is scrolled out of view in
    // the picture of the panel.
    panel->findChild<RebuildHost*>("createProfilePage")->grab().save(dir + QStringLiteral("/registration-panel-column.png"));
}

} // namespace
} // namespace his
