// The order labels of the record's table and the follow-up dialog, offscreen over the stub: the
// prescription label hands on the record kind and the admission, the care-plan label needs an
// episode and reports only a saved plan, and the follow-up dialog restarts its picker, clears the
// chosen time and stays open on a refusal.
#include <QApplication>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/emr/emr_provider.h"
#include "core/emr/record_contexts.h"
#include "core/inpatient/inpatient_details_context.h"
#include "core/store/shared_pref.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/appointment/booking/appointment_time.h"
#include "ui/common/context_scope.h"
#include "ui/orders/order_create_labels.h"

namespace his {
namespace {

using test::StubReply;

// Labels are created under host, where the context scopes hang, and tapped in code. The
// prescription and care-plan tests see their dialogs as entries in the scripted port, while the
// follow-up tests drive a real dialog in the window against the stub.
class OrderCreateLabelsTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        prefs().setLoggedInUser(Json{{"practitionerId", "pr-1"}, {"exp", 4102444800}});
        // openFollowUp waits until exactly these two services have loaded, so the two numbers must
        // change together.
        stub->on("POST", "/main/service/search", StubReply::json(
            R"({"data":[{"id":"s1","name":"Check-up"},{"id":"s2","name":"Review"}],"totalCount":2})"));
        showWindow(QSize(1400, 1000));
        host = new QWidget(window_.get());
        OrderTableContext table;
        table.visitId = "v1";
        table.patientId = "p1";
        table.type = "INPATIENT";
        table.specialityId = "sp1";
        // Attached to host and not to the window, so a label made directly under the window finds
        // no table context.
        new ContextScope<OrderTableContext>(host, table);
    }
    // Leaves the tap running, since the test still has to work with the dialog it opens, and
    // returns once the services are loaded.
    FollowUpDialog* openFollowUp(EmrProvider* record) {
        // The scope carries just the pointer; the record stays owned by the test.
        new ContextScope<EmrProvider*>(host, record);
        auto* label = new CreateFollowUp([this] { ++created; }, host);
        (void)label->tap();
        test::settle();
        auto* dialog = window_->findChild<FollowUpDialog*>();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(test::waitFor([&] { return dialog->state().services().size() == 2u; }, 5000));
        test::settle();
        return dialog;
    }

    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    // A dialog named in results returns that value; one without an entry counts as closed without
    // an answer.
    test::ScriptedDialogPort dialogs;
    QWidget* host = nullptr;
    int created = 0;
};

TEST_F(OrderCreateLabelsTest, ThePrescriptionLabelPassesTheRecordKindAndTheAdmission) {
    int saved = 0;
    auto* label = new PrescriptionOrderCreate([&] { ++saved; }, "p1", "v1", host);
    // Runs the event loop until the tap is through, which works because the scripted port answers
    // without a window to close.
    QCoro::waitFor(label->tap());
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "PrescriptionOrderDialog");
    // admissionId must be present as null when there is no inpatient context, not left out.
    EXPECT_EQ(dialogs.opened[0].arguments, Json::parse(R"({"patientId":"p1","visitId":"v1","dialogType":"create",
        "baseType":"INPATIENT","admissionId":null})"));
    EXPECT_EQ(saved, 0);  // closed without saving

    Admission admission;
    admission.id = "adm-1";
    // The scope is added after the label was built, and the same label then sends "adm-1", so the
    // context has to be read at each tap and not in the constructor.
    new ContextScope<InpatientDetailsContext>(host, InpatientDetailsContext{admission});
    dialogs.results["PrescriptionOrderDialog"] = true;
    QCoro::waitFor(label->tap());
    ASSERT_EQ(dialogs.opened.size(), 2u);
    EXPECT_EQ(dialogs.opened[1].arguments["admissionId"], "adm-1");
    EXPECT_EQ(saved, 1);

    // Outside a record table the kind is empty.
    auto* alone = new PrescriptionOrderCreate({}, "p1", "v1", window_.get());
    QCoro::waitFor(alone->tap());
    EXPECT_EQ(dialogs.opened.back().arguments["baseType"], "");
}

TEST_F(OrderCreateLabelsTest, TheCarePlanLabelNeedsAnEpisodeAndReportsOnlyASavedPlan) {
    // The label gets a function that returns this variable, so assigning it later changes what the
    // next tap sees.
    std::optional<std::string> episode;
    int made = 0;
    auto* label = new CarePlanOrderCreate([&] { ++made; }, "v1", "p1", [&] { return episode; }, host);
    QCoro::waitFor(label->tap());
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "info");

    episode = "e1";
    QCoro::waitFor(label->tap());
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "NursingCarePlanDialog");
    EXPECT_EQ(dialogs.opened[0].arguments["episodeId"], "e1");
    EXPECT_EQ(dialogs.opened[0].arguments["dialogType"], "create");
    // Three outcomes are told apart here: no answer and false leave the count at 0, and only true
    // raises it to 1.
    EXPECT_EQ(made, 0);
    dialogs.results["NursingCarePlanDialog"] = false;
    QCoro::waitFor(label->tap());
    EXPECT_EQ(made, 0);
    dialogs.results["NursingCarePlanDialog"] = true;
    QCoro::waitFor(label->tap());
    EXPECT_EQ(made, 1);
}

TEST_F(OrderCreateLabelsTest, TheFollowUpDialogRestartsItsPickerAndClearsTheChosenTime) {
    EmrRecordArgs args;
    args.patientId = "p1";
    args.visitId = "v1";
    EmrProvider record(args);
    // Lets the record's own requests finish before the dialog adds its own.
    ASSERT_TRUE(waitForReplies());
    FollowUpDialog* dialog = openFollowUp(&record);
    EXPECT_EQ(dialog->title(), "Choose date and time");
    EXPECT_EQ(dialog->tabBar()->height(), 40);
    EXPECT_EQ(dialog->tabBar()->count(), 2);
    ASSERT_NE(dialog->serviceDropdown(), nullptr);
    EXPECT_TRUE(dialog->serviceDropdown()->isEnabled());
    EXPECT_EQ(dialog->serviceDropdown()->shownText(), "Check-up");
    // "Location": slots only; "Doctor": the practitioner with slots and the queue.
    QPointer<AppointmentTime> first = dialog->picker();
    // A QPointer turns null if the picker is destroyed, so the comparison after the tab change
    // never touches a dangling pointer.
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->state().options().showQueue);
    EXPECT_FALSE(first->state().owner().practitioner);

    AppointmentSlot slot = AppointmentSlot::fromJson(Json::parse(R"({"id":"slot-1","voided":false,"startDateTime":"2026-12-20T09:00:00"})"));
    // Calls the picker's callback directly, in place of a click on a slot.
    first->state().options().onSelectedSlot(slot);
    EXPECT_EQ(dialog->state().selectedTime().toJson()["id"], "slot-1");
    // Changing the tab must drop slot-1, which was chosen under the other owner, and build a new
    // picker for the signed-in practitioner pr-1.
    dialog->tabBar()->setCurrentIndex(1);
    test::settle();
    EXPECT_TRUE(dialog->state().selectedTime().empty());
    ASSERT_TRUE(dialog->picker());
    EXPECT_NE(dialog->picker(), first.data());
    EXPECT_TRUE(dialog->picker()->state().options().showQueue);
    ASSERT_TRUE(dialog->picker()->state().owner().practitioner);
    EXPECT_EQ(dialog->picker()->state().owner().practitioner->id, "pr-1");

    // A refusal: the toast, the dialog stays with its choices and Save comes back.
    StubReply refused = StubReply::json(R"({"message":"No room"})", 400);
    // The delay keeps the save pending long enough for the wait below to catch isSaving.
    refused.delay = std::chrono::milliseconds(200);
    stub->on("POST", "/main/visit/complete", refused);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return dialog->state().isSaving(); }, 2000));
    EXPECT_TRUE(dialog->saveButton()->isButtonDisabled());
    ASSERT_TRUE(test::waitFor([&] { return !dialog->state().isSaving(); }, 5000));
    test::settle();
    EXPECT_FALSE(dialog->saveButton()->isButtonDisabled());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(created, 0);
    EXPECT_EQ(stub->requestsTo("POST", "/main/visit/complete").size(), 1u);
    bool shown = false;
    // Searches every toast, so the check does not depend on how many others were raised or in what
    // order.
    for (const auto& e : toasts.entries) shown = shown || (e.kind == "error" && e.description == "No room");
    EXPECT_TRUE(shown);
}

TEST_F(OrderCreateLabelsTest, AFollowUpSavedAfterCancelStillReportsTheVisit) {
    EmrRecordArgs args;
    args.patientId = "p1";
    args.visitId = "v1";
    EmrProvider record(args);
    ASSERT_TRUE(waitForReplies());
    FollowUpDialog* dialog = openFollowUp(&record);
    StubReply slow = StubReply::json(R"({"id":"v9"})");
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", "/main/visit/complete", slow);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Cancel may come only after the request has left; pressed earlier, it could close the dialog
    // with nothing sent.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", "/main/visit/complete").size() == 1u; }, 2000));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    test::settle();
    // Waits out the delayed reply, and the settle after it lets the code that follows the reply
    // run.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // The callback has to fire although the dialog was cancelled, so reporting the visit must not
    // depend on the dialog still being there.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(window_->findChild<FollowUpDialog*>(), nullptr);
}

} // namespace
} // namespace his
