// The laboratory and radiology order panels and dialogs offscreen against the loopback stub: the
// service search, the bodies that cross the wire, the field rebuilt after an order, a refusal,
// the view-mode dialogs and the image viewer's guarded address.
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/url_opener.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/directory/service.h"
#include "core/lab/lab_references.h"
#include "core/radiology/radiology_records.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/filter_line.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/record_keys.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/date_field_parts.h"
#include "ui/common/form/app_form.h"
#include "ui/common/screen_ports.h"
#include "ui/common/wheel_date_time_dialog.h"
#include "ui/lab/lab_result_screen.h"
#include "ui/orders/order_create_dialogs.h"
#include "ui/orders/order_create_panels.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

constexpr const char* kServiceSearch = "/main/service/search";
constexpr const char* kLabOrder = "/laboratory/main_order/many-input";
constexpr const char* kRadiologyOrder = "/radiology/order/";
// The stub gives this one record back to both panels, whatever their filter. Its baseType stays
// LABORATORY in the radiology tests too, so the kind a panel asks for is checked on the request
// and not on the answer.
constexpr const char* kService = R"({"id":"s1","name":"CBC","code":"L1","price":15000,"baseType":"LABORATORY"})";

} // namespace HIS_LOCAL

// Drives the panels and dialogs with real key and mouse events in one window. Delays inside the
// widgets are stepped by hand through timers, while replies from the stub are awaited in real
// time. What the code reports to the user lands in popups and toasts, and created counts the calls
// of onCreated.
class OrderCreateTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1400, 900));
        // The practitionerId kept here is the one that order bodies carry as "d-7". A test that
        // needs another user sets it again before it mounts a panel.
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "d-7"}});
        stub->on("POST", HIS_LOCAL::kServiceSearch,
                 StubReply::json(std::string(R"({"data":[)") + HIS_LOCAL::kService + R"(],"totalCount":1,"totalPage":1})"));
    }

    // Works for both panel types because they share OrderPanelInputs and the same constructor
    // shape. The window owns the panel once it is the central widget, so the test must not delete
    // it.
    template <class P> P* mount() {
        OrderPanelInputs inputs;
        inputs.patientId = "p1";
        inputs.visitId = "v1";
        // The callback captures the fixture and runs when an order has gone through. Tests read
        // the counter to tell a created order from a refused or unsent one.
        inputs.onCreated = [this] { ++created; };
        auto* panel = new P(std::move(inputs), window_.get());
        window_->setCentralWidget(panel);
        test::settle();
        return panel;
    }

    // Types into a search field and waits for its one search after the pause.
    void type(AppAutoCompleteAsync* field, const QString& text, const char* path) {
        // Counted before typing, so a second search on the same path waits for one more request
        // than was there. With none earlier the target is 1, with one earlier it is 2.
        const std::size_t searchesAfter = stub->requestsTo("POST", path).size() + 1;
        field->input()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field->input(), text);
        // No simulated time passes between the keystrokes, so typing "cb" ends in one search for
        // the whole text and not one for each letter.
        timers.advance(std::chrono::milliseconds(400));
        // ASSERT macros return from the function without a value, which is why this helper is
        // void. A failure here ends the helper, and the calling test carries on to its next line.
        ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", path).size() == searchesAfter; }, 5000));
        ASSERT_TRUE(waitForReplies());
        // A received reply is not enough, as the field must also have turned it into suggestions.
        // pick() takes the front of that list, which must not be empty.
        ASSERT_TRUE(test::waitFor([&] { return !field->isLoading() && !field->suggestions().empty(); }, 5000));
    }

    // Chooses the first suggestion, which makes the panel open its order dialog, and looks that
    // dialog up among the top-level windows. The result is null when no such dialog is shown, so
    // callers assert on it first. Call type() before this, as it fills the suggestions.
    template <class D> D* pick(ServiceOrderPanel* panel, const char* dialogName) {
        panel->searchField()->choose(panel->searchField()->suggestions().front());
        test::settle();
        return test::shownTopLevel<D>(QString::fromLatin1(dialogName));
    }

    // Picks the suggestion, leaves the dialog and empties the field.
    template <class D> void emptyAfterPick(ServiceOrderPanel* panel, const char* dialogName) {
        auto* dialog = pick<D>(panel, dialogName);
        ASSERT_NE(dialog, nullptr);
        // Proves that the panel held the service before the field was emptied. Without this check
        // the lab test would also pass on a panel that had not stored the service at all.
        ASSERT_TRUE(panel->chosenService());
        // Leaves without Save, so no order is sent and the field is not replaced. The clearing
        // that follows therefore acts on the field the service was picked in.
        dialog->leave();
        test::settle();
        panel->searchField()->clear();
        // Lets a delayed reaction to the clearing run before the caller looks at chosenService().
        timers.advance(std::chrono::milliseconds(400));
        test::settle();
        EXPECT_TRUE(panel->searchField()->text().isEmpty());
    }

    // Finds the button by object name below the parent and sends it a real mouse press and
    // release. The name is added to the failure text, since a null pointer alone would not tell
    // which button was absent.
    static void click(QWidget* parent, const char* name) {
        QWidget* button = parent->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        test::settle();
    }

    // The one order body the stub received.
    Json sentOrder(const char* path) {
        // EXPECT is used because ASSERT cannot leave a function that returns a value. The
        // condition asks for exactly one request, so a double submission is caught as well as a
        // lost one.
        EXPECT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", path).size() == 1; }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        const auto sent = stub->requestsTo("POST", path);
        // An empty list gives a null Json in place of a call to front(), so a lost order shows up
        // as failed checks in the test and not as a crash.
        return sent.empty() ? Json() : Json::parse(sent.front().body);
    }

    // Opens a dialog directly, with no panel around it, so a test can choose the stored values and
    // the service freely. The dialog stays up on return, and the caller ends it with leave() or
    // the Close button.
    template <class D> D* openView(Json initial, std::shared_ptr<const Service> service) {
        OrderDialogInputs in;
        in.service = std::move(service);
        // A view-mode dialog has nothing to save, so the callback does nothing.
        in.onSave = [](const FormValues&) {};
        in.initialValues = std::move(initial);
        in.mode = DialogType::view;
        auto* dialog = new D(window_.get(), std::move(in));
        (void)showOrderDialog(dialog, false);
        test::settle();
        return dialog;
    }

    // Widget delays move forward when a test calls advance(), which keeps the tests independent of
    // the speed of the machine.
    ManualTimers timers;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    int created = 0;
};

TEST_F(OrderCreateTest, ALabOrderSendsTheManyInputBodyAndTheFieldComesBackEmpty) {
    stub->on("POST", HIS_LOCAL::kLabOrder, StubReply::json(R"({"success":true})"));
    auto* panel = mount<LabOrderCreate>();
    // A QPointer turns null when its object is destroyed. That lets the end of the test prove that
    // the old field is gone, where a plain pointer would dangle.
    const QPointer<AppAutoCompleteAsync> first = panel->searchField();
    type(first, QStringLiteral("cb"), HIS_LOCAL::kServiceSearch);
    // The typed text is wrapped in % on both sides, so "cb" also matches inside a name. The second
    // condition keeps the search to laboratory services.
    EXPECT_EQ(test::filterLine(Json::parse(stub->requestsTo("POST", HIS_LOCAL::kServiceSearch).front().body)),
              "name LI %cb% AND baseType EQ LABORATORY #30");
    auto* dialog = pick<LaboratoryOrderCreateDialog>(panel, "laboratoryOrderCreateDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(panel->chosenService());
    EXPECT_EQ(dialog->title(), translate("Create_order"));
    EXPECT_TRUE(dialog->barrierDismissible());
    click(dialog, "orderDialogSave");

    const Json body = sentOrder(HIS_LOCAL::kLabOrder);
    // The comparison covers the order of the keys as well as their names, so an added, dropped or
    // moved key fails here.
    EXPECT_EQ(test::keysOf(body), (std::vector<std::string>{"visitId", "patientId", "practitionerId", "services"}));
    EXPECT_EQ(body["visitId"], "v1");
    EXPECT_EQ(body["patientId"], "p1");
    EXPECT_EQ(body["practitionerId"], "d-7");
    ASSERT_EQ(body["services"].size(), 1u);
    const Json& entry = body["services"][0];
    EXPECT_EQ(test::keysOf(entry), (std::vector<std::string>{"transportMode", "service", "priority", "serviceId"}));
    EXPECT_EQ(entry["transportMode"], "Outpatient/Self");
    // The service travels whole inside the entry, next to its id. Parsing the record and writing
    // it again adds the keys it lacked as null, such as description, so the raw text of kService
    // would not be equal.
    EXPECT_EQ(entry["service"], Service::fromJson(Json::parse(HIS_LOCAL::kService)).toJson());  // nested nulls kept
    EXPECT_TRUE(entry["service"]["description"].is_null());
    EXPECT_EQ(entry["priority"], "R");
    EXPECT_EQ(entry["serviceId"], "s1");

    // A successful order has four effects checked from here on: the callback ran once, the service
    // is forgotten, the field was rebuilt once, and one success toast appeared with no popup.
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(panel->chosenService());
    EXPECT_EQ(panel->resetCounter(), 1);
    ASSERT_NE(panel->searchField(), nullptr);
    EXPECT_FALSE(first);  // a new field in place of the old one
    EXPECT_TRUE(panel->searchField()->text().isEmpty());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, translate("Order_created"));
    EXPECT_TRUE(popups.shown.empty());
}

// A refusal must leave the panel ready for another try, so the field, its text and the chosen
// service stay as they were. The popup shows the message taken from the body of the 400 reply.
TEST_F(OrderCreateTest, ARefusedLabOrderShowsThePopupAndKeepsServiceAndText) {
    stub->on("POST", HIS_LOCAL::kLabOrder, StubReply::json(R"({"message":"Service closed"})", 400));
    auto* panel = mount<LabOrderCreate>();
    // A plain pointer is enough here, because the field is expected to survive. Comparing it with
    // searchField() later shows that it was not rebuilt.
    AppAutoCompleteAsync* field = panel->searchField();
    type(field, QStringLiteral("cb"), HIS_LOCAL::kServiceSearch);
    auto* dialog = pick<LaboratoryOrderCreateDialog>(panel, "laboratoryOrderCreateDialog");
    ASSERT_NE(dialog, nullptr);
    click(dialog, "orderDialogSave");
    (void)sentOrder(HIS_LOCAL::kLabOrder);
    // The request has been answered by now, but the popup is raised by code that runs after the
    // reply, so it is awaited separately.
    ASSERT_TRUE(test::waitFor([&] { return !popups.shown.empty(); }, 5000));
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Service closed");
    EXPECT_EQ(created, 0);
    EXPECT_EQ(panel->searchField(), field);
    // Choosing the suggestion replaced the typed "cb" with the name of the service, and that name
    // is what stays after the refusal.
    EXPECT_EQ(field->text(), "CBC");
    ASSERT_TRUE(panel->chosenService());
    EXPECT_EQ(panel->chosenService()->id, "s1");
    EXPECT_TRUE(toasts.entries.empty());
}

// The lab panel forgets the service when its field is emptied; the radiology panel keeps it.
TEST_F(OrderCreateTest, EmptyingTheFieldForgetsTheLabService) {
    auto* panel = mount<LabOrderCreate>();
    type(panel->searchField(), QStringLiteral("cb"), HIS_LOCAL::kServiceSearch);
    emptyAfterPick<LaboratoryOrderCreateDialog>(panel, "laboratoryOrderCreateDialog");
    EXPECT_FALSE(panel->chosenService());
}

// The service stays chosen although the field is empty, so its id is still "s1". The typed "ct"
// finds the CBC record because the stub does not filter.
TEST_F(OrderCreateTest, EmptyingTheFieldKeepsTheRadiologyService) {
    auto* panel = mount<RadiologyOrderCreate>();
    type(panel->searchField(), QStringLiteral("ct"), HIS_LOCAL::kServiceSearch);
    emptyAfterPick<RadiologyOrderCreateDialog>(panel, "radiologyOrderCreateDialog");
    ASSERT_TRUE(panel->chosenService());
    EXPECT_EQ(panel->chosenService()->id, "s1");
}

TEST_F(OrderCreateTest, ARadiologyOrderSendsThePickedValues) {
    // The zone comes first, so that the local time on the next line is made in it. Both stay in
    // force until the end of the test and make the requested date predictable on a machine in
    // another zone.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The seconds are set to 45 on purpose. The order body is expected to carry 10:30:00.000,
    // which shows that they are dropped.
    ScopedClock clock(DateTime::local(2024, 5, 17, 10, 30, 45));
    stub->on("POST", HIS_LOCAL::kRadiologyOrder, StubReply::json(R"({"id":"o-1","priority":"A"})"));
    // The answer for the sendTo search further down. The path differs from the service search, so
    // type() counts the two kinds of request apart.
    stub->on("POST", "/main/practitioner/search",
             StubReply::json(R"({"data":[{"id":"d-2","firstName":"Bat","lastName":"Dorj"}],"totalCount":1,"totalPage":1})"));
    auto* panel = mount<RadiologyOrderCreate>();
    type(panel->searchField(), QStringLiteral("ct"), HIS_LOCAL::kServiceSearch);
    EXPECT_EQ(test::filterLine(Json::parse(stub->requestsTo("POST", HIS_LOCAL::kServiceSearch).front().body)),
              "name LI %ct% AND baseType EQ RADIOLOGY #30");
    auto* dialog = pick<RadiologyOrderCreateDialog>(panel, "radiologyOrderCreateDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), translate("Create_order"));
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("orderDialogViewImage")));
    AppForm* form = dialog->form();

    auto* priority = form->cell("priority")->findChild<AppDropdown*>();
    ASSERT_NE(priority, nullptr);
    priority->openMenu();
    ASSERT_TRUE(priority->menu());
    // Menu actions carry the translated label, so the entry is found through translate(). The body
    // is still expected to hold the code "ASAP", whatever the label reads in the current language.
    for (QAction* action : priority->menu()->actions())
        if (action->text() == translate("ASAP")) action->trigger();
    test::settle();

    auto* requested = form->cell("requestedDate")->findChild<AppFullDatePicker*>();
    ASSERT_NE(requested, nullptr);
    requested->focusInput();
    // Return on the focused box opens the wheel in a surface of its own. It is therefore looked up
    // among the top-level windows and not below the form cell.
    QTest::keyClick(requested->box(), Qt::Key_Return);
    test::settle();
    auto* wheel = test::shownTopLevel<ModalSurface>(QStringLiteral("wheelDatePickerSurface"));
    ASSERT_NE(wheel, nullptr);
    // End closes the wheel without a change to its value, so the order gets the time of the pinned
    // clock.
    QTest::keyClick(wheel->findChild<AppFullCalendarDialog*>(), Qt::Key_End);
    test::settle();
    EXPECT_FALSE(test::shownTopLevel<ModalSurface>(QStringLiteral("wheelDatePickerSurface")));

    auto* sendTo = form->cell("sendTo")->findChild<AppAutoCompleteAsync*>();
    ASSERT_NE(sendTo, nullptr);
    // The same helper serves this field, with its own path to count. The suggestion shows a
    // person, while the body must hold the id "d-2".
    type(sendTo, QStringLiteral("ba"), "/main/practitioner/search");
    sendTo->choose(sendTo->suggestions().front());
    timers.advance(std::chrono::milliseconds(400));
    test::settle();
    click(dialog, "orderDialogSave");

    const Json body = sentOrder(HIS_LOCAL::kRadiologyOrder);
    const std::vector<std::string> keys = test::keysOf(body);
    // Guards the slice below, since begin() + 7 would run past the end of a shorter list. Keys
    // after the seventh are free in order and number, and their values are checked by name.
    ASSERT_GE(keys.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 7),
              (std::vector<std::string>{"patientId", "practitionerId", "visitId", "serviceId", "service", "priority",
                                        "transportMode"}));
    // Ids that have no value must be left out altogether. A key sent as null would fail here.
    EXPECT_FALSE(body.contains("specialityId") || body.contains("parentVisitId") || body.contains("organizationId"));
    EXPECT_EQ(body["serviceId"], "s1");
    EXPECT_EQ(body["priority"], "ASAP");
    EXPECT_EQ(body["requestedDate"], "2024-05-17T10:30:00.000");
    EXPECT_EQ(body["sendTo"], "d-2");
    EXPECT_EQ(created, 1);
    EXPECT_EQ(panel->resetCounter(), 1);
    EXPECT_FALSE(panel->chosenService());
}

// Results only with a visit id; "Close" and no "Save"; nothing can be changed.
TEST_F(OrderCreateTest, AViewModeLabDialog) {
    // One service record is shared by both passes. A dialog reads it through a pointer to const,
    // so the first pass cannot change what the second one shows.
    const auto service = std::make_shared<LabService>(LabService::fromJson(Json::parse(HIS_LOCAL::kService)));
    // The two passes differ in the visitId key alone. With it the dialog holds a result screen for
    // "v9", and without it there is no result screen at all.
    for (const bool withVisit : {true, false}) {
        SCOPED_TRACE(withVisit);
        Json initial = Json::parse(R"({"note":"fasting","isPregnant":true,"pregnancyWeek":"8"})");
        if (withVisit) initial["visitId"] = "v9";
        auto* dialog = openView<LaboratoryOrderCreateDialog>(initial, service);
        EXPECT_EQ(dialog->title(), translate("Create_order"));
        EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("orderDialogSave")));
        auto* close = dialog->findChild<QAbstractButton*>(QStringLiteral("orderDialogClose"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), translate("Close"));
        auto* results = dialog->findChild<LabResultScreen*>();
        EXPECT_EQ(results != nullptr, withVisit);
        if (results) {
            EXPECT_EQ(results->visitId(), "v9");
        }
        auto* note = dialog->form()->cell("note")->findChild<QLineEdit*>();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), "fasting");
        EXPECT_FALSE(note->isEnabled());
        // This name hides the shared record until the end of the pass. The record was already
        // handed to the dialog above, and the next pass sees it again.
        auto* service = dialog->form()->cell("service.name")->findChild<QLineEdit*>();
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->text(), "CBC");
        EXPECT_FALSE(service->isEnabled());
        // Visible because the stored values have isPregnant set to true. isVisibleTo() asks about
        // the cell in relation to the dialog, so the result does not depend on whether the dialog
        // itself is on screen.
        EXPECT_TRUE(dialog->form()->cell("pregnancyWeek")->isVisibleTo(dialog));
        // Close may hide the dialog or destroy it, and the check accepts both. Reading the plain
        // pointer after the click would be undefined if it had been destroyed.
        const QPointer<LaboratoryOrderCreateDialog> shown(dialog);
        click(dialog, "orderDialogClose");
        EXPECT_TRUE(!shown || !shown->isVisible());
    }
}

TEST_F(OrderCreateTest, AViewModeRadiologyDialogShowsViewImageForAUidAtTheTopOrInsideTheStudy) {
    const auto service = std::make_shared<RadiologyService>(RadiologyService::fromJson(Json::parse(HIS_LOCAL::kService)));
    // The UID may sit at the top of the values or inside the study, and either place gives the
    // button. Null values count the same as absent keys and give none.
    const std::pair<const char*, bool> cases[] = {
        {R"({"studyInstanceUid":"1.2.3"})", true},
        {R"({"study":{"id":"st-1","studyInstanceUid":"1.2.3"}})", true},
        {R"({"studyInstanceUid":null,"study":null})", false},
        {R"({})", false},
    };
    for (const auto& [initial, shown] : cases) {
        SCOPED_TRACE(initial);
        auto* dialog = openView<RadiologyOrderCreateDialog>(Json::parse(initial), service);
        EXPECT_EQ(dialog->title(), translate("Order"));
        EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("orderDialogSave")));
        // The radiology dialog has neither Save nor Close in view mode, unlike the laboratory one,
        // which has Close. The test therefore ends each pass with leave().
        EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("orderDialogClose")));
        EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("orderDialogViewImage")) != nullptr, shown);
        auto* note = dialog->form()->cell("note")->findChild<QLineEdit*>();
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(note->isEnabled());
        dialog->leave();
        test::settle();
    }
}

// The viewer opens only for a DICOM UID and an http or https RADIOLOGY_URL.
TEST_F(OrderCreateTest, ViewImageOpensOnlyASafeViewerAddress) {
    auto recorder = std::make_unique<RecordingUrlOpener>();
    // The opener is about to be moved away, so this pointer is kept to read what it recorded. It
    // is valid as long as the recorder stays installed, which is until the last line of the test.
    RecordingUrlOpener* opener = recorder.get();
    setUrlOpener(std::move(recorder));
    // Each case loads a complete environment text, so the address of the stub is put in front of
    // every one.
    const std::string base = "BASE_URL=" + url("").toStdString() + "\n";
    const std::string viewer = "https://viewer.example/view?StudyInstanceUIDs=";
    // One character over the 64 that DICOM allows for a UID, while digits and dots are otherwise
    // in order. Length is thus the sole reason for the refusal.
    const std::string longUid = "1." + std::string(63, '2');  // 65 characters
    struct Case {
        std::string env;
        std::string uid;
        const char* opened;  // nothing opened when null
    };
    // The first case opens, with the UID appended unchanged to RADIOLOGY_URL. The UIDs that hold a
    // slash, a question mark, a hash sign, an at sign or an empty part between two dots must open
    // nothing. The last two cases pair a valid UID with a scheme other than http or https.
    const Case cases[] = {
        {"RADIOLOGY_URL=" + viewer, "1.2.840.113619.2", "https://viewer.example/view?StudyInstanceUIDs=1.2.840.113619.2"},
        {"", "1.2.3", nullptr},
        {"RADIOLOGY_URL=" + viewer, "1.2/../3", nullptr},
        {"RADIOLOGY_URL=" + viewer, "1.2?x=1", nullptr},
        {"RADIOLOGY_URL=" + viewer, "1.2#top", nullptr},
        {"RADIOLOGY_URL=" + viewer, "evil@1.2", nullptr},
        {"RADIOLOGY_URL=" + viewer, "1..2", nullptr},
        {"RADIOLOGY_URL=" + viewer, longUid, nullptr},
        {"RADIOLOGY_URL=javascript:alert(1)//", "1.2.3", nullptr},
        {"RADIOLOGY_URL=file:///etc/", "1.2.3", nullptr},
    };
    // A default service is enough, since the button depends on the study UID in the initial
    // values.
    const auto service = std::make_shared<RadiologyService>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env + " " + c.uid);
        Env::loadFromText(base + c.env + "\n");
        // The recorder collects addresses over all cases, so each one compares with the count from
        // just before its click.
        const int before = opener->opened().size();
        auto* dialog = openView<RadiologyOrderCreateDialog>(Json{{"study", Json{{"studyInstanceUid", c.uid}}}}, service);
        click(dialog, "orderDialogViewImage");
        if (c.opened) {
            // The count is asserted first, as back() on an empty list is undefined.
            ASSERT_EQ(opener->opened().size(), before + 1);
            EXPECT_EQ(opener->opened().back().toString().toStdString(), c.opened);
        } else {
            EXPECT_EQ(opener->opened().size(), before);
        }
        dialog->leave();
        test::settle();
    }
    setUrlOpener(nullptr);
}

// The pregnancy fields show with the check box and keep their values when it is cleared.
TEST_F(OrderCreateTest, PregnancyFieldsFollowTheCheckBoxAndKeepTheirValues) {
    // No mode is set, so the dialog opens with its default, in which the fields can be edited.
    // onSave stays unset because this test does not save.
    OrderDialogInputs in;
    in.service = std::make_shared<Service>(Service::fromJson(Json::parse(HIS_LOCAL::kService)));
    auto* dialog = new RadiologyOrderCreateDialog(window_.get(), std::move(in));
    (void)showOrderDialog(dialog, true);
    test::settle();
    AppForm* form = dialog->form();
    EXPECT_FALSE(form->cell("pregnancyWeek")->isVisibleTo(dialog));
    EXPECT_FALSE(form->cell("lastPeriod")->isVisibleTo(dialog));
    auto* pregnant = form->cell("isPregnant")->findChild<AppCheckbox*>();
    ASSERT_NE(pregnant, nullptr);
    QTest::mouseClick(pregnant, Qt::LeftButton);
    // Steps past a delay between the click and the form value, so that the visibility checked next
    // reflects the new state.
    timers.advance(std::chrono::milliseconds(400));
    test::settle();
    EXPECT_TRUE(form->cell("pregnancyWeek")->isVisibleTo(dialog));
    EXPECT_TRUE(form->cell("lastPeriod")->isVisibleTo(dialog));
    auto* week = form->cell("pregnancyWeek")->findChild<QLineEdit*>();
    ASSERT_NE(week, nullptr);
    QTest::keyClicks(week, QStringLiteral("12"));
    test::settle();
    QTest::mouseClick(pregnant, Qt::LeftButton);
    timers.advance(std::chrono::milliseconds(400));
    test::settle();
    EXPECT_FALSE(form->cell("pregnancyWeek")->isVisibleTo(dialog));
    // find() gives a pointer, so it is asserted before it is read. The week is still there
    // although its field is hidden, and it is the typed text "12" and not a number.
    ASSERT_TRUE(dialog->values().find("pregnancyWeek"));
    EXPECT_EQ(dialog->values().find("pregnancyWeek")->json(), "12");
    EXPECT_EQ(dialog->values().find("isPregnant")->json(), false);
}

TEST_F(OrderCreateTest, WithoutASignedInPractitionerNothingIsSent) {
    // Replaces the user from SetUp with one that has no practitionerId. This must happen before
    // the order is saved.
    prefs().setLoggedInUser(Json{{"exp", 4102444800}});
    auto* panel = mount<LabOrderCreate>();
    type(panel->searchField(), QStringLiteral("cb"), HIS_LOCAL::kServiceSearch);
    auto* dialog = pick<LaboratoryOrderCreateDialog>(panel, "laboratoryOrderCreateDialog");
    ASSERT_NE(dialog, nullptr);
    click(dialog, "orderDialogSave");
    // Gives a request that was sent by mistake the time to reach the stub. Checking for absence
    // right after the click could pass too early.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kLabOrder).empty());
    EXPECT_EQ(created, 0);
    // The service stays chosen, as after a refusal, and the panel does not report an order.
    EXPECT_TRUE(panel->chosenService());
}

// The record's and the nurse station's openers: view mode, not closed by a press outside, and the
// service read in its own kind.
TEST_F(OrderCreateTest, TheRegistryOpensViewModeDialogsThatAPressOutsideDoesNotClose) {
    DialogRegistry registry(window_.get());
    registerOrderDialogs(registry);
    const Json service = Json::parse(HIS_LOCAL::kService);
    // The values of the order sit below "order", next to the service and the mode. The visitId in
    // there is what brings up the result screen checked below.
    const Json lab{{"order", Json{{"visitId", "v9"}}}, {"service", service}, {"dialogType", "view"}};
    (void)registry.open(orders_dialogs::kLaboratoryOrder.dialogName(), lab);
    test::settle();
    auto* labDialog = test::shownTopLevel<LaboratoryOrderCreateDialog>(QStringLiteral("laboratoryOrderCreateDialog"));
    ASSERT_NE(labDialog, nullptr);
    EXPECT_FALSE(labDialog->barrierDismissible());
    EXPECT_FALSE(labDialog->editable());
    // inputs().service is a pointer to the base type, so the cast shows which kind was built from
    // the JSON. A plain Service would give null here.
    EXPECT_NE(dynamic_cast<const LabService*>(labDialog->inputs().service.get()), nullptr);
    EXPECT_NE(labDialog->findChild<LabResultScreen*>(), nullptr);
    labDialog->leave();
    test::settle();

    // Both openers get the same service JSON, and the dialog name decides the kind it is read as.
    // The UID inside the study is what makes the View image button appear.
    const Json rad{{"order", Json{{"study", Json{{"studyInstanceUid", "1.2.3"}}}}}, {"service", service}, {"dialogType", "view"}};
    (void)registry.open(orders_dialogs::kRadiologyOrder.dialogName(), rad);
    test::settle();
    auto* radDialog = test::shownTopLevel<RadiologyOrderCreateDialog>(QStringLiteral("radiologyOrderCreateDialog"));
    ASSERT_NE(radDialog, nullptr);
    EXPECT_FALSE(radDialog->barrierDismissible());
    EXPECT_EQ(radDialog->title(), translate("Order"));
    EXPECT_NE(dynamic_cast<const RadiologyService*>(radDialog->inputs().service.get()), nullptr);
    EXPECT_NE(radDialog->findChild<QWidget*>(QStringLiteral("orderDialogViewImage")), nullptr);
    radDialog->leave();
    test::settle();
}

} // namespace
} // namespace his
