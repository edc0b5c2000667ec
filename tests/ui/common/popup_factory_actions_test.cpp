// The note actions that end in one server call, against the loopback stub.
#include <QLabel>
#include <QMainWindow>

#include "core/appointment/appointment_slot.h"
#include "core/inpatient/inpatient_records.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/note_input_dialog.h"
#include "ui/appointment/appointment_popups.h"
#include "ui/common/popup_factory.h"
#include "ui/inpatient/inpatient_popups.h"
#include "ui/patient/patient_popups.h"
#include "support/note_dialog.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include <QApplication>
#include <QTest>

namespace his {

using test::StubReply;

namespace {
namespace HIS_LOCAL {
// The shown top-level surface of that name and type.
template <typename T>
T* shownSurface(const char* name) {
    // Searches the top-level widgets, not the children of the view, because the dialogs and popups
    // are windows of their own. The visibility check passes over a surface that is closed but not
    // yet deleted, and the cast passes over one of another type with the same name. The first
    // match wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}
} // namespace HIS_LOCAL
} // namespace

// The tests share one order of steps: stub the reply, start the action on a view, answer its note
// dialog, wait for the reply, then read the popup, the toasts and the answer of the task. Reading
// earlier would look at an action that is still under way.
class PopupFactoryActionsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // With no tables installed the texts appear as their keys, which is why the tests compare
        // titles such as Create_notes.
        Translator::instance().clear();
        // This setting is shared by the solid buttons, so it is zero only for the length of a test
        // and TearDown restores 1000.
        AppSolidButton::setPauseMs(0);
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1200, 800);
        view_ = new QWidget;
        window_->setCentralWidget(view_);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        // The window takes the view and its children with it, and the events this leaves are
        // settled before the base fixture is taken down.
        window_.reset();
        test::settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }

    // A text is entered and saved; nullopt closes the dialog without saving.
    static void answerNote(const std::optional<QString>& text) { test::answerNoteDialog(text); }
    // Call it after starting an action and before answering its dialog. With no dialog on screen
    // it gives an empty string, so the comparison fails without touching a null pointer.
    static QString noteTitle() {
        test::settle();
        auto* dialog = HIS_LOCAL::shownSurface<NoteInputDialog>("noteInputDialog");
        return dialog ? dialog->title() : QString();
    }
    // The text of the popup on screen, closed after reading; empty when none is shown.
    static QString takePopup() {
        test::settle();
        auto* popup = HIS_LOCAL::shownSurface<ModalSurface>("customSmallPopUp");
        if (!popup) return {};
        const QString text = popup->findChild<QLabel*>("popupText")->text();
        // Closed so that a second read in the same test cannot find the old popup and take its
        // text for a new one.
        popup->leave();
        test::settle();
        return text;
    }
    // Expects exactly one request to the route so far, so call it before the test sends a second
    // one there. If none was sent, the null Json returned makes the caller's comparison fail and
    // avoids front() on an empty vector.
    Json sentBody(const std::string& method, const std::string& path) const {
        const auto sent = stub->requestsTo(method, path);
        EXPECT_EQ(sent.size(), 1u) << path;
        return sent.empty() ? Json() : Json::parse(sent.front().body);
    }

    std::unique_ptr<QMainWindow> window_;
    // Owned by window_ as its central widget: it must not be deleted separately, and the pointer
    // is stale once TearDown has reset the window.
    QWidget* view_ = nullptr;
    test::RecordingNotifier toasts;
};

TEST_F(PopupFactoryActionsTest, AppointmentNotePostsTheNoteAndReportsTheCreatedOne) {
    stub->on("POST", "/appointment/appointment-note/", StubReply::json(R"({"id":"n1","note":"Call back"})"));
    std::vector<std::string> created;
    auto task = PopupFactory::createAppointmentNote(view_, "ap1", "dr1",
                                                    [&](const AppointmentNote& n) { created.push_back(*n.note); });
    EXPECT_EQ(noteTitle(), "Create_notes");
    answerNote("Call back");
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(sentBody("POST", "/appointment/appointment-note/"),
              Json::parse(R"({"appointmentId":"ap1","note":"Call back","practitionerId":"dr1"})"));
    const auto outcome = QCoro::waitFor(std::move(task));
    EXPECT_EQ(outcome.text, QString("Call back"));
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(created, std::vector<std::string>{"Call back"});
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, "Success");

    // A failure always says "Error", never the server's message.
    stub->on("POST", "/appointment/appointment-note/", StubReply::json(R"({"message":"Closed visit"})", 400));
    // This callback would empty the list if it ran, so the single entry found below shows that a
    // failure does not call it. The toast count also stays at one, because the failure is told in
    // a popup.
    auto failed = PopupFactory::createAppointmentNote(view_, "ap1", "dr1", [&](const AppointmentNote&) { created.clear(); });
    answerNote("Again");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(takePopup(), "Error");
    EXPECT_FALSE(QCoro::waitFor(std::move(failed)).succeeded);
    EXPECT_EQ(created.size(), 1u);
    EXPECT_EQ(toasts.entries.size(), 1u);
}

TEST_F(PopupFactoryActionsTest, DisablingASlotSendsTheReasonAndAnswersTheUpdatedSlot) {
    stub->on("PUT", "/appointment/appointment-slot/sl1/disable", StubReply::json(R"({"id":"sl1","status":"DISABLED"})"));
    // The slot has an id and no status, so the DISABLED checked further down can only come from
    // the server's reply.
    const AppointmentSlot slot = AppointmentSlot::fromJson(Json{{"id", "sl1"}});
    auto task = PopupFactory::disableAppointmentSlot(view_, slot);
    EXPECT_EQ(noteTitle(), "Disable");
    answerNote("Broken chair");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(sentBody("PUT", "/appointment/appointment-slot/sl1/disable"), Json::parse(R"({"reason":"Broken chair"})"));
    const auto updated = QCoro::waitFor(std::move(task));
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ(updated->status, "DISABLED");

    struct Case {
        StubReply reply;
        QString shown;
    };
    StubReply dropped;
    // A dropped connection brings no message from the server, so the popup falls back to Failed,
    // while the 409 reply shows the message it carries.
    dropped.dropConnection = true;
    for (const Case& c : {Case{StubReply::json(R"({"message":"Slot is booked"})", 409), "Slot is booked"},
                          Case{dropped, "Failed"}}) {
        stub->on("PUT", "/appointment/appointment-slot/sl1/disable", c.reply);
        auto failed = PopupFactory::disableAppointmentSlot(view_, slot);
        answerNote("Again");
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(takePopup(), c.shown);
        // Whichever way the request fails, the action answers with no slot, so a caller cannot
        // mistake the old slot for an updated one.
        EXPECT_EQ(QCoro::waitFor(std::move(failed)), std::nullopt);
    }
}

TEST_F(PopupFactoryActionsTest, DischargeSendsTheAdmissionAndItsAdmittingPractitioner) {
    stub->on("POST", "/ipd/admission/discharge-patient", StubReply::json(R"({"id":"ad1","voided":false,"status":"DISCHARGED"})"));
    // The practitioner is not passed to the action. The dr7 expected in the request body is read
    // from this admission.
    const Admission admission = Admission::fromJson(Json{{"id", "ad1"}, {"voided", false}, {"admittingPractitionerId", "dr7"}});
    // Starts as true so that a callback that never runs fails the check too. A false afterwards
    // means that it ran, and that it ran before the success popup was on screen.
    bool popupOpenWhenDone = true;
    auto task = PopupFactory::showIpdDischargeDialog(view_, admission, [&] {
        popupOpenWhenDone = HIS_LOCAL::shownSurface<ModalSurface>("customSmallPopUp") != nullptr;
    });
    EXPECT_EQ(noteTitle(), "Discharge");
    answerNote("Recovered");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(sentBody("POST", "/ipd/admission/discharge-patient"),
              Json::parse(R"({"admissionId":"ad1","practitionerId":"dr7","notes":"Recovered"})"));
    EXPECT_FALSE(popupOpenWhenDone);
    EXPECT_EQ(takePopup(), "Success");
    EXPECT_TRUE(QCoro::waitFor(std::move(task)).succeeded);

    stub->on("POST", "/ipd/admission/discharge-patient", StubReply::json(R"({"message":"Unpaid invoice"})", 400));
    int done = 0;
    auto failed = PopupFactory::showIpdDischargeDialog(view_, admission, [&] { ++done; });
    answerNote("Recovered");
    ASSERT_TRUE(waitForReplies());
    // Unlike the appointment note, which always says Error, a failed discharge shows the server's
    // own message.
    EXPECT_EQ(takePopup(), "Unpaid invoice");
    EXPECT_FALSE(QCoro::waitFor(std::move(failed)).succeeded);
    EXPECT_EQ(done, 0);
}

TEST_F(PopupFactoryActionsTest, BlackListReasonIsTheOnlyKeyOfThePatientUpdate) {
    stub->on("PUT", "/main/patient/pa1", StubReply::json(R"({"id":"pa1"})"));
    QStringList saved;
    auto task = PopupFactory::showInputBlackListReason(view_, "pa1", [&](const QString& t) { saved << t; });
    EXPECT_EQ(noteTitle(), "Notes");
    answerNote("Threatened staff");
    ASSERT_TRUE(waitForReplies());
    // The whole body is compared, so an update that carried other patient fields along would fail
    // here.
    EXPECT_EQ(sentBody("PUT", "/main/patient/pa1"), Json::parse(R"({"blackListReason":"Threatened staff"})"));
    EXPECT_TRUE(QCoro::waitFor(std::move(task)).succeeded);
    EXPECT_EQ(saved, QStringList{"Threatened staff"});
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, "Success");

    stub->on("PUT", "/main/patient/pa1", StubReply::json(R"({"message":"Patient merged"})", 400));
    auto failed = PopupFactory::showInputBlackListReason(view_, "pa1", [&](const QString& t) { saved << t; });
    answerNote("Again");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(takePopup(), "Patient merged");
    // The callback runs only after the server has accepted the reason, so the refused second text
    // is not added.
    EXPECT_EQ(saved.size(), 1);
}

namespace {
namespace HIS_LOCAL {
// Each action started on a view; the task answers whether the note dialog was saved, `called`
// whether the action's callback ran.
struct NoteAction {
    // The name only labels a failed check. Method and path are the route to stub and have to match
    // what start really sends.
    const char* name;
    const char* method;
    const char* path;
    // The action's callback writes to `called` through a reference, so that variable has to live
    // until the task is finished.
    std::function<QCoro::Task<bool>(QWidget* view, bool& called)> start;
};

std::vector<NoteAction> noteActions() {
    return {
        {"note", "POST", "/appointment/appointment-note/",
         [](QWidget* view, bool& called) -> QCoro::Task<bool> {
             // These lambdas capture nothing. The view pointer and the reference are parameters,
             // kept in the coroutine's own frame, so a suspended task does not depend on the
             // function object that started it.
             auto out = co_await PopupFactory::createAppointmentNote(view, "ap1", "dr1",
                                                                     [&called](const AppointmentNote&) { called = true; });
             co_return out.text.has_value();
         }},
        {"disable", "PUT", "/appointment/appointment-slot/sl1/disable",
         [](QWidget* view, bool&) -> QCoro::Task<bool> {
             // This action takes no callback, so `called` stays false whatever happens, and the
             // returned slot stands for the outcome: a failed request answers false here even
             // though the note was saved.
             auto slot = co_await PopupFactory::disableAppointmentSlot(view, AppointmentSlot::fromJson(Json::parse(R"({"id":"sl1"})")));
             co_return slot.has_value();
         }},
        {"discharge", "POST", "/ipd/admission/discharge-patient",
         [](QWidget* view, bool& called) -> QCoro::Task<bool> {
             auto out = co_await PopupFactory::showIpdDischargeDialog(view, Admission::fromJson(Json::parse(R"({"id":"ad1","voided":false})")),
                                                                      [&called] { called = true; });
             co_return out.text.has_value();
         }},
        {"blackList", "PUT", "/main/patient/pa1",
         [](QWidget* view, bool& called) -> QCoro::Task<bool> {
             auto out = co_await PopupFactory::showInputBlackListReason(view, "pa1",
                                                                        [&called](const QString&) { called = true; });
             co_return out.text.has_value();
         }},
    };
}
} // namespace HIS_LOCAL
} // namespace

TEST_F(PopupFactoryActionsTest, ClosingTheNoteDialogSendsNothing) {
    // Any request would get a successful reply, so one sent by mistake shows up in the request
    // count at the end and is not hidden behind an error.
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"id":"x"})"); });
    for (const HIS_LOCAL::NoteAction& action : HIS_LOCAL::noteActions()) {
        bool called = false;
        auto task = action.start(view_, called);
        answerNote(std::nullopt);
        // Closing the dialog has to finish the action by itself, since there is no reply to wait
        // for.
        ASSERT_TRUE(task.isReady()) << action.name;
        EXPECT_FALSE(QCoro::waitFor(std::move(task))) << action.name;
        EXPECT_FALSE(called) << action.name;
    }
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_EQ(takePopup(), "");
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(PopupFactoryActionsTest, AReplyAfterTheViewWentChangesAndShowsNothing) {
    for (const HIS_LOCAL::NoteAction& action : HIS_LOCAL::noteActions()) {
        // The two replies cover different branches: 200 would run the callback and report success,
        // 400 would open an error popup. Neither may happen once the view is gone.
        for (const int status : {200, 400}) {
            StubReply late = StubReply::json(status == 200 ? R"({"id":"x","voided":false})" : R"({"message":"late"})", status);
            late.delay = std::chrono::milliseconds(50);  // still answers after the view is deleted
            stub->on(action.method, action.path, late);
            // Each round gets a child view of its own, which can be deleted in the middle of the
            // action while view_ and the window stay for the next one.
            auto* view = new QWidget(view_);
            view->show();
            bool called = false;
            auto task = action.start(view, called);
            answerNote("Late");
            // The note has been answered and the reply is held back, so the view goes while the
            // action is waiting for the server.
            delete view;
            ASSERT_TRUE(waitForReplies()) << action.name;
            test::settle();
            // The task still has to finish without its view. Its answer is not checked, since only
            // the absence of effects matters here.
            ASSERT_TRUE(task.isReady()) << action.name;
            QCoro::waitFor(std::move(task));
            EXPECT_FALSE(called) << action.name << " " << status;
            EXPECT_EQ(takePopup(), "") << action.name << " " << status;
            EXPECT_TRUE(toasts.entries.empty()) << action.name << " " << status;
        }
    }
    // Four actions with two replies each make 8 requests. This shows that every round did reach
    // the server, and that the silence above does not come from a request that was never sent.
    EXPECT_EQ(stub->requestCount(), 8u);
}

} // namespace his
