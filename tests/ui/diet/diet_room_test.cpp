// The diet room on the stub: the count boxes and the cards follow the shown day (stepper, "today"
// and "Search_date"), an empty count reply keeps the rows, the snack switch shows and hides the
// tiles, and the two pop-ups: the calculator's figures, errors and digits-only fields, and the
// restriction form that opens empty and stays open on Save and Clear.
#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/diet/diet_provider.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/dropdown_choice.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/text_controller.h"
#include "ui/diet/diet_card.h"
#include "ui/diet/diet_room.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace diet_room_test {

// This count fills the meals table and the one by ward fills the wards table, so each table can be
// checked against its own request.
constexpr const char* kByCategory = "/diet/nutrition_plans/countByCategory";
constexpr const char* kByWard = "/diet/nutrition_plans/countByCategoryAndWard";
constexpr const char* kCalendarSearch = "/diet/food_calendar_items/search";

// SetUp opens the room on a fixed day and waits for its first requests, so a test can compare
// complete lists of what was sent. The helpers turn the recorded bodies into days and meals, read
// a table's first row and open a pop-up by its button's name.
class DietRoomTest : public test::DialogWindowFixture {
protected:
    // Sets both the day the room opens on and the day that "today" returns to.
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    std::unique_ptr<DietProvider> diet;
    DietRoom* room = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // Buttons, options and messages are recognised by these words, so the ones that matter
        // differ from their keys: the gender is chosen as "Man", and a missing figure is reported
        // as "Fill it".
        Translator::instance().install("en", {{"Male", "Man"}, {"Female", "Woman"}, {"Other", "Other"},
                                              {"Empty", "Fill it"}, {"Not_saved", "Not stored"},
                                              {"Please_choose_status_first", "Status first"},
                                              {"Physical_activity_details", "Activity table"}});
        Translator::instance().setLanguage("en");
        // The reply puts the requested day into the category, as in "Soft 2024-05-02", so the
        // table's text tells which day's reply it is showing.
        stub->on("POST", kByCategory, [](const RecordedRequest& r) {
            const std::string day = Json::parse(r.body)["date"].get<std::string>();
            // The only day without rows, reached by two steps on from the opening day.
            if (day == "2024-05-03") return StubReply::json(R"({"data":[]})");
            return StubReply::json(R"({"data":[{"category":"Soft )" + day + R"(","count":3}]})");
        });
        // The reply is the same for every day, so the wards table cannot show which day it belongs
        // to; the tests check that through the days sent.
        stub->on("POST", kByWard, StubReply::json(R"({"data":[{"ward":"Ward 3","category":"Soft","count":2}]})"));
        stub->on("POST", kCalendarSearch, StubReply::json(R"({"data":[]})"));
        stub->on("POST", "/diet/food_category/search", StubReply::json(R"({"data":[]})"));
        showWindow(QSize(1280, 800));
        diet = std::make_unique<DietProvider>();
        room = new DietRoom(*diet, window_.get());
        window_->setCentralWidget(room);
        test::settle();
        // The opening requests must be answered before a test starts, since the first checks
        // expect exactly one count of each kind.
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    void TearDown() override {
        DialogWindowFixture::TearDown();
        // Empties the shared translator, so that later tests do not see these words.
        Translator::instance().clear();
    }
    std::vector<std::string> countDays(const char* path) const {
        std::vector<std::string> days;
        for (const RecordedRequest& r : stub->requestsTo("POST", path)) {
            const Json body = Json::parse(r.body);
            // The day must be the only member sent. EXPECT is used because ASSERT cannot stand in
            // a function that returns a value; the body is printed on a mismatch.
            EXPECT_EQ(body.size(), 1u) << r.body;
            days.push_back(body["date"].get<std::string>());
        }
        return days;
    }
    // The day and meal of every card search, and whether one carried a category term.
    std::vector<std::string> cardSearches(bool* anyCategory) const {
        std::vector<std::string> out;
        for (const RecordedRequest& r : stub->requestsTo("POST", kCalendarSearch)) {
            const Json body = Json::parse(r.body);
            if (body["filter"].empty()) continue;  // the meal calendar's own week search
            for (const Json& term : body["filter"][0]) {
                // The flag is only ever raised here, so the caller has to start it at false, and
                // it keeps its value from one call to the next.
                if (term["key"] == "categoryId") *anyCategory = true;
            }
            // Relies on the day being the first term and the meal the second, giving text such as
            // "2024-05-01 Lunch". A new term placed before them would shift both.
            out.push_back(body["filter"][0][0]["value"].get<std::string>() + " " +
                          body["filter"][0][1]["value"].get<std::string>());
        }
        return out;
    }
    // The first column's text of the table's first row.
    static std::string firstCell(AppTable* table) {
        const TableRows& rows = table->model().bodyRows();
        // A missing or foreign row comes back as a phrase rather than a failure, so the caller's
        // comparison prints what was wrong.
        if (rows.empty()) return "no rows";
        const auto* row = rows[0].as<DietMealsTableModel>();
        if (!row) return "not a count";
        // The ward wins when there is one: the ward count's row gives "Ward 3", while a row from
        // the category count has no ward and falls back to its category.
        return row->ward ? *row->ward : row->category.value_or("");
    }
    static ModalSurface* shownPopup(const char* name) {
        // Only a visible window counts, so null means that the pop-up is closed, even if its
        // widget still exists.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<ModalSurface*>(w);
        return nullptr;
    }
    ModalSurface* open(const char* button, const char* popup) {
        QTest::mouseClick(room->findChild<QWidget*>(QString::fromLatin1(button)), Qt::LeftButton);
        test::settle();
        // The result is null when the click opened nothing, so callers check it before use.
        return shownPopup(popup);
    }
};

TEST_F(DietRoomTest, CountsAndCardsFollowTheShownDay) {
    EXPECT_EQ(countDays(kByCategory), std::vector<std::string>{"2024-05-01"});
    EXPECT_EQ(countDays(kByWard), std::vector<std::string>{"2024-05-01"});
    bool anyCategory = false;
    std::vector<std::string> searches = cardSearches(&anyCategory);
    // Sorted because the order in which the four cards send their searches does not matter here.
    std::sort(searches.begin(), searches.end());
    EXPECT_EQ(searches, (std::vector<std::string>{"2024-05-01 Breakfast", "2024-05-01 Dinner", "2024-05-01 Lunch",
                                                  "2024-05-01 Snacks/tea"}));
    // The room's cards search by day and meal alone.
    EXPECT_FALSE(anyCategory);
    const auto& cards = room->informationBox()->cards();
    ASSERT_EQ(cards.size(), 4u);
    // Dinner comes before the snack here, unlike in the meal calendar's cells. The keys are
    // compared, not the translated titles.
    const char* order[] = {"Breakfast", "Lunch", "Dinner", "Snacks/tea"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cards[i]->model().mealKey(), order[i]);
    EXPECT_EQ(firstCell(room->mealsBox()->table()), "Soft 2024-05-01");
    EXPECT_EQ(firstCell(room->wardsBox()->table()), "Ward 3");

    // A day on: both counts and the cards again, with the next day.
    stub->clearRequests();
    QTest::mouseClick(room->dateChange()->onButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // With the earlier requests cleared, a single entry shows that one step asks for each count
    // exactly once.
    EXPECT_EQ(countDays(kByCategory), std::vector<std::string>{"2024-05-02"});
    EXPECT_EQ(countDays(kByWard), std::vector<std::string>{"2024-05-02"});
    EXPECT_EQ(cardSearches(&anyCategory).size(), 4u);
    EXPECT_EQ(cards[0]->model().date(), "2024-05-02");
    EXPECT_EQ(firstCell(room->mealsBox()->table()), "Soft 2024-05-02");
    // The selected date may be unset, so this is checked before it is read on the next line.
    ASSERT_TRUE(room->informationBox()->datePicker()->selectedDate());
    EXPECT_EQ(room->informationBox()->datePicker()->selectedDate()->toDateString(), "2024-05-02");

    // An empty reply keeps the rows.
    QTest::mouseClick(room->dateChange()->onButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // The request for 3 May shows that the empty reply really was asked for, so the row of 2 May
    // below was kept and is not merely waiting for an answer.
    EXPECT_EQ(countDays(kByCategory).back(), "2024-05-03");
    EXPECT_EQ(firstCell(room->mealsBox()->table()), "Soft 2024-05-02");

    // "today" brings the stepper and the counts back.
    QTest::mouseClick(room->findChild<QWidget*>(QStringLiteral("dietRoomToday")), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(countDays(kByCategory).back(), "2024-05-01");
    EXPECT_EQ(countDays(kByWard).back(), "2024-05-01");
    EXPECT_EQ(diet->selectedDate().toDateString(), "2024-05-01");
    EXPECT_EQ(room->dateChange()->dateLabel()->text(), "May 01, 2024");

    // "Search_date" moves the same day.
    diet->setSelectedDate(DateTime::local(2024, 6, 10));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(countDays(kByWard).back(), "2024-06-10");
    EXPECT_EQ(room->dateChange()->dateLabel()->text(), "Jun 10, 2024");
}

TEST_F(DietRoomTest, TheSnackSwitchShowsAndHidesTheTiles) {
    DietInformationBox* info = room->informationBox();
    // The tiles start shown, so the first click hides them and the second brings them back.
    EXPECT_TRUE(info->snackSwitch()->value());
    EXPECT_TRUE(info->snackTiles()->isVisible());
    QTest::mouseClick(info->snackSwitch(), Qt::LeftButton);
    EXPECT_FALSE(info->snackSwitch()->value());
    EXPECT_FALSE(info->snackTiles()->isVisible());
    QTest::mouseClick(info->snackSwitch(), Qt::LeftButton);
    EXPECT_TRUE(info->snackTiles()->isVisible());
    // The room fits the workstation's window: it scrolls rather than grows it.
    EXPECT_EQ(window_->size(), QSize(1280, 800));
}

TEST_F(DietRoomTest, TheCalculatorWorksOutBmrAndTee) {
    ModalSurface* popup = open("dietRoomEquation", "equationPopup");
    ASSERT_TRUE(popup);
    auto* save = popup->findChild<QAbstractButton*>(QStringLiteral("popupSave"));
    ASSERT_TRUE(save);
    // Save is disabled from the start, and its tooltip gives the reason.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), "Not stored");
    auto* calc = popup->findChild<EquationPopUp*>();
    ASSERT_TRUE(calc);
    using M = EquationState::Measure;

    // Only digits reach a measurement.
    QLineEdit* weight = calc->field(M::weight)->findChild<QLineEdit*>();
    ASSERT_TRUE(weight);
    // The letter and the point are dropped and the digits kept, so "7a0." leaves "70".
    QTest::keyClicks(weight, "7a0.");
    EXPECT_EQ(calc->state().text(M::weight), "70");
    QTest::keyClicks(calc->field(M::age)->findChild<QLineEdit*>(), "30");
    test::chooseOption(popup->findChild<AppDropdown*>(QStringLiteral("equationGender")), "Man");

    // No height: only its error shows, until the height is typed.
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("equationBmrCalculate")), Qt::LeftButton);
    EXPECT_TRUE(calc->error(M::height)->isVisible());
    EXPECT_EQ(calc->error(M::height)->text(), "Fill it");
    EXPECT_FALSE(calc->error(M::weight)->isVisible());
    EXPECT_FALSE(calc->error(M::age)->isVisible());
    QTest::keyClicks(calc->field(M::height)->findChild<QLineEdit*>(), "175");
    // Typing alone takes the error away, with no new press of the calculate button.
    EXPECT_FALSE(calc->error(M::height)->isVisible());

    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("equationTeeCalculate")), Qt::LeftButton);
    EXPECT_TRUE(calc->teeText()->text().isEmpty());  // no BMR yet
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("equationBmrCalculate")), Qt::LeftButton);
    // The figure for a man of 30 with weight 70 and height 175. The result further down builds on
    // it.
    EXPECT_EQ(calc->bmrText()->text(), "1702.0");
    test::chooseOption(popup->findChild<AppDropdown*>(QStringLiteral("equationStress")), "1.2");
    EXPECT_TRUE(calc->bmrText()->text().isEmpty());  // a new stress clears both results
    // The BMR has to be worked out again first, because the new stress factor cleared it and the
    // TEE stays empty without it.
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("equationBmrCalculate")), Qt::LeftButton);
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("equationTeeCalculate")), Qt::LeftButton);
    // This is 1702.0 times the stress factor 1.2.
    EXPECT_EQ(calc->teeText()->text(), "2042.4");
    // The weight drops from 70 to 7, and both results go at once, so no figure stays beside input
    // it was not worked out from.
    QTest::keyClick(weight, Qt::Key_Backspace);
    EXPECT_TRUE(calc->bmrText()->text().isEmpty());
    EXPECT_TRUE(calc->teeText()->text().isEmpty());

    test::chooseOption(popup->findChild<AppDropdown*>(QStringLiteral("equationGender")), "Other");
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("equationBmrCalculate")), Qt::LeftButton);
    // For the gender "Other" the calculation brings up a note.
    EXPECT_TRUE(calc->bmrNote()->isVisible());

    EXPECT_FALSE(calc->details()->isVisible());
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("equationDetails")), Qt::LeftButton);
    EXPECT_TRUE(calc->details()->isVisible());
    // No status has been chosen, so the details show the request to choose one instead of the
    // activity table.
    EXPECT_EQ(calc->details()->text(), "Status first");

    // Clear and the disabled Save leave it open; the close icon closes it.
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("popupClear")), Qt::LeftButton);
    // A disabled button ignores the click, so the pop-up must still be there afterwards.
    QTest::mouseClick(save, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(shownPopup("equationPopup"));
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("popupClose")), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(shownPopup("equationPopup"));
}

TEST_F(DietRoomTest, TheRestrictionFormOpensEmptyEachTime) {
    ModalSurface* popup = open("dietRoomRestriction", "restrictionPopup");
    ASSERT_TRUE(popup);
    auto* form = popup->findChild<RestrictionPopUp*>();
    ASSERT_TRUE(form);
    // Times are set by row as a start and an end, so 14 pickers make seven pairs.
    EXPECT_EQ(popup->findChildren<AppTimePicker*>().size(), 14u);
    form->state().setStart(0, DateTime::local(2024, 5, 1, 10, 0));
    form->state().setEnd(0, DateTime::local(2024, 5, 1, 8, 0));
    // The start is 10:00 and the end 8:00: the form neither refuses nor corrects the pair.
    EXPECT_EQ(form->state().end(0)->hour(), 8);  // an end before its start is kept
    auto* prohibit = popup->findChild<AppCheckbox*>(QStringLiteral("restrictionProhibit"));
    QTest::mouseClick(prohibit, Qt::LeftButton);
    EXPECT_TRUE(form->state().prohibit());
    // The state and the box are checked separately, since either could change without the other.
    EXPECT_TRUE(prohibit->value());
    // The number in the box's name is the index of its row, the same one that off() takes.
    QTest::mouseClick(popup->findChild<AppCheckbox*>(QStringLiteral("restrictionOff:3")), Qt::LeftButton);
    EXPECT_TRUE(form->state().off(3));

    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("popupClear")), Qt::LeftButton);
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("popupSave")), Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(shownPopup("restrictionPopup"));
    // Neither Clear nor Save resets the form: the tick made above is still set while the pop-up
    // stays open.
    EXPECT_TRUE(form->state().prohibit());
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("popupClose")), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(shownPopup("restrictionPopup"));

    // The pop-up and its form are looked up again after the reopening; the pointers from before
    // the close are not used any more.
    popup = open("dietRoomRestriction", "restrictionPopup");
    ASSERT_TRUE(popup);
    form = popup->findChild<RestrictionPopUp*>();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->state().prohibit());
    // Row 0 had a start of 10:00 before the close, so an unset start shows that nothing was
    // carried over.
    EXPECT_FALSE(form->state().start(0));
    EXPECT_FALSE(popup->findChild<AppCheckbox*>(QStringLiteral("restrictionProhibit"))->value());
}

} // namespace diet_room_test
