// The result print list on the stub: the visit grid, the panel's ticks, S / P / Escape, the
// printed result document, a refused result request, another row, paging, the parameter grid,
// letters typed into a header search, the lines' status labels, the system print dialog to a PDF
// file and cancelled, and a picture of the screen.
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/lab/lab_exam_print_provider.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/print/print_service.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_header_search.h"
#include "ui/common/table/table_pagination.h"
#include "ui/lab/lab_print.h"
#include "ui/lab/lab_print_detail_table.h"

using namespace his;
using his::test::StubReply;

namespace lab_print_test {

constexpr const char* kVisits = "/laboratory/visits/search";
constexpr const char* kResult = "/laboratory/visits/result_withids";
constexpr const char* kEntityMap = "/main/app/entity-map";
// The total of 40 at 16 a page makes three pages (16, 16 and 8), so the next button has somewhere
// to go. v2 has no creation date and no order, which makes it the sparse row.
constexpr const char* kVisitPage = R"({"data":[
  {"id":"v1","dateCreated":"2026-03-04T09:15:00","patient":{"id":"p1","firstName":"Saraa","lastName":"Dorj","gender":"MALE",
   "nationalityId":"УБ99010112"},"visit":{"id":"vis-1","saleOrderName":"S00077"}},
  {"id":"v2","patient":{"id":"p2","firstName":"Bold","gender":"FEMALE"}}],"totalCount":40,"totalPage":3})";
// Only a1 and a3 are confirmed and can be ticked; a2 is merely analysed. The ticked count of 2 and
// the id lists in the tests follow from this.
constexpr const char* kLinesV1 = R"({"data":[
  {"id":"a1","nameMn":"Глюкоз","type":"БИОХИМИ","status":{"id":"$confirmed","nameMn":"баталгаажсан"}},
  {"id":"a2","nameMn":"Натри","type":"БИОХИМИ","status":{"id":"$analyzed","nameMn":"хийсэн"}},
  {"id":"a3","nameMn":"Кали","type":"БИОХИМИ","status":{"id":"$confirmed","nameMn":"баталгаажсан"}}]})";
// The status has an id but no name, so its label can only be found through the id.
constexpr const char* kLinesV2 = R"({"data":[{"id":"b1","nameMn":"Глюкоз","status":{"id":"$confirmed"}}]})";
// The confirming person is given as the id u1 only; the name has to come from the entity map that
// SetUp registers.
constexpr const char* kResultReply = R"({"visit":{"id":"vis-1","saleOrderName":"S00077","dateCreated":"2026-03-04T09:15:00"},
  "specimens":[{"id":"s1","type":{"nameMn":"БИОХИМИ"},"confirmedUserId":"u1",
   "detail":[{"nameMn":"Глюкоз","result":"5.1","unit":"ммоль/л","reference":"3.9-6.1"}]}]})";

// Opens the print list with two visits already loaded. Clicking a visit builds the panel, the
// panel's ticks decide which ids the result request carries, and the reply is printed into a
// temporary folder instead of through the system dialog. Toasts are recorded, so a test can check
// what the user was told.
class LabPrintTest : public test::DialogWindowFixture {
protected:
    // Fixes the time of printing, which the test of the printed document looks for to the second.
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30, 15)};
    test::RecordingNotifier toasts;
    // Declared before the print service that writes into it, so the directory is removed only
    // after the fixture has let go of that service.
    QTemporaryDir jobs;
    std::shared_ptr<print::FolderPrintService> folder;
    LabPrint* screen = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        folder = std::make_shared<print::FolderPrintService>(jobs.path());
        // The service is global and must be in place before anything prints; without one, printing
        // opens the system dialog.
        print::installPrintService(folder);
        stub->on("POST", kVisits, StubReply::json(kVisitPage));
        stub->on("GET", "/laboratory/visits/analyzes/v1", StubReply::json(kLinesV1));
        stub->on("GET", "/laboratory/visits/analyzes/v2", StubReply::json(kLinesV2));
        // a1 has one parameter and a3 has two, so the number of rows tells whose parameters are
        // shown.
        stub->on("GET", "/laboratory/visits/analyze-parameters/v1/a1",
                 StubReply::json(R"({"data":[{"id":"r1","nameMn":"Глюкоз","result":"5.1"}]})"));
        stub->on("GET", "/laboratory/visits/analyze-parameters/v1/a3",
                 StubReply::json(R"({"data":[{"id":"r2","nameMn":"Кали","result":"4.0"},{"id":"r3","nameMn":"К2"}]})"));
        stub->on("POST", kEntityMap, StubReply::json(R"({"practitioners":{"u1":{"fullName":"Ариунаа"}}})"));
        showWindow(QSize(1600, 900));
        screen = new LabPrint(window_.get());
        window_->setCentralWidget(screen);
        // Widgets get the keyboard focus only in an active window, and the panel's keys and focus
        // checks depend on it.
        window_->activateWindow();
        // A fatal failure in SetUp keeps the test body from running, so no test starts on a list
        // that did not load.
        ASSERT_TRUE(listLoaded());
    }
    void TearDown() override {
        // Removes the global service so that the next test does not print into this one's folder.
        print::installPrintService(nullptr);
        DialogWindowFixture::TearDown();
    }
    bool listLoaded() {
        // The order matters: first the provider finishes, then the outstanding replies arrive, and
        // only then are the pending events worked off. The comma expression merely turns the last
        // step into true.
        return test::waitFor([&] { return !screen->provider().isLoading(); }, 5000) && waitForReplies() && (test::settle(), true);
    }
    AppTable* grid() const { return screen->table()->table(); }
    // Asks the screen on each call instead of keeping a pointer, because the panel goes away on
    // Escape; null means that no visit is open.
    LabPrintDetailTable* panel() const { return screen->detail(); }
    // Scrolls first, since a cell outside the visible area has no point that could be clicked. The
    // click goes to the viewport because that is the widget on which a Qt item view receives the
    // mouse.
    void tapRow(AppTable* table, int row, int column) {
        QTableView* view = table->view();
        const QModelIndex at = table->model().index(row, column);
        view->scrollTo(at);
        test::settle();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        test::settle();
    }
    bool panelLoaded(std::size_t lines) {
        // The panel may not exist yet, so the null check comes before the others. The expected
        // line count also rules out a panel that is idle but still empty.
        return test::waitFor([&] { return panel() && !panel()->isLoading() && panel()->lines().size() == lines; }, 5000) &&
               waitForReplies() && (test::settle(), true);
    }
    void openVisit(int row, std::size_t lines) {
        tapRow(grid(), row, 2);
        ASSERT_TRUE(panelLoaded(lines));
    }
    // The boxes are named after their line's id. Null is a proper answer here: a line that is not
    // confirmed has no box.
    AppCheckbox* tickBox(const char* id) const {
        return panel()->table()->view()->findChild<AppCheckbox*>(QStringLiteral("labPrintTick:") + QLatin1String(id));
    }
    // A key while the panel holds the focus (a click elsewhere may have taken it).
    void press(Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        // A focused child of the panel keeps the focus; with the focus elsewhere or nowhere, the
        // panel takes it. The key is then sent to the panel itself in either case.
        if (focused != panel() && !panel()->isAncestorOf(focused)) panel()->setFocus();
        QTest::keyClick(panel(), key);
        test::settle();
    }
    // The status chips of the panel's lines in row order; "" for a line without one.
    std::vector<QString> lineStatuses() const {
        AppTable* lines = panel()->table();
        // The column is looked up by its key, so the helper does not depend on the column order.
        int section = -1;
        for (int s = 0; s < lines->model().columnCount(); ++s)
            if (lines->model().column(s).key == "status/nameMn") section = s;
        std::vector<QString> out;
        for (int r = 0; r < lines->model().rowCount(); ++r) {
            // The status is drawn by a widget set on the cell, so its text is read from that
            // widget's label and not from the model.
            QWidget* cell = lines->view()->indexWidget(lines->model().index(r, section));
            QLabel* chip = cell ? cell->findChild<QLabel*>() : nullptr;
            out.push_back(chip ? chip->text() : QString());
        }
        return out;
    }
    // The system print dialog once it shows; null when none does.
    static QPrintDialog* printDialog() {
        QPrintDialog* shown = nullptr;
        (void)test::waitFor([&] {  // the caller checks for null
            // A dialog is a window of its own, so it is searched among the top-level widgets and
            // not below the screen.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QPrintDialog*>(w); d && d->isVisible()) shown = d;
            return shown != nullptr;
        }, 5000);
        return shown;
    }
    // Keeps the order of sending, one entry per request, so an empty result proves that no print
    // was asked. A body that is not valid JSON throws.
    std::vector<Json> resultBodies() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kResult)) out.push_back(parseJsonOrThrow(r.body));
        return out;
    }
};

TEST_F(LabPrintTest, TheGridShowsTheVisitsWithTheirColumnsAndADeadDelete) {
    ASSERT_EQ(grid()->model().rowCount(), 2);
    const AppTableMeta& meta = grid()->holder().meta();
    std::vector<int> numbers;
    for (const auto& [number, column] : meta.columns) numbers.push_back(number);
    // These are column numbers in display order, not positions. The checks below go by position:
    // they read 9 and 13, which are not among these numbers.
    EXPECT_EQ(numbers, (std::vector<int>{19, 1, 2, 40, 4, 5, 7, 8, 10, 11, 15, 16, 17, 18}));
    EXPECT_EQ(meta.tableKey, std::optional<std::string>("lab_print_table"));
    // The page size; the list request carries the same 16 as its count.
    EXPECT_EQ(meta.itemCount, 16);
    EXPECT_FALSE(meta.showSummary);
    const auto shown = [&](int row, int column) { return grid()->model().index(row, column).data().toString(); };
    EXPECT_EQ(shown(0, 1), QStringLiteral("S00077"));
    // The server sends MALE and FEMALE; the cell shows the translated word.
    EXPECT_EQ(shown(0, 7), translate("Male"));
    EXPECT_EQ(shown(1, 7), translate("Female"));
    EXPECT_EQ(shown(0, 8), QString()) << "a visit holds no branch";
    EXPECT_EQ(shown(0, 9), QString());
    EXPECT_EQ(shown(0, 13), QString());
    const std::vector<AppTableCellActionMeta> actions = meta.rowActions(grid()->model().rowAt(0));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].label, std::optional<std::string>("Delete"));
    // The action is still offered, but disabled and with a tooltip that tells why.
    EXPECT_FALSE(actions[0].enabled);
    EXPECT_EQ(actions[0].tooltip, std::optional<std::string>("Not_available"));
}

TEST_F(LabPrintTest, STicksTheConfirmedLinesAndPPrintsThemInTickingOrder) {
    openVisit(0, 3);
    EXPECT_NE(tickBox("a1"), nullptr);
    EXPECT_EQ(tickBox("a2"), nullptr) << "an analysed line has no box";
    EXPECT_NE(tickBox("a3"), nullptr);
    EXPECT_EQ(panel()->toggleBox()->toolTip(), translate("Toggle"));
    // Two lines can be ticked and none is, so the box starts unticked.
    EXPECT_FALSE(panel()->toggleBox()->value());
    EXPECT_TRUE(panel()->hasFocus()) << "the panel takes the focus after it is built";

    // One line ticked by hand first, then S: that line stays first.
    QTest::mouseClick(tickBox("a3"), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(panel()->ticks().isTicked("a3"));
    // S adds only what is missing: a3 is already ticked and keeps its place, a1 comes after it.
    // The ids therefore go out as a3, a1 although a1 stands higher in the grid.
    press(Qt::Key_S);
    EXPECT_TRUE(panel()->toggleBox()->value());
    ASSERT_NE(tickBox("a1"), nullptr);
    EXPECT_TRUE(tickBox("a1")->value());

    stub->on("POST", kResult, StubReply::json(kResultReply));
    press(Qt::Key_P);
    // The job is the last step of the chain of result request, entity map and document, so both
    // requests have been sent once it is seen.
    ASSERT_TRUE(test::waitFor([&] { return folder->jobsSeen() == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto bodies = resultBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], parseJsonOrThrow(R"({"ids":["a3","a1"],"visitId":"v1"})"));
    // After the result request, the entity map of its people.
    std::vector<std::string> order;
    bool asked = false;
    for (const auto& r : stub->requests()) {
        // Requests made before the first result request are skipped, because the entity map may
        // have been asked for earlier. From the sequence visits, map, result, map only result, map
        // is kept.
        asked = asked || r.path == kResult;
        if (asked && (r.path == kResult || r.path == kEntityMap)) order.push_back(r.path);
    }
    EXPECT_EQ(order, (std::vector<std::string>{kResult, kEntityMap}));
    ASSERT_EQ(folder->written().size(), 1u);
    QFile file(folder->written().front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = test::PdfFile(file.readAll()).text(1);
    EXPECT_TRUE(test::holds(text, translate("Order_id") + QStringLiteral(" S00077"))) << text.toStdString();
    EXPECT_TRUE(test::holds(text, translate("Printed_time") + QStringLiteral(" 2026-03-04 10:30:15"))) << text.toStdString();
    // The result reply holds only u1, so finding the name proves that the entity map was read
    // before the document was drawn.
    EXPECT_TRUE(test::holds(text, QStringLiteral("Ариунаа")));
    EXPECT_EQ(panel()->ticks().idsToPrint(), (std::vector<std::string>{"a3", "a1"})) << "the ticks stay";
    EXPECT_FALSE(panel()->isLoading());
}

TEST_F(LabPrintTest, PWithNothingTickedSendsNothing) {
    openVisit(0, 3);
    // The key and the button are both tried: neither may send a request or start a job with
    // nothing ticked, and the user is told to choose an analysis.
    press(Qt::Key_P);
    QTest::mouseClick(panel()->printButton(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(resultBodies().empty());
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().description, translate("Please_choose_analysis"));
    EXPECT_EQ(folder->jobsSeen(), 0);
}

TEST_F(LabPrintTest, ARefusedResultRequestShowsTheServersTextsAndKeepsTheTicks) {
    openVisit(0, 3);
    // The message becomes the toast's description. Of the validation only the text is listed below
    // it, not the field name "ids".
    stub->on("POST", kResult, StubReply::json(R"({"message":"Хариу олдсонгүй","validation":{"ids":"Буруу дугаар"}})", 400));
    press(Qt::Key_S);
    press(Qt::Key_P);
    ASSERT_TRUE(test::waitFor([&] { return !toasts.entries.empty(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(toasts.entries.back().kind, QStringLiteral("error"));
    EXPECT_EQ(toasts.entries.back().description, QStringLiteral("Хариу олдсонгүй"));
    EXPECT_EQ(toasts.entries.back().messages, QStringList{QStringLiteral("Буруу дугаар")});
    EXPECT_EQ(folder->jobsSeen(), 0);
    // S ticked both lines from nothing, so they stand in row order, and the refusal leaves them
    // ticked for another try.
    EXPECT_EQ(panel()->ticks().idsToPrint(), (std::vector<std::string>{"a1", "a3"}));
    EXPECT_FALSE(panel()->isLoading());
}

// The box is ticked when the ticked lines are as many as the confirmed ones. With two confirmed
// lines, 0 and 1 leave it off and 2 turns it on; the analysed line does not count.
TEST_F(LabPrintTest, TheSelectAllBoxFollowsTheCountRule) {
    openVisit(0, 3);
    EXPECT_FALSE(panel()->toggleBox()->value());
    QTest::mouseClick(tickBox("a1"), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(tickBox("a1")->value());
    EXPECT_FALSE(panel()->toggleBox()->value());
    QTest::mouseClick(tickBox("a1"), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(panel()->toggleBox()->value()) << "one line ticked and unticked";
    QTest::mouseClick(panel()->toggleBox(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(panel()->toggleBox()->value());
    EXPECT_EQ(panel()->ticks().tickedCount(), 2);
    // With everything ticked, S works the other way and clears all ticks.
    press(Qt::Key_S);
    EXPECT_FALSE(panel()->toggleBox()->value());
    EXPECT_EQ(panel()->ticks().tickedCount(), 0) << "S twice clears the ticks";
}

TEST_F(LabPrintTest, AVisitWithoutConfirmedLinesShowsTheBoxTicked) {
    // The only line is not confirmed, so 0 ticked lines equal 0 confirmed ones and the count rule
    // gives a ticked box.
    stub->on("GET", "/laboratory/visits/analyzes/v2", StubReply::json(R"({"data":[{"id":"b1","status":{"id":"$analyzed"}}]})"));
    openVisit(1, 1);
    EXPECT_TRUE(panel()->toggleBox()->value());
}

TEST_F(LabPrintTest, AnotherRowStartsThePanelAfreshAndPagingKeepsIt) {
    openVisit(0, 3);
    press(Qt::Key_S);
    // Row 2 is a3, whose two parameters are expected in the grid that opens.
    tapRow(panel()->table(), 2, 1);
    ASSERT_TRUE(test::waitFor([&] { return panel()->moreTable() && !panel()->moreTable()->isLoading() &&
                                           panel()->moreTable()->lines().size() == 2; }, 5000));
    EXPECT_EQ(stub->requestsTo("GET", "/laboratory/visits/analyze-parameters/v1/a3").size(), 1u);
    tapRow(panel()->table(), 0, 1);
    // The parameter grid of a3 may still be there, so the line id is checked along with the row
    // count.
    ASSERT_TRUE(test::waitFor([&] { return panel()->moreTable() && panel()->moreTable()->lineId() == "a1" &&
                                           panel()->moreTable()->lines().size() == 1; }, 5000));
    EXPECT_EQ(stub->requestsTo("GET", "/laboratory/visits/analyze-parameters/v1/a1").size(), 1u);

    // The ticks, the chosen line and its parameter grid belong to one visit and must not carry
    // over to the next.
    openVisit(1, 1);
    EXPECT_EQ(panel()->visit().id, "v2");
    EXPECT_EQ(panel()->ticks().tickedCount(), 0);
    EXPECT_FALSE(panel()->ticks().allTicked());
    EXPECT_EQ(panel()->moreTable(), nullptr);
    EXPECT_FALSE(panel()->chosenLine());

    // The next page holds only v9, so the visit open in the panel is no longer in the grid; the
    // panel has to stay all the same.
    stub->on("POST", kVisits, StubReply::json(R"({"data":[{"id":"v9"}],"totalCount":40,"totalPage":3})"));
    QTest::mouseClick(grid()->pagination()->nextButton(), Qt::LeftButton);
    // The second request is awaited first: the provider might not be loading yet right after the
    // click, and listLoaded() would then return at once with the old page. The first request is
    // the one from SetUp.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kVisits).size() == 2; }, 5000));
    ASSERT_TRUE(listLoaded());
    // Pages count from 0, so 1 is the second page.
    EXPECT_EQ(screen->provider().page(), 1);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->visit().id, "v2") << "the panel stays on its visit";
    EXPECT_EQ(panel()->lines().size(), 1u);

    press(Qt::Key_Escape);
    EXPECT_EQ(panel(), nullptr);
    // Escape drops the panel and the selection together.
    EXPECT_FALSE(screen->selectedVisit());
}

TEST_F(LabPrintTest, APeriodChangeOnPageThreeAsksPageThree) {
    // Page 2 is the third page, counted from 0. The stub answers every page with the same visits,
    // so row 0 is still v1.
    screen->provider().onChangePage(2);
    ASSERT_TRUE(listLoaded());
    openVisit(0, 3);
    screen->provider().onChangeDate(DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 3));
    ASSERT_TRUE(listLoaded());
    const auto sent = stub->requestsTo("POST", kVisits);
    // The first load, the page change and the period change make three requests; the last must
    // still ask for page 2 and must not fall back to 0.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(parseJsonOrThrow(sent[2].body)["range"], parseJsonOrThrow(R"({"count":16,"page":2})"));
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->visit().id, "v1");
}

TEST_F(LabPrintTest, LettersTypedIntoAHeaderSearchStayThere) {
    openVisit(0, 3);
    QLineEdit* field = nullptr;
    ASSERT_NE(panel()->table()->headerSearch(), nullptr);
    // Several search fields may exist in the header; the first visible one will do, since a hidden
    // one could not be clicked.
    for (QLineEdit* edit : panel()->table()->headerSearch()->findChildren<QLineEdit*>())
        if (edit->isVisible()) {
            field = edit;
            break;
        }
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    field->setFocus();
    test::settle();
    // S and P are also the panel's own keys. If the letters got through to it, S would tick the
    // lines and P would print or show a toast, and the checks below would notice either.
    QTest::keyClicks(field, QStringLiteral("sp"));
    test::settle();
    EXPECT_EQ(field->text(), QStringLiteral("sp"));
    EXPECT_EQ(panel()->ticks().tickedCount(), 0);
    EXPECT_FALSE(panel()->ticks().allTicked());
    EXPECT_TRUE(resultBodies().empty());
    EXPECT_TRUE(toasts.entries.empty()) << "no print was asked";
}

// The lines' status shows the vocabulary's label, found by the status id; a status it does not
// know shows its Mongolian name in title case, and a line without one shows none.
TEST_F(LabPrintTest, TheLinesStatusShowsTheVocabularysLabel) {
    // One case each: a known id without a name, an unknown id with a name, and no status at all.
    stub->on("GET", "/laboratory/visits/analyzes/v2", StubReply::json(R"({"data":[
      {"id":"b1","status":{"id":"$confirmed"}},{"id":"b2","status":{"id":"$other","nameMn":"шинэ төлөв"}},{"id":"b3"}]})"));
    openVisit(0, 3);
    // The server's Mongolian names are present in these lines but do not show, since a known id
    // takes precedence.
    EXPECT_EQ(lineStatuses(), (std::vector<QString>{translate("Confirmed"), translate("Analyzed"), translate("Confirmed")}));
    openVisit(1, 3);
    EXPECT_EQ(lineStatuses(), (std::vector<QString>{translate("Confirmed"), QStringLiteral("Шинэ Төлөв"), QString()}));
}

// The system print dialog, told to print to a PDF file: the document is written there, the busy
// state ends and the print button answers again; a cancelled dialog ends the busy state too and
// says so.
TEST_F(LabPrintTest, ThePrintDialogWritesThePdfFileItWasToldAndACancelEndsTheJob) {
    // Without an installed service the print goes to the system dialog. This must happen before P
    // is pressed.
    print::installPrintService(nullptr);
    stub->on("POST", kResult, StubReply::json(kResultReply));
    openVisit(0, 3);
    press(Qt::Key_S);
    const QString path = jobs.filePath(QStringLiteral("result.pdf"));
    press(Qt::Key_P);
    // The dialog must not block its caller: the test itself goes on to find it, fill it in and
    // close it.
    QPrintDialog* dialog = printDialog();
    ASSERT_NE(dialog, nullptr);
    // Both names belong to the widgets of Qt's own print dialog, not to this program, so they are
    // checked before use.
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_TRUE(printers && file);
    printers->setCurrentIndex(printers->count() - 1);  // "Print to File (PDF)", the last entry
    file->setText(path);
    dialog->accept();
    // The file is read only after the job has ended, so it is complete by then.
    ASSERT_TRUE(test::waitFor([&] { return !panel()->isPrinting(); }, 5000)) << "the job never ended";
    EXPECT_FALSE(panel()->isLoading());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "no file where the dialog was told";
    const QString text = test::PdfFile(written.readAll()).text(1);
    EXPECT_TRUE(test::holds(text, translate("Order_id") + QStringLiteral(" S00077"))) << text.toStdString();
    EXPECT_TRUE(toasts.entries.empty());

    // The ticks outlive a print, so the button can ask for the same lines again without another
    // choice; that makes the second result request below.
    QTest::mouseClick(panel()->printButton(), Qt::LeftButton);
    dialog = printDialog();
    ASSERT_NE(dialog, nullptr) << "the print button answers again";
    EXPECT_EQ(resultBodies().size(), 2u);
    dialog->reject();
    ASSERT_TRUE(test::waitFor([&] { return !panel()->isPrinting(); }, 5000)) << "the cancelled job never ended";
    EXPECT_FALSE(panel()->isLoading());
    // The successful print left no toast, so this single entry comes from the cancel, which counts
    // as a warning and not as an error.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(toasts.entries[0].description, translate("Print_cancelled"));
}

TEST_F(LabPrintTest, APictureOfTheScreen) {
    openVisit(0, 3);
    press(Qt::Key_S);
    // Opens the parameters of a1 so that the picture shows the list, the panel with its ticks and
    // the parameter grid together.
    tapRow(panel()->table(), 0, 1);
    ASSERT_TRUE(test::waitFor([&] { return panel()->moreTable() && panel()->moreTable()->lines().size() == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // Taken after the replies and the pending events, so the picture does not catch a half-loaded
    // screen.
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is saved only when the variable names a directory; otherwise the test checks
    // just that the window could be drawn.
    const QString out = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!out.isEmpty()) { EXPECT_TRUE(picture.save(out + QStringLiteral("/lab-print-list.png"))); }
}

} // namespace lab_print_test
