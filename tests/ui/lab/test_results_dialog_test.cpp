// The laboratory result matrix dialog and the trend chart of one analysis over the stub.
#include <algorithm>

#include <QApplication>
#include <QIcon>
#include <QScrollArea>
#include <QtCharts/QLegend>
#include <QHeaderView>
#include <QMainWindow>
#include <QScrollBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>

#include "core/store/translator.h"
#include "ui/common/chart/graph_card.h"
#include "ui/lab/lab_result_matrix_model.h"
#include "ui/lab/test_results_dialog.h"
#include "ui/theme/patient_card_palette.h"
#include "support/chart_probe.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {

using test::StubReply;

namespace {
namespace HIS_LOCAL {

// Checks the matrix of a patient's laboratory results and the trend dialog opened from one of its
// rows. A single stubbed reply feeds the matrix, and the tests follow it into rows, date columns,
// marks, type chips and chart points. open() starts the dialog without waiting for it to close,
// then waits until its data has arrived. The trend dialog is reached through openRow() or, for
// special input, built directly. Columns are addressed by model index throughout, which differs
// from their order on the screen.
constexpr const char* kMatrixPath = "/laboratory/visits/get-matrix/p1";

// Five results for three analyses. Glucose has a number, a word and a flagged number on three
// days; haemoglobin shares the middle day; potassium has no date. That gives three date columns
// and one for undated results, and two types for the chips.
std::string reply() {
    return R"({"data":[)"
           R"({"id":"glu","typeId":"bio","type":"Biochemistry","nameMn":"Глюкоз","unit":"mmol/L","reference":"3.9-6.1",)"
           R"("result":"5.2","flag":"","confirmedDate":"2026-03-03T09:15:00"},)"
           R"({"id":"glu","typeId":"bio","type":"Biochemistry","nameMn":"Глюкоз","unit":"mmol/L","reference":"3.9-6.1",)"
           R"("result":"hemolysed","confirmedDate":"2026-03-04T09:15:00"},)"
           R"({"id":"glu","typeId":"bio","type":"Biochemistry","nameMn":"Глюкоз","unit":"mmol/L","reference":"3.9-6.1",)"
           R"("result":"6","flag":"H","confirmedDate":"2026-03-05T09:15:00"},)"
           R"({"id":"hb","typeId":"blood","type":"Blood","nameMn":"Гемоглобин","unit":"g/L","result":"98","flag":"L",)"
           R"("confirmedDate":"2026-03-04T09:15:00"},)"
           R"({"id":"k","typeId":"bio","type":"Biochemistry","nameMn":"Кали","result":"4"}]})";
}

// Finds an open dialog among the top-level widgets by object name, visibility and type. It gives
// null when none fits, so it can be polled inside waitFor until the dialog appears.
template <typename T> T* shown(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

// Reads through the model and not the view, so row and column are model indexes whatever the
// header has rearranged.
QString cell(QTableView* table, int row, int column, int role = Qt::DisplayRole) {
    return table->model()->index(row, column).data(role).toString();
}

} // namespace HIS_LOCAL
} // namespace

class TestResultsDialogTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // With an emptied translator the texts appear as their keys, which is why the tests
        // compare with strings such as No_date.
        Translator::instance().clear();
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1500, 900);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        // The window goes first, together with the dialogs it owns, and settle() lets pending
        // deletions run while the server fixture is still up.
        window_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // The dialog is looked up right after the call, which works because a QCoro task runs at once
    // up to its first suspension. The result of the wait is dropped on purpose: a load that never
    // ends shows in the assertions that follow. Null means that no dialog appeared.
    TestResultsDialog* open(std::optional<std::string> type = std::nullopt) {
        shown_.emplace(showTestResults(window_.get(), "p1", std::move(type)));
        auto* dialog = HIS_LOCAL::shown<TestResultsDialog>("testResultsDialog");
        if (dialog) (void)his::test::waitFor([&] { return !dialog->holder().loading(); });
        test::settle();
        return dialog;
    }

    std::unique_ptr<QMainWindow> window_;
    // Holds the running task of the dialog, which is not awaited, so the test can go on working
    // with the open dialog.
    std::optional<QCoro::Task<void>> shown_;
    test::RecordingPopupPort popups;
};

TEST_F(TestResultsDialogTest, TheMatrixShowsOneRowPerAnalysisAndOneColumnPerDateWithTheMarks) {
    stub->on("GET", HIS_LOCAL::kMatrixPath, StubReply::json(HIS_LOCAL::reply()));
    TestResultsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Results Review");
    // The body takes four fifths of the parent's width, for example 1200 of 1500.
    EXPECT_EQ(dialog->bodyWidth(), int(window_->width() * 0.8));
    QTableView* table = dialog->table();
    ASSERT_EQ(table->model()->rowCount(), 3);
    // Name, unit and reference, then the three distinct dates, then the column for undated
    // results.
    ASSERT_EQ(table->model()->columnCount(), 3 + 3 + 1);
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), "Шинжилгээ");
    EXPECT_EQ(table->model()->headerData(3, Qt::Horizontal).toString(), "2026.03.03 09:15");
    EXPECT_EQ(table->model()->headerData(5, Qt::Horizontal).toString(), "2026.03.05 09:15");
    EXPECT_EQ(HIS_LOCAL::cell(table, 0, 0), "Глюкоз");
    EXPECT_EQ(HIS_LOCAL::cell(table, 0, 1), "mmol/L");
    EXPECT_EQ(HIS_LOCAL::cell(table, 0, 2), "3.9-6.1");
    EXPECT_EQ(HIS_LOCAL::cell(table, 0, 3), "5.2");
    // The flag is appended to the result after a blank, while 5.2 with its empty flag stands
    // alone.
    EXPECT_EQ(HIS_LOCAL::cell(table, 0, 5), "6 H");
    EXPECT_EQ(table->model()->index(0, 5).data(Qt::ForegroundRole).value<QColor>(),
              QColor::fromRgba(theme::patientCard::resultHigh));
    // Haemoglobin was confirmed on 4 March, the second date, hence model column 4; its cells for
    // other days stay empty.
    EXPECT_EQ(HIS_LOCAL::cell(table, 1, 4), "98 L");
    EXPECT_EQ(table->model()->index(1, 4).data(Qt::ForegroundRole).value<QColor>(),
              QColor::fromRgba(theme::patientCard::resultLow));
    EXPECT_EQ(HIS_LOCAL::cell(table, 1, 3), "");
    // The undated result in the last, "no date" column.
    EXPECT_EQ(table->model()->headerData(6, Qt::Horizontal).toString(), "No_date");
    EXPECT_EQ(HIS_LOCAL::cell(table, 2, 0), "Кали");
    EXPECT_EQ(HIS_LOCAL::cell(table, 2, 6), "4");
    EXPECT_EQ(HIS_LOCAL::cell(table, 0, 6), "");

    const auto chips = dialog->typeChips();
    // One chip per type although three analyses came in, and none is checked when the dialog opens
    // without a type.
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->text(), "Biochemistry");
    EXPECT_FALSE(chips[0]->isChecked());
}

// The dates and the results are one grid: scrolled sideways, each date stays over its results.
TEST_F(TestResultsDialogTest, TheDatesAndTheResultsStayAlignedAfterScrolling) {
    stub->on("GET", HIS_LOCAL::kMatrixPath, StubReply::json(HIS_LOCAL::reply()));
    TestResultsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    QTableView* table = dialog->table();
    // Seven columns of 100 need 700 pixels, more than the 420 given, so there is something to
    // scroll.
    table->setFixedWidth(420);
    for (int c = 0; c < table->model()->columnCount(); ++c) table->setColumnWidth(c, 100);
    // The range of the scroll bar follows the new sizes only after the layout has run, so its
    // maximum is read after this.
    test::settle();
    table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
    test::settle();
    // Without a real offset the comparison below would hold trivially.
    ASSERT_GT(table->horizontalScrollBar()->value(), 0);
    // Both positions are in viewport coordinates and can be compared directly. The loop starts at
    // 3, the first date column.
    for (int c = 3; c < table->model()->columnCount(); ++c)
        EXPECT_EQ(table->horizontalHeader()->sectionViewportPosition(c), table->visualRect(table->model()->index(0, c)).x())
            << c;
}

TEST_F(TestResultsDialogTest, ATypeChipRegroupsWithoutARequestAndKeepsEveryType) {
    stub->on("GET", HIS_LOCAL::kMatrixPath, StubReply::json(HIS_LOCAL::reply()));
    TestResultsDialog* dialog = open(std::string("blood"));
    ASSERT_NE(dialog, nullptr);
    // The reply still holds all five results, so the narrowing to haemoglobin happens in the
    // dialog. Opened with a type, it offers just that type's chip at first.
    ASSERT_EQ(dialog->table()->model()->rowCount(), 1);
    ASSERT_EQ(dialog->typeChips().size(), 1);
    EXPECT_TRUE(dialog->typeChips()[0]->isChecked());

    QTest::mouseClick(dialog->typeChips()[0], Qt::LeftButton);  // the chosen type again: every type
    ASSERT_TRUE(his::test::waitFor([&] { return dialog->table()->model()->rowCount() == 3; }));
    test::settle();
    ASSERT_EQ(dialog->typeChips().size(), 2);
    // Looked up by its name, made of a prefix and the type id, so the test does not depend on the
    // position of the chip.
    QTest::mouseClick(dialog->findChild<QPushButton*>("labTypeChip:bio"), Qt::LeftButton);
    // Glucose and the undated potassium.
    ASSERT_TRUE(his::test::waitFor([&] { return dialog->table()->model()->rowCount() == 2; }));
    test::settle();
    EXPECT_EQ(dialog->typeChips().size(), 2);
    EXPECT_TRUE(dialog->findChild<QPushButton*>("labTypeChip:bio")->isChecked());
    // The type changes were answered from the results already held; the one request is from
    // opening.
    EXPECT_EQ(stub->requestsTo("GET", HIS_LOCAL::kMatrixPath).size(), 1u);
}

TEST_F(TestResultsDialogTest, AFailedFetchShowsTheMessageAndAnEmptyMatrix) {
    // The server's message is empty on purpose, so the popup has to show the dialog's own text.
    stub->on("GET", HIS_LOCAL::kMatrixPath, StubReply::json(R"({"message":""})", 500));
    TestResultsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->table()->model()->rowCount(), 0);
    EXPECT_FALSE(dialog->isLoading());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Failed to fetch lab results.");
}

TEST_F(TestResultsDialogTest, AnAnalysisOpensItsTrendOfTheNumericResults) {
    stub->on("GET", HIS_LOCAL::kMatrixPath, StubReply::json(HIS_LOCAL::reply()));
    TestResultsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->openRow(0);
    TestResultGraphDialog* graph = nullptr;
    // The lambda assigns and tests in one step: graph stays null until the dialog is visible and
    // is set once the wait succeeds.
    ASSERT_TRUE(his::test::waitFor([&] { return (graph = HIS_LOCAL::shown<TestResultGraphDialog>("testResultGraphDialog")); }));
    EXPECT_EQ(graph->title(), "График үзүүлэлт");
    ASSERT_EQ(graph->chartData().size(), 2u) << "5.2, a word and 6 give two points";
    EXPECT_DOUBLE_EQ(graph->chartData()[0].y, 5.2);
    EXPECT_DOUBLE_EQ(graph->chartData()[1].y, 6);
    auto* card = qobject_cast<GraphCard*>(graph->chartCard());
    ASSERT_NE(card, nullptr);
    // The series is read from the chart itself, to confirm that the two points in chartData() were
    // really drawn.
    const auto series = test::chartOf(card)->series();
    ASSERT_EQ(series.size(), 1);
    auto* line = qobject_cast<QLineSeries*>(series[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->count(), 2);
    EXPECT_FALSE(test::chartOf(card)->axes(Qt::Horizontal).isEmpty());
    auto* axis = qobject_cast<QCategoryAxis*>(test::chartOf(card)->axes(Qt::Horizontal)[0]);
    ASSERT_NE(axis, nullptr) << "the date axis";
    ASSERT_FALSE(axis->categoriesLabels().isEmpty());
    // Labels are full dates in English, in the form of "Tuesday, March 3, 2026". The pattern is
    // anchored at both ends, so extra text such as a time would fail.
    for (const QString& label : axis->categoriesLabels())
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]+day, March [0-9]{1,2}, 2026$")).match(label).hasMatch())
            << label.toStdString();
    EXPECT_EQ(card->model().animationMs(), 1500);
    EXPECT_LT(line->at(0).x(), line->at(1).x()) << "points placed by their dates";
    QTableView* table = graph->table();
    // The list below the chart keeps the result in words that the chart leaves out, hence three
    // rows against two points.
    ASSERT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(HIS_LOCAL::cell(table, 0, 1), "03/03/2026");
    EXPECT_EQ(HIS_LOCAL::cell(table, 2, 2), "6 H");
}

// The header line and the grid: the analysis over 2 shares, the dates in columns of 100 px or their
// heading's width, the unit and the reference range after them; the marks follow the flagged results.
TEST_F(TestResultsDialogTest, TheMatrixIsLaidOutInSharesWithTheDatesBetween) {
    stub->on("GET", HIS_LOCAL::kMatrixPath, StubReply::json(HIS_LOCAL::reply()));
    TestResultsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    QTableView* table = dialog->table();
    QHeaderView* header = table->horizontalHeader();
    // With seven columns this is 6, so the unit is expected at position 5, the reference at 6 and
    // the first date at 1, right after the name.
    const int last = table->model()->columnCount() - 1;
    EXPECT_EQ(header->visualIndex(0), 0);
    EXPECT_EQ(header->visualIndex(1), last - 1) << "the unit after the dates";
    EXPECT_EQ(header->visualIndex(2), last) << "then the reference range";
    EXPECT_EQ(header->visualIndex(3), 1);
    // Each column its share or its date width, widened where its heading needs more.
    const int share = table->viewport()->width() / 9;
    const int least[] = {2 * share, share, share};
    for (int c = 0; c <= last; ++c) {
        const int given = c < 3 ? least[c] : TestResultsDialog::kDateColumnWidth;
        // The wider of the planned width and the heading's own need wins, so a long heading is not
        // cut.
        EXPECT_EQ(table->columnWidth(c), std::max(given, header->sectionSizeHint(c))) << c;
    }
    // The positions and widths checked above are set by the dialog; the user can neither drag a
    // column nor resize a date.
    EXPECT_FALSE(header->sectionsMovable());
    EXPECT_EQ(header->sectionResizeMode(3), QHeaderView::Fixed);
    EXPECT_TRUE(table->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // "H" carries the red upward mark, "L" the green downward one, an unflagged result none.
    EXPECT_FALSE(table->model()->index(0, 5).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(table->model()->index(1, 4).data(Qt::DecorationRole).value<QIcon>().isNull());
    // Column 3 holds 5.2, whose flag is empty.
    EXPECT_TRUE(table->model()->index(0, 3).data(Qt::DecorationRole).value<QIcon>().isNull());
}

TEST_F(TestResultsDialogTest, TheGraphBoxListsEveryResultAndChartsTheNumericOnes) {
    stub->on("GET", HIS_LOCAL::kMatrixPath, StubReply::json(HIS_LOCAL::reply()));
    TestResultsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->openRow(0);
    TestResultGraphDialog* graph = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] { return (graph = HIS_LOCAL::shown<TestResultGraphDialog>("testResultGraphDialog")); }));
    // The sizes below are final only after the new dialog has been laid out.
    test::settle();
    EXPECT_EQ(graph->bodyWidth(), TestResultGraphDialog::kWidth);
    EXPECT_EQ(graph->scrollArea()->height(), TestResultGraphDialog::kHeight);
    EXPECT_EQ(graph->chartCard()->height(), TestResultGraphDialog::kChartHeight);
    QTableView* list = graph->table();
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "Ward");
    EXPECT_EQ(HIS_LOCAL::cell(list, 0, 0), "") << "the ward cell stays empty";
    // Row 2 is the result of 5 March, the last of the three, and column 2 holds its value.
    EXPECT_FALSE(list->model()->index(2, 2).data(Qt::DecorationRole).value<QIcon>().isNull()) << "the H mark";
    auto* card = qobject_cast<GraphCard*>(graph->chartCard());
    ASSERT_NE(card, nullptr);
    // value(0) gives null for an empty list, so a chart without a series fails at the assertion
    // below and not at the access.
    auto* line = qobject_cast<QLineSeries*>(test::chartOf(card)->series().value(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->color(), QColor::fromRgba(theme::patientCard::resultTrend));
    EXPECT_FALSE(test::chartOf(card)->legend()->isVisible());
}

// A point needs both a number and a date. The first result has a date but no number, the second a
// number but no date, so neither is charted.
TEST_F(TestResultsDialogTest, ResultsInWordsOnlyGiveAnEmptyChart) {
    LabResultSimple word;
    word.result = "hemolysed";
    word.confirmedDate = DateTime::parseIso("2026-03-04T09:15:00");
    LabResultSimple undated;
    undated.result = "5";
    // Lives on the stack although the window is its parent: it is destroyed at the end of the test
    // body, before TearDown deletes the window, so it is not deleted twice.
    TestResultGraphDialog graph(window_.get(), QStringLiteral("График үзүүлэлт"), {word, undated});
    EXPECT_TRUE(graph.chartData().empty());
    EXPECT_EQ(graph.table()->model()->rowCount(), 2) << "both stay in the list";
}

} // namespace his
