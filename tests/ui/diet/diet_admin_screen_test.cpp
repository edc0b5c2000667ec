// The diet settings screen on the stub: its tabs, each table's first fetch, the pop-ups that
// refuse a text and stay open, and the meal plan form's fields and reports.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/diet/diet_admin_screen.h"
#include "ui/diet/diet_catalogue_tables.h"
#include "ui/diet/meal_plan.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace diet_admin_test {

// Checks the diet settings screen and the meal plan form on canned server replies. The first
// fixture mounts the whole screen and waits until its three tables have their rows; its tests then
// click real buttons, look up the open pop-up among the application's widgets and compare the
// requests the stub recorded. The second fixture mounts the form alone, with callbacks that append
// each report to a list. Both show the window first, because Qt counts a widget as visible just
// when its window is shown.
constexpr const char* kFoods =
    R"({"data":[{"id":"f1","name":"Rice","category":"Grain","calories":130.0,"protein":2.7}],"totalCount":1,"totalPage":1})";
// The two rows differ in type, so the change pop-up opened from the second one must show EMPLOYEE
// and not a default taken from the first.
constexpr const char* kCategories =
    R"({"data":[{"id":"c1","name":"Ward A","type":"PATIENT"},{"id":"c2","name":"Staff","type":"EMPLOYEE"}],)"
    R"("totalCount":2,"totalPage":1})";
constexpr const char* kFeeding = R"({"data":[{"id":"t1","name":"Oral"}],"totalCount":1,"totalPage":1})";

class DietAdminScreenTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("POST", "/diet/food_items/search", StubReply::json(kFoods));
        stub->on("POST", "/diet/food_category/search", StubReply::json(kCategories));
        stub->on("POST", "/diet/feeding_type/search", StubReply::json(kFeeding));
        // The path for adding a food is the search path without its last word; the tests count the
        // two separately.
        stub->on("POST", "/diet/food_items/", StubReply::json(R"({"id":"f2"})"));
        showWindow(QSize(1280, 800));
        screen = new DietAdminScreen(window_.get());
        window_->setCentralWidget(screen);
        test::settle();
        // The counts match the three replies: 1, 2 and 1. Waiting for them means every test starts
        // with the first fetches done, including those of the tabs not in front, so later request
        // counts have a fixed base.
        ASSERT_TRUE(test::waitFor([&] { return rows(0) == 1 && rows(1) == 2 && rows(2) == 1; }, 5000));
    }

    // Gives null if the view at that position is not a catalogue table. rows() turns this into -1,
    // so a missing table cannot be taken for an empty one.
    AppTable* grid(int position) const {
        auto* table = qobject_cast<DietCatalogueTable*>(screen->view(position));
        return table ? table->table() : nullptr;
    }
    int rows(int position) const { return grid(position) ? grid(position)->model().rowCount() : -1; }
    // Searches the whole application, as a pop-up need not be a child of the screen. The
    // visibility test skips one that is closed but not yet deleted.
    static QWidget* shownPopup() {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("dietCataloguePopup") && w->isVisible()) return w;
        return nullptr;
    }
    // A failed ASSERT leaves this helper but not the calling test, which runs on with the failure
    // recorded.
    static void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    // Fields are found by number: field 3 is the widget named "dietField3".
    static QLineEdit* line(QWidget* popup, int field) {
        auto* input = popup->findChild<AppInputField*>(QStringLiteral("dietField%1").arg(field));
        return input ? input->editor()->lineEdit() : nullptr;
    }
    // The buttons are widgets the view keeps on its cells, so they are reached by model index.
    QWidget* cellButton(int position, int row, int column) const {
        return grid(position)->view()->indexWidget(grid(position)->model().index(row, column));
    }

    // Owned by the window once it is the central widget, so the fixture does not delete it.
    DietAdminScreen* screen = nullptr;
};

TEST_F(DietAdminScreenTest, ThreeTabsOverThreeTablesEachFetchingItsFirstPage) {
    ASSERT_EQ(screen->tabBar()->count(), 3);
    EXPECT_EQ(screen->tabBar()->tabText(0), translate("Food"));
    EXPECT_EQ(screen->tabBar()->tabText(1), translate("Food_type"));
    EXPECT_EQ(screen->tabBar()->tabText(2), translate("Feeding_type"));
    // Foods and feeding types ask for the latest change first; the categories are fetched with an
    // empty sort list.
    const char* newest = R"([{"ascending":false,"name":"dateChanged"}])";
    const struct {
        const char* path;
        const char* sort;
    } fetches[] = {{"/diet/food_items/search", newest}, {"/diet/food_category/search", "[]"},
                   {"/diet/feeding_type/search", newest}};
    for (const auto& f : fetches) {
        SCOPED_TRACE(f.path);
        const auto sent = stub->requestsTo("POST", f.path);
        // Exactly one request per table: mounting the screen must not fetch a first page twice.
        ASSERT_EQ(sent.size(), 1u);
        const Json body = Json::parse(sent[0].body);
        EXPECT_EQ(body["range"], Json::parse(R"({"count":14,"page":0})"));
        EXPECT_EQ(body["sort"], Json::parse(f.sort));
    }
    screen->tabBar()->setCurrentIndex(2);
    EXPECT_EQ(screen->pages()->currentIndex(), 2);
}

TEST_F(DietAdminScreenTest, ANonDecimalNutrientKeepsThePopUpOpenAndSendsNothing) {
    click(grid(0)->findChild<QWidget*>("appTableAction"));
    QWidget* popup = shownPopup();
    ASSERT_TRUE(popup);
    // The texts go into fields 0 to 5, which the body below shows to be name, category, calories,
    // protein, carbs and fats. "abc" therefore lands in protein, field 3.
    const char* texts[] = {"Soup", "Liquid", "45", "abc", "5", "1.5"};
    for (int i = 0; i < 6; ++i) QTest::keyClicks(line(popup, i), texts[i]);
    click(popup->findChild<QWidget*>("popupConfirm"));
    ASSERT_EQ(shownPopup(), popup);
    auto* why = popup->findChild<QLabel*>("dietFieldError3");
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->text(), translate("Enter_a_decimal_number"));
    // The error belongs to the wrong field alone; its neighbour, with a valid "45", shows none.
    EXPECT_FALSE(popup->findChild<QLabel*>("dietFieldError2")->isVisible());
    EXPECT_TRUE(stub->requestsTo("POST", "/diet/food_items/").empty());

    // The refused text is still in the field, so without clearing it the next key would make
    // "abc2".
    line(popup, 3)->clear();
    QTest::keyClicks(line(popup, 3), "2");
    click(popup->findChild<QWidget*>("popupConfirm"));
    EXPECT_FALSE(shownPopup());  // closed as the request starts
    // The first search came from SetUp; the second shows that a stored food makes the table fetch
    // again.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", "/diet/food_items/search").size() == 2; }, 3000));
    const auto sent = stub->requestsTo("POST", "/diet/food_items/");
    ASSERT_EQ(sent.size(), 1u);
    // Compared as text, so the key order and the number format count as well: the typed "45" is
    // sent as 45.0 and "2" as 2.0.
    EXPECT_EQ(sent[0].body, R"({"name":"Soup","category":"Liquid","calories":45.0,"protein":2.0,"carbs":5.0,"fats":1.5})");
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Successfully_added_food"));
}

TEST_F(DietAdminScreenTest, TheChangePopUpsStartFromTheRow) {
    // The change button sits in the last column but one, counted from the end so that added data
    // columns do not shift it.
    const int edit = grid(0)->model().columnCount() - 2;
    click(cellButton(0, 0, edit));
    QWidget* popup = shownPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->findChild<QLabel*>("dietCatalogueMessage")->text(), translate("Change_the_food_item"));
    EXPECT_EQ(line(popup, 0)->text(), QStringLiteral("Rice"));
    EXPECT_EQ(line(popup, 2)->text(), QStringLiteral("130.0"));
    // Field 4 is carbs, which the Rice row does not carry; a missing number starts as 0.0.
    EXPECT_EQ(line(popup, 4)->text(), QStringLiteral("0.0"));
    // The first pop-up has to be gone before the next opens, since shownPopup() returns the first
    // visible match.
    click(popup->findChild<QWidget*>("popupCancel"));
    EXPECT_FALSE(shownPopup());

    // Row 1 of the second table is Staff, the category for employees.
    click(cellButton(1, 1, grid(1)->model().columnCount() - 2));
    popup = shownPopup();
    ASSERT_TRUE(popup);
    auto* type = popup->findChild<AppDropdown*>("dietCategoryType");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->shownText(), QStringLiteral("EMPLOYEE"));
    EXPECT_EQ(line(popup, DietFoodCategoryTableState::name)->text(), QStringLiteral("Staff"));
}

class MealPlanTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("POST", "/diet/food_items/search",
                 StubReply::json(R"({"data":[{"id":"i1","name":"Rice"},{"id":"i2","name":"Soup"}],"totalCount":2})"));
        stub->on("POST", "/diet/food_category/search", StubReply::json(kCategories));
        showWindow(QSize(900, 700));
    }
    // Mounts a fresh form and returns once it is built and its food search was sent. The meal type
    // callback is left empty unless asked for, and that alone decides whether the field appears. A
    // second call puts a new form in place of the old one, so the earlier pointer must not be used
    // after it.
    MealPlan* open(bool withMealType) {
        MealPlanReports reports;
        reports.foodItem = [this](const QString& id) { items.push_back(id); };
        if (withMealType) reports.mealType = [this](const QString& label) { meals.push_back(label); };
        // Counted beforehand because a test may open the form twice: with one search already sent,
        // the wait below is for the second.
        const std::size_t before = stub->requestsTo("POST", "/diet/food_items/search").size();
        auto* form = new MealPlan(std::move(reports), window_.get());
        window_->setCentralWidget(form);
        test::settle();
        EXPECT_TRUE(test::waitFor([&] { return form->findChild<QWidget*>("mealPlanForm") != nullptr; }, 3000));
        EXPECT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", "/diet/food_items/search").size() == before + 1; }, 3000));
        test::settle();
        return form;
    }
    std::vector<QString> items, meals;
};

TEST_F(MealPlanTest, TheMealTypeFieldShowsOnlyWithItsReport) {
    MealPlan* form = open(false);
    EXPECT_FALSE(form->findChild<QWidget*>("mealPlanMealType"));
    form = open(true);
    auto* meal = form->findChild<AppAutoCompleteAsync*>("mealPlanMealType");
    ASSERT_TRUE(meal);
    // The item is picked by position, and the report is expected to carry its translated label.
    meal->choose(MealPlanState::mealTypes()[2]);
    EXPECT_EQ(meals, std::vector<QString>{translate("Snacks/tea")});
}

TEST_F(MealPlanTest, AddedRowsReportEveryChosenItemInOrder) {
    MealPlan* form = open(false);
    ASSERT_EQ(form->itemRows().size(), 1u);
    QWidget* more = form->findChild<QWidget*>("mealPlanAddMore");
    ASSERT_TRUE(more);
    QTest::mouseClick(more, Qt::LeftButton);
    test::settle();
    ASSERT_EQ(form->itemRows().size(), 2u);
    // Whatever is typed, the whole list is offered.
    AppAutoCompleteAsync* second = form->itemRows()[1]->field();
    QTest::keyClicks(second->input(), "zz");
    ASSERT_TRUE(test::waitFor([&] { return second->suggestions().size() == 2; }, 3000));
    // The first row gets an item made by hand, label then id, and the second takes the second
    // suggestion, Soup with id i2. The callback's list and the form's own state must then agree on
    // the ids and their order.
    form->itemRows()[0]->field()->choose({"Rice", "i1"});
    second->choose(second->suggestions()[1]);
    EXPECT_EQ(items, (std::vector<QString>{"i1", "i2"}));
    EXPECT_EQ(form->state().chosenItemIds(), (std::vector<QString>{"i1", "i2"}));
}

} // namespace diet_admin_test
