// The prescription list on the stub with a fixed clock: the grid's first search over today, a
// new period's new grid from page 1, and the details dialog with every line and one preview page
// per printed page of the prescription's forms.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/modal_surface.h"
#include "ui/common/print/pdf_preview_pane.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/pharmacy/pharmacy_prescriptions_screen.h"
#include "ui/pharmacy/prescription_details_dialog.h"
#include "ui/pharmacy/prescription_print.h"

namespace his {
namespace pharmacy_prescriptions_screen_test {

using test::RecordedRequest;
using test::StubReply;

constexpr const char* kSearch = "/pharmacy/prescription/search";

// Two prescriptions: the first with four lines naming products 11..14, the second with none.
std::string prescriptions() {
    Json lines = Json::array();
    // The loop gives ids l0 to l3 with odooId 11 to 14, so line i can be recognised later by the
    // product name "Drug " plus 11 + i.
    for (int i = 0; i < 4; ++i)
        lines.push_back({{"id", "l" + std::to_string(i)}, {"odooId", 11 + i}, {"dose", "1 tab"}, {"frequency", "BID"},
                         {"duration", "5"}, {"requestedDate", "2025-03-04T09:00:00"}});
    // The extra pair of braces around the name matters: with it the array holds one object with
    // two keys, without it the array would hold two separate key and value pairs.
    Json first = {{"id", "rx1"}, {"status", "sent"}, {"dateCreated", "2025-03-04T09:00:00"}, {"details", lines},
                  {"patient", {{"id", "p1"}, {"code", "P-001"}, {"name", Json::array({{{"firstName", "Bat"}, {"lastName", "Dorj"}}})}}}};
    Json second = {{"id", "rx2"}, {"status", "cancelled"}, {"details", Json::array()}};
    return Json{{"data", Json::array({first, second})}, {"totalCount", 2}, {"totalPage", 1}}.dump();
}

// Answers with exactly the ids asked for, taken from the third element of the first search
// condition. The name is built from the id, so 11 becomes "Drug 11" and a line joined to the wrong
// product is visible in the grid.
StubReply products(const RecordedRequest& r) {
    const Json params = parseJsonOrThrow(r.body)["params"];
    Json records = Json::array();
    for (const auto& id : params[0][0][2]) records.push_back({{"id", id}, {"name", "Drug " + id.dump()}});
    return StubReply::json(Json{{"records", records}, {"length", records.size()}}.dump());
}

// Each test starts with the screen in the window and its first search already answered.
class PharmacyPrescriptionsScreenTest : public test::DialogWindowFixture {
protected:
    std::unique_ptr<ScopedClock> clock;
    PharmacyPrescriptionsScreen* screen = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // The clock has to be fixed before the screen is built, because the first search takes its
        // period from the current day.
        clock = std::make_unique<ScopedClock>(DateTime::local(2025, 3, 4, 10, 0));
        stub->on("POST", kSearch, StubReply::json(prescriptions()));
        stub->on("POST", "/odoo/jsonrpc", &products);
        showWindow(QSize(1280, 800));
        screen = new PharmacyPrescriptionsScreen(window_.get());
        // The window takes ownership of its central widget, so the raw pointer is never deleted
        // here.
        window_->setCentralWidget(screen);
        settleLoad();
    }
    void TearDown() override {
        // The base is torn down first, so the fixed time still holds while it does its work.
        DialogWindowFixture::TearDown();
        clock.reset();
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void settleLoad() {
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // Parses the recorded bodies afresh on each call, so call it again after an action. A body
    // that is not valid JSON throws and fails the test.
    std::vector<Json> searches() const {
        std::vector<Json> sent;
        for (const auto& r : stub->requestsTo("POST", kSearch)) sent.push_back(parseJsonOrThrow(r.body));
        return sent;
    }
    static QString text(AppTable* grid, int row, int section) { return grid->model().index(row, section).data().toString(); }
    // Hidden dialogs are skipped, so one that has been left but not yet deleted does not count as
    // shown.
    static PrescriptionDetailsDialog* shownDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<PrescriptionDetailsDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
};

TEST_F(PharmacyPrescriptionsScreenTest, TheGridSearchesTodayAndANewPeriodStartsANewGrid) {
    ASSERT_EQ(searches().size(), 1u);
    // With the clock at 10:00 the period still covers the whole day, from 00:00:00 to 23:59:59.
    EXPECT_EQ(searches()[0]["filter"][0][0]["value"], "2025-03-04 00:00:00 - 2025-03-04 23:59:59");
    // Pages are counted from 0 on the wire, so page 1 of the grid is sent as 0.
    EXPECT_EQ(searches()[0]["range"], Json::parse(R"({"count":16,"page":0})"));
    AppTable* before = screen->table();
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->model().rowCount(), 2);
    EXPECT_EQ(text(before, 0, 2), "P-001");

    // The end is given as midnight of 5 March but is sent as 23:59:59 of that day, so the last day
    // is included in full.
    screen->holder().onChangeDateValue(DateTime::local(2025, 3, 3), DateTime::local(2025, 3, 5));
    settleLoad();
    // The old grid may be gone by now, so only its address is compared.
    EXPECT_NE(screen->table(), before);
    ASSERT_EQ(searches().size(), 2u);
    EXPECT_EQ(searches()[1]["filter"][0][0]["value"], "2025-03-03 00:00:00 - 2025-03-05 23:59:59");
    EXPECT_EQ(searches()[1]["range"]["page"], 0);
}

TEST_F(PharmacyPrescriptionsScreenTest, ASingleClickOpensTheLinesBesideTheirForms) {
    AppTable* grid = screen->table();
    ASSERT_NE(grid, nullptr);
    QTableView* view = grid->view();
    const QModelIndex first = view->model()->index(0, 1);
    // The click goes to the viewport because visualRect gives viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
    // The preview can appear later than the dialog, so both are waited for.
    ASSERT_TRUE(test::waitFor([] { return shownDialog() && shownDialog()->preview(); }, 10000));
    PrescriptionDetailsDialog* dialog = shownDialog();
    EXPECT_EQ(dialog->title(), "Prescription details");
    AppTable* lines = dialog->linesTable();
    ASSERT_EQ(lines->model().rowCount(), 4);
    EXPECT_EQ(text(lines, 0, 3), "Drug 11");
    EXPECT_EQ(text(lines, 3, 3), "Drug 14");

    const Prescription* shown = grid->model().rowAt(0).as<Prescription>();
    ASSERT_TRUE(shown);
    // A copy of the row, so the forms are made from the same data without touching the grid's
    // model.
    std::vector<Prescription> one{*shown};
    // Runs the event loop until the coroutine has finished, which lets the test use its result
    // directly.
    const print::PdfOutcome forms = QCoro::waitFor(print::getPrescriptionPdf(one));
    ASSERT_TRUE(forms.ok());
    // Without this check, two empty results would pass the page comparison as 0 equals 0.
    EXPECT_GT(forms.pages, 0);
    EXPECT_EQ(dialog->preview()->pageCount(), forms.pages);
    // The first dialog must be gone before the next row is opened, or shownDialog() could return
    // it again.
    dialog->leave();
    test::settle();

    // Calls the grid's tap handler directly with the second row, rx2, whose details are an empty
    // array.
    grid->holder().meta().onTap(grid->model().rowAt(1));
    ASSERT_TRUE(test::waitFor([] { return shownDialog() != nullptr; }, 5000));
    EXPECT_EQ(shownDialog()->linesTable()->model().rowCount(), 0) << "a prescription without lines";
}

TEST_F(PharmacyPrescriptionsScreenTest, APictureOfTheListAndTheDetails) {
    // Comes before the layout is settled and grabbed, so the picture is taken with these texts.
    test::usePictureTexts();
    test::settleLayout(window_.get());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    const QImage list = window_->grab().toImage();
    EXPECT_FALSE(list.isNull());
    if (!folder.isEmpty()) {
        EXPECT_TRUE(list.save(folder + QStringLiteral("/pharmacy-prescriptions.png")));
    }
    AppTable* grid = screen->table();
    ASSERT_NE(grid, nullptr);
    grid->holder().meta().onTap(grid->model().rowAt(0));
    ASSERT_TRUE(test::waitFor([] { return shownDialog() && shownDialog()->preview(); }, 10000));
    // The dialog is a window of its own, so settling the main window earlier did not cover it.
    test::settleLayout(shownDialog());
    const QImage details = shownDialog()->grab().toImage();
    EXPECT_FALSE(details.isNull());
    if (!folder.isEmpty()) {
        EXPECT_TRUE(details.save(folder + QStringLiteral("/prescription-details.png")));
    }
}

} // namespace pharmacy_prescriptions_screen_test
} // namespace his
