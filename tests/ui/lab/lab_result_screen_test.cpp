// The laboratory result view on the stub: the given result, then the loaded one in its place;
// the lines with the server's marks, the analyser, sample and staff lines; the spinner; and the
// printed document.
#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/pdf_reader.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_glyph.h"
#include "ui/lab/lab_result_screen.h"
#include "ui/common/print/print_service.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

using namespace his;
using his::test::StubReply;

namespace lab_result_screen_test {

// Checks the laboratory result view against a stubbed server, from the JSON it receives to its
// labels, line table and printed page. Replies are registered on the stub first, then show()
// builds the screen in the fixture's window. Where a visit id is given, loaded() waits for the
// request and its replies before the widgets are read. Widgets are found by object name, so the
// view must keep those names for these tests to reach them.
constexpr const char* kResult = "/laboratory/visits/result/v1";
constexpr const char* kEntityMap = "/main/app/entity-map";

constexpr const char* kLoaded = R"({"visit":{"id":"v1","saleOrderName":"S0042"},"specimens":[
    {"id":"s1","type":{"nameMn":"Биохими"},"equipment":{"name":"Cobas"},"sample":{"nameMn":"Ийлдэс"},
     "collectedUserId":"u1","collectedDate":"2024-03-05T09:30:00","analyzedUserId":"u2","analyzedDate":"2024-03-05T10:00:00",
     "detail":[{"nameMn":"Глюкоз","result":"7.5","unit":"ммоль/л","reference":"3.9-6.1","flag":"H","panic":"20"},
               {"nameMn":"Кальци","result":"1.9","reference":"2.1-2.6","flag":"L"},
               {"nameMn":"Натри","result":"170","reference":"135-145","flag":"N"}]},
    {"id":"s2","type":{"nameMn":"Шээс"},"detail":[]}]})";

class LabResultScreenTest : public test::DialogWindowFixture {
protected:
    LabResultScreen* screen = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1400, 900));
    }
    // Can be called twice in one test: setCentralWidget takes ownership of the new screen and
    // disposes of the earlier one, so screen must not be kept across calls. Replies have to be on
    // the stub before this runs.
    void show(std::optional<std::string> visitId, std::optional<LabOrderResult> result) {
        screen = new LabResultScreen(std::move(visitId), std::move(result), std::nullopt, window_.get());
        window_->setCentralWidget(screen);
        test::settle();
    }
    // Waits for the GET to be recorded first, because waiting for replies before anything was
    // asked could end too early. The comma expression runs settle() and then yields true, so a
    // failed reply counts as loaded as well.
    bool loaded() {
        return test::waitFor([&] { return !stub->requestsTo("GET", kResult).empty(); }, 5000) && waitForReplies() &&
               (test::settle(), true);
    }
    // Looks the blocks up afresh at each call, since a loaded result replaces the widgets of the
    // given one.
    QList<QWidget*> blocks() const { return screen->content()->findChildren<QWidget*>("labResultSpecimen"); }
    // Takes the first label of that name below the given widget, which must exist. The staff boxes
    // reuse the same label names, so callers pass the box and not the whole block.
    QString textIn(QWidget* in, const char* name) const { return in->findChild<QLabel*>(name)->text(); }
};

TEST_F(LabResultScreenTest, TheLoadedResultReplacesTheGivenOneWithItsLinesMarksAndStaff) {
    stub->on("GET", kResult, StubReply::json(kLoaded));
    // Names u2 alone, so that the collector u1 stays unresolved and the analyser gets a name.
    stub->on("POST", kEntityMap, StubReply::json(R"({"practitioners":{"u2":{"fullName":"Оюун"}}})"));
    show("v1", LabOrderResult::fromJson(Json::parse(R"({"visit":{"id":"v1"},"specimens":[{"id":"g","type":{"nameMn":"Өгсөн"}}]})")));
    ASSERT_EQ(blocks().size(), 1) << "the given result at once";
    ASSERT_TRUE(loaded());
    // Fetched again after the load: one given block has become the two of the payload.
    const auto shown = blocks();
    ASSERT_EQ(shown.size(), 2);
    auto* table = shown[0]->findChild<AppTable*>("labResultLines");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->findChild<QLabel*>("appTableTitle")->text(), QString::fromUtf8("БИОХИМИ")) << "type names read upper-cased";
    AppTableModel& model = table->model();
    ASSERT_EQ(model.rowCount(), 3);
    const QStringList headers{"№", translate("Test"), translate("Result"), translate("Unit"), translate("Reference"), translate("Panic")};
    for (int c = 0; c < headers.size(); ++c) EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]) << c;
    EXPECT_EQ(model.index(0, 1).data().toString(), "Глюкоз");
    EXPECT_EQ(model.index(0, 5).data().toString(), "20");
    // The glyphs come in line order, so the first belongs to 7.5 and the second to 1.9.
    const auto marks = table->findChildren<AppGlyph*>("labResultMark");
    ASSERT_EQ(marks.size(), 2) << "the server's H and L only; N has none although out of range";
    EXPECT_EQ(marks[0]->codePoint(), Glyph::arrowUpward);
    EXPECT_EQ(marks[1]->codePoint(), Glyph::arrowDownward);
    EXPECT_EQ(textIn(shown[0], "labResultEquipment"), translate("Equipment") + ": Cobas");
    EXPECT_EQ(textIn(shown[0], "labResultSample"), translate("Sample") + ": Ийлдэс");
    QWidget* collected = shown[0]->findChild<QWidget*>("labResultCollected");
    EXPECT_EQ(textIn(collected, "labResultStaffName"), "") << "u1 is not in the entity map";
    // The date is shown even though the collector's name could not be resolved, and the T of the
    // ISO text becomes a blank.
    EXPECT_EQ(textIn(collected, "labResultStaffDate"), translate("Date") + ": 2024-03-05 09:30:00");
    QWidget* analyzed = shown[0]->findChild<QWidget*>("labResultAnalyzed");
    EXPECT_EQ(textIn(analyzed, "labResultStaffName"), "Оюун");
    QWidget* confirmed = shown[0]->findChild<QWidget*>("labResultConfirmed");
    // The payload has no confirmation, so the label keeps its prefix with nothing after it.
    EXPECT_EQ(textIn(confirmed, "labResultStaffDate"), translate("Date") + ": ");
    EXPECT_EQ(shown[1]->findChild<AppTable*>("labResultLines")->model().rowCount(), 0) << "an empty specimen shows the empty grid";
}

// Two screens in a row: one whose request fails with status 500 and has nothing given to fall back
// on, then one built from a given result without a visit id.
TEST_F(LabResultScreenTest, AFailedLoadKeepsTheSpinnerAndNoSpecimensShowOnlyPrint) {
    stub->on("GET", kResult, StubReply::json(R"({"message":"down"})", 500));
    show("v1", std::nullopt);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(screen->content()->objectName(), "labResultLoading");
    EXPECT_EQ(screen->printButton(), nullptr);

    show(std::nullopt, LabOrderResult::fromJson(Json::parse(R"({"visit":{"id":"v2"},"specimens":[]})")));
    EXPECT_TRUE(blocks().isEmpty());
    ASSERT_NE(screen->printButton(), nullptr);
    EXPECT_EQ(screen->printButton()->text(), translate("Print"));
}

TEST_F(LabResultScreenTest, PrintWritesOneDocumentWithTheHeaderAndEveryLine) {
    // Declared before the service and the file, so it is destroyed after them and the folder
    // outlives its users.
    QTemporaryDir jobs;
    auto folder = std::make_shared<print::FolderPrintService>(jobs.path());
    // The print service is shared by the whole process, so the test puts it back to null once the
    // job has been seen.
    print::installPrintService(folder);
    // Without a visit id the given result is what gets printed, and no reply has to be stubbed.
    show(std::nullopt, LabOrderResult::fromJson(Json::parse(kLoaded)));
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return folder->jobsSeen() == 1; }, 5000));
    print::installPrintService(nullptr);
    ASSERT_EQ(folder->written().size(), 1u);
    QFile file(folder->written().front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = test::PdfFile(file.readAll()).text(1);
    for (const char* label : {"Hospital_name", "Register_number", "Order_id", "Printed_time"})
        EXPECT_TRUE(test::holds(text, translate(label))) << label;
    EXPECT_TRUE(test::holds(text, "S0042"));
    // Cells are matched as one run of text in column order; calcium has no unit, so its result is
    // followed directly by the reference.
    EXPECT_TRUE(test::holds(text, "Глюкоз 7.5 ммоль/л 3.9-6.1 H")) << text.toStdString();
    EXPECT_TRUE(test::holds(text, "Кальци 1.9 2.1-2.6 L"));
    // The printed mark differs from the screen here: 170 is above 145 and prints H, although the
    // server's flag is N and the table shows no arrow.
    EXPECT_TRUE(test::holds(text, "Натри 170 135-145 H"));
}

TEST_F(LabResultScreenTest, APictureOfALoadedResult) {
    stub->on("GET", kResult, StubReply::json(kLoaded));
    stub->on("POST", kEntityMap, StubReply::json(R"({"practitioners":{"u2":{"fullName":"Оюун"}}})"));
    show("v1", std::nullopt);
    ASSERT_TRUE(loaded());
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is written to disk only when this variable is set. The folder must already
    // exist, because saving an image does not create it.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/lab-result-view.png"))); }
}

} // namespace lab_result_screen_test
