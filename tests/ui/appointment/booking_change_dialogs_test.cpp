// The booking cancel, update, transfer and type dialogs and the request confirmation drawer,
// offscreen over the stub: what is shown, what the presses send and what the dialogs answer.
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "ui/appointment/appointment_popups.h"
#include "ui/appointment/appointment_screens.h"
#include "ui/appointment/booking_change_dialogs.h"
#include "ui/appointment/choose_appointment_type_dialog.h"
#include "ui/appointment/confirm_request_drawer.h"
#include "ui/appointment/create_appointment_drawer.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/appointment/booking/appointment_time.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/common/drawer_surface.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/screen_ports.h"
#include "ui/common/text_controller.h"
#include "support/dialog_window_fixture.h"
#include "support/dropdown_choice.h"
#include "support/recording_notifier.h"
#include "support/wait_for.h"

namespace his::booking_change_dialogs_test {
namespace {

using namespace std::chrono_literals;
using test::StubReply;

constexpr const char* kCancel = "/appointment/appointment/cancel-appointment";
// Ends in ap1, the id of the bookings in this file, so the replies set and the bodies read under
// this path belong to that booking.
constexpr const char* kUpdate = "/appointment/appointment/ap1";
// The slot the transfer test offers. It starts at 15:00 on the day the fixture's clock stands on,
// and its id differs from the current slot's sl1, so a sent body shows which of the two was taken.
constexpr const char* kSlot =
    R"({"id":"sl2","voided":false,"startDateTime":"2024-05-01T15:00:00","endDateTime":"2024-05-01T15:30:00",)"
    R"("status":"ACTIVE","practitionerId":"d1"})";

Appointment appointment(const char* json) { return Appointment::fromJson(Json::parse(json)); }

// Each test opens a dialog over window_, finds it with surface(), works it with press() and reads
// what went out with lastBody(). The dialogs answer through tasks, so a test keeps the task, acts
// on the open dialog and waits for the answer only once the dialog has been closed or has
// finished.
class BookingChangeDialogsTest : public test::DialogWindowFixture {
protected:
    // The base set-up comes first, because the stub it provides is used on the next lines; the
    // window comes last, and the dialogs are opened over it.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        // Sends the program's requests to the local stub instead of a real server.
        Env::loadFromText("BASE_URL=" + stub->baseUrl().toStdString() + "\n");
        // An empty list for requests a test sets no reply for, so the lists a dialog loads on
        // opening get a well-formed answer.
        stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"data":[]})"); });
        showWindow({1600, 900});
    }
    // The shown modal surface of that name, the latest first.
    template <class T = ModalSurface> static T* surface(const char* name) {
        // Lets pending events run first, since a dialog opened or closed a moment ago may not have
        // reached its final visibility.
        test::settle();
        // Stays null when no visible top-level widget has both the name and the type T; a later
        // match in Qt's list replaces an earlier one. Callers use the null to prove that a popup
        // is gone.
        T* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<T*>(w); s && s->isVisible() && s->objectName() == QLatin1String(name)) found = s;
        return found;
    }
    // A failed ASSERT here ends only this helper, not the calling test, which goes on with its
    // next line.
    static void press(QWidget* in, const char* name) {
        ASSERT_NE(in, nullptr);
        auto* button = in->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        // The click's effects, such as a popup opening or closing, are in place when the helper
        // returns.
        test::settle();
    }
    // Takes the labels at any depth, hidden ones too. contains() on the result compares whole
    // label texts, so "10:30" must be a label of its own and not a part of a longer one.
    static QStringList texts(QWidget* popup) {
        QStringList out;
        for (const QLabel* label : popup->findChildren<QLabel*>()) out << label->text();
        return out;
    }
    // With no such request the result is a null Json, which differs from an empty object; a test
    // expecting {} therefore still notices that nothing was sent.
    Json lastBody(const char* method, const char* path) const {
        const auto sent = stub->requestsTo(method, path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }

    // Fixed at 08:00 so that the slots used here, from 09:00 to 15:00 on the same day, lie in the
    // future whenever the tests run. As a member it is in force before SetUp starts.
    ScopedClock clock_{DateTime::local(2024, 5, 1, 8, 0)};
};

// Three presses of the same button: without a reason, with "Бусад" but no text, and with a
// complete reason. Only the third may reach the server, which refuses it.
TEST_F(BookingChangeDialogsTest, TheCancelPopupSendsOnlyWithAReasonAndAnswersTheServersVerdict) {
    stub->on("POST", kCancel, StubReply::json(R"({"message":"Already started"})", 400));
    // The task runs at once as far as the open popup and then waits, so the popup can be found and
    // used while the answer is still pending.
    auto answer = showDialogBookingCancel(
        window_.get(), appointment(R"({"id":"ap1","paymentStatus":"PAID","patient":{"id":"pa1","firstName":"Bold"}})"),
        DateTime::local(2024, 5, 1, 10, 30));
    auto* popup = surface("customBigPopUp");
    ASSERT_NE(popup, nullptr);
    auto* content = popup->findChild<BookingCancelContent*>();
    // The notice is expected because the booking's paymentStatus is PAID.
    ASSERT_NE(content->paidNotice(), nullptr);
    EXPECT_TRUE(texts(popup).contains("10:30"));
    // No reason: nothing sent, the popup stays.
    press(popup, "popupConfirm");
    // Zero also shows that opening the popup sends nothing by itself.
    EXPECT_EQ(stub->requestCount(), 0u);
    // "Бусад" with nothing typed: the field's required message, nothing sent.
    test::chooseOption(content->reasonDropdown(), QStringLiteral("Бусад"));
    ASSERT_TRUE(content->otherField()->isVisibleTo(popup));
    press(popup, "popupConfirm");
    EXPECT_FALSE(content->otherField()->errorMessage().isEmpty());
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_TRUE(popup->isVisible());
    // Filled before the reason changes; with an empty field the body check below could not show
    // that a hidden text is dropped.
    content->otherField()->editor()->setText(QStringLiteral("typed reason"));
    // Another reason hides the field, and its text is not sent.
    test::chooseOption(content->reasonDropdown(), QStringLiteral("Эмчийн хүсэлтээр"));
    EXPECT_FALSE(content->otherField()->isVisibleTo(popup));
    press(popup, "popupConfirm");
    ASSERT_TRUE(waitForReplies());
    // Compares the whole body, so a leftover key would fail as well as a wrong reason.
    EXPECT_EQ(lastBody("POST", kCancel), (Json{{"appointmentId", "ap1"}, {"cancellationReason", "Эмчийн хүсэлтээр"}}));
    // Refused: false, then the server's message.
    EXPECT_EQ(QCoro::waitFor(std::move(answer)), std::optional<bool>(false));
    // Looked up after the answer was taken: the error popup is separate from the cancel popup and
    // is still open then.
    auto* error = surface("customSmallPopUp");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(texts(error).contains("Already started"));
}

// The order is observed from inside the callback: it looks for the notice at the moment it runs,
// and the test looks again after the task has ended.
TEST_F(BookingChangeDialogsTest, ACancelledBookingRunsTheCallbackBeforeTheNoticeOfItsStartTime) {
    stub->on("POST", kCancel, StubReply::json(R"({"id":"ap1"})"));
    registerAppointmentDialogs(DialogRegistry::instance());
    // Also stays false if the callback never runs, so it proves the order only together with the
    // check that calls is 1.
    bool noticeBeforeCallback = false;
    int calls = 0;
    auto done = PopupFactory::showAppointmentCancel(window_.get(), appointment(R"({"id":"ap1","patient":{"id":"pa1"}})"),
                                                    DateTime::local(2024, 5, 1, 10, 30), [&] {
                                                        ++calls;
                                                        // surface() lets pending events run before it looks,
                                                        // so a notice that was already on its way would be
                                                        // seen here too.
                                                        noticeBeforeCallback = surface("customSmallPopUp") != nullptr;
                                                    });
    auto* popup = surface("customBigPopUp");
    ASSERT_NE(popup, nullptr);
    auto* content = popup->findChild<BookingCancelContent*>();
    test::chooseOption(content->reasonDropdown(), QStringLiteral("Бусад"));
    content->otherField()->editor()->setText(QStringLiteral("Өвчтөн ирэхгүй"));
    press(popup, "popupConfirm");
    ASSERT_TRUE(waitForReplies());
    QCoro::waitFor(std::move(done));
    // With "Бусад" the typed text takes the place of the option's label in cancellationReason.
    EXPECT_EQ(lastBody("POST", kCancel), (Json{{"appointmentId", "ap1"}, {"cancellationReason", "Өвчтөн ирэхгүй"}}));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(noticeBeforeCallback);
    auto* notice = surface("customSmallPopUp");
    ASSERT_NE(notice, nullptr);
    // The booking carries no slot, so the date and the 10:30 in this text come from the start time
    // passed to the popup.
    EXPECT_TRUE(texts(notice).contains(QStringLiteral("2024-05-01 өдрийн 10:30 захиалга цуцлагдлаа.")));
}

// A cancel answered with success and only the server's message is done, and the message shows.
TEST_F(BookingChangeDialogsTest, ACancelAnsweredWithOnlyAMessageIsDoneAndShowsIt) {
    // Must exist before the press, so that the message raised when the reply arrives is recorded.
    test::RecordingNotifier toasts;
    stub->on("POST", kCancel, StubReply::json(R"({"message":"Захиалга цуцлагдлаа"})"));
    registerAppointmentDialogs(DialogRegistry::instance());
    int calls = 0;
    auto done = PopupFactory::showAppointmentCancel(window_.get(), appointment(R"({"id":"ap1","patient":{"id":"pa1"}})"),
                                                    DateTime::local(2024, 5, 1, 10, 30), [&] { ++calls; });
    auto* popup = surface("customBigPopUp");
    ASSERT_NE(popup, nullptr);
    auto* content = popup->findChild<BookingCancelContent*>();
    test::chooseOption(content->reasonDropdown(), QStringLiteral("Бусад"));
    content->otherField()->editor()->setText(QStringLiteral("Өвчтөн ирэхгүй"));
    press(popup, "popupConfirm");
    ASSERT_TRUE(waitForReplies());
    QCoro::waitFor(std::move(done));
    // The reply has no id, unlike the one in the test above, yet it still counts as a cancellation
    // and runs the callback.
    EXPECT_EQ(calls, 1);
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.front().kind, "success");
    EXPECT_EQ(toasts.entries.front().description, QStringLiteral("Захиалга цуцлагдлаа"));
    EXPECT_EQ(surface("customBigPopUp"), nullptr);
}

TEST_F(BookingChangeDialogsTest, TheUpdateDialogFillsThePriceOfTheChosenServiceAndClosesOnlyOnTheStatus200) {
    // Delayed work now runs only when the test advances the time, which makes the form's delivery
    // delay exact instead of a real wait.
    ManualTimers time;
    // The list price 15000 differs from the booking's own 12000, so each price seen below can be
    // traced to its source.
    stub->on("POST", "/main/service/search",
             StubReply::json(R"({"data":[{"id":"s1","name":"Visit","price":15000},{"id":"s2","name":"Echo"}]})"));
    int done = 0;
    bool updatedShownFirst = false;
    auto answer = showDialogBookingUpdate(
        window_.get(),
        appointment(R"({"id":"ap1","speciality":{"id":"sp1","name":"Cardiology"},"service":{"id":"s1","name":"Visit",)"
                    R"("price":12000}})"),
        [&] {
            ++done;
            // The order is the reverse of the cancel flow: here the popup is expected to be open
            // already when the callback runs.
            updatedShownFirst = surface("customSmallPopUp") != nullptr;
        });
    auto* dialog = surface("appAlertDialog");
    ASSERT_NE(dialog, nullptr);
    // The service search has to be answered before its options can be chosen further down.
    ASSERT_TRUE(waitForReplies());
    auto* view = dialog->findChild<DialogBookingUpdate*>();
    // The current side shows the booking's specialty, service and price.
    const FormValueMap none;
    EXPECT_EQ(view->currentForm()->row(0)->controller(0)->text(), "Cardiology");
    // Row 2 is the price: 12000 from the booking, shown with a thousands separator and the
    // currency sign.
    EXPECT_EQ(view->currentForm()->row(2)->controller(0)->text(), "12,000₮");
    // Apply without changes: every value the cleaning drops.
    stub->on("PUT", kUpdate, StubReply::json(R"({"id":"ap1"})", 201));
    press(dialog, "popupSubmit");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(lastBody("PUT", kUpdate), Json::object());
    auto* error = surface("customSmallPopUp");
    ASSERT_NE(error, nullptr);
    // The error popup has to go before the next try. It has the same name as the success popup,
    // and the callback would otherwise find it and set updatedShownFirst for the wrong reason.
    error->leave();
    test::settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(done, 0);

    auto* services = qobject_cast<FormBodyDropdown*>(view->newForm()->row(1)->renderer(0));
    ASSERT_NE(services, nullptr);
    test::chooseOption(services->dropdown(), QStringLiteral("Visit"));
    // The chosen option reaches the dialog's state only after this delay, and the manual time does
    // not move by itself.
    time.advance(AppFormBody::deliveryDelay);
    // The price from the service list, 15000, arrives as the text of a decimal number; the line
    // below checks that the same text fills the second field of the service row.
    EXPECT_EQ(view->state().values().at(BookingUpdateField::price), "15000.0");
    EXPECT_EQ(view->newForm()->row(1)->controller(1)->text(), "15000.0");
    stub->on("PUT", kUpdate, StubReply::json(R"({"id":"ap1"})"));
    press(dialog, "popupSubmit");
    ASSERT_TRUE(waitForReplies());
    // The filled-in price is not part of the body; only the chosen service is sent.
    EXPECT_EQ(lastBody("PUT", kUpdate), (Json{{"serviceId", "s1"}}));
    EXPECT_EQ(QCoro::waitFor(std::move(answer)), std::optional<bool>(true));
    // Counts both tries: the one answered with 201 added nothing.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(updatedShownFirst);
}

TEST_F(BookingChangeDialogsTest, TheTransferDialogOffersSaveOnceASlotIsChosen) {
    // The leading std::string is needed because two plain character arrays cannot be joined with
    // +.
    stub->on("POST", "/appointment/appointment-slot/search", StubReply::json(std::string(R"({"data":[)") + kSlot + "]}"));
    const AppointmentSlot current = AppointmentSlot::fromJson(
        Json::parse(R"({"id":"sl1","startDateTime":"2024-05-01T09:00:00","endDateTime":"2024-05-01T09:30:00"})"));
    auto answer = showTransferAppointment(
        window_.get(), appointment(R"({"id":"ap1","practitioner":{"id":"d1","firstName":"Bold"}})"), current);
    auto* dialog = surface<DialogTransferAppointment>("dialogTransferAppointment");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitForReplies());
    // Before a slot is chosen the button does not exist at all, rather than being disabled.
    EXPECT_EQ(dialog->saveButton(), nullptr);
    // Guards the [0] on the next line.
    ASSERT_EQ(dialog->picker()->state().daySlots().size(), 1u);
    // Chooses through the picker's state instead of a click; the settle that follows lets the
    // dialog add its save button.
    dialog->picker()->state().onSelectedSlot(dialog->picker()->state().daySlots()[0]);
    test::settle();
    ASSERT_NE(dialog->saveButton(), nullptr);
    dialog->reasonField()->editor()->setText(QStringLiteral("doctor late"));
    // The refused status has to come first, since 200 ends the dialog. The same body is expected
    // both times, which shows that the slot and the typed reason survive a refusal.
    for (const int status : {201, 200}) {
        stub->on("POST", "/appointment/appointment/transfer-appointment", StubReply::json(R"({"id":"ap1"})", status));
        press(dialog, "transferSave");
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(lastBody("POST", "/appointment/appointment/transfer-appointment"),
                  (Json{{"appointmentId", "ap1"}, {"transferToSlotId", "sl2"}, {"description", "doctor late"}}));
        if (status == 201) {
            ASSERT_NE(surface("customSmallPopUp"), nullptr);
            surface("customSmallPopUp")->leave();
            test::settle();
            EXPECT_TRUE(dialog->isVisible());
        }
    }
    EXPECT_EQ(QCoro::waitFor(std::move(answer)), std::optional<bool>(true));
}

TEST_F(BookingChangeDialogsTest, EachTypeCardOpensItsDrawerForTheFirstPatientOfThePatientList) {
    // A registry of the test's own, installed as the dialog port so that the chooser is opened by
    // name through Ports.
    DialogRegistry registry(window_.get());
    registerAppointmentDialogs(registry);
    Ports::install(&registry);
    // Two patients, so that pa1 in the drawer shows the first was taken and not merely the only
    // one.
    const Json arguments{{"patients", Json::array({Json{{"id", "pa1"}}, Json{{"id", "pa2"}}})}};
    for (const bool practitioner : {true, false}) {
        SCOPED_TRACE(practitioner);
        auto opened = Ports::dialogs().open(appointment_dialogs::kChooseType.dialogName(), arguments);
        // The chooser may be deleted once a card is pressed; the QPointer then turns null, and the
        // check after the click accepts either a deleted or a hidden dialog.
        QPointer<DialogChooseAppointmentType> dialog = surface<DialogChooseAppointmentType>("dialogChooseAppointmentType");
        ASSERT_NE(dialog, nullptr);
        TypeCard* card = practitioner ? dialog->practitionerCard() : dialog->deviceCard();
        // Enter and leave are sent straight to the card, so the test does not depend on where the
        // real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(card, &enter);
        EXPECT_DOUBLE_EQ(card->scale(), 1.1);
        // 187 is 1.1 times 170, so the tile's width follows the scale.
        EXPECT_EQ(card->tile()->width(), 187);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(card, &leave);
        EXPECT_DOUBLE_EQ(card->scale(), 1.0);
        QTest::mouseClick(card, Qt::LeftButton);
        test::settle();
        EXPECT_TRUE(!dialog || !dialog->isVisible());
        auto* drawer = surface<DrawerSurface>("drawerSurface");
        ASSERT_NE(drawer, nullptr);
        auto* view = drawer->findChild<AppointmentBookingView*>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->state().options().patient.id, "pa1");
        // Both cards open an AppointmentBookingView, but only the practitioner's is a
        // CreateAppointmentDrawer; the cast must succeed in the first round and fail in the
        // second.
        EXPECT_EQ(qobject_cast<CreateAppointmentDrawer*>(view) != nullptr, practitioner);
        if (practitioner) {
            EXPECT_EQ(view->state().options().type, "OUTPATIENT");
            EXPECT_NE(view->title(), nullptr);
            EXPECT_NE(view->patientTile(), nullptr);
        }
        drawer->leave();
        // The task outlives the chooser: it ends when the drawer is left, without an answer
        // because nothing was booked.
        EXPECT_EQ(QCoro::waitFor(std::move(opened)), std::nullopt);
        // Lets the drawer's outstanding requests finish before the next round opens another one.
        ASSERT_TRUE(waitForReplies());
    }
    // Takes the port out before the local registry is destroyed, or Ports would keep a pointer to
    // a dead object. The cast gives the null the type of the dialog port.
    Ports::install(static_cast<IDialogPort*>(nullptr));
}

// A pending request with specialty, practitioner, service, slot and last note all filled in, so
// that the drawer has something to show in each part the test looks at.
constexpr const char* kRequest =
    R"({"id":"ap1","status":"PENDING","practitionerId":"d1","practitioner":{"id":"d1","firstName":"Bold",)"
    R"("services":[{"id":"s1","name":"Visit"}]},"specialityId":"sp1","speciality":{"id":"sp1","name":"Cardiology"},)"
    R"("serviceId":"s1","service":{"id":"s1","name":"Visit"},"appointmentSlotId":"sl1","appointmentSlot":{"id":"sl1",)"
    R"("startDateTime":"2024-05-01T10:00:00","endDateTime":"2024-05-01T10:30:00"},"lastNote":{"note":"first"},)"
    R"("patient":{"id":"pa1","firstName":"Saraa"}})";

// The same button is pressed three times over one change. Two rounds are turned down and must send
// nothing; the third must send the update first and the booking second.
TEST_F(BookingChangeDialogsTest, TheConfirmationAsksAboutTheChangedNotesThenUpdatesAndBooks) {
    stub->on("PUT", kUpdate, StubReply::json(R"({"id":"ap1"})"));
    stub->on("PUT", "/appointment/appointment/ap1/book", StubReply::json(R"({"id":"ap1"})"));
    DialogRegistry registry(window_.get());
    registerAppointmentDialogs(registry);
    // The booking goes through fromJson and back, so the argument has the form the program itself
    // writes.
    auto opened = registry.open(appointment_dialogs::kConfirmRequest.dialogName(), Json{{"appointment", appointment(kRequest).toJson()}});
    auto* drawer = surface<DrawerSurface>("drawerSurface");
    ASSERT_NE(drawer, nullptr);
    auto* view = drawer->findChild<ConfirmAppointmentRequestDrawer*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(view->notesField()->text(), "first");
    EXPECT_EQ(view->specialtySearch()->text(), "Cardiology");
    ASSERT_NE(view->doctorSearch(), nullptr);
    ASSERT_NE(view->serviceDropdown(), nullptr);
    ASSERT_NE(view->picker(), nullptr);
    QWidget* notes = view->notesField()->editor()->input();
    notes->setFocus();
    // Selects the old text so that the typing replaces it; otherwise "second" would be added to
    // "first".
    QTest::keyClick(notes, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(notes, QStringLiteral("second"));
    test::settle();
    EXPECT_EQ(view->state().notes(), "second");
    // One entry only: the specialty, service and slot were left alone and are not listed.
    EXPECT_EQ(view->state().getChangedFields(), QStringList{translate("Notes") + ": first -> second"});
    // Drops the requests made while the drawer loaded, so the counts below cover only what the
    // button causes.
    stub->clearRequests();
    // "No", then the popup closed without an answer: nothing is sent.
    for (const char* answer : {"popupCancel", "popupClose"}) {
        press(view, "confirmRequestButton");
        auto* popup = surface("customSmallPopUp");
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(texts(popup).contains(translate("Notes") + ": first -> second"));
        // Compares the contents, since == on two plain character pointers would compare addresses.
        // "popupClose" is no button to press here; it stands for leaving the popup.
        if (QLatin1String(answer) == QLatin1String("popupClose")) {
            popup->leave();
            test::settle();
        } else {
            press(popup, answer);
        }
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(stub->requestCount(), 0u);
    }
    press(view, "confirmRequestButton");
    press(surface("customSmallPopUp"), "popupConfirm");
    ASSERT_TRUE(waitForReplies());
    // Guards the two index accesses that follow, which check the order of the requests.
    ASSERT_EQ(stub->requestCount(), 2u);
    EXPECT_EQ(stub->requests()[0].path, kUpdate);
    // The notes travel under the key description.
    EXPECT_EQ(lastBody("PUT", kUpdate)["description"], "second");
    EXPECT_EQ(stub->requests()[1].path, "/appointment/appointment/ap1/book");
    EXPECT_EQ(QCoro::waitFor(std::move(opened)), std::optional<Json>(Json(true)));

    auto booked = registry.open(appointment_dialogs::kConfirmRequest.dialogName(),
                                Json{{"appointment", appointment(R"({"id":"ap1","status":"BOOKED"})").toJson()}});
    view = surface<DrawerSurface>("drawerSurface")->findChild<ConfirmAppointmentRequestDrawer*>();
    // A booking that is already BOOKED has nothing to confirm, so the button is not created.
    EXPECT_EQ(view->confirmButton(), nullptr);
    surface<DrawerSurface>("drawerSurface")->leave();
    EXPECT_EQ(QCoro::waitFor(std::move(booked)), std::nullopt);
}

} // namespace
} // namespace his::booking_change_dialogs_test
