// The nursing workspace's order tables and drug dialogs offscreen on the stub: the stay's orders
// and activities in the workspace, the activity status menu, the order status dialog without a
// call, the ward's pickings with their confirmed delete, the ward pharmacy order signed and sent,
// and the product dispense of the chosen lines.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QCoroTask>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/emr/emr_type.h"
#include "core/app/route_args.h"
#include "core/nursing/nursing_provider.h"
#include "core/store/asset_root.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/drawing/app_painter.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/nursing/nursing_order_tables.h"
#include "ui/nursing/nursing_screen.h"
#include "ui/nursing/ward_drug_dialogs.h"

namespace nursing_order_tables_test {

using his::Json;
using his::test::StubReply;

// The admission id and the visit id differ on purpose: the workspace is opened with "adm1", while
// the order searches must carry "v1".
constexpr const char* kAdmission = R"({"id":"adm1","voided":false,"patientId":"p1","visitId":"v1",
    "patient":{"id":"p1","firstName":"Bold","lastName":"Dorj"}})";
// The first task has one of the four menu statuses, the second has one outside them, which drives
// the empty chip and the menu without a tick.
constexpr const char* kTasks = R"({"data":[
    {"id":"t1","patientId":"p1","status":"PLANNED","service":{"id":"s1","name":"Blood pressure"}},
    {"id":"t2","patientId":"p1","status":"odd","service":{"id":"s2","name":"Injection"}}],"totalCount":2,"totalPage":1})";
// The note holds a tag and an entity to show that both are resolved: "<p>Night &amp; day</p>"
// becomes "Night & day". The creator is an id and name pair, of which the table shows the name.
constexpr const char* kPickings = R"({"records":[{"id":31,"name":"WH/OUT/0031","state":"done","note":"<p>Night &amp; day</p>",
    "create_uid":[3,"Oyun"]}],"length":1})";

// Returns nullptr when no visible surface has the name, which lets the waits below use it both for
// a dialog to appear and for one to go.
his::ModalSurface* surface(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<his::ModalSurface*>(w); s && s->isVisible() && s->objectName() == QLatin1String(name)) return s;
    return nullptr;
}

class NursingOrderTablesTest : public his::test::DialogWindowFixture {
protected:
    // Sets the time the code under test sees to 09:30 on 20 December 2026. As a member it is in
    // place before SetUp runs; the scheduled date of the pharmacy order is compared with exactly
    // this moment.
    his::ScopedClock clock{his::DateTime::local(2026, 12, 20, 9, 30)};

    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::setAssetRoot({});
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        his::resetStatusTables();
        // The other order sources answer with no rows, so the one prescription below is the single
        // row of the workspace's order table.
        for (const char* path : {"/nursing/nursing-care-plan/search", "/laboratory/visits/search", "/radiology/order/search"})
            stub->on("POST", path, StubReply::json(R"({"data":[]})"));
        // One prescription with two lines of different quantities, 2 and 1.5. The order table
        // shows it as one row, the dispense dialog as two lines.
        stub->on("POST", "/pharmacy/prescription/search", StubReply::json(R"({"data":[{"id":"rx1","voided":false,
            "status":"sent","dateCreated":"2026-12-20T08:00:00","details":[{"id":"d1","voided":false,"prescriptionId":"rx1",
            "quantity":2},{"id":"d2","voided":false,"prescriptionId":"rx1","quantity":1.5}]}]})"));
        stub->on("POST", "/main/careplan-task/search", StubReply::json(kTasks));
        stub->on("GET", "/ipd/admission/adm1", StubReply::json(kAdmission));
        showWindow(QSize(1280, 800));
    }
    // Puts the widget into the window and returns it with its own type. The window owns it from
    // then on, and a second call replaces it, so pointers from an earlier call are not to be used
    // again.
    template <class W> W* show(W* widget) {
        window_->setCentralWidget(widget);
        his::test::settle();
        return widget;
    }
    // Reads the cell as the view would show it, through the model's display role, so formatting
    // such as the plain-text note is part of what is compared.
    static QString cell(his::AppTable* table, int row, int column) {
        return table->model().index(row, column).data(Qt::DisplayRole).toString();
    }
};

TEST_F(NursingOrderTablesTest, TheWorkspaceShowsTheStaysOrdersAndItsActivitiesWithTheirStatusMenu) {
    his::NursingRouteArgs args;
    // For an inpatient the route's visitId carries the admission's id; the real visit is known
    // once the admission has loaded.
    args.visitId = QStringLiteral("adm1");
    args.type = QStringLiteral("ipd");
    auto* screen = show(new his::NursingScreen(args, window_.get()));
    // The order table appears and the activities fill after separate replies, so both conditions
    // are awaited together. The table's rows come from yet another search and have their own wait.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->patientOrders() && screen->activityCount() == 2; }, 5000));
    his::PatientOrderTable* orders = screen->patientOrders();
    ASSERT_TRUE(his::test::waitFor([&] { return orders->table()->model().rowCount() == 1; }, 5000));
    EXPECT_TRUE(orders->isVisible());
    EXPECT_EQ(cell(orders->table(), 0, 1), "rx1");
    EXPECT_EQ(cell(orders->table(), 0, 2), "Medication");
    // The first group of the filter names the patient and then the visit. "v1" here shows that the
    // search used the loaded admission's visit and not the "adm1" of the route.
    const Json sent = Json::parse(stub->requestsTo("POST", "/radiology/order/search").front().body);
    EXPECT_EQ(sent["filter"][0][0]["value"], "p1");
    EXPECT_EQ(sent["filter"][0][1]["value"], "v1");

    // The activity chips: the status's label, the menu of the four statuses with the current one ticked.
    const auto tasks = screen->provider().activities();
    // tasks is the test's own copy, so its first entry still says PLANNED after the provider's
    // list has changed; the outcome is therefore read from the provider again.
    ASSERT_EQ(tasks.size(), 2u);
    his::ActivityStatusChip planned(tasks[0], &screen->provider(), window_.get());
    his::ActivityStatusChip odd(tasks[1], &screen->provider(), window_.get());
    QStringList labels;
    for (const auto& item : planned.menuItems()) labels << item.label;
    ASSERT_EQ(labels.size(), 4);
    // The tick is part of the label text, a check mark and a space in front of the current status.
    // PLANNED comes first in the menu, so the first label has it and the second does not.
    EXPECT_TRUE(labels[0].startsWith(QString::fromUtf8("\u2713 "))) << labels.join('|').toStdString();
    EXPECT_FALSE(labels[1].startsWith(QString::fromUtf8("\u2713 ")));
    EXPECT_EQ(odd.text(), "") << "a status outside the four shows an empty chip";
    // The colour for a status outside the four, given as alpha, red, green and blue with full
    // alpha.
    EXPECT_EQ(odd.color(), QColor::fromRgba(0xFF2196F3u));
    for (const auto& item : odd.menuItems()) EXPECT_FALSE(item.label.startsWith(QString::fromUtf8("\u2713 ")));
    // Choosing a status sends the task's batch status and reports the outcome.
    stub->on("POST", "/main/careplan/activity/task/batch-status", StubReply::json("{}"));
    auto changing = planned.choose("COMPLETED");
    // choose() reports its outcome in a popup, so the popup's appearance is the sign that the
    // reply has been handled. It is closed before the next step, which looks up surfaces again.
    ASSERT_TRUE(his::test::waitFor([&] { return surface("customSmallPopUp") != nullptr; }, 3000));
    surface("customSmallPopUp")->leave();
    his::test::settle();
    ASSERT_EQ(stub->requestsTo("POST", "/main/careplan/activity/task/batch-status").size(), 1u);
    EXPECT_EQ(screen->provider().activities()[0].status, "COMPLETED");

    // The order status dialog: its Save has no call and stays disabled; Cancel closes it.
    auto task = orders->onEdit(orders->provider().rows()[0]);
    // onEdit() returns a task that is kept while the dialog is worked with; awaiting it here would
    // keep the test from pressing the dialog's own buttons.
    ASSERT_TRUE(his::test::waitFor([&] { return surface("patientOrderStatusDialog") != nullptr; }, 3000));
    his::ModalSurface* dialog = surface("patientOrderStatusDialog");
    auto* save = dialog->findChild<his::AppSolidButton*>("patientOrderStatusSave");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    QTest::mouseClick(dialog->findChild<QWidget*>("patientOrderStatusCancel"), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return surface("patientOrderStatusDialog") == nullptr; }, 3000));
}

TEST_F(NursingOrderTablesTest, APickingIsDeletedOnlyOnceConfirmedAndWithoutAVisitNothingIsListedOrAdded) {
    // The list is read through the JSON-RPC route and the deletion goes to a path with the
    // picking's id, so the two can be counted apart in the request log.
    stub->on("POST", "/odoo/jsonrpc", StubReply::json(kPickings));
    stub->on("DELETE", "/odoo/odoo/stock-picking/31", StubReply::json("{}"));
    auto* table = show(new his::PharmacyOrderTable(std::string("v1"), window_.get()));
    ASSERT_TRUE(his::test::waitFor([&] { return table->table()->model().rowCount() == 1; }, 5000));
    EXPECT_EQ(cell(table->table(), 0, 2), "Night & day") << "the note as plain text";
    EXPECT_EQ(cell(table->table(), 0, 4), "Oyun");
    EXPECT_TRUE(table->addButton()->isEnabled());
    // View and Edit stay in the menu, disabled.
    const auto menu = table->table()->rowMenuItems(0);
    ASSERT_GE(menu.size(), 3u);

    // Cancel goes first, then Confirm, through the same steps. The log is cleared in each round,
    // so the expected number of DELETE calls is 0 for the first and 1 for the second.
    for (const char* press : {"popupCancel", "popupConfirm"}) {
        SCOPED_TRACE(press);
        stub->clearRequests();
        // The stub answers with the same picking each time, so there is a first entry to delete in
        // both rounds.
        auto deleting = table->deleteOrder(table->provider().pickings()[0]);
        ASSERT_TRUE(his::test::waitFor([&] { return surface("customSmallPopUp") != nullptr; }, 3000));
        QTest::mouseClick(surface("customSmallPopUp")->findChild<QWidget*>(press), Qt::LeftButton);
        his::test::settle();
        // The press lets the waiting deletion go on and send its request; the replies are then
        // awaited and settled, so that the count below does not run ahead of them.
        waitForReplies();
        his::test::settle();
        EXPECT_EQ(stub->requestsTo("DELETE", "/odoo/odoo/stock-picking/31").size(), std::string(press) == "popupConfirm" ? 1u : 0u);
    }
    // The log was last cleared before the confirmed round, so a list request found now was sent
    // after it: the table reads its rows again once the picking is deleted.
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("POST", "/odoo/jsonrpc").empty(); }, 3000)) << "reloaded";

    stub->clearRequests();
    // Without a visit the table must not ask for an unfiltered list: no request is sent, no row
    // appears and Add is disabled.
    auto* none = show(new his::PharmacyOrderTable(std::nullopt, window_.get()));
    waitForReplies();
    EXPECT_FALSE(none->addButton()->isEnabled());
    EXPECT_EQ(none->table()->model().rowCount(), 0);
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(NursingOrderTablesTest, TheWardPharmacyOrderRefusesAMissingDrugThenSendsTheSignedPicking) {
    stub->on("POST", "/odoo/odoo/stock-picking/", StubReply::json(R"({"id":7201})"));
    auto* dialog = new his::AddPharmacyOrder(window_.get(), std::string("v1"));
    auto answer = his::showModal(dialog);
    his::test::settle();
    // The first press comes with the form untouched. It has to end in the popup with no request,
    // and the dialog must remain usable for the second attempt.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return surface("customSmallPopUp") != nullptr; }, 3000));
    EXPECT_TRUE(stub->requestsTo("POST", "/odoo/odoo/stock-picking/").empty());
    surface("customSmallPopUp")->leave();
    his::test::settle();

    // The choice is a label and the drug as JSON text. Its id is the string "501" here but has to
    // reach the server as the number 501.
    dialog->drugField()->choose({QStringLiteral("Paracetamol"), QStringLiteral(R"({"id":"501","name":"Paracetamol"})")});
    // The quantity is typed rather than set, so the path from the input to the builder is covered.
    // It stays text all the way: "3" in the builder and "3" in the sent line.
    QTest::keyClicks(dialog->quantityField()->editor()->input(), QStringLiteral("3"));
    his::test::settle();
    ASSERT_EQ(dialog->builder().quantity(), "3");
    QWidget* pad = dialog->pad();
    QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(10, 10));
    // A drag needs a move with the left button held, so the event is built by hand: no button
    // caused it, but the left one is down. Press, move and release together draw one stroke from
    // (10, 10) to (40, 30).
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), pad->mapToGlobal(QPointF(40, 30)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(pad, &move);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("POST", "/odoo/odoo/stock-picking/").empty(); }, 5000));
    const Json body = Json::parse(stub->requestsTo("POST", "/odoo/odoo/stock-picking/")[0].body);
    EXPECT_EQ(body["qor_visit_id"], "v1");
    EXPECT_EQ(body["is_signed"], true);
    EXPECT_FALSE(body["signature"].get<std::string>().empty());
    // Each line is sent as a list whose third element holds the values, hence the index 2.
    EXPECT_EQ(body["move_line_ids_without_package"][0][2]["product_id"], 501);
    EXPECT_EQ(body["move_line_ids_without_package"][0][2]["qty_done"], "3");
    // The date is the fixed clock's time in the form "yyyy-MM-dd HH:mm:ss".
    EXPECT_EQ(body["scheduled_date"], "2026-12-20 09:30:00");
    // Runs the event loop until the dialog has closed itself after the successful save. The task
    // cannot be copied, so it is moved in, and answer must not be used afterwards.
    const auto closed = QCoro::waitFor(std::move(answer));
    ASSERT_TRUE(closed.has_value());
    EXPECT_TRUE(closed->toBool());

    // Without the stay's visit Sign & Save stays disabled.
    auto* lost = new his::AddPharmacyOrder(window_.get(), std::nullopt);
    EXPECT_FALSE(lost->saveButton()->isEnabled());
    // This dialog was never shown, so no closing will dispose of it; the test does so itself.
    lost->deleteLater();
}

TEST_F(NursingOrderTablesTest, TheDispenseShowsTheStaysLinesAndRegistersOnlyTheChosenOnes) {
    stub->on("POST", "/main/visit/search", StubReply::json(R"({"data":[]})"));
    stub->on("POST", "/ipd/product-dispense/", StubReply::json(R"({"id":"pd1","voided":false})"));
    his::NursingProvider workspace("adm1", his::EMRType::ipd);
    // The dialog takes the admission and the visit from the workspace's provider, so it is built
    // after the record has arrived.
    ASSERT_TRUE(his::test::waitFor([&] { return workspace.hasRecord(); }, 5000));
    auto* dialog = new his::RegisterProductDispenseDialog(window_.get(), &workspace);
    auto shown = his::showModal(dialog);
    // Loading has to end before the lines are looked up, since they are built from the reply.
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->state().isLoading(); }, 5000));
    his::test::settle();
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/main/visit/search").back().body)["filter"][0][0]["value"], "v1");
    auto lines = dialog->prescriptionsCard()->findChildren<QWidget*>("dispenseLine");
    ASSERT_EQ(lines.size(), 2);
    QStringList texts;
    for (QLabel* label : lines[0]->findChildren<QLabel*>()) texts << label->text();
    // A whole quantity is shown with one decimal: 2 in the prescription reads "2.0".
    EXPECT_TRUE(texts.contains(his::translate("Quantity") + ": 2.0")) << texts.join('|').toStdString();

    // Save with nothing chosen says so and sends nothing.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return surface("customSmallPopUp") != nullptr; }, 3000));
    surface("customSmallPopUp")->leave();
    his::test::settle();
    EXPECT_TRUE(stub->requestsTo("POST", "/ipd/product-dispense/").empty());

    // Ticking a line also lists it in the dispensed card, and it is what the second Save sends.
    // The other line stays unticked to show that it is left out.
    lines[0]->findChild<QCheckBox*>("dispenseChoose")->setChecked(true);
    his::test::settle();
    EXPECT_EQ(dialog->dispensedCard()->findChildren<QWidget*>("dispenseLine").size(), 1);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("POST", "/ipd/product-dispense/").empty(); }, 5000));
    waitForReplies();
    his::test::settle();
    const auto sent = stub->requestsTo("POST", "/ipd/product-dispense/");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["admissionId"], "adm1");
    EXPECT_EQ(body["prescriptionId"], "rx1");
    // The items map a prescription line's id to its quantity. Had the unticked line been included,
    // "d2" with 1.5 would appear as well.
    EXPECT_EQ(body["items"], Json::parse(R"({"d1":2.0})"));
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    // The dialog holds a pointer to the local workspace, so it is closed and its task finished
    // before that object goes out of scope.
    dialog->leave();
    (void)QCoro::waitFor(std::move(shown));
}

} // namespace nursing_order_tables_test
