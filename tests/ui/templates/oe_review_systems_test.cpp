// The review-of-systems sheet on the offscreen platform: its three columns line up, its tick
// boxes and problem lines write the sheet's column, a failed load keeps the busy mark, and a
// picture of the sheet.
#include <memory>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/picture_language.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_hover.h"
#include "ui/common/screen_ports.h"
#include "ui/templates/oe_monitoring_label_column.h"
#include "ui/templates/oe_monitoring_nursing_problems.h"
#include "ui/templates/oe_review_systems.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// The sheet loads its choices from here. open() sets the stub's answer, so a test can have the
// load succeed or fail.
constexpr const char* kInputsPath = "/encounter/template/elements/inputs-by-abv";
// A small template keyed by element. The codes become leaves and tick boxes: "at0100" is the box
// "Хурдан", and the two codes of dy483 are the two problem lines in the first block. dy510 brings
// a name but no codes, so its boxes come from the sheet itself.
constexpr const char* kInputs = R"({
  "dy510":{"localizedNames":[{"id":"en","value":"Амьсгалалт"}],"inputs":[{"codes":[]}]},
  "dy537":{"inputs":[{"codes":[{"value":"at0100","label":"Хурдан"},{"value":"at0101","label":"Удаан"}]}]},
  "dy543":{"inputs":[{"codes":[{"value":"at0030","label":"Ханиалгагүй"},{"value":"at0031","label":"Цэртэй"}]}]},
  "dy62":{"inputs":[{"codes":[{"value":"at0300","label":"Тийм"},{"value":"at0301","label":"Үгүй"}]}]},
  "dy483":{"inputs":[{"codes":[{"value":"p3","label":"3. Амьсгалын замын цэвэршилт алдагдах эрсдэл"},
                              {"value":"p7","label":"7. Шокын эрсдэл"}]}]}
})";

// The cells of the columns have different parents, so their own y() cannot be compared. Mapping
// both to the shared grid can, provided the ancestor really holds the widget.
int topIn(const QWidget* w, const QWidget* ancestor) { return w->mapTo(ancestor, QPoint(0, 0)).y(); }

QString labelOf(const OeMonitoringCell* cell) {
    const auto* label = cell->findChild<QLabel*>();
    return label ? label->text() : QString();
}

// The index of the first leaf whose label cell shows the text; -1 without one.
int leafIndex(OeReviewSystems* sheet, const QString& text) {
    // Leaf cells and value cells run in the same order, so the index also serves valueCells(). The
    // text must match exactly, trailing spaces included, and if several leaves share a text the
    // first one is returned.
    const auto& cells = sheet->labelColumn()->leafCells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (labelOf(cells[i]) == text) return static_cast<int>(i);
    return -1;
}

// Goes from a label to the box beside it through the shared index. The result is null both for an
// unknown label and for a value cell without a box, so callers check it before clicking.
AppCheckbox* tickOf(OeReviewSystems* sheet, const QString& text) {
    const int i = leafIndex(sheet, text);
    return i < 0 ? nullptr : sheet->valueCells()[static_cast<std::size_t>(i)]->findChild<AppCheckbox*>();
}

// Sends the event straight to the widget, which needs no real pointer on the offscreen platform.
// sendEvent delivers before it returns and does not take ownership, so an event on the stack is
// fine, and the hover delay has begun when this returns.
void enter(QWidget* w) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &event);
}
void leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

} // namespace HIS_LOCAL

// Tests open the sheet as a modal dialog over a plain window and work on its cells. The dialog's
// answer stays pending in answer_ until Save or Close ends it; tests that close the sheet wait on
// that answer, the others let TearDown take the window away.
class OeReviewSystemsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        window_ = std::make_unique<QWidget>();
        window_->resize(1600, 1000);
        window_->show();
    }
    void TearDown() override {
        // The window goes first and takes the open sheet with it. settle() then lets work still
        // queued from the sheet run out while the server and the translator are there.
        window_.reset();
        test::settle();
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    OeReviewSystems* open(StubReply inputs = StubReply::json(HIS_LOCAL::kInputs)) {
        // The answer has to be registered before the sheet is created and shown, because opening
        // it triggers the load.
        stub->on("POST", HIS_LOCAL::kInputsPath, std::move(inputs));
        Admission admission;
        admission.id = "a1";
        auto* dialog = new OeReviewSystems(window_.get(), std::string("v1"), admission);
        // The task is kept in the fixture because the sheet is still open when this function
        // returns. It yields true after a save and no value after Close.
        answer_ = std::make_unique<QCoro::Task<std::optional<QVariant>>>(showModal(dialog));
        // EXPECT and not ASSERT, since a function that returns a value cannot use the asserting
        // form.
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return dialog;
    }

    // Fixes the time of opening, which the sheet prints as its column head: "2026/03/05 09:07".
    // Declared first, it is also destroyed last, after the window and the answer.
    ScopedClock clock_{DateTime::local(2026, 3, 5, 9, 7)};
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<QCoro::Task<std::optional<QVariant>>> answer_;
};

TEST_F(OeReviewSystemsTest, EveryLeafsLabelAndValueCellShareOnePlaceAndTheHeadsLineUp) {
    OeReviewSystems* sheet = open();
    ASSERT_TRUE(sheet->labelColumn());
    EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("oeReviewSystemsLoading"))->isVisible());
    QWidget* grid = sheet->findChild<QWidget*>(QStringLiteral("oeReviewSystemsGrid"));
    const auto& labels = sheet->labelColumn()->leafCells();
    const auto& values = sheet->valueCells();
    ASSERT_EQ(labels.size(), values.size());
    // Guards the loop below, which would pass without checking anything on an empty sheet.
    ASSERT_GT(labels.size(), 60u);
    // Both columns follow the one geometry of the checklist.
    std::vector<OeNodePlace> leaves;
    // The expected places are computed from the sheet's own items, apart from the widgets. The 90
    // is the height of the heads checked below. Parent nodes have places too, but only nodes
    // without children have a cell in both columns, so the others are left out.
    for (const OeNodePlace& p : sheetGeometry(sheet->sheet().items(), 25, 90))
        if (p.node->children.empty()) leaves.push_back(p);
    ASSERT_EQ(leaves.size(), labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(HIS_LOCAL::topIn(labels[i], grid), leaves[i].y) << i;
        EXPECT_EQ(HIS_LOCAL::topIn(values[i], grid), leaves[i].y) << i;
        EXPECT_EQ(labels[i]->height(), leaves[i].height) << i;
        EXPECT_EQ(values[i]->height(), leaves[i].height) << i;
    }
    const QWidget* labelHead = sheet->findChild<QWidget*>(QStringLiteral("oeMonitoringLabelHead"));
    const QWidget* problemsHead = sheet->problemsColumn()->head();
    // The cast gives the three entries one type, which the braced list needs.
    for (const QWidget* head : {labelHead, static_cast<const QWidget*>(sheet->valueHead()), problemsHead}) {
        EXPECT_EQ(HIS_LOCAL::topIn(head, grid), 0);
        EXPECT_EQ(head->height(), 90);
    }
    // The problem groups follow the head, each of its fixed height.
    int y = 90;
    const auto& blocks = sheet->problemsColumn()->blocks();
    ASSERT_EQ(blocks.size(), 9u);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(HIS_LOCAL::topIn(blocks[i], grid), y) << i;
        EXPECT_EQ(blocks[i]->height(), nursingProblemGroups()[i].height()) << i;
        y += blocks[i]->height();
    }
    // The column is headed by the time the sheet was opened; the breathing label comes from the template.
    auto* key = sheet->valueHead()->findChild<RotatedLabel*>();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->text(), QStringLiteral("2026/03/05 09:07"));
    // Three quarter turns are 270 degrees, so the time runs along the height of the head and not
    // across the narrow column.
    EXPECT_EQ(key->quarterTurns(), 3);
}

TEST_F(OeReviewSystemsTest, TicksAndProblemLinesWriteTheColumnAndAnUntickLeavesNothing) {
    OeReviewSystems* sheet = open();
    const auto boxes = sheet->valueScroll()->widget()->findChildren<AppCheckbox*>();
    ASSERT_FALSE(boxes.isEmpty());
    // The first box is "Жигд": ticked, then unticked.
    QTest::mouseClick(boxes[0], Qt::LeftButton);
    EXPECT_EQ(sheet->sheet().column()["system_local_key_breath"], "at0006");
    EXPECT_TRUE(boxes[0]->value());
    QTest::mouseClick(boxes[0], Qt::LeftButton);
    // Unticking removes the key and does not store false or an empty text; any leftover would make
    // the column differ from an empty object.
    EXPECT_EQ(sheet->sheet().column(), Json::object());
    EXPECT_FALSE(boxes[0]->value());

    const auto ticks = sheet->problemsColumn()->blocks()[0]->findChildren<AppCheckbox*>();
    // One box for each of the two codes that kInputs gives for dy483: p3 first, then p7.
    ASSERT_EQ(ticks.size(), 2u);
    QTest::mouseClick(ticks[0], Qt::LeftButton);
    QTest::mouseClick(ticks[1], Qt::LeftButton);
    // The ticked problems are also kept as one text of their numbers, joined by a comma and a
    // space, which the sheet shows in section 7.
    EXPECT_EQ(sheet->sheet().column()["dt65/remove/dy479"], "3, 7");
    EXPECT_TRUE(ticks[0]->value());
    QTest::mouseClick(ticks[0], Qt::LeftButton);
    EXPECT_EQ(sheet->sheet().column()["dt65/remove/dy479"], "7");
    // Ticked problems are stored by position. With both ticked, p7 was second; taking p3 away
    // moves it to dy481:0, and dy481:1 must be gone, or p7 would be stored twice.
    EXPECT_EQ(sheet->sheet().column()["dy452/dy460/dy468/dy476/dy479/dy481:0/dy483|code"], "p7");
    EXPECT_FALSE(sheet->sheet().column().contains("dy452/dy460/dy468/dy476/dy479/dy481:1/dy483|code"));
    // Section 7 shows the numbers.
    bool shown = false;
    // Any rotated label in the value column that reads exactly "7" will do; the search does not
    // depend on where the section lies.
    for (auto* label : sheet->valueScroll()->widget()->findChildren<RotatedLabel*>()) shown |= label->text() == "7";
    EXPECT_TRUE(shown);
}

TEST_F(OeReviewSystemsTest, TheNormalFindingsAreShaded) {
    OeReviewSystems* sheet = open();
    const auto& cells = sheet->labelColumn()->leafCells();
    // Grey choices, and the first generated child of a node whose first child is the normal one.
    for (const char* label : {"Жигд", "Хэвийн", "Хавангүй", "Шаардлагагүй", "Ханиалгагүй"}) {
        const int i = HIS_LOCAL::leafIndex(sheet, QString::fromUtf8(label));
        ASSERT_GE(i, 0) << label;
        EXPECT_TRUE(cells[static_cast<std::size_t>(i)]->shaded()) << label;
    }
    // "Хурдан" is also a first code, that of dy537, yet it must stay plain: coming first is not
    // enough to be shaded.
    for (const char* label : {"Жигд бус", "Хурдан", "Хэвийн бус", "Цэртэй", "Шаардлагатай", "Халуун жин тавьсан"}) {
        const int i = HIS_LOCAL::leafIndex(sheet, QString::fromUtf8(label));
        // A text without a leaf of its own in the loaded sheet is passed over.
        if (i >= 0) {
            EXPECT_FALSE(cells[static_cast<std::size_t>(i)]->shaded()) << label;
        }
    }
}

TEST_F(OeReviewSystemsTest, TheLegendShowsWhileTheHelpIconIsHovered) {
    // Created before the sheet, so the hover delay runs on hand-driven time and the test can stop
    // one millisecond short of it.
    ManualTimers timers;
    OeReviewSystems* sheet = open();
    ASSERT_EQ(sheet->help()->objectName(), QStringLiteral("oe_review_systems"));
    HIS_LOCAL::enter(sheet->help());
    // The popup is due at 100 ms: at 99 it must be absent, and one more millisecond brings it.
    timers.advance(std::chrono::milliseconds(99));
    EXPECT_FALSE(sheet->help()->popup());
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(sheet->help()->popup());
    auto* legend = sheet->help()->popup()->findChild<FillInstration*>();
    ASSERT_TRUE(legend);
    test::settle();
    EXPECT_TRUE(legend->isVisible());
    EXPECT_GE(legend->width(), static_cast<int>(sheet->width() * FillInstration::kWindowShare));
    auto* column = legend->findChild<OeMonitoringLabelColumn*>();
    ASSERT_TRUE(column);
    // The legend uses the same kind of label column as the sheet, but without the head and with
    // one fixed row height for all its leaves.
    EXPECT_FALSE(column->findChild<QWidget*>(QStringLiteral("oeMonitoringLabelHead")));
    for (const OeMonitoringCell* cell : column->leafCells()) EXPECT_EQ(cell->height(), FillInstration::kRowHeight);
    HIS_LOCAL::leave(sheet->help());
    // Closing is checked after the same 100 ms, so the time has to be moved on after the pointer
    // leaves.
    timers.advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(sheet->help()->popup());
}

// A tick and an untick of every kind of tick box leave nothing; a sheet filled through its cells
// saves without the screen's keys.
TEST_F(OeReviewSystemsTest, EveryKindOfTickLeavesNothingWhenUntickedAndTheSaveSendsNoWorkingKeys) {
    OeReviewSystems* sheet = open();
    // The trailing space in "Шинжилгээнд авч явсан " belongs to the label; without it tickOf()
    // finds no leaf.
    for (const char* label : {"Жигд", "Хурдан", "Халуун жин тавьсан", "Шинжилгээнд авч явсан ", "Шаардлагатай"}) {
        AppCheckbox* box = HIS_LOCAL::tickOf(sheet, QString::fromUtf8(label));
        ASSERT_TRUE(box) << label;
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(box->value()) << label;
        EXPECT_FALSE(sheet->sheet().column().empty()) << label;
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_FALSE(box->value()) << label;
        // Checked after each box, so a key left behind is reported under the label that caused it
        // and cannot hide behind the next one.
        EXPECT_EQ(sheet->sheet().column(), Json::object()) << label;
    }
    QTest::mouseClick(HIS_LOCAL::tickOf(sheet, QStringLiteral("Хурдан")), Qt::LeftButton);
    QTest::mouseClick(HIS_LOCAL::tickOf(sheet, QStringLiteral("Шинжилгээнд авч явсан ")), Qt::LeftButton);
    // The second box of the first block is p7. Ticked alone, it is stored at position 0, as the
    // expected data below shows.
    QTest::mouseClick(sheet->problemsColumn()->blocks()[0]->findChildren<AppCheckbox*>()[1], Qt::LeftButton);
    stub->on("POST", "/encounter/encounter/composition", StubReply::json("[{}]"));
    QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("oeReviewSystemsSave")), Qt::LeftButton);
    // Save posts first and closes afterwards, so the test waits for the dialog's answer; by then
    // the request has been recorded.
    ASSERT_TRUE(test::waitFor([&] { return answer_->isReady(); }, 5000));
    const auto sent = stub->requestsTo("POST", "/encounter/encounter/composition");
    ASSERT_EQ(sent.size(), 1u);
    const Json data = parseJsonOrThrow(sent[0].body)["data"];
    const std::string irregular = "dy452:0/dy460/dy468:0/dy476/dy479/dy533/dy537";
    const std::string breathing = "dy452:0/dy460/dy468:0/dy476/dy479/dy507/dy510";
    const std::string problem = "dy452/dy460/dy468/dy476/dy479/dy481:0/dy483";
    // Three ticks give more than three values. "Хурдан" also sets its parent choice, "Жигд бус"
    // with code at0007, and a choice is sent as value, code and terminology, while the laboratory
    // tick is a plain true. The exact comparison also proves that working keys such as
    // "system_local_key_breath" and "dt65/remove/dy479" stay out.
    EXPECT_EQ(data, (Json{{irregular + "|value", "Хурдан"}, {irregular + "|code", "at0100"}, {irregular + "|terminology", "local"},
                          {breathing + "|value", "Жигд бус"}, {breathing + "|code", "at0007"}, {breathing + "|terminology", "local"},
                          {"dy1:0/dy19/dy20:0/dy21/dy26/dy150/dy154/dy157", true},
                          {problem + "|terminology", "local"}, {problem + "|code", "p7"}, {problem + "|value", "7. Шокын эрсдэл"}}));
    // The task is moved out and awaited once; true tells the opener that the sheet was saved.
    EXPECT_EQ(QCoro::waitFor(std::move(*answer_)), std::optional<QVariant>(true));
}

TEST_F(OeReviewSystemsTest, AFailedLoadKeepsTheBusyMarkAndCloseStillCloses) {
    OeReviewSystems* sheet = open(StubReply::json(R"({"message":"down"})", 500));
    QPointer<OeReviewSystems> alive = sheet;
    // The columns are built from the loaded template, so after an error 500 there is no label
    // column and the pointer is null.
    EXPECT_FALSE(sheet->labelColumn());
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("oeReviewSystemsLoading"))->isVisible());
    QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("oeReviewSystemsClose")), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return answer_->isReady(); }, 5000));
    // No value, unlike the true of a save, so the opener can tell the two ways of closing apart.
    EXPECT_FALSE(QCoro::waitFor(std::move(*answer_)).has_value());
}

TEST_F(OeReviewSystemsTest, TheRegistryOpensTheSheetByName) {
    DialogRegistry registry(window_.get());
    // Checks the registered name alone: it has to be the one that templates_dialogs gives to
    // callers. No sheet is created here.
    registerReviewSystemsDialog(registry);
    EXPECT_TRUE(registry.has(templates_dialogs::kReviewSystems.dialogName()));
}

// The loaded sheet over the shipped texts; with HIS_SNAPSHOT_DIR set (scripts/snapshot) it is
// saved as a picture there.
TEST_F(OeReviewSystemsTest, APictureOfTheSheet) {
    // SetUp() cleared the translator, so the texts are installed before the sheet is built with
    // them.
    test::usePictureTexts();
    OeReviewSystems* sheet = open();
    const auto boxes = sheet->valueScroll()->widget()->findChildren<AppCheckbox*>();
    // Makes sure the sheet has its boxes before the first is clicked; the two ticks give the
    // picture some filled cells.
    ASSERT_GT(boxes.size(), 3);
    QTest::mouseClick(boxes[0], Qt::LeftButton);
    QTest::mouseClick(sheet->problemsColumn()->blocks()[0]->findChildren<AppCheckbox*>()[0], Qt::LeftButton);
    test::settle();
    // Without the variable no picture is written, and the test still loads the sheet and ticks its
    // boxes.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        sheet->grab().save(dir + QStringLiteral("/review-of-systems-sheet.png"));
        sheet->findChild<QWidget*>(QStringLiteral("oeReviewSystemsGrid"))->grab().save(dir + QStringLiteral("/review-of-systems-grid.png"));
        FillInstration legend;
        // This legend is neither shown nor placed in a layout, so it takes its size from its own
        // hint before it is drawn.
        legend.resize(legend.sizeHint());
        legend.grab().save(dir + QStringLiteral("/review-of-systems-legend.png"));
    }
}

} // namespace
} // namespace his
