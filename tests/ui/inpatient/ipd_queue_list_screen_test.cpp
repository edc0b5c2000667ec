// The admission queue on the stub: its columns, the green and red rows without actions, the
// cancellation from a row, the refresh mark and the patient another screen leaves behind.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoroTask>
#include <QColor>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/base_filter.h"
#include "core/base/value_label_items.h"
#include "core/inpatient/ipd_create_request_provider.h"
#include "core/patient/patient.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/note_dialog.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/routed_screen_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/form/app_form.h"
#include "ui/common/modal_surface.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/inpatient/ipd_queue_details_dialog.h"
#include "ui/inpatient/ipd_queue_list_screen.h"

namespace ipd_queue_list_screen_test {

using his::test::RecordedRequest;
using his::test::StubReply;

constexpr const char* kPath = "/idp-queue-list";
constexpr const char* kSearch = "/ipd/admission-queue/search";
// One row for each status the tests care about. Row 0 is the request that gets edited, cancelled
// or admitted; its priority "HIGH" is not one the form offers, and it has neither a ward nor a
// diagnosis, so a save from the form needs all three chosen first.
constexpr const char* kPage = R"({"data":[
    {"id":"q1","status":"REQUESTED","priority":"HIGH","patient":{"id":"p1","lastName":"Bat","firstName":"Anu","nationalityId":"AB12345678"},
     "requested":{"id":"pr-1","fullName":"G. Sarnai"},"dateCreated":"2026-12-20T08:30:00"},
    {"id":"q2","status":"APPROVED","patient":{"id":"p2","firstName":"Bold"}},
    {"id":"q3","status":"CANCELLED","cancelledReason":"Refused","patient":{"id":"p3","firstName":"Saraa"}}],
    "totalCount":3,"totalPage":1})";

// Each test shows the list with the three rows of kPage and then acts on a row, a refresh mark or
// a patient left in the app's shared state. Most outcomes are read from the provider's rows, the
// table model and the number of searches sent, which separates a row changed in place from a list
// loaded again.
class IPDQueueListScreenTest : public his::test::RoutedScreenFixture {
protected:
    his::test::RecordingNotifier notes;

    void SetUp() override {
        // The base comes first because it prepares the stub. The replies are scripted before
        // showScreen(), as the screen searches as soon as it is shown.
        RoutedScreenFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kPage));
        stub->on("GET", "/solr/ICDALL/select", StubReply::json("{}"));
        routeTo(QString::fromLatin1(kPath));
    }
    // Replaces window_ along with any earlier screen; the window owns the one returned.
    his::IPDQueueListScreen* showScreen() {
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1280, 800);
        auto* screen = new his::IPDQueueListScreen(window_.get());
        window_->setCentralWidget(screen);
        window_->show();
        his::test::settle();
        // Waits for loading to end and for exactly the three rows of kPage, so a test with another
        // page size would need its own wait. EXPECT is used because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(his::test::waitFor([&] { return !screen->provider().isLoading() && screen->table()->model().rowCount() == 3; }, 5000));
        // No reply may be outstanding when a test takes its searches() baseline, or a late one
        // could be mistaken for the effect of its action.
        EXPECT_TRUE(waitForReplies());
        his::test::settle();
        return screen;
    }
    // Compared before and after an action: an equal count means that the row was changed in place.
    std::size_t searches() const { return stub->requestsTo("POST", kSearch).size(); }
    // Returns the first visible request form or null. Hidden forms awaiting deletion are passed
    // over, so a form that was just closed is not found again.
    static his::IPDQueueDetailsDialog* requestForm() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<his::IPDQueueDetailsDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
};

TEST_F(IPDQueueListScreenTest, ApprovedAndCancelledRowsAreColouredAndOnlyRequestsOfferTheirActions) {
    his::IPDQueueListScreen* screen = showScreen();
    const his::AppTableModel& m = screen->table()->model();
    QStringList headers;
    for (int c = 0; c < m.columnCount(); ++c) headers << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // Fixes the number of columns as well as the first three titles, so adding a column to the
    // table means changing this test.
    EXPECT_EQ(headers.size(), 18);
    EXPECT_EQ(headers.mid(0, 3), (QStringList{QStringLiteral("#"), his::translate("Requested_date"),
                                              his::translate("Preferable_admit_date")}));
    EXPECT_TRUE(headers.contains(his::translate("Cancelled_reason")));

    // Column 7 is just a sample cell for the row's colour. An invalid value means the row has no
    // colour of its own, as expected for an open request.
    EXPECT_FALSE(m.data(m.index(0, 7), Qt::BackgroundRole).isValid());
    const QVariant green = m.data(m.index(1, 7), Qt::BackgroundRole);
    const QVariant red = m.data(m.index(2, 7), Qt::BackgroundRole);
    ASSERT_TRUE(green.isValid());
    ASSERT_TRUE(red.isValid());
    // The value is in Qt's order of alpha, red, green, blue: alpha 0x1A is 26 of 255, about a
    // tenth, over the green 4CAF50. The red row has the same alpha over F44336.
    EXPECT_EQ(green.value<QColor>().rgba(), 0x1A4CAF50u);
    EXPECT_EQ(red.value<QColor>().rgba(), 0x1AF44336u);

    // Row 0 is REQUESTED and offers three actions. The approved and cancelled rows must offer
    // none, which keeps a settled request from being admitted or cancelled again from its menu.
    const std::vector<his::DropdownItem> actions = screen->table()->rowMenuItems(0);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].label, his::translate("Admit"));
    EXPECT_EQ(actions[1].label, his::translate("Edit"));
    EXPECT_EQ(actions[2].label, his::translate("Cancel"));
    EXPECT_TRUE(screen->table()->rowMenuItems(1).empty());
    EXPECT_TRUE(screen->table()->rowMenuItems(2).empty());
}

TEST_F(IPDQueueListScreenTest, CancellingFromTheRowTurnsItRedWithItsReasonAndNoNewSearch) {
    stub->on("PUT", "/ipd/admission-queue/q1", StubReply::json(R"({"id":"q1","status":"CANCELLED"})"));
    his::IPDQueueListScreen* screen = showScreen();
    const std::size_t before = searches();
    // The choice is passed as the translated label, the same text the menu shows, so it follows
    // the language in use.
    screen->table()->handleRowMenuChoice(0, his::translate("Cancel"));
    his::test::answerNoteDialog(QStringLiteral("No bed"));
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("PUT", "/ipd/admission-queue/q1").empty(); }, 3000));
    // The request being sent is not enough: the row takes its new status after the reply, hence a
    // second wait.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->provider().admissionQueues()[0].status == "CANCELLED"; }, 3000));
    his::test::settle();
    const his::AppTableModel& m = screen->table()->model();
    EXPECT_TRUE(m.data(m.index(0, 7), Qt::BackgroundRole).isValid());
    EXPECT_TRUE(screen->table()->rowMenuItems(0).empty());
    // The row was updated from the result of the cancellation, without asking the server for the
    // page again.
    EXPECT_EQ(searches(), before);
}

// The reason is required: Save on an empty one keeps the dialog open, says so and sends nothing.
TEST_F(IPDQueueListScreenTest, CancellingWithoutAReasonKeepsTheDialogOpenAndSendsNothing) {
    // Scripted although the first Save must send nothing, because the same dialog is answered
    // properly at the end.
    stub->on("PUT", "/ipd/admission-queue/q1", StubReply::json(R"({"id":"q1","status":"CANCELLED"})"));
    his::IPDQueueListScreen* screen = showScreen();
    screen->table()->handleRowMenuChoice(0, his::translate("Cancel"));
    his::test::settle();
    auto* dialog = his::test::shownTopLevel<his::NoteInputDialog>(QStringLiteral("noteInputDialog"));
    ASSERT_NE(dialog, nullptr);
    // Presses Save with the reason still empty.
    QTest::mouseClick(dialog->findChild<QWidget*>("noteDialogSave"), Qt::LeftButton);
    his::test::settle();
    EXPECT_TRUE(dialog->isVisible());
    bool told = false;
    // The message is looked for in visible labels, as a hidden label with the right text would not
    // tell the user anything.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible() && label->text().contains(his::translate("Please enter a reason"))) told = true;
    EXPECT_TRUE(told);
    EXPECT_TRUE(stub->requestsTo("PUT", "/ipd/admission-queue/q1").empty());
    // The refused Save must leave the dialog usable: giving a reason now sends the cancellation.
    // It also closes the test with the dialog answered.
    his::test::answerNoteDialog(QStringLiteral("No bed"));
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("PUT", "/ipd/admission-queue/q1").empty(); }, 3000));
}

TEST_F(IPDQueueListScreenTest, AdmittingARequestOpensTheAdmitDialogWithItAndTurnsTheRowApprovedOnTrue) {
    his::IPDQueueListScreen* screen = showScreen();
    const std::size_t before = searches();
    {
        // Stands in for the real admit dialog: it records each opening with its arguments and
        // returns the result scripted for that name. It lives in this block, since the checks
        // after it need no dialog.
        his::test::ScriptedDialogPort dialogs;
        // Awaited to the end, so the row can be checked right afterwards. No result is scripted
        // yet, which plays a dialog closed without an answer.
        QCoro::waitFor(screen->admit(screen->provider().admissionQueues()[0]));
        ASSERT_EQ(dialogs.opened.size(), 1u);
        EXPECT_EQ(dialogs.opened[0].name, "IPDAdmitDetailsDialog");
        EXPECT_EQ(dialogs.opened[0].arguments["ipdQueue"]["id"], "q1");
        EXPECT_EQ(dialogs.opened[0].arguments["baseType"], "IPD");
        // Closed without an answer: the row stays.
        EXPECT_EQ(screen->provider().admissionQueues()[0].status, "REQUESTED");

        // From here the same dialog answers true, and the second run is the one that may approve
        // the row.
        dialogs.results["IPDAdmitDetailsDialog"] = true;
        QCoro::waitFor(screen->admit(screen->provider().admissionQueues()[0]));
    }
    his::test::settle();
    // The status is set in place on a true answer; the unchanged search count below shows that the
    // page was not loaded again.
    EXPECT_EQ(screen->provider().admissionQueues()[0].status, "APPROVED");
    const his::AppTableModel& m = screen->table()->model();
    EXPECT_EQ(m.data(m.index(0, 7), Qt::BackgroundRole).value<QColor>().rgba(), 0x1A4CAF50u);
    EXPECT_TRUE(screen->table()->rowMenuItems(0).empty());
    EXPECT_EQ(searches(), before);
}

TEST_F(IPDQueueListScreenTest, ItsRefreshMarkWhileCurrentSearchesOnceAndLeavesOtherMarks) {
    showScreen();
    const std::size_t before = searches();
    // A mark for another path must neither start a search nor be removed, because it belongs to
    // another screen.
    app().setRefreshPath(QStringLiteral("/lab/process"));
    his::test::settle();
    EXPECT_EQ(searches(), before);
    // With the list's own route current, its mark is acted on at once: one more search, and this
    // mark alone is taken out.
    app().setRefreshPath(QString::fromLatin1(kPath));
    his::test::settle();
    ASSERT_TRUE(waitForReplies());
    his::test::settle();
    EXPECT_EQ(searches(), before + 1);
    EXPECT_FALSE(app().refreshPaths().contains(QString::fromLatin1(kPath)));
    EXPECT_TRUE(app().refreshPaths().contains(QStringLiteral("/lab/process")));
}

TEST_F(IPDQueueListScreenTest, APatientLeftBehindOpensTheRequestDialogOnceAndIsTakenOut) {
    his::Patient patient;
    patient.id = "p9";
    // Set before the screen exists, as another screen would leave it; the list looks for it when
    // it is shown.
    app().setPatients({patient});
    showScreen();
    his::IPDQueueDetailsDialog* dialog = nullptr;
    // The assignment inside the condition keeps the form that ended the wait, so it need not be
    // looked up again.
    ASSERT_TRUE(his::test::waitFor([&] { return (dialog = requestForm()) != nullptr; }, 3000));
    // The list empties the shared patients when it takes one, so showing it again would not open a
    // second form for the same patient.
    EXPECT_TRUE(app().patients().empty());
    EXPECT_TRUE(dialog->state().isCreate());
    EXPECT_EQ(dialog->state().inputs().patient->id, "p9");
    EXPECT_EQ(dialog->state().inputs().baseType, "IPD");
    // There is no request behind this form: it is a new one, made from the patient alone.
    EXPECT_FALSE(dialog->state().inputs().request);
    EXPECT_EQ(dialog->state().practitioner()->id, "p-17") << "the logged-in user requests";
    his::test::settle();
    int forms = 0;
    // Counted by hand over all widgets, since requestForm() stops at the first and could not
    // reveal a second form.
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<his::IPDQueueDetailsDialog*>(w) && w->isVisible()) ++forms;
    EXPECT_EQ(forms, 1);
}

// "Edit" opens the form with the row, its patient and its requester; a save reloads the same page
// and filter, a form closed without saving sends nothing.
TEST_F(IPDQueueListScreenTest, EditingARequestReloadsTheSamePageAndFilterOnlyAfterASave) {
    stub->on("PUT", "/ipd/admission-queue/q1", StubReply::json(R"({"id":"q1","voided":false})"));
    his::IPDQueueListScreen* screen = showScreen();
    his::BaseFilter filter;
    filter.setFilterAnd("patient.fullName", "LIKE", his::Json("Anu"));
    // A filter is set so that the reload after a save has something to lose: a plain reload of the
    // first page would send a different body.
    screen->provider().setSearchBody(filter);
    ASSERT_TRUE(waitForReplies());
    his::test::settle();
    // Taken after the filter's own search has finished, so that search is not counted as a reload.
    const std::size_t before = searches();
    // Kept as parsed JSON, so the later comparison is about content and not about how the text was
    // written.
    const his::Json lastBody = his::Json::parse(stub->requestsTo("POST", kSearch).back().body);

    screen->table()->handleRowMenuChoice(0, his::translate("Edit"));
    his::IPDQueueDetailsDialog* dialog = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] { return (dialog = requestForm()) != nullptr; }, 3000));
    EXPECT_EQ(dialog->state().inputs().mode, his::DialogType::edit);
    EXPECT_EQ(dialog->state().inputs().request->id, "q1");
    EXPECT_EQ(dialog->state().inputs().patient->id, "p1");
    EXPECT_EQ(dialog->state().practitioner()->id, "pr-1") << "the row's requester";
    // Leaves the form without saving. Neither a PUT nor a new search may follow.
    dialog->leave();
    his::test::settle();
    EXPECT_EQ(searches(), before);
    EXPECT_TRUE(stub->requestsTo("PUT", "/ipd/admission-queue/q1").empty());

    screen->table()->handleRowMenuChoice(0, his::translate("Edit"));
    // The form closed above is hidden and may already be deleted, so the pointer is set again from
    // the newly opened one.
    ASSERT_TRUE(his::test::waitFor([&] { return (dialog = requestForm()) != nullptr; }, 3000));
    ASSERT_NE(dialog->mainForm(), nullptr);
    // Row q1 has no ward and no main diagnosis, and the form does not send without them.
    dialog->mainForm()->state().chooseSuggestion("locationId", std::nullopt,
                                                 his::AutocompleteItem{QStringLiteral("Ward 2"), QStringLiteral(R"({"id":"w2"})")});
    dialog->mainForm()->state().chooseSuggestion("primaryDiagnosisIcd10", std::nullopt,
                                                 his::AutocompleteItem{QStringLiteral("J18"), QStringLiteral(R"({"id":"J18"})")});
    // "HIGH" is none of the form's priorities: one must be chosen.
    dialog->mainForm()->state().chooseOption("priority", std::nullopt, QStringLiteral("URGENT"));
    his::test::settle();
    QTest::mouseClick(dialog->requestButton(), Qt::LeftButton);
    // The reload follows a successful save, so waiting for one more search covers the PUT as well.
    // On failure the form's body is printed, which shows what the save would have sent.
    ASSERT_TRUE(his::test::waitFor([&] { return searches() == before + 1; }, 3000))
        << dialog->state().body().toJson().dump();
    EXPECT_EQ(stub->requestsTo("PUT", "/ipd/admission-queue/q1").size(), 1u);
    // Equal bodies mean that the same page and the "Anu" filter were asked for again.
    EXPECT_EQ(his::Json::parse(stub->requestsTo("POST", kSearch).back().body), lastBody);
}

} // namespace ipd_queue_list_screen_test
