// The TEW score card offscreen over the stub: choosing cells focuses their field and moves the
// total and the swatch, typed values and their checks, the colour menu, a table that cannot be
// read, and the save that closes the card with the created assessment.
#include <cstdint>
#include <optional>
#include <string>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/dialogs/emergency_dialogs.h"
#include "core/base/json.h"
#include "core/emergency/emergency_records.h"
#include "core/emergency/tew_score.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/screen_ports.h"
#include "ui/emergency/score_table.h"
#include "ui/emergency/tew_score_popup.h"
#include "ui/theme/tew_score_palette.h"
#include "ui/theme/theme.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/wait_for.h"

namespace tew_score_popup_test {

using his::BuildTable;
using his::Json;
using his::TewScorePopup;
using his::test::StubReply;

// The save tests stub this path, and one reads the posted body back from it, so it has to equal
// the path the card posts to.
constexpr const char* kCreate = "/emergency/emergency-triage-queue/";
// Rows of the adult table.
constexpr int kRR = 1;
constexpr int kHR = 2;
constexpr int kTemp = 3;

// Age 40 puts the case in the "Older than 12 age" group, whose table has nine rows. The row
// constants and the column numbers in the tests hold for that table.
his::EmergencyCase adultCase() {
    his::EmergencyCase c;
    c.id = "case-1";
    c.patient.edit().age = 40;
    return c;
}

// Dereferences the lookup without a check, so it takes only levels that have a colour; the tests
// pass 1 to 6.
his::Argb levelColor(int level) { return *his::tew_score::colorOf(level); }

// Gives each test a shown window, a stub for the server's replies and a record of the toasts. A
// test opens the card with open(), chooses cells with click(), then compares what the widgets show
// with what the card's provider holds. A reply must be stubbed before the click on Save that asks
// for it.
class TewScorePopupTest : public his::test::DialogWindowFixture {
protected:
    // As a member it exists before SetUp runs, so it is in place before a card is built. Refused
    // values and failed saves are read from its shown list.
    his::test::RecordingPopupPort popups;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // The width is part of a test: the card's body is expected to be 1280 times kWidthFactor,
        // and the last row and column must fit into this size without scrolling.
        showWindow(QSize(1280, 800));
    }

    // The card of an adult, shown, with its table read.
    TewScorePopup* open(std::optional<std::int64_t> nextTriage = {}) {
        // The window is the parent and owns the card, so the pointer returned is good only while
        // the window lives and must not be deleted by a test.
        auto* popup = new TewScorePopup(window_.get(), adultCase(), nextTriage);
        (void)his::showModal(popup);
        // The row count stays at zero until the table is read, so cells may be asked for only
        // after this wait. It is an EXPECT because the ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(his::test::waitFor([&] { return popup->table()->rowCount() > 0; }));
        his::test::settle();
        return popup;
    }

    // The click lands at (4, 4), near the corner, where QTest would otherwise take the centre. A
    // null cell ends only this helper: the calling test records the failure and goes on.
    static void click(BuildTable* cell) {
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(4, 4));
        his::test::settle();
    }
};

// The total follows the choices 0, 3, 3 + 2 = 5, and then 0 + 2 = 2 once the first row's 3 points
// are replaced. The swatch goes from no colour to level 5 at a total of 3 and level 4 at a total
// of 5.
TEST_F(TewScorePopupTest, ChoosingACellFocusesItsFieldAndMovesTheTotalAndTheSwatch) {
    TewScorePopup* popup = open();
    // The tolerance of 2 pixels leaves room for rounding the factor to whole pixels.
    EXPECT_NEAR(popup->bodyWidth(), 1280 * TewScorePopup::kWidthFactor, 2);
    EXPECT_FALSE(popup->ageGroup()->dropdownEnabled());
    EXPECT_EQ(popup->ageGroup()->shownText(), his::translate("Older than 12 age"));
    EXPECT_FALSE(popup->saveButton()->isEnabled()) << "nothing chosen yet";
    EXPECT_EQ(popup->totalField()->text(), "0");
    EXPECT_FALSE(popup->swatch()->color());
    ASSERT_EQ(popup->table()->rowCount(), 9);

    BuildTable* fast = popup->table()->cell(kRR, 6);  // "more than 29": 3 points
    click(fast);
    // Must hold before going on, because the next lines use the field that the chosen cell
    // carries.
    ASSERT_TRUE(fast->isChosen());
    EXPECT_EQ(QApplication::focusWidget(), fast->field());
    EXPECT_EQ(fast->field()->placeholderText(), his::translate("more than 29"));
    EXPECT_EQ(popup->totalField()->text(), "3");
    EXPECT_EQ(popup->swatch()->color(), levelColor(5));
    EXPECT_TRUE(popup->saveButton()->isEnabled());

    BuildTable* slow = popup->table()->cell(kHR, 1);  // "less than 41": 2 points
    click(slow);
    EXPECT_EQ(QApplication::focusWidget(), slow->field());
    EXPECT_EQ(popup->totalField()->text(), "5");
    EXPECT_EQ(popup->swatch()->color(), levelColor(4));

    // Another cell of the same row takes the choice and the field over.
    BuildTable* normal = popup->table()->cell(kRR, 3);  // "9 - 14": 0 points
    click(normal);
    EXPECT_FALSE(fast->isChosen());
    EXPECT_TRUE(normal->isChosen());
    EXPECT_EQ(popup->totalField()->text(), "2");

    // Name cells, empty cells and the header change nothing.
    click(popup->table()->cell(kTemp, 0));  // ""
    EXPECT_FALSE(popup->table()->cell(kTemp, 0)->isChosen());
    // One choice is kept per row: the two clicks in the first row count once and the heart row
    // once, while the click on the cell with empty text added nothing.
    EXPECT_EQ(popup->provider().choices().size(), 2u);
}

// One field goes through the four outcomes in turn: in range, out of range, not a number, and
// empty. The order matters, since the later steps check that "38.4" from the first is still held
// after each refusal.
TEST_F(TewScorePopupTest, ATypedValueIsCheckedAgainstItsCellsRange) {
    TewScorePopup* popup = open();
    BuildTable* temp = popup->table()->cell(kTemp, 3);  // "35˚ - 38.4˚"
    // The field appears with the choice, so the cell has to be clicked before field() is read.
    click(temp);
    QLineEdit* field = temp->field();
    ASSERT_TRUE(field);

    // Each change is checked as it comes (typed key by key, "3" alone would be refused).
    field->setText("38.4");
    EXPECT_EQ(popup->provider().choices().at("Temp").valueText, "38.4");
    EXPECT_TRUE(temp->numberHint()->isHidden());
    EXPECT_TRUE(popups.shown.empty());

    field->setText("39");
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Value must be between 35.0 and 38.4");
    EXPECT_EQ(popup->provider().choices().at("Temp").valueText, "38.4") << "the refused value is not taken";
    EXPECT_EQ(field, temp->field()) << "the field stays while typing";
    EXPECT_EQ(QApplication::focusWidget(), field);

    // Letters take another way than a number out of range: the hint inside the cell appears, and
    // the toast count stays at the 1 left by "39".
    field->setText("abc");
    EXPECT_FALSE(temp->numberHint()->isHidden());
    EXPECT_EQ(temp->numberHint()->text(), his::translate("Must_be_a_number"));
    EXPECT_EQ(popups.shown.size(), 1u) << "no toast for letters";
    EXPECT_EQ(popup->provider().choices().at("Temp").valueText, "38.4");

    // An empty field is accepted, not refused: the hint goes away and the held value becomes
    // empty, while the row's choice can still be looked up under its name.
    field->clear();
    EXPECT_TRUE(temp->numberHint()->isHidden());
    EXPECT_EQ(popup->provider().choices().at("Temp").valueText, "");
    EXPECT_EQ(popup->provider().choices().at("Temp").points, 0);
}

// The total of 3 gives level 5. Picking level 1 changes the swatch alone, and the next choice
// raises the total to 5, so the swatch shows level 4 and the picked colour is dropped.
TEST_F(TewScorePopupTest, AColourPickedByHandShowsWithoutRewritingTheTotal) {
    TewScorePopup* popup = open();
    click(popup->table()->cell(kRR, 6));
    QMenu* menu = popup->swatch()->menu();
    ASSERT_EQ(menu->actions().size(), 6);
    // Levels count from 1 and actions from 0, so the action at index 0 carries the colour of level
    // 1. The size was asserted first because the loop indexes six actions.
    for (int level = 1; level <= 6; ++level)
        EXPECT_EQ(menu->actions()[level - 1]->data().toUInt(), levelColor(level)) << level;
    menu->actions()[0]->trigger();
    his::test::settle();
    EXPECT_EQ(popup->swatch()->color(), levelColor(1));
    EXPECT_EQ(popup->totalField()->text(), "3");
    EXPECT_EQ(popup->provider().pickedLevel(), 1);
    // The next choice returns to the total's colour.
    click(popup->table()->cell(kHR, 1));
    EXPECT_EQ(popup->swatch()->color(), levelColor(4));
}

// A good table with a chosen cell comes first, which had made Save available. Reading a missing
// file then empties the rows and turns Save off in spite of that earlier choice.
TEST_F(TewScorePopupTest, ATableThatCannotBeReadShowsItsErrorAndSaveStaysOff) {
    TewScorePopup* popup = open();
    click(popup->table()->cell(kRR, 6));
    popup->provider().getScoreData(QStringLiteral("/nonexistent/score_data.json"));
    his::test::settle();
    EXPECT_TRUE(popup->loadError()->isVisible());
    EXPECT_EQ(popup->loadError()->text(), popup->provider().loadError());
    EXPECT_EQ(popup->table()->rowCount(), 0);
    EXPECT_FALSE(popup->saveButton()->isEnabled());
}

// Goes the whole way round: the registry builds the card from a name and JSON arguments, the click
// on Save posts the assessment, and the created record comes back through the awaiting coroutine.
TEST_F(TewScorePopupTest, TheCardOpenedByNameSavesAndAnswersTheCreatedAssessment) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"t1","voided":false,"totalScore":3,"emergencyCaseId":"case-1"})"));
    his::DialogRegistry dialogs(window_.get());
    his::registerTewScorePopup(dialogs);
    Json arguments = Json::object();
    arguments["emergencyCase"] = adultCase().toJson();
    // Negative seconds mean the next triage is already late: -120 is sent as an overdueMin of 120
    // / 60 = 2.
    arguments["nextTriageSeconds"] = -120;
    // The outer optional tells whether the coroutine has finished, the inner one whether the card
    // answered with a record. Both are checked before the record is read.
    std::optional<std::optional<Json>> answer;
    // A coroutine lambda reads its captures from the closure object, so the closure is kept in a
    // variable that outlives the task. Calling a temporary lambda here would leave the captures
    // dangling after the first suspension.
    auto run = [&]() -> QCoro::Task<void> { answer = co_await dialogs.openOver(window_.get(), his::emergency_dialogs::kTewScore, arguments); };
    auto task = run();
    TewScorePopup* popup = nullptr;
    // The registry creates the card, so the test has to find it among the window's children. The
    // pointer may be null on the first passes, hence the check before the table is asked.
    ASSERT_TRUE(his::test::waitFor([&] {
        popup = window_->findChild<TewScorePopup*>();
        return popup && popup->table()->rowCount() > 0;
    }));
    his::test::settle();
    click(popup->table()->cell(kRR, 6));
    QTest::mouseClick(popup->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return answer.has_value(); }));
    ASSERT_TRUE(*answer);
    EXPECT_EQ((**answer)["id"], "t1");
    const auto sent = stub->requestsTo("POST", kCreate);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["emergencyCaseId"], "case-1");
    EXPECT_EQ(body["respiratoryRate"], "more than 29");
    EXPECT_EQ(body["respiratoryRateScore"], 3);
    EXPECT_EQ(body["totalScore"], 3);
    EXPECT_EQ(body["overdueMin"], 2);
}

// The toast is the sign that the 400 reply has arrived, so the test waits for it before checking
// that the card, its choice and the Save button are still there for another try.
TEST_F(TewScorePopupTest, AFailedSaveKeepsTheCardOpenWithItsChoices) {
    stub->on("POST", kCreate, StubReply::json(R"({"message":"Case is closed"})", 400));
    TewScorePopup* popup = open();
    click(popup->table()->cell(kRR, 6));
    QTest::mouseClick(popup->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !popups.shown.empty(); }));
    his::test::settle();
    EXPECT_EQ(popups.shown[0].text, "Case is closed");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->created());
    EXPECT_TRUE(popup->table()->cell(kRR, 6)->isChosen());
    EXPECT_TRUE(popup->saveButton()->isEnabled());
}

TEST_F(TewScorePopupTest, AtTheWindowsSizeTheWholeTableShowsAndNoCellTextIsCut) {
    TewScorePopup* popup = open();
    QWidget* shown = popup->scrollArea()->viewport();
    ASSERT_EQ(popup->table()->rowCount(), 9);
    // Panel and window are both mapped to global coordinates, as their own positions are relative
    // to different parents.
    const QRect panel(popup->panel()->mapToGlobal(QPoint(0, 0)), popup->panel()->size());
    EXPECT_TRUE(QRect(window_->mapToGlobal(QPoint(0, 0)), window_->size()).contains(panel)) << "the card fits the window";
    for (int row = 0; row < popup->table()->rowCount(); ++row) {
        for (int column = 0; column < his::tew_score::kValueColumns; ++column) {
            BuildTable* cell = popup->table()->cell(row, column);
            // Mapped into the viewport's coordinates, a cell that reaches beyond the viewport's
            // rectangle would need scrolling to be seen.
            const QRect at(cell->mapTo(shown, QPoint(0, 0)), cell->size());
            EXPECT_TRUE(shown->rect().contains(at)) << "row " << row << " column " << column << " needs scrolling";
            // Measured with the cell's own font, box and flags. A word that cannot wrap widens the
            // rectangle beyond the box, and too many lines make it taller, so both sides are
            // compared.
            const QRect needed = QFontMetrics(cell->textFont()).boundingRect(cell->textBox(), cell->textFlags(), cell->shownText());
            EXPECT_LE(needed.width(), cell->textBox().width()) << cell->text().toStdString();
            EXPECT_LE(needed.height(), cell->textBox().height()) << cell->text().toStdString();
        }
    }
    BuildTable* stretcher = popup->table()->cell(0, 5);
    EXPECT_EQ(stretcher->text(), "Stretcher/immobile");
    EXPECT_EQ(stretcher->textFlags(), int(Qt::AlignCenter | Qt::TextWordWrap)) << "it breaks after the slash";
    // QFontInfo reports the font really used, not the one asked for; the text must not fit merely
    // by shrinking below 9 pixels.
    EXPECT_GE(QFontInfo(stretcher->textFont()).pixelSize(), 9);
}

TEST_F(TewScorePopupTest, TheChosenCellsFieldIsWhiteOnTheCellsDarkBlue) {
    his::theme::apply(*qApp, his::theme::lightTokens());
    TewScorePopup* popup = open();
    BuildTable* cell = popup->table()->cell(kHR, 1);  // "less than 41"
    click(cell);
    ASSERT_TRUE(cell->field());
    // The field's coordinates are used directly as pixels of this image, which holds for a device
    // pixel ratio of 1.
    const QImage drawn = cell->grab().toImage();
    const QColor dark = QColor::fromRgba(his::theme::tew_score::chosenFill.in(false));
    // Beside the hint, inside the field: the cell's fill shows through the field.
    const QRect field = cell->field()->geometry();
    // The point is 2 pixels inside the field's left edge at half its height. rgb() leaves out the
    // alpha, so only the colour is compared.
    EXPECT_EQ(drawn.pixelColor(field.left() + 2, field.center().y()).rgb(), dark.rgb());
    EXPECT_EQ(drawn.pixelColor(2, 2).rgb(), dark.rgb());
    cell->field()->setText("38");
    his::test::settle();
    EXPECT_EQ(cell->field()->palette().color(QPalette::Text).rgb(),
              QColor::fromRgba(his::theme::tew_score::onChosen.in(false)).rgb());
}

// The texts and the theme are set before the card is built, so that it is created with them.
TEST_F(TewScorePopupTest, TheCardWithItsChoicesCanBePictured) {
    his::test::usePictureTexts();
    his::theme::apply(*qApp, his::theme::lightTokens());
    TewScorePopup* popup = open();
    click(popup->table()->cell(kRR, 6));
    click(popup->table()->cell(kHR, 1));
    click(popup->table()->cell(kTemp, 3));
    his::test::settle();
    const QImage picture = popup->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without the variable the test checks only that something was drawn. With it, a folder that
    // does not exist makes save() return false and the test fail.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/tew-score-card.png")));
    }
}

} // namespace tew_score_popup_test
