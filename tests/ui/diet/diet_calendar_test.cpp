// The meal calendar on the stub: the grid of the chosen view, the cards' entries pop-up, the day
// stepper, and the saves of an empty cell and of a card, each closing its pop-up and reloading.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/diet/diet_provider.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/scripted_menu.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/pop_ups.h"
#include "ui/diet/diet_calendar.h"
#include "ui/diet/diet_card.h"
#include "ui/diet/meal_plan.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace diet_calendar_test {

// The week load and each card's entry search both post to this path. The stub's reply and
// weekSearches() tell them apart by whether the body's "filter" is empty.
constexpr const char* kCalendarSearch = "/diet/food_calendar_items/search";
constexpr const char* kCreate = "/diet/food_calendar_items/";
// One item falls in a patient category (c1) and one in an employee category (c2), as SetUp's
// category reply defines them, so each view has exactly one filled cell.
constexpr const char* kWeek = R"({"data":[{"id":"w1","date":"2024-05-01","categoryId":"c1"},)"
                              R"({"id":"w2","date":"2024-05-03","categoryId":"c2"}]})";

// Each test starts on the patients' view with its cards already loaded. SetUp registers the
// replies, builds the screen and waits in shown(); the helpers then read the grid, the open pop-up
// and the recorded requests. After a reload or a change of view, wait on shown() again before
// reading cells.
class DietCalendarTest : public test::DialogWindowFixture {
protected:
    // Pins "now" to 1 May 2024, so the date label and the displayed week are the same on every
    // run. The dates in kWeek must stay inside that week, or the filled cells vanish from the
    // grid.
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    test::RecordingPopupPort popups;
    // The screen takes the provider by reference and shown() reads it too, so it is kept here
    // rather than as a local of SetUp. The screen itself is a plain pointer because the window is
    // its parent.
    std::unique_ptr<DietProvider> diet;
    DietCalendar* screen = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // The words differ from their keys on purpose: a card's title must read "Noon" while its
        // request still carries "Lunch", so a mix-up of the two shows up in the tests.
        Translator::instance().install("en", {{"Breakfast", "Morning"}, {"Lunch", "Noon"}, {"Snacks/tea", "Tea time"},
                                              {"Dinner", "Evening"}, {"Empty_meal", "Nothing planned"}});
        Translator::instance().setLanguage("en");
        // The week without terms; a card's search by its meal.
        stub->on("POST", kCalendarSearch, [](const RecordedRequest& r) {
            // The meal is the third term of the filter's first group. Changing the order of the
            // terms in the card's search would make this stub miss "Lunch".
            const Json body = Json::parse(r.body);
            if (body["filter"].empty()) return StubReply::json(kWeek);
            // Lunch gets two entries, the second without "foodItems", to cover a nameless entry.
            // The other meals get an empty list, to cover the text for an empty meal.
            return StubReply::json(body["filter"][0][2]["value"] == "Lunch"
                                       ? R"({"data":[{"id":"e1","foodItems":{"id":"i1","name":"Rice soup"}},{"id":"e2"}]})"
                                       : R"({"data":[]})");
        });
        // Two patient categories and one employee category give the two views different row
        // counts, 2 and 1, so a switch of view can be seen in the grid's size.
        stub->on("POST", "/diet/food_category/search",
                 StubReply::json(R"({"data":[{"id":"c1","name":"Ward A","type":"PATIENT"},)"
                                 R"({"id":"c3","name":"Ward B","type":"PATIENT"},{"id":"c2","name":"Staff","type":"EMPLOYEE"}]})"));
        stub->on("POST", "/diet/food_items/search", StubReply::json(R"({"data":[{"id":"i1","name":"Rice soup"}]})"));
        stub->on("POST", kCreate, StubReply::json(R"({"id":"n1"})"));
        showWindow(QSize(1280, 800));
        diet = std::make_unique<DietProvider>();
        screen = new DietCalendar(*diet, window_.get());
        window_->setCentralWidget(screen);
        test::settle();
        // A fatal failure here makes gtest skip the test body, so no test runs on a half-loaded
        // screen.
        ASSERT_TRUE(shown());
    }
    void TearDown() override {
        DialogWindowFixture::TearDown();
        // The translator is shared by the whole process, so these words would otherwise carry over
        // into the next test.
        Translator::instance().clear();
    }
    bool shown() {
        // The provider being idle is not enough, because the cards run searches of their own. The
        // null check on calendar() must come before isVisible(), since the condition is polled
        // while the grid may not exist yet.
        return test::waitFor([&] {
            return !diet->loading() && screen->calendar() && screen->calendar()->isVisible() && cardsLoaded();
        }, 5000);
    }
    bool cardsLoaded() const {
        // With no cards at all this yields true, so it means something only together with the
        // other conditions in shown().
        for (DietCard* card : screen->findChildren<DietCard*>())
            if (card->model().loading()) return false;
        return true;
    }
    template <class W> std::vector<W*> cells() const {
        std::vector<W*> out;
        // The cast gives null for a slot of another kind, so only slots of type W are kept, in the
        // order of slotViews().
        for (CalendarSlotView* view : screen->calendar()->slotViews())
            if (auto* w = qobject_cast<W*>(view->child())) out.push_back(w);
        return out;
    }
    static ModalSurface* shownPopup(const char* name) {
        // Pop-ups are windows of their own, not children of the screen, so they are sought among
        // the top-level widgets. Hidden ones are skipped, which lets a null result stand for
        // "closed".
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<ModalSurface*>(w);
        return nullptr;
    }
    static QStringList entryLines(QWidget* popup) {
        QStringList lines;
        // The text for an empty meal uses the same label name as the entries, so an empty meal
        // gives one line, not none.
        for (QLabel* label : popup->findChildren<QLabel*>(QStringLiteral("dietEntry"))) lines << label->text();
        return lines;
    }
    std::vector<Json> created() const {
        std::vector<Json> out;
        for (const RecordedRequest& r : stub->requestsTo("POST", kCreate)) out.push_back(Json::parse(r.body));
        return out;
    }
    std::size_t weekSearches() const {
        std::size_t n = 0;
        // The comparison adds 1 for a search without terms and 0 for a card's search: one week
        // load followed by four card searches counts as 1.
        for (const RecordedRequest& r : stub->requestsTo("POST", kCalendarSearch)) n += Json::parse(r.body)["filter"].empty();
        return n;
    }
    // Fills the open meal plan form with its widgets' own choice handlers.
    static void fillPlan(MealPlan* plan, bool withMeal, const char* category) {
        // The choices wait until the form has finished loading. A failed assertion leaves only
        // this helper, not the test that called it.
        ASSERT_TRUE(test::waitFor([plan] { return !plan->state().loading(); }, 5000));
        // The choice holds the shown word "Noon" and the id "1", yet the request is expected to
        // carry the key "Lunch".
        if (withMeal) plan->state().onMealType({translate("Lunch"), QStringLiteral("1")});
        // A null category leaves the field unchosen, which is how the warning on save is reached.
        if (category) plan->state().onCategory({QStringLiteral("Ward"), QString::fromLatin1(category)});
        plan->state().onItem(0, {QStringLiteral("Rice soup"), QStringLiteral("i1")});
        // The dates lie in March, outside the week shown, so the dates in the request can only
        // have come from the form and not from the cell.
        plan->state().setStartDate(DateTime::local(2024, 3, 5));
        plan->state().setEndDate(DateTime::local(2024, 3, 9));
        plan->state().setRepetition(QStringLiteral("2"));
    }
};

TEST_F(DietCalendarTest, TheGridShowsTheChosenViewAndACardListsItsEntries) {
    EXPECT_TRUE(screen->showPatients());
    EXPECT_EQ(screen->calendar()->provider().config().cellHeight, 200);
    EXPECT_EQ(screen->calendar()->provider().config().totalDays, 7);
    // One row for each patient category, c1 and c3.
    EXPECT_EQ(screen->calendar()->provider().config().totalRow, 2);
    // The 2 rows by 7 days give 14 empty slots even though one cell is filled: the filled slot
    // comes on top of them rather than replacing one.
    EXPECT_EQ(cells<DietEmptyCalendarSlot>().size(), 14u);
    ASSERT_EQ(cells<DietCalendarSlot>().size(), 1u);
    const auto& cards = cells<DietCalendarSlot>()[0]->cards();
    ASSERT_EQ(cards.size(), 4u);
    // Breakfast, lunch, snack, dinner. Other checks pick cards by these positions, such as 1 for
    // lunch here and 2 for the snack in the card's save test.
    const char* order[] = {"Morning", "Noon", "Tea time", "Evening"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cards[i]->model().title(), order[i]);

    QTest::mouseClick(cards[1]->eyeButton(), Qt::LeftButton);
    test::settle();
    ModalSurface* entries = shownPopup("dietEntriesPopup");
    ASSERT_TRUE(entries);
    // The blank second line is the entry "e2", which has no food item: it keeps its line rather
    // than being dropped.
    EXPECT_EQ(entryLines(entries), (QStringList{"Rice soup", ""}));
    // The first pop-up has to be gone before the next one opens, since shownPopup() returns the
    // first visible match by name.
    entries->leave();
    test::settle();
    QTest::mouseClick(cards[0]->eyeButton(), Qt::LeftButton);
    test::settle();
    entries = shownPopup("dietEntriesPopup");
    ASSERT_TRUE(entries);
    EXPECT_EQ(entryLines(entries), (QStringList{"Nothing planned"}));
    entries->leave();
    test::settle();

    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("dietCalendarEmployees")), Qt::LeftButton);
    ASSERT_TRUE(shown());
    EXPECT_FALSE(screen->showPatients());
    EXPECT_EQ(screen->calendar()->provider().config().totalRow, 1);
    EXPECT_EQ(cells<DietEmptyCalendarSlot>().size(), 7u);
    ASSERT_EQ(cells<DietCalendarSlot>().size(), 1u);
    // The date is that of "w2", the week's only item in an employee category.
    EXPECT_EQ(cells<DietCalendarSlot>()[0]->cards()[0]->model().date(), "2024-05-03");
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("dietCalendarPatients")), Qt::LeftButton);
    ASSERT_TRUE(shown());
    EXPECT_EQ(cells<DietEmptyCalendarSlot>().size(), 14u);
}

// The stepper changes the day shown and nothing else.
TEST_F(DietCalendarTest, TheDayStepperChangesOnlyTheDateLabel) {
    QLabel* label = screen->dateChange()->dateLabel();
    EXPECT_EQ(label->text(), "May 01, 2024");
    CalendarLayout* grid = screen->calendar();
    const auto views = grid->slotViews().size();
    // Forgets the requests of the first load, so the count of zero at the end covers the stepper's
    // clicks alone.
    stub->clearRequests();
    QTest::mouseClick(screen->dateChange()->onButton(), Qt::LeftButton);
    QTest::mouseClick(screen->dateChange()->onButton(), Qt::LeftButton);
    EXPECT_EQ(label->text(), "May 03, 2024");
    QTest::mouseClick(screen->dateChange()->backButton(), Qt::LeftButton);
    EXPECT_EQ(label->text(), "May 02, 2024");
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("dietCalendarToday")), Qt::LeftButton);
    EXPECT_EQ(label->text(), "May 01, 2024");
    // Gives a request that a click might have started the time to be recorded before the count is
    // read.
    ASSERT_TRUE(waitForReplies());
    // The same pointer shows that the grid was not rebuilt, which an equal number of slots alone
    // would not.
    EXPECT_EQ(screen->calendar(), grid);
    EXPECT_EQ(grid->slotViews().size(), views);
    EXPECT_EQ(stub->requestCount(), 0u);
}

// An empty cell's press opens its menu; the chosen "Add_meal_plan" opens the form, whose save
// sends the entry, closes the pop-up and reloads the calendar. Without a category it warns.
TEST_F(DietCalendarTest, AnEmptyCellsSaveSendsTheEntryClosesAndReloads) {
    test::ScriptedMenu menu;
    // The answer has to be set before the right click, because that click opens the menu.
    menu.answer = QStringLiteral("Add_meal_plan");
    DietEmptyCalendarSlot* cell = cells<DietEmptyCalendarSlot>().at(3);
    QTest::mouseClick(cell, Qt::RightButton);
    test::settle();
    EXPECT_EQ(menu.offered, QStringList{translate("Add_meal_plan")});
    ModalSurface* popup = shownPopup("mealPlanPopup");
    ASSERT_TRUE(popup);
    MealPlan* plan = popup->findChild<MealPlan*>();
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->state().hasMealType());
    fillPlan(plan, true, nullptr);
    QWidget* save = popup->findChild<QWidget*>(QStringLiteral("popupSave"));
    QTest::mouseClick(save, Qt::LeftButton);
    test::settle();
    // Waiting first makes the next check meaningful: a create sent in spite of the missing
    // category would be recorded by now.
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(created().empty());
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "warning");
    // The same pop-up is still open with its input, so the second attempt has to add only the
    // category.
    EXPECT_EQ(shownPopup("mealPlanPopup"), popup);

    plan->state().onCategory({QStringLiteral("Ward"), QStringLiteral("c1")});
    const std::size_t before = weekSearches();
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !shownPopup("mealPlanPopup"); }, 5000));
    ASSERT_EQ(created().size(), 1u);
    // The raw text is compared, which also fixes the order of the members and their types: "seq"
    // is a number while "frequency" is a string.
    EXPECT_EQ(stub->requestsTo("POST", kCreate)[0].body,
              R"({"seq":1,"categoryId":"c1","startDate":"2024-03-05","endDate":"2024-03-09","itemId":"i1",)"
              R"("frequency":"2","mealType":"Lunch","note":"noted"})");
    EXPECT_EQ(popups.shown.back().kind, "success");
    // The count is taken before the click and must rise by one, so the reload is told apart from
    // the first load.
    ASSERT_TRUE(test::waitFor([&] { return weekSearches() == before + 1; }, 5000));
    ASSERT_TRUE(shown());
}

// A card's form has no meal type; its save goes with the card's meal, closes and reloads.
TEST_F(DietCalendarTest, ACardsSaveGoesWithItsMealClosesAndReloads) {
    DietCard* card = cells<DietCalendarSlot>().at(0)->cards()[2];
    QTest::mouseClick(card->moreButton(), Qt::LeftButton);
    test::settle();
    ModalSurface* popup = shownPopup("mealPlanPopup");
    ASSERT_TRUE(popup);
    MealPlan* plan = popup->findChild<MealPlan*>();
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->state().hasMealType());
    // The category is "c3", not the "c1" of the card's own cell, so the value sent is seen to come
    // from the form.
    fillPlan(plan, false, "c3");
    const std::size_t before = weekSearches();
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("popupSave")), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !shownPopup("mealPlanPopup"); }, 5000));
    ASSERT_EQ(created().size(), 1u);
    // The request holds the meal's key, not the card's title "Tea time", although no meal was
    // chosen in the form.
    EXPECT_EQ(created()[0]["mealType"], "Snacks/tea");
    EXPECT_EQ(created()[0]["categoryId"], "c3");
    ASSERT_TRUE(test::waitFor([&] { return weekSearches() == before + 1; }, 5000));
    ASSERT_TRUE(shown());
}

// A view of more than 23 categories shows every one of them, one row each.
TEST_F(DietCalendarTest, AViewOfMoreThanTwentyThreeCategoriesShowsThemAll) {
    Json categories = Json::array();
    for (int i = 0; i < 25; ++i)
        categories.push_back(Json{{"id", "k" + std::to_string(i)}, {"name", "Ward " + std::to_string(i)}, {"type", "PATIENT"}});
    // Takes the place of SetUp's reply for the same path, so it must be set before the new
    // provider and screen are built.
    stub->on("POST", "/diet/food_category/search", StubReply::json(Json{{"data", categories}}.dump()));
    auto fresh = std::make_unique<DietProvider>();
    screen = new DietCalendar(*fresh, window_.get());
    window_->setCentralWidget(screen);
    // The old provider is destroyed here, only after the new screen has become the central widget.
    // The move keeps the new provider at its address, so the screen's reference to it stays valid.
    diet = std::move(fresh);
    test::settle();
    ASSERT_TRUE(shown());
    EXPECT_TRUE(screen->calendar()->errorText().isEmpty());
    EXPECT_EQ(screen->calendar()->provider().config().totalRow, 25);
    // The week's items belong to "c1" and "c2", which are not among k0 to k24, so the check covers
    // empty slots only: 7 days by 25 rows, 175 in all.
    EXPECT_EQ(cells<DietEmptyCalendarSlot>().size(), 7u * 25u);
}

} // namespace diet_calendar_test
