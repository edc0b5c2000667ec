// The diet settings tables against the loopback stub: what "Continue" sends and refuses, the
// fallbacks of a change, the grid restarted after every answer and what the user is told.
#include <memory>

#include <gtest/gtest.h>

#include "core/diet/diet_repo.h"
#include "core/diet/diet_settings_state.h"
#include "core/store/status_tables.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace diet_settings_test {

// Stands in for the widget: popups are noted by name in the order opened, and table restarts are
// counted, so tests can see what the state asked of its view.
class RecordingDietView final : public DietCatalogueView {
public:
    void openAddPopup() override { opened.push_back("add"); }
    void openChangePopup() override { opened.push_back("change"); }
    void openDeletePopup() override { opened.push_back("delete"); }
    void restartTable() override { ++restarts; }
    std::vector<std::string> opened;
    int restarts = 0;
};

// The members are public because the cases of the change test reach them through a plain reference
// to this class, which protected access would not allow.
class DietSettingsStateTest : public test::ServerFixture {
public:
    test::RecordingPopupPort popups;
    RecordingDietView view;

    void answerAll(int status, const char* body) {
        // The handler is kept by the stub and runs later, so it owns a copy of the text instead of
        // the caller's pointer.
        const std::string reply = body;
        stub->onAny([reply, status](const RecordedRequest&) { return StubReply::json(reply, status); });
    }
    // Needs at least one recorded request, since back() on an empty list is undefined. The copy
    // stays valid when more requests arrive.
    RecordedRequest last() const { return stub->requests().back(); }
    std::string lastPopup() const {
        // Gives a readable mismatch when no popup was shown, instead of reading the end of an
        // empty list.
        if (popups.shown.empty()) return "<none>";
        return popups.shown.back().kind + ":" + popups.shown.back().text.toStdString();
    }
};

TEST_F(DietSettingsStateTest, TheTabsFollowTheSettingsPages) {
    DietSettingsProvider provider;
    // Stops before tabs()[0] would be read from an empty list.
    ASSERT_EQ(provider.tabs().size(), 3);
    EXPECT_EQ(provider.tabs()[0], dietSettingsPages().label("FOOD"));
}

TEST_F(DietSettingsStateTest, AFoodWithDecimalNutrientsIsAddedAndTheFormEmptied) {
    answerAll(200, R"({"id":"f9","name":"Rice"})");
    DietFoodTableState food;
    // The view is set first, because onAdd opens its popup through it.
    food.setView(&view);
    food.onAdd();
    EXPECT_EQ(view.opened, std::vector<std::string>{"add"});
    // The order matches the field indices: name, category, calories, protein, carbs, fats. The
    // blank before 0.3 is deliberate: it must be accepted and must not reach the number sent.
    const char* texts[] = {"Rice", "Grain", "130", "2.7", "28.2", " 0.3"};
    for (int i = 0; i < DietFoodTableState::kFields; ++i) food.setText(i, QString::fromUtf8(texts[i]));
    // An empty list of errors means that the form may be sent.
    EXPECT_TRUE(food.checkAdd().empty());
    QCoro::waitFor(food.addDietFood());
    EXPECT_EQ(last().method, "POST");
    EXPECT_EQ(last().path, "/diet/food_items/");
    // The numbers go out as reals, in the body's key order.
    EXPECT_EQ(last().body,
              R"({"name":"Rice","category":"Grain","calories":130.0,"protein":2.7,"carbs":28.2,"fats":0.3})");
    // The table is restarted once so that it loads the new food.
    EXPECT_EQ(view.restarts, 1);
    EXPECT_EQ(lastPopup(), "success:Successfully_added_food");
    // A successful add empties the form, ready for the next entry; a failed one keeps its text, as
    // a later test shows.
    for (const QString& text : food.form()) EXPECT_TRUE(text.isEmpty());
}

TEST_F(DietSettingsStateTest, ARefusedTextSendsNothing) {
    // The stub would answer whatever is sent, so the empty request list at the end proves that
    // nothing went out.
    answerAll(200, "{}");
    DietFoodTableState food;
    food.setView(&view);
    food.setText(DietFoodTableState::name, "Soup");
    // A decimal comma is not accepted, so "12,5" is an error and is not read as 12 or 12.5.
    food.setText(DietFoodTableState::calories, "12,5");
    food.setText(DietFoodTableState::protein, "1");
    food.setText(DietFoodTableState::carbs, "");
    // Number parsers often take "nan" as a value, but as a nutrient it is refused.
    food.setText(DietFoodTableState::fats, "nan");
    // The errors come in field order. The category was left unset and does not appear, so a food
    // may be added without one.
    const std::vector<DietFieldError> expected{{DietFoodTableState::calories, "Enter_a_decimal_number"},
                                               {DietFoodTableState::carbs, "Enter_a_decimal_number"},
                                               {DietFoodTableState::fats, "Enter_a_decimal_number"}};
    EXPECT_EQ(food.checkAdd(), expected);
    // The add repeats the check itself, so calling it directly cannot get round the refusal.
    QCoro::waitFor(food.addDietFood());
    food.setText(DietFoodTableState::name, "");
    // The name is the first field, so its error leads the list ahead of the numbers.
    EXPECT_EQ(food.checkAdd().front(), (DietFieldError{DietFoodTableState::name, "Required"}));

    // An empty name is refused by every catalogue's add.
    DietFoodCategoryTableState categories;
    categories.setView(&view);
    categories.onAdd();
    EXPECT_EQ(categories.checkAdd(), (std::vector<DietFieldError>{{DietFoodCategoryTableState::name, "Required"}}));
    QCoro::waitFor(categories.addDietFoodtype());
    DietFeedingTypeTableState feeding;
    // A name made of blanks counts as empty.
    feeding.setName("  ");
    EXPECT_FALSE(feeding.checkAdd().empty());
    QCoro::waitFor(feeding.addDietFoodtype());
    // Covers the three adds tried above, one for each catalogue.
    EXPECT_TRUE(stub->requests().empty());
    EXPECT_EQ(view.restarts, 0);
}

TEST_F(DietSettingsStateTest, AChangeFallsBackToTheRowsValues) {
    answerAll(200, R"({"id":"x"})");
    // Each case opens a row for change, edits it and sends it; the loop below then compares the
    // request and the popup.
    struct Case {
        const char* name;
        std::function<void(DietSettingsStateTest&)> run;
        const char* path;
        const char* body;
        const char* popup;  // each catalogue's own word, none the laboratory's
    };
    const std::vector<Case> cases{
        {"emptied food name, absent nutrients",
         [](DietSettingsStateTest& t) {
             // The state lives only as long as this lambda, so the change is awaited before it
             // goes out of scope.
             DietFoodTableState food;
             food.setView(&t.view);
             FoodItem row;
             row.id = "f1";
             row.name = "Milk";
             row.category = "Dairy";
             // Of the four nutrients only protein is set, so the others show how an absent number
             // is handled.
             row.protein = 3.4;
             ASSERT_TRUE(food.onChange(row));
             // An absent number is put in the form as "0.0", while the known 3.4 is shown as it
             // is.
             EXPECT_EQ(food.form()[DietFoodTableState::calories], "0.0");
             EXPECT_EQ(food.form()[DietFoodTableState::protein], "3.4");
             food.setText(DietFoodTableState::name, "");
             // On a change, emptied fields are no error: the name goes back to "Milk", and the
             // carbs, which the row lacks, go out as 0.0.
             food.setText(DietFoodTableState::carbs, "");
             QCoro::waitFor(food.changeDietFood());
         },
         "/diet/food_items/f1",
         R"({"name":"Milk","category":"Dairy","calories":0.0,"protein":3.4,"carbs":0.0,"fats":0.0})",
         "success:Successfully_changed_food"},
        {"category of type EMPLOYEE",
         [](DietSettingsStateTest& t) {
             DietFoodCategoryTableState categories;
             categories.setView(&t.view);
             FoodCategory row;
             row.id = "c2";
             row.name = "Staff";
             row.type = "EMPLOYEE";
             ASSERT_TRUE(categories.onChange(row));
             // The form holds a choice code, not the server's word: EMPLOYEE is shown as "2" and
             // is turned back into EMPLOYEE when sent.
             EXPECT_EQ(categories.chosenType(), QStringLiteral("2"));
             categories.setName("");
             QCoro::waitFor(categories.changeDietFoodType());
         },
         "/diet/food_category/c2", R"({"name":"Staff","type":"EMPLOYEE"})", "success:Successfully_changed_food_type"},
        {"category of another type, then PATIENT chosen keeps nothing of it",
         [](DietSettingsStateTest& t) {
             DietFoodCategoryTableState categories;
             categories.setView(&t.view);
             FoodCategory row;
             row.id = "c3";
             row.name = "Guests";
             row.type = "GUEST";
             ASSERT_TRUE(categories.onChange(row));
             // GUEST has no matching choice, so nothing is selected, yet the body still carries
             // the row's own type instead of null.
             EXPECT_FALSE(categories.chosenType());
             QCoro::waitFor(categories.changeDietFoodType());
         },
         "/diet/food_category/c3", R"({"name":"Guests","type":"GUEST"})", "success:Successfully_changed_food_type"},
        {"feeding type with its name emptied",
         [](DietSettingsStateTest& t) {
             DietFeedingTypeTableState feeding;
             feeding.setView(&t.view);
             // A feeding type is read from an AllergyModel row; the id and the name are what this
             // case needs of it.
             AllergyModel row;
             row.id = "t1";
             row.name = "Tube";
             ASSERT_TRUE(feeding.onChange(row));
             feeding.setName("");
             QCoro::waitFor(feeding.changeDietFeedingType());
         },
         "/diet/feeding_type/t1", R"({"name":"Tube"})", "success:Successfully_changed_feeding_type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and restarts are reset so that each case is judged on its own.
        stub->clearRequests();
        view.restarts = 0;
        c.run(*this);
        // A failed ASSERT inside a lambda leaves just the lambda, so the loop goes on; this stops
        // it before last() reads an empty list.
        ASSERT_FALSE(stub->requests().empty());
        EXPECT_EQ(last().method, "PUT");
        EXPECT_EQ(last().path, c.path);
        EXPECT_EQ(last().body, c.body);
        EXPECT_EQ(view.restarts, 1);
        EXPECT_EQ(lastPopup(), c.popup);
    }
}

TEST_F(DietSettingsStateTest, AnAddedCategoryCarriesItsTypeOrNull) {
    answerAll(200, R"({"id":"c9"})");
    DietFoodCategoryTableState categories;
    categories.setView(&view);
    categories.onAdd();
    categories.setName("Night staff");
    // Choice "2" is sent as EMPLOYEE, the reverse of the mapping used when a row is opened.
    categories.chooseType(QStringLiteral("2"));
    QCoro::waitFor(categories.addDietFoodtype());
    EXPECT_EQ(last().body, R"({"name":"Night staff","type":"EMPLOYEE"})");
    EXPECT_EQ(lastPopup(), "success:Successfully_added_food_type");
    EXPECT_TRUE(categories.nameText().isEmpty());
    // The type is cleared along with the name, so the next category does not inherit it.
    EXPECT_FALSE(categories.chosenType());
    categories.setName("Untyped");
    QCoro::waitFor(categories.addDietFoodtype());
    // Without a choice the type key is still sent, as null.
    EXPECT_EQ(last().body, R"({"name":"Untyped","type":null})");
}

TEST_F(DietSettingsStateTest, ADeleteSendsItsReasonToTheEncodedIdAndARowWithoutIdOpensNothing) {
    answerAll(200, "{}");
    DietFoodTableState food;
    food.setView(&view);
    // A row without an id cannot be addressed, so both calls return false and the view is not
    // asked for a popup.
    EXPECT_FALSE(food.onDelete(""));
    EXPECT_FALSE(food.onChange(FoodItem()));
    EXPECT_TRUE(view.opened.empty());
    // The id is remembered here, because deleteFood takes no argument and works on the row last
    // opened for deletion.
    ASSERT_TRUE(food.onDelete("f 1"));
    EXPECT_EQ(view.opened, std::vector<std::string>{"delete"});
    QCoro::waitFor(food.deleteFood());
    EXPECT_EQ(last().method, "DELETE");
    // The stub shows the path decoded, so the blank appears as itself; the encoded form is checked
    // at the end of this test.
    EXPECT_EQ(last().path, "/diet/food_items/f 1");
    EXPECT_EQ(last().body, R"({"reason":""})");
    EXPECT_EQ(lastPopup(), "success:Successfully_deleted_food");
    EXPECT_EQ(view.restarts, 1);
    // The id is one encoded segment of the address.
    const DeleteBody body(std::string("x"));
    // Builds the request without sending it. The slash in "a/b" must become %2F, or the server
    // would see two path segments instead of one id.
    EXPECT_TRUE(DietRepoImpl::deleteDietFood.describe(std::string("a/b"), body)
                    .url.toString(QUrl::FullyEncoded)
                    .endsWith("/diet/food_items/a%2Fb"));
}

TEST_F(DietSettingsStateTest, AFailureShowsTheServersMessageElseFailedAndRestartsTheTable) {
    DietFeedingTypeTableState feeding;
    feeding.setView(&view);
    feeding.setName("Soft");
    // The reply has a message, so that text is what the user reads.
    answerAll(400, R"({"message":"Name exists"})");
    QCoro::waitFor(feeding.addDietFoodtype());
    EXPECT_EQ(lastPopup(), "error:Name exists");
    EXPECT_EQ(feeding.nameText(), "Soft");  // kept for another try
    // This body is not JSON and holds no message, so the popup falls back to "Failed".
    answerAll(500, "oops");
    ASSERT_TRUE(feeding.onDelete("t1"));
    feeding.setReason("old");
    QCoro::waitFor(feeding.deleteFoodType());
    EXPECT_EQ(lastPopup(), "error:Failed");
    // The reason is kept as well, so the user can try again without typing it a second time.
    EXPECT_EQ(feeding.reason(), "old");
    // One restart for the failed add and one for the failed delete: the table is reloaded after a
    // refusal too.
    EXPECT_EQ(view.restarts, 2);
}

TEST_F(DietSettingsStateTest, AReplyToAClosedTableShowsNothing) {
    // The delay leaves time to close the table while its request is still open.
    stub->onAny([](const RecordedRequest&) {
        StubReply reply = StubReply::json(R"({"id":"f1"})");
        reply.delay = std::chrono::milliseconds(200);
        return reply;
    });
    // Held by pointer so that the test can destroy the state in the middle of a call.
    auto food = std::make_unique<DietFoodTableState>();
    food->setView(&view);
    ASSERT_TRUE(food->onDelete("f1"));
    QCoro::Task<void> task = food->deleteFood();
    // From here on the coroutine must not touch the state, which is gone when the reply arrives.
    food.reset();
    // Waiting for the task makes sure that the late reply was dealt with before the checks;
    // without it they would pass too early.
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_EQ(view.restarts, 0);
}

TEST_F(DietSettingsStateTest, TheFiltersSortFoodAndFeedingTypesByTheirLastChange) {
    DietFoodTableState food;
    DietFoodCategoryTableState categories;
    DietFeedingTypeTableState feeding;
    // The casts give both pointers the common base type, which the braced list needs to form one
    // sequence.
    for (const DietCatalogueState* s : {static_cast<const DietCatalogueState*>(&food),
                                        static_cast<const DietCatalogueState*>(&feeding)}) {
        ASSERT_EQ(s->filter()->sort.size(), 1u);
        // Descending, so the rows changed last come first and a fresh edit shows at the top.
        EXPECT_FALSE(s->filter()->sort[0].ascending);
        EXPECT_EQ(s->filter()->sort[0].name, std::optional<std::string>("dateChanged"));
    }
    // Categories are asked for without a sort, so their order is left to the server.
    EXPECT_TRUE(categories.filter()->sort.empty());
    EXPECT_EQ(categories.filter()->range.count, 100);
}

} // namespace diet_settings_test
