// The review-of-systems sheet on the offscreen platform: its three columns line up, its tick
// boxes and problem lines write the sheet's column, a failed load keeps the busy mark, and a
// picture of the sheet.
#include <memory>

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/picture_language.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/screen_ports.h"
#include "ui/templates/oe_monitoring_label_column.h"
#include "ui/templates/oe_monitoring_nursing_problems.h"
#include "ui/templates/oe_review_systems.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

constexpr const char* kInputsPath = "/encounter/template/elements/inputs-by-abv";
constexpr const char* kInputs = R"({
  "dy510":{"localizedNames":[{"id":"en","value":"Амьсгалалт"}],"inputs":[{"codes":[]}]},
  "dy537":{"inputs":[{"codes":[{"value":"at0100","label":"Хурдан"},{"value":"at0101","label":"Удаан"}]}]},
  "dy543":{"inputs":[{"codes":[{"value":"at0030","label":"Ханиалгагүй"},{"value":"at0031","label":"Цэртэй"}]}]},
  "dy62":{"inputs":[{"codes":[{"value":"at0300","label":"Тийм"},{"value":"at0301","label":"Үгүй"}]}]},
  "dy483":{"inputs":[{"codes":[{"value":"p3","label":"3. Амьсгалын замын цэвэршилт алдагдах эрсдэл"},
                              {"value":"p7","label":"7. Шокын эрсдэл"}]}]}
})";

int topIn(const QWidget* w, const QWidget* ancestor) { return w->mapTo(ancestor, QPoint(0, 0)).y(); }

} // namespace HIS_LOCAL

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
        window_.reset();
        test::settle();
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    OeReviewSystems* open(StubReply inputs = StubReply::json(HIS_LOCAL::kInputs)) {
        stub->on("POST", HIS_LOCAL::kInputsPath, std::move(inputs));
        Admission admission;
        admission.id = "a1";
        auto* dialog = new OeReviewSystems(window_.get(), std::string("v1"), admission);
        answer_ = std::make_unique<QCoro::Task<std::optional<QVariant>>>(showModal(dialog));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return dialog;
    }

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
    ASSERT_GT(labels.size(), 60u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(HIS_LOCAL::topIn(labels[i], grid), HIS_LOCAL::topIn(values[i], grid)) << i;
        EXPECT_EQ(labels[i]->height(), values[i]->height()) << i;
    }
    const QWidget* labelHead = sheet->findChild<QWidget*>(QStringLiteral("oeMonitoringLabelHead"));
    const QWidget* problemsHead = sheet->problemsColumn()->head();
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
    EXPECT_EQ(sheet->sheet().column(), Json::object());
    EXPECT_FALSE(boxes[0]->value());

    const auto ticks = sheet->problemsColumn()->blocks()[0]->findChildren<AppCheckbox*>();
    ASSERT_EQ(ticks.size(), 2u);
    QTest::mouseClick(ticks[0], Qt::LeftButton);
    QTest::mouseClick(ticks[1], Qt::LeftButton);
    EXPECT_EQ(sheet->sheet().column()["dt65/remove/dy479"], "3, 7");
    EXPECT_TRUE(ticks[0]->value());
    QTest::mouseClick(ticks[0], Qt::LeftButton);
    EXPECT_EQ(sheet->sheet().column()["dt65/remove/dy479"], "7");
    EXPECT_EQ(sheet->sheet().column()["dy452/dy460/dy468/dy476/dy479/dy481:0/dy483|code"], "p7");
    EXPECT_FALSE(sheet->sheet().column().contains("dy452/dy460/dy468/dy476/dy479/dy481:1/dy483|code"));
    // Section 7 shows the numbers.
    bool shown = false;
    for (auto* label : sheet->valueScroll()->widget()->findChildren<RotatedLabel*>()) shown |= label->text() == "7";
    EXPECT_TRUE(shown);
}

TEST_F(OeReviewSystemsTest, AFailedLoadKeepsTheBusyMarkAndCloseStillCloses) {
    OeReviewSystems* sheet = open(StubReply::json(R"({"message":"down"})", 500));
    QPointer<OeReviewSystems> alive = sheet;
    EXPECT_FALSE(sheet->labelColumn());
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("oeReviewSystemsLoading"))->isVisible());
    QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("oeReviewSystemsClose")), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return answer_->isReady(); }, 5000));
    EXPECT_FALSE(QCoro::waitFor(std::move(*answer_)).has_value());
}

TEST_F(OeReviewSystemsTest, TheRegistryOpensTheSheetByName) {
    DialogRegistry registry(window_.get());
    registerReviewSystemsDialog(registry);
    EXPECT_TRUE(registry.has(OeReviewSystems::kDialogName));
}

// The loaded sheet over the shipped texts; with HIS_SNAPSHOT_DIR set (scripts/snapshot) it is
// saved as a picture there.
TEST_F(OeReviewSystemsTest, APictureOfTheSheet) {
    test::usePictureTexts();
    OeReviewSystems* sheet = open();
    const auto boxes = sheet->valueScroll()->widget()->findChildren<AppCheckbox*>();
    ASSERT_GT(boxes.size(), 3);
    QTest::mouseClick(boxes[0], Qt::LeftButton);
    QTest::mouseClick(sheet->problemsColumn()->blocks()[0]->findChildren<AppCheckbox*>()[0], Qt::LeftButton);
    test::settle();
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        sheet->grab().save(dir + QStringLiteral("/review-of-systems-sheet.png"));
        FillInstration legend;
        legend.resize(legend.sizeHint());
        legend.grab().save(dir + QStringLiteral("/review-of-systems-legend.png"));
    }
}

} // namespace
} // namespace his
