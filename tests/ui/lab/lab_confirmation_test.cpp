// The result confirmation screen on the stub: the bare tiles and their dialog, the matrix switch,
// the matrix's cells, marks, counters, sort and the long press on a patient, the result area
// following the window and the sidebar, and a picture of the matrix.
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/delay_timer.h"
#include "support/dialog_window_fixture.h"
#include "support/narrow_frame.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/lab/lab_confirm_detail_dialog.h"
#include "ui/lab/lab_confirm_matrix_screen.h"
#include "ui/lab/lab_confirmation.h"
#include "ui/lab/lab_visit_patient_list_tile.h"
#include "ui/lab/test_results_dialog.h"

using namespace his;
using his::test::StubReply;

namespace lab_confirmation_test {

constexpr const char* kVisits = "/laboratory/visits/search";
constexpr const char* kLines = "/laboratory/visits/analyses_types";
// Only v1 and v2 have a patient. v3 has none, so its row has no name, no code and no patient id.
constexpr const char* kVisitPage = R"({"data":[
  {"id":"v1","patient":{"id":"p1","firstName":"Saraa","lastName":"Dorj","nationalityId":"УБ99010112","code":"PX-17"}},
  {"id":"v2","patient":{"id":"p2","firstName":"Bold","lastName":"Bat","code":"QY-09"}},
  {"id":"v3"}],"totalCount":3,"totalPage":1})";
// Gives two columns, "Глюкоз" and "Натри", over three visits. v1 has a line in both, v2 only in
// the first and v3 only in the second, which leaves one empty cell in each column. The lines a1
// and c1 are confirmed, a3 is a retest, and b1 has a status that takes no mark.
constexpr const char* kLineAnswer = R"([
  {"visitId":"v1","data":[
    {"id":"a1","nameMn":"Глюкоз","result":"10","flag":"H","reference":"3.9-6.1","status":{"nameMn":"баталгаажсан"}},
    {"id":"a3","nameMn":"Натри","result":"140","flag":"L","status":{"nameMn":"давтан шинжилгээ"}}]},
  {"visitId":"v2","data":[
    {"id":"b1","nameMn":"Глюкоз","result":"9","status":{"nameMn":"хийсэн"}}]},
  {"visitId":"v3","data":[{"id":"c1","nameMn":"Натри","result":"7","status":{"nameMn":"баталгаажсан"}}]}])";

// Finds an open dialog by its class, as the screen hands out no pointer to it. Hidden ones are
// passed over; null means none is open.
template <typename T> T* shownTop() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

// Shows the screen with its three tiles loaded; the matrix stays off until a test calls
// matrixOn(). The helpers look up cells and rows anew on each call, because a change of marks,
// sort or search can build the matrix again and leave older pointers dangling.
class LabConfirmationTest : public test::DialogWindowFixture {
protected:
    // Time for the screen's delays moves only when a test calls advance(), so the search delay and
    // the long press need no real waiting.
    ManualTimers timers;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    LabConfirmation* screen = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("POST", kVisits, StubReply::json(kVisitPage));
        stub->on("POST", kLines, StubReply::json(kLineAnswer));
        stub->on("GET", "/laboratory/visits/analyzes/v1", StubReply::json(R"({"data":[]})"));
        showWindow(QSize(1400, 900));
        screen = new LabConfirmation(window_.get());
        window_->setCentralWidget(screen);
        ASSERT_TRUE(test::waitFor([&] { return screen->tiles().size() == 3; }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // The lines are requested only now, so the two columns appear once their answer is in. A
    // failed wait ends this helper but not the test that called it.
    void matrixOn() {
        QTest::mouseClick(screen->matrixSwitch(), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return matrix()->columnNames().size() == 2; }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    LabConfirmMatrixScreen* matrix() const { return screen->matrix(); }
    // The row is the position on screen, not the visit: after a sort or a search the same number
    // can mean another patient. A row that does not exist throws from at().
    LabConfirmMatrixCell* cell(const char* name, std::size_t row) const { return matrix()->cells(name).at(row); }
    // Aims at the tile drawn inside the cell, which may be smaller than the widget itself.
    void tapCell(const char* name, std::size_t row) {
        LabConfirmMatrixCell* c = cell(name, row);
        QTest::mouseClick(c, Qt::LeftButton, {}, c->tileRect().center());
        test::settle();
    }
    void tapRow(std::size_t row) {
        QTest::mouseClick(matrix()->patientRows().at(row), Qt::LeftButton);
        test::settle();
    }
    bool counterShown(LabMarkCounter* counter) const { return counter->isVisible(); }
};

TEST_F(LabConfirmationTest, BareTilesOpenTheDetailDialogAndTheSwitchBringsTheMatrix) {
    EXPECT_TRUE(screen->tiles()[0]->chips().empty()) << "no order groups";
    EXPECT_EQ(screen->body()->currentIndex(), 0);
    EXPECT_FALSE(counterShown(screen->confirmedCounter()));
    // The lines are not fetched for the tiles, only when the matrix is first shown.
    EXPECT_TRUE(stub->requestsTo("POST", kLines).empty());
    QTest::mouseClick(screen->tiles()[0], Qt::LeftButton);
    test::settle();
    auto* dialog = shownTop<LabConfirmDetailDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->visit().id, "v1");
    dialog->leave();
    test::settle();
    EXPECT_EQ(stub->requestsTo("POST", kVisits).size(), 1u) << "nothing reloads when the dialog closes";

    matrixOn();
    EXPECT_TRUE(screen->provider().viewByMatrix());
    EXPECT_EQ(screen->body()->currentWidget(), matrix());
    EXPECT_EQ(matrix()->columnNames(), (std::vector<std::string>{"Глюкоз", "Натри"}));
    ASSERT_EQ(matrix()->patientRows().size(), 3u);
    // The text in the row is checked by its ending only, since the name may be shortened to fit
    // the column; the tooltip has it in full.
    EXPECT_TRUE(matrix()->patientRows()[0]->shownText().endsWith(QStringLiteral(" (PX-17)")));
    EXPECT_EQ(matrix()->patientRows()[0]->toolTip(), QStringLiteral("Saraa Dorj (PX-17)"));
    // Counts the lines of the column, not the patients: v1 and v3 have one, v2 has none.
    EXPECT_EQ(matrix()->footer("Натри")->text(), QStringLiteral("Total: 2"));

    // Line a1 has flag H and the confirmed status, hence the arrow up. Next to it a3 has flag L
    // and a retest status, so its arrow points down and it is not confirmed.
    LabConfirmMatrixCell* high = cell("Глюкоз", 0);
    EXPECT_TRUE(high->confirmed());
    EXPECT_TRUE(high->highResult());
    EXPECT_EQ(high->arrow(), LabConfirmMatrixCell::Arrow::up);
    EXPECT_EQ(high->resultText(), QStringLiteral("10"));
    EXPECT_FALSE(high->toolTip().isEmpty());
    EXPECT_EQ(cell("Натри", 0)->arrow(), LabConfirmMatrixCell::Arrow::down);
    EXPECT_FALSE(cell("Натри", 0)->confirmed());
    EXPECT_FALSE(cell("Натри", 1)->hasLine());
    EXPECT_TRUE(cell("Натри", 1)->toolTip().isEmpty());
    // The result area takes the width the patient column leaves.
    EXPECT_EQ(matrix()->resultArea()->width(), matrix()->box()->width() - LabConfirmMatrixScreen::kPatientWidth);
}

TEST_F(LabConfirmationTest, CellsRowsAndTheAllBoxMarkAndTheCountersFollow) {
    matrixOn();
    // Neither tap may leave a mark: v2 has no line in this column, and its line in the other one,
    // b1, is neither confirmed nor a retest.
    tapCell("Натри", 1);  // no line
    tapCell("Глюкоз", 1);  // another status
    EXPECT_TRUE(screen->provider().retestKeys().empty() && screen->provider().confirmKeys().empty());
    EXPECT_FALSE(counterShown(screen->confirmedCounter()));
    EXPECT_FALSE(counterShown(screen->retestCounter()));

    // The status decides which mark a tap sets. A confirmed line such as a1 is marked for retest,
    // and a retested one such as a3 for confirmation.
    tapCell("Глюкоз", 0);
    EXPECT_EQ(cell("Глюкоз", 0)->mark(), LabConfirmMatrixCell::Mark::retest);
    EXPECT_TRUE(counterShown(screen->retestCounter()));
    EXPECT_EQ(screen->retestCounter()->count(), 1);
    EXPECT_FALSE(counterShown(screen->confirmedCounter()));
    tapCell("Натри", 0);
    EXPECT_EQ(cell("Натри", 0)->mark(), LabConfirmMatrixCell::Mark::confirm);
    EXPECT_EQ(screen->confirmedCounter()->count(), 1);
    EXPECT_TRUE(counterShown(screen->confirmedCounter()));
    test::settle();
    // The counters appear only with the first mark, when the toolbar is already laid out, so their
    // width is compared with what they ask for.
    for (LabMarkCounter* counter : {screen->confirmedCounter(), screen->retestCounter()}) {
        EXPECT_GE(counter->width(), counter->sizeHint().width()) << "the toolbar does not squeeze its counters";
    }
    QTest::mouseClick(screen->confirmedCounter(), Qt::LeftButton);
    EXPECT_EQ(screen->confirmedCounter()->count(), 1) << "the counters do nothing when pressed";

    // Both cells of the first row are marked at this point, so a tap on the patient clears them.
    // The next tap marks them again, each with the mark its status calls for.
    tapRow(0);
    EXPECT_TRUE(screen->provider().retestKeys().empty());
    EXPECT_TRUE(screen->provider().confirmKeys().empty());
    tapRow(0);
    EXPECT_EQ(screen->provider().retestKeys().size(), 1u);
    EXPECT_EQ(screen->provider().confirmKeys().size(), 1u);

    QCheckBox* all = matrix()->allBox();
    QTest::mouseClick(all, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(screen->provider().retestKeys().empty()) << "with any mark the box clears all";
    EXPECT_FALSE(counterShown(screen->retestCounter()));
    // Fetched again because the click before it changed the marks, and the matrix may have a new
    // box since.
    all = matrix()->allBox();
    QTest::mouseClick(all, Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(matrix()->allBox()->isChecked()) << "the box always shows unticked";
    // Over the whole matrix a1 and c1 are confirmed and get the retest mark, which makes 2; a3
    // gets the confirm mark, which makes 1. Line b1 gets none.
    EXPECT_EQ(screen->retestCounter()->count(), 2);
    EXPECT_EQ(screen->confirmedCounter()->count(), 1);
    EXPECT_EQ(cell("Натри", 2)->mark(), LabConfirmMatrixCell::Mark::retest);

    QTest::mouseClick(screen->matrixSwitch(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(screen->body()->currentIndex(), 0);
    EXPECT_FALSE(counterShown(screen->retestCounter())) << "the counters show only with the matrix";
}

TEST_F(LabConfirmationTest, TheSortIconOrdersRowsAndTheSearchNarrowsThem) {
    matrixOn();
    // Reads the row order from the tooltips, which hold the full names.
    const auto order = [&] {
        std::vector<QString> tips;
        for (auto* row : matrix()->patientRows()) tips.push_back(row->toolTip());
        return tips;
    };
    // Sorts by value, not by letters: as text "10" would come before "9". The order is Bold with
    // 9, Saraa with 10, then v3, which has no such line. Its tooltip is just " ()" as it has no
    // patient.
    QTest::mouseClick(matrix()->sortButton("Глюкоз"), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(order().size(), 3u);
    EXPECT_TRUE(order()[0].startsWith(QStringLiteral("Bold"))) << "9 before 10";
    EXPECT_EQ(order()[2], QStringLiteral(" ()")) << "the visit without the analysis last";
    EXPECT_EQ(cell("Глюкоз", 0)->resultText(), QStringLiteral("9")) << "the cells follow the rows";
    // The second click turns the whole order round, so the visit without a value now comes first
    // instead of staying last.
    QTest::mouseClick(matrix()->sortButton("Глюкоз"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(order()[0], QStringLiteral(" ()"));

    // Small letters have to find the code "QY-09". The search waits for a pause in typing, so the
    // rows change only after the timers are moved on.
    QTest::keyClicks(screen->searchField(), QStringLiteral("qy"));
    timers.advance(std::chrono::milliseconds(500));
    test::settle();
    ASSERT_EQ(matrix()->patientRows().size(), 1u);
    EXPECT_TRUE(matrix()->patientRows()[0]->toolTip().endsWith(QStringLiteral("(QY-09)")));
    EXPECT_EQ(screen->tiles().size(), 3u) << "the tiles always show every visit";
}

TEST_F(LabConfirmationTest, ALongPressOnAPatientWithoutAnIdOpensTheHistoryWithAnEmptyId) {
    matrixOn();
    LabConfirmPatientRow* row = matrix()->patientRows().at(2);
    // Pressed without a release. The release comes after the dialog has closed, so the whole
    // gesture reaches the row.
    QTest::mousePress(row, Qt::LeftButton);
    // The platform's own press-and-hold time is used, as the row opens the history only once that
    // has passed.
    timers.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
    test::settle();
    auto* history = shownTop<TestResultsDialog>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->holder().patientId(), "");
    history->leave();
    test::settle();
    QTest::mouseRelease(row, Qt::LeftButton);
    test::settle();
    // v3 has the confirmed line c1, so a tap on this row would have left a retest mark; an empty
    // set shows that the release did not count as one.
    EXPECT_TRUE(screen->provider().retestKeys().empty()) << "the hold is no tap";
}

// Thirty analyses (2,100 px of columns) at the smallest window, with the sidebar open and folded:
// the window keeps its size however often the matrix is built again; the columns scroll inside
// the result area, whose headings stay inside their columns.
TEST_F(LabConfirmationTest, AWideMatrixScrollsInsideItsAreaAndNeverWidensTheWindow) {
    // The number at the end makes each name different, and so gives each line a column of its own.
    // The names are long on purpose, to force the headings to break and shorten.
    std::string lines;
    for (int i = 0; i < 30; ++i) {
        if (i) lines += ",";
        lines += R"({"id":"w)" + std::to_string(i) + R"(","nameMn":"Гемоглобинометрийн шинжилгээ )" + std::to_string(i) +
                 R"(","result":"1","status":{"nameMn":"баталгаажсан"}})";
    }
    // Takes the place of the answer set in SetUp. The fixture's own screen never turns its matrix
    // on here; the screens built in the loop receive this one.
    stub->on("POST", kLines, StubReply::json(R"([{"visitId":"v1","data":[)" + lines + "]}]"));
    for (const int sideBar : {240, 72}) {
        SCOPED_TRACE(sideBar);
        // A frame of its own for each sidebar width, so that the second round does not inherit
        // sizes from the first.
        auto frame = std::make_unique<QMainWindow>();
        auto* own = new LabConfirmation(frame.get());
        test::placeInNarrowFrame(*frame, own, sideBar);
        ASSERT_TRUE(test::waitFor([&] { return own->tiles().size() == 3; }, 5000));
        QTest::mouseClick(own->matrixSwitch(), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return own->matrix()->columnNames().size() == 30; }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settleLayout(frame.get());
        EXPECT_EQ(frame->size(), test::kSmallestWindow);
        QScrollArea* area = own->matrix()->resultArea();
        EXPECT_GT(area->horizontalScrollBar()->maximum(), 0) << "the columns scroll inside the area";
        // Maps the right edge of the area into the frame: the area itself must end inside the
        // window, and only its content may be wider.
        EXPECT_LE(area->mapTo(frame.get(), QPoint(area->width(), 0)).x(), frame->width());
        for (int round = 0; round < 3; ++round) {
            // The rounds alternate: with no marks the first sets all, the second clears them and
            // the third sets them again.
            own->provider().toggleAll();  // every mark flips: the matrix is built again
            test::settleLayout(frame.get());
            EXPECT_EQ(frame->size(), test::kSmallestWindow) << round;
        }
        // Looked up after the last rebuild, since earlier labels may be gone. A heading has at
        // most two lines, and each has to fit the label's width when measured in its font.
        const auto headings = area->findChildren<QLabel*>(QStringLiteral("labConfirmColumnName"));
        ASSERT_EQ(headings.size(), 30);
        const QFontMetrics metrics(headings[0]->font());
        for (QLabel* heading : headings) {
            const QStringList shown = heading->text().split(u'\n');
            EXPECT_LE(shown.size(), 2);
            for (const QString& line : shown) EXPECT_LE(metrics.horizontalAdvance(line), heading->width()) << line.toStdString();
        }
        // The character is the ellipsis: the name does not fit into two lines and is cut.
        EXPECT_TRUE(headings[0]->text().endsWith(QChar(0x2026))) << headings[0]->text().toStdString();
        // Destroys the frame with its screen before the next one is built.
        frame.reset();
        test::settle();
    }
    ASSERT_TRUE(waitForReplies());
}

TEST_F(LabConfirmationTest, APictureOfTheMatrix) {
    // Sets one mark of each kind, so the picture shows both along with their counters.
    matrixOn();
    tapCell("Глюкоз", 0);
    tapCell("Натри", 0);
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is written only when this variable names a folder; otherwise the test checks
    // just that the window could be drawn.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/lab-confirmation-matrix.png"))); }
}

} // namespace lab_confirmation_test
