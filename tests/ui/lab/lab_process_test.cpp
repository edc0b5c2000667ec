// The specimen reception on the stub: the scan field, the detail panel, the barcode change
// dialog, the splitter's limits, the step cells and the label print.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/workstation_keys.h"
#include "core/lab/sample_reception.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/pdf_reader.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/lab/print_barcode_dialog.h"
#include "ui/common/print/print_service.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/lab/barcode_listener_input.h"
#include "ui/lab/change_barcode_dialog.h"
#include "ui/lab/lab_process.h"
#include "ui/lab/lab_process_detail.h"
#include "ui/lab/lab_process_table.h"
#include "ui/lab/lab_status_column.h"
#include "ui/lab/widget_width_resizer.h"

using namespace his;
using namespace his::print;
using his::test::StubReply;

namespace {

// Runs the real LabProcess screen against a stubbed server and checks what a user would see. SetUp
// registers the replies, shows the window and waits for the first search, so a test starts with
// two rows in the grid and one search already recorded. Tests then type, click or call the
// screen's parts and read back the grid, the detail panel, the popups and the recorded requests.
// Registering a reply again for the same path replaces the earlier one, which is how a test
// changes the server's behaviour midway. The helpers reach everything through the screen pointer
// that SetUp fills.
constexpr const char* kSearch = "/laboratory/specimen/search";
// The two rows differ on purpose: s1 has a status and one process step, s2 has neither, so filled
// and empty cells can be compared within one page.
constexpr const char* kDayPage =
    R"({"data":[{"id":"s1","barcode":"B1","statusId":"$collected","status":{"id":"$collected","nameMn":"Сорьц авсан"},)"
    R"("processes":[{"type":"$collected","userId":"u1","note":"cold","dateCreated":"2026-03-04T08:15:00"}]},)"
    R"({"id":"s2","barcode":"B2"}],"totalCount":2,"totalPage":1})";

class LabProcessTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;

    // The replies are registered before the screen is built because it starts its first search by
    // itself. A failed ASSERT here makes the test body not run, so tests may rely on the two rows
    // being present.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kDayPage));
        // Resolves the step's user id: u1 in the day page becomes "Bold" in the collector column.
        stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"practitioners":{"u1":{"fullName":"Bold"}}})"));
        stub->on("GET", "/laboratory/specimen/detail/s1", StubReply::json(R"({"data":[{"code":"GLU","nameMn":"Глюкоз"}]})"));
        stub->on("GET", "/laboratory/specimen/detail/s2", StubReply::json(R"({"data":[]})"));
        showWindow(QSize(1400, 900));
        screen = new LabProcess(window_.get());
        // The main window takes ownership of its central widget, so the screen pointer must not be
        // deleted by a test.
        window_->setCentralWidget(screen);
        test::settle();
        ASSERT_TRUE(test::waitFor([&] { return grid() && grid()->model().rowCount() == 2 && !screen->reception().list().isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // Null as long as the screen has no table. The waits test for that before reading the model;
    // the other helpers expect the grid to be there.
    AppTable* grid() const { return screen->table() ? screen->table()->table() : nullptr; }
    // Looks a column up by its label, so the tests survive a change in column order. Gives -1 when
    // no column has the label.
    int columnOf(const char* label) const {
        for (int c = 0; c < grid()->model().columnCount(); ++c)
            if (grid()->model().column(c).label == label) return c;
        return -1;
    }
    QString cell(int row, const char* label) const {
        return grid()->model().data(grid()->model().index(row, columnOf(label)), Qt::DisplayRole).toString();
    }
    // Clicks the Barcode cell because the action columns hold widgets of their own that would take
    // the click. Scrolling comes first, since visualRect is in viewport coordinates and a cell
    // outside the view could not be hit.
    void tapRow(int row) {
        QTableView* view = grid()->view();
        const QModelIndex at = grid()->model().index(row, columnOf("Barcode"));
        view->scrollTo(at);
        test::settle();
        const QRect r = view->visualRect(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        test::settle();
    }
    // Acts like a hand scanner: the code's characters, then Return. The field is not cleared, so a
    // second scan depends on the screen having selected the previous text.
    void scan(const QString& code) {
        QLineEdit* field = screen->scanField();
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // In the order of the requests; element 0 is the search made during SetUp.
    std::vector<std::string> searchBodies() const {
        std::vector<std::string> out;
        for (const auto& r : stub->requestsTo("POST", kSearch)) out.push_back(r.body);
        return out;
    }
    // Only a visible dialog counts, so one that is closed but not yet deleted gives nullptr, just
    // like no dialog at all.
    static ChangeBarcodeDialog* barcodeDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ChangeBarcodeDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }

    LabProcess* screen = nullptr;
};

TEST_F(LabProcessTest, TwoScansInARowSubmitOnlyTheSecondCode) {
    // A body with a "barcode" filter is a scan and gets the single row s2; other searches still
    // get the day page.
    stub->on("POST", kSearch, [](const test::RecordedRequest& r) {
        return r.body.find("\"barcode\"") != std::string::npos ? StubReply::json(R"({"data":[{"id":"s2","barcode":"B2"}]})")
                                                              : StubReply::json(kDayPage);
    });
    scan(QStringLiteral("B1"));
    ASSERT_TRUE(waitForReplies());
    scan(QStringLiteral("B2"));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto bodies = searchBodies();
    // One search from SetUp plus one for each of the two scans.
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_NE(bodies[1].find("\"value\":\"B1\""), std::string::npos);
    // The quotes are part of the searched text. If the second scan were appended to the first, the
    // value would be "B1B2" and this would not match.
    EXPECT_NE(bodies[2].find("\"value\":\"B2\""), std::string::npos) << bodies[2];
    EXPECT_TRUE(screen->scanField()->hasFocus());
    EXPECT_EQ(screen->scanField()->selectedText(), QStringLiteral("B2"));
    ASSERT_TRUE(screen->detailTable());
    EXPECT_EQ(screen->detailTable()->specimenId(), "s2");
    // Both scans are answered with s2, so a detail request for each scan would make this 2.
    EXPECT_EQ(stub->requestsTo("GET", "/laboratory/specimen/detail/s2").size(), 1u);
}

// A row works as a toggle: tapping row 0 opens s1, tapping row 1 switches to s2, and tapping row 1
// again closes the panel. The panel's own action button is the second way to close it.
TEST_F(LabProcessTest, TappingRowsOpensSwitchesAndClosesThePanel) {
    EXPECT_FALSE(screen->resizer()->handle()->isVisible());
    tapRow(0);
    ASSERT_TRUE(screen->detailTable());
    EXPECT_TRUE(screen->resizer()->handle()->isVisible());
    ASSERT_TRUE(test::waitFor([&] { return screen->detailTable()->details().size() == 1u; }, 3000));
    // The text ends in the total, and the leading space keeps a total such as 11 from passing for
    // 1.
    EXPECT_TRUE(screen->detailTable()->table()->pagination()->rangeText().endsWith(QLatin1String(" 1")))
        << screen->detailTable()->table()->pagination()->rangeText().toStdString();
    tapRow(1);
    EXPECT_EQ(screen->detailTable()->specimenId(), "s2");
    tapRow(1);
    EXPECT_FALSE(screen->detailTable());
    EXPECT_FALSE(screen->resizer()->detailChild());
    tapRow(0);
    QWidget* cancel = screen->detailTable()->table()->findChild<QWidget*>("appTableAction");
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    test::settle();
    // Closing has to clear two places, the selected specimen and the splitter's child; checking
    // only one could miss a panel left behind.
    EXPECT_FALSE(screen->reception().selectedSpecimen());
    EXPECT_FALSE(screen->resizer()->detailChild());
}

// The status chip shows the status through the laboratory's vocabulary in the interface
// language (the upper-cased id's label), coloured by its Mongolian name; a status the vocabulary
// lacks shows its Mongolian name in title case, never in capitals.
TEST_F(LabProcessTest, TheStatusChipIsTheVocabularysLabelInTheInterfaceLanguage) {
    const QModelIndex index = grid()->model().index(0, columnOf("Status"));
    // The chip is a widget laid over the cell, so its text is read from the label inside the index
    // widget and not from the model.
    auto* chip = grid()->view()->indexWidget(index) ? grid()->view()->indexWidget(index)->findChild<QLabel*>() : nullptr;
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), QStringLiteral("Collected"));
    // The cases separate text from colour. "захиалсан" gives the same colour in either letter
    // case, "хийсэн" sets the colour although the id supplies the label "Received", and a status
    // without an id is still coloured by its name. The unknown name gets a default-constructed,
    // invalid QColor.
    struct Case {
        const char* json;
        const char* language;
        QString text;
        QColor colour;
    } cases[] = {
        {R"({"id":"$ordered","nameMn":"захиалсан"})", "en", QStringLiteral("Ordered"), QColor::fromRgba(0xFF2F454B)},
        {R"({"id":"$ordered","nameMn":"ЗАХИАЛСАН"})", "mn", QStringLiteral("Захиалсан"), QColor::fromRgba(0xFF2F454B)},
        {R"({"id":"$received","nameMn":"хийсэн"})", "en", QStringLiteral("Received"), QColor::fromRgba(0xFF006A60)},
        {R"({"id":"$other","nameMn":"ШИНЭ ТӨЛӨВ"})", "en", QStringLiteral("Шинэ Төлөв"), QColor()},
        {R"({"nameMn":"баталгаажсан"})", "en", QStringLiteral("Баталгаажсан"), QColor::fromRgba(0xFF00C70D)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Translator::instance().setLanguage(QString::fromLatin1(c.language));
        // Done after the language is set, so that the tables read below belong to this case's
        // language.
        resetStatusTables();
        const Type status = Type::fromJson(Json::parse(c.json));
        EXPECT_EQ(labStatusText(status), c.text);
        EXPECT_EQ(labStatusColour(status), c.colour);
    }
    // The translator is one shared instance, so the language is put back for whatever runs next.
    Translator::instance().setLanguage("en");
    resetStatusTables();
}

TEST_F(LabProcessTest, StepCellsStatusChipAndTheSplittersLimits) {
    // The first three values come from s1's single process step: its user, its date shown to the
    // minute, and its note. s2 has no steps, so the same cells are empty.
    EXPECT_EQ(cell(0, "Specimen_collector"), "Bold");
    EXPECT_EQ(cell(0, "Collected_date"), "2026-03-04 08:15");
    EXPECT_EQ(cell(0, "Description"), "cold");
    for (const char* label : {"Specimen_collector", "Collected_date", "Description"}) EXPECT_EQ(cell(1, label), "") << label;
    // The column's underlying value is the Mongolian name in lower case, "Сорьц авсан" becoming
    // "сорьц авсан", while the chip over it shows the translated label.
    EXPECT_EQ(grid()->model().valueAt(0, columnOf("Status")), "сорьц авсан");

    tapRow(0);
    test::settle();
    WidgetWidthResizer* r = screen->resizer();
    // 420 is 30 % of the 1400 wide window. It is waited for because the width is not certain to be
    // reached as soon as the panel opens.
    ASSERT_TRUE(test::waitFor([&] { return r->listWidth() == 420; }, 2000)) << r->listWidth();
    // The argument is a change, not a width: 420 + 840 would give 1260. A change that reaches the
    // limit is dropped whole, so the list stays at 420 and is not pushed to the nearest allowed
    // width.
    r->onUpdateListWidth(1260 - 420);  // 90 % of 1400
    EXPECT_EQ(r->listWidth(), 420);
    // 420 - 320 would give 100, which is too narrow and is likewise dropped.
    r->onUpdateListWidth(100 - 420);
    EXPECT_EQ(r->listWidth(), 420);
    // 420 - 200 gives 220, which lies within the limits and is taken.
    r->onUpdateListWidth(-200);
    EXPECT_EQ(r->listWidth(), 220);
}

TEST_F(LabProcessTest, ABarcodeChangeNeedsTextAndShowsTheNewCodeWithoutASearch) {
    tapRow(0);
    // Held by value, so it keeps the old barcode when the list takes the new one.
    const Specimen first = screen->reception().list().specimens()[0];
    (void)screen->table()->onChange(first);
    test::settle();
    ChangeBarcodeDialog* dialog = barcodeDialog();
    ASSERT_TRUE(dialog);
    // The same button serves all three attempts, which works only because the dialog stays open
    // until the server accepts the change.
    QWidget* yes = dialog->findChild<QWidget*>("popupConfirm");
    QTest::mouseClick(yes, Qt::LeftButton);
    test::settle();
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Please_enter_barcode");
    EXPECT_TRUE(stub->requestsTo("POST", "/laboratory/specimen/change-barcode").empty());

    // Emptied so that the next popup is again element 0.
    popups.shown.clear();
    stub->on("POST", "/laboratory/specimen/change-barcode", StubReply::json(R"({"message":"Taken"})", 400));
    QTest::keyClicks(dialog->barcodeEdit(), QStringLiteral("NEW-1"));
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Failed") << "the server's message is not shown";
    // After a refusal the very same dialog is still open with the typed code in it, so the next
    // click retries without typing again.
    ASSERT_EQ(barcodeDialog(), dialog);
    EXPECT_EQ(dialog->barcodeEdit()->text(), "NEW-1");

    stub->on("POST", "/laboratory/specimen/change-barcode", StubReply::json(R"({})"));
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto sent = stub->requestsTo("POST", "/laboratory/specimen/change-barcode");
    // The refused attempt and the accepted one; the click on the empty field sent nothing.
    ASSERT_EQ(sent.size(), 2u);
    // Comparing parsed JSON makes the order of the keys irrelevant.
    EXPECT_EQ(Json::parse(sent[1].body), Json::parse(R"({"specimendId":"s1","barcode":"NEW-1"})"));
    EXPECT_FALSE(barcodeDialog());
    ASSERT_TRUE(test::waitFor([&] { return grid() && grid()->model().rowCount() == 2; }, 2000));
    EXPECT_EQ(cell(0, "Barcode"), "NEW-1");
    // The one search is SetUp's, so the new code in the grid was put there locally.
    EXPECT_EQ(searchBodies().size(), 1u) << "no new search";
    EXPECT_TRUE(screen->detailTable()) << "the panel stays open";
}

TEST_F(LabProcessTest, ARowWithoutIdOffersOnlyThePrint) {
    Specimen unnamed;
    unnamed.barcode = "B9";
    // Placed straight into the list, because neither row of the day page lacks an id.
    screen->reception().list().setSpecimen({unnamed});
    test::settle();
    ASSERT_EQ(grid()->model().rowCount(), 1);
    const auto button = [&](const char* label) {
        return grid()->view()->indexWidget(grid()->model().index(0, columnOf(label)));
    };
    for (const char* label : {"Receive", "Barcode_change", "Add_description"}) {
        ASSERT_TRUE(button(label)) << label;
        EXPECT_FALSE(button(label)->isEnabled()) << label;
    }
    EXPECT_TRUE(button("Barcode_print")->isEnabled());
}

TEST_F(LabProcessTest, AScansReceiveShowsOnlyTheLoaderUntilItsReply) {
    // With automatic receiving switched on, a scan that finds a specimen goes on to send the
    // receive request.
    prefs().setUserLocalConfig(Json{{workstation::processAutoReceive.key, true}});
    stub->on("POST", kSearch, [](const test::RecordedRequest& r) {
        return r.body.find("\"barcode\"") != std::string::npos ? StubReply::json(R"({"data":[{"id":"s2"}]})")
                                                                : StubReply::json(kDayPage);
    });
    StubReply slow = StubReply::json(R"({})");
    // The delay keeps the reply away long enough for the loader, page 0 of the stack, to be
    // observed before page 1 returns.
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", "/laboratory/specimen/collect-receive-multiple", slow);
    scan(QStringLiteral("B2"));
    ASSERT_TRUE(test::waitFor([&] { return screen->body()->currentIndex() == 0; }, 3000));
    ASSERT_TRUE(test::waitFor([&] { return screen->body()->currentIndex() == 1; }, 3000));
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Successfully_received");
    // Unlike a scan without automatic receiving, this one leaves the detail panel closed.
    EXPECT_FALSE(screen->detailTable());
}

TEST_F(LabProcessTest, APrintedLabelDecodesBackToTheBarcode) {
    QTemporaryDir jobs;
    // Writes print jobs as files into the temporary folder, which is removed when the test ends,
    // so the PDF must be read before then.
    auto folder = std::make_shared<FolderPrintService>(jobs.path());
    installPrintService(folder);
    (void)screen->table()->barcodeShow(QStringLiteral("B1-2026"));
    test::settle();
    PrintBarcodeDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<PrintBarcodeDialog*>(w); d && d->isVisible()) dialog = d;
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->findChild<QWidget*>("printBarcodePrint"), Qt::LeftButton);
    // Printing finishes after the click returns; the file list is read only once the job has been
    // counted.
    ASSERT_TRUE(test::waitFor([&] { return folder->jobsSeen() == 1; }, 5000));
    QFile file(folder->written().front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const test::PdfFile pdf(file.readAll());
    EXPECT_EQ(pdf.pages(), 1);
    // Decoding the bars from the finished page proves that the label can be scanned, which a check
    // of the printed text would not.
    EXPECT_EQ(pdf.barcodes(1), QStringLiteral("B1-2026"));
    // The print service is installed globally, so it is taken out again before its folder
    // disappears.
    installPrintService(nullptr);
}

} // namespace
