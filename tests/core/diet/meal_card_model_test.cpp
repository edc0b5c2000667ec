// The meal cards and the add dialogs of the meal calendar without their widgets: the cards'
// three-term searches (shared while in flight), and the saves: the entries they send, the
// choices they refuse and what a failure leaves.
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "core/diet/meal_card_model.h"
#include "core/diet/meal_key.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace meal_card_test {

constexpr const char* kCalendarSearch = "/diet/food_calendar_items/search";
constexpr const char* kCreate = "/diet/food_calendar_items/";

// Gives each test the stub server, a recorder for popups and an English dictionary. The tests act
// on the models directly and then judge them by two records: the create requests the stub received
// and the popups that were shown.
class MealCardModelTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;

    // The base fixture is set up first, and the dictionary is installed before its language is
    // selected. From then on translate("Lunch") gives "Noon", and a form handed that label has to
    // find its way back to the key "Lunch".
    void SetUp() override {
        ServerFixture::SetUp();
        // Labels unlike their keys, so that a key taken for its label shows.
        Translator::instance().install("en", {{"Breakfast", "Morning"}, {"Lunch", "Noon"},
                                              {"Snacks/tea", "Tea time"}, {"Dinner", "Evening"}});
        Translator::instance().setLanguage("en");
    }
    // The translator is a single shared instance, so these labels would leak into whichever test
    // runs next if they were not cleared here.
    void TearDown() override {
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    // Parses the create requests the stub has recorded so far, in recorded order. The list is
    // rebuilt on each call and keeps growing within a test until clearRequests(), so the expected
    // sizes below are running totals.
    std::vector<Json> createdBodies() const {
        std::vector<Json> out;
        for (const RecordedRequest& r : stub->requestsTo("POST", kCreate)) out.push_back(Json::parse(r.body));
        return out;
    }
    // Sets a complete choice that save() accepts. Tests then change one field at a time, so a
    // refusal can be put down to that field. The meal is given as its label, the way a user would
    // choose it, and not as its key.
    static void fill(MealEntryForm& form) {
        form.setMealLabel(translate("Lunch"));
        form.setCategoryId("c1");
        form.setItemIds({"i1"});
        form.setStartDate("2024-03-05");
        form.setEndDate("2024-03-09");
        form.setFrequency("2");
    }
};

// Builds the body a card has to send for one meal. Category c1 and the day 2024-05-01 are fixed
// here, so it only matches cards made with those two values. The three terms sit in one inner
// array, and arrays compare element by element, so their order counts too.
Json cardSearch(const char* meal) {
    return Json::parse(std::string(R"({"filter":[[{"key":"categoryId","operation":"EQ","value":"c1","obj":null},)"
                                   R"({"key":"date","operation":"EQ","value":"2024-05-01","obj":null},)"
                                   R"({"key":"mealType","operation":"EQ","value":")") +
                       meal + R"(","obj":null}]],"range":{"count":100,"page":0},"sort":[]})");
}

TEST_F(MealCardModelTest, MealKeysComeFromTheTranslatedLabels) {
    // The first four labels map back to their keys. "Lunch" is a key but not a label in this
    // dictionary, where the label is "Noon", so it falls through to "Dinner" just as the empty
    // label does.
    const std::pair<QString, const char*> cases[] = {
        {"Morning", "Breakfast"}, {"Noon", "Lunch"}, {"Tea time", "Snacks/tea"}, {"Evening", "Dinner"},
        {"Lunch", "Dinner"},      {"", "Dinner"},
    };
    for (const auto& [label, key] : cases) EXPECT_EQ(mealKeyOfLabel(label), key) << label.toStdString();
}

// A filled cell's four cards search their meal each; a second cell of the same day and category
// made while those searches run shares them.
TEST_F(MealCardModelTest, CardsSearchTheirMealAndIdenticalSearchesShareOneRequest) {
    // The handler captures its own share of the counter, so the count stays valid for as long as
    // the stub holds the handler. It is atomic because the handler may run on another thread than
    // the test.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kCalendarSearch, [calls](const RecordedRequest& r) {
        ++*calls;
        // Index 2 of the first filter group is the mealType term, so only the lunch search is
        // answered with entries. The second of them has an id and no food item, and it still has
        // to count as an entry.
        StubReply reply = StubReply::json(Json::parse(r.body)["filter"][0][2]["value"] == "Lunch"
                                              ? R"({"data":[{"id":"e1","foodItems":{"id":"i1","name":"Rice"}},{"id":"e2"}]})"
                                              : R"({"data":[]})");
        // Holds each answer back for 150 ms, so that the first cell's searches are still in flight
        // when the second cell's cards are made. Sharing applies only to searches that are
        // running.
        reply.delay = std::chrono::milliseconds(150);
        return reply;
    });
    std::vector<std::unique_ptr<MealCardModel>> cards;
    // Makes eight cards, cell by cell in the order of kMealTextKeys. A card's index is therefore
    // cell * 4 + meal, which the checks on the entries rely on.
    for (int cell = 0; cell < 2; ++cell)
        for (const MealKey& meal : kMealTextKeys)
            cards.push_back(std::make_unique<MealCardModel>(translate(meal.labelKey), "c1", "2024-05-01", nullptr));
    // The search starts in the constructor: the card is loading without any call to
    // getFoodCalendar().
    EXPECT_TRUE(cards[0]->loading());
    ASSERT_TRUE(test::waitFor([&] {
        for (const auto& c : cards)
            if (c->loading()) return false;
        return true;
    }, 5000));
    const auto sent = stub->requestsTo("POST", kCalendarSearch);
    // Eight cards but four requests: each meal of the second cell joined the running search of the
    // first.
    ASSERT_EQ(sent.size(), 4u);
    std::vector<Json> bodies;
    for (const auto& r : sent) bodies.push_back(Json::parse(r.body));
    // Looks for each expected body exactly once instead of comparing the lists in order, so it
    // does not matter in which order the four requests arrived.
    for (const char* meal : {"Breakfast", "Lunch", "Snacks/tea", "Dinner"})
        EXPECT_EQ(std::count(bodies.begin(), bodies.end(), cardSearch(meal)), 1) << meal;
    // Offset 1 is Lunch and offset 0 is Breakfast. For the second cell these are cards 5 and 4,
    // which sent nothing themselves and yet hold the shared answer.
    for (int cell = 0; cell < 2; ++cell) {
        EXPECT_EQ(cards[std::size_t(cell * 4 + 1)]->entries().size(), 2u);
        EXPECT_TRUE(cards[std::size_t(cell * 4)]->entries().empty());
    }

    // Once answered, a new card asks again.
    MealCardModel later(translate("Lunch"), "c1", "2024-05-01", nullptr);
    ASSERT_TRUE(test::waitFor([&] { return !later.loading(); }, 5000));
    // Four shared requests and this one make five. A finished search is not kept as a cache, so a
    // card made later sees what the server holds by then.
    EXPECT_EQ(calls->load(), 5);
    EXPECT_EQ(later.entries().size(), 2u);
}

// A failed or empty search keeps the entries the card had.
TEST_F(MealCardModelTest, AFailedOrEmptySearchKeepsTheEntries) {
    stub->on("POST", kCalendarSearch, StubReply::json(R"({"data":[{"id":"e1"}]})"));
    MealCardModel card(translate("Dinner"), "c1", "2024-05-01", nullptr);
    // The first search has to finish before the stub's reply is changed, since it is the one that
    // brings in the entry e1.
    ASSERT_TRUE(test::waitFor([&] { return !card.loading(); }, 5000));
    // The failure comes first and the empty success second, on the same card, so the entry has to
    // survive both in a row.
    for (StubReply reply : {StubReply::json(R"({"message":"down"})", 500), StubReply::json(R"({"data":[]})")}) {
        stub->on("POST", kCalendarSearch, reply);
        // The wait after this call only works because loading() is already true when the call
        // returns. Otherwise it would end at once and the check would look at the entries before
        // the new answer arrived.
        card.getFoodCalendar();
        ASSERT_TRUE(test::waitFor([&] { return !card.loading(); }, 5000));
        EXPECT_EQ(card.entries().size(), 1u);
    }
}

// The empty cell's save sends exactly the entry chosen; refused choices warn and send nothing.
TEST_F(MealCardModelTest, AnEmptyCellsSaveSendsTheChosenEntryAndRefusesAnIncompleteOne) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"n1"})"));
    MealEntryForm form(true);
    fill(form);
    // save() is a coroutine. QCoro::waitFor runs the event loop until it has finished, so requests
    // and popups can be checked straight afterwards.
    EXPECT_TRUE(QCoro::waitFor(form.save(form.chosenMealKey())));
    ASSERT_EQ(createdBodies().size(), 1u);
    // Compares the raw text and not parsed JSON, so the order of the keys is fixed as well. "seq"
    // and "note" were not set by fill() and come from the form itself. The meal goes out as the
    // key "Lunch" although the form was given "Noon".
    EXPECT_EQ(stub->requestsTo("POST", kCreate)[0].body,
              R"({"seq":1,"categoryId":"c1","startDate":"2024-03-05","endDate":"2024-03-09","itemId":"i1",)"
              R"("frequency":"2","mealType":"Lunch","note":"noted"})");
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_EQ(popups.shown.back().text, "Succeed");

    // Each case breaks one field of an otherwise complete form. In the last one the end,
    // 2024-03-04, is one day before the start that fill() sets, 2024-03-05.
    const std::pair<const char*, std::function<void(MealEntryForm&)>> refused[] = {
        {"no category", [](MealEntryForm& f) { f.setCategoryId(""); }},
        {"no meal type", [](MealEntryForm& f) { f.setMealLabel(""); }},
        {"no food item", [](MealEntryForm& f) { f.setItemIds({}); }},
        {"no start", [](MealEntryForm& f) { f.setStartDate(""); }},
        {"end before start", [](MealEntryForm& f) { f.setEndDate("2024-03-04"); }},
    };
    for (const auto& [name, spoil] : refused) {
        SCOPED_TRACE(name);
        // Both records are emptied for each case. The successful save above has already left a
        // request and a popup, which would upset the checks for "nothing sent" and "exactly one
        // warning".
        stub->clearRequests();
        popups.shown.clear();
        MealEntryForm spoilt(true);
        fill(spoilt);
        spoil(spoilt);
        EXPECT_FALSE(QCoro::waitFor(spoilt.save(spoilt.chosenMealKey())));
        // Nothing sent can only be judged after waiting, as a request still under way would
        // otherwise go unnoticed.
        ASSERT_TRUE(waitForReplies());
        EXPECT_TRUE(createdBodies().empty());
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "warning");
        EXPECT_EQ(popups.shown[0].text, "Please_fill_all_the_required_fields.");
    }
    // Without an end the entry goes with null, as the start alone was chosen.
    stub->clearRequests();
    MealEntryForm open(true);
    fill(open);
    // An empty end date is allowed, whereas an empty start date is refused in the cases above.
    open.setEndDate("");
    EXPECT_TRUE(QCoro::waitFor(open.save(open.chosenMealKey())));
    EXPECT_EQ(createdBodies().at(0)["endDate"], Json());
}

// Two chosen items send two entries; a failure shows the server's message, keeps the choices and
// a second save sends only what was not stored.
TEST_F(MealCardModelTest, EveryChosenItemIsOneEntryAndARetrySendsOnlyWhatFailed) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    // Only the second create request fails. In the first save that is the one for i2, after i1 was
    // stored; the retry is the third request and succeeds.
    stub->on("POST", kCreate, [calls](const RecordedRequest&) {
        return ++*calls == 2 ? StubReply::json(R"({"message":"Item i2 is retired"})", 400)
                             : StubReply::json(R"({"id":"n"})");
    });
    MealEntryForm form(true);
    fill(form);
    // The empty id stands for a row without a choice. It is dropped, so three ids give two
    // requests and itemIds() returns two.
    form.setItemIds({"i1", "", "i2"});
    // One refused item makes the whole save report false, even though i1 was stored.
    EXPECT_FALSE(QCoro::waitFor(form.save(form.chosenMealKey())));
    EXPECT_FALSE(form.saving());
    ASSERT_EQ(createdBodies().size(), 2u);
    EXPECT_EQ(createdBodies()[0]["itemId"], "i1");
    EXPECT_EQ(createdBodies()[1]["itemId"], "i2");
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, "Item i2 is retired");
    EXPECT_EQ(form.categoryId(), std::optional<std::string>("c1"));
    // i1 stays among the choices although it is already stored, so the choices alone do not tell
    // the form what is left to send.
    EXPECT_EQ(form.itemIds(), (std::vector<std::string>{"i1", "i2"}));

    EXPECT_TRUE(QCoro::waitFor(form.save(form.chosenMealKey())));
    // Two requests from the first save and one from the retry. Sending i1 again would make four
    // and store it twice.
    ASSERT_EQ(createdBodies().size(), 3u);
    EXPECT_EQ(createdBodies()[2]["itemId"], "i2");
}

// A card saves with its own meal, whatever category its form chose, and reloads only after a
// success.
TEST_F(MealCardModelTest, ACardSavesWithItsMealAndReloadsAfterASuccess) {
    stub->on("POST", kCalendarSearch, StubReply::json(R"({"data":[]})"));
    int reloads = 0;
    // The last argument is the callback the card runs after a successful save; counting its calls
    // shows when a reload is asked for.
    MealCardModel card(translate("Snacks/tea"), "c1", "2024-05-01", [&reloads] { ++reloads; });
    ASSERT_TRUE(test::waitFor([&] { return !card.loading(); }, 5000));
    EXPECT_FALSE(card.form().reports().mealType) << "a card's form has no meal-type field";
    // Differs from the card's own category c1 on purpose, to show that the form's category is sent
    // while the meal is still the card's.
    card.form().setCategoryId("c9");
    card.form().setItemIds({"i3"});
    card.form().setStartDate("2024-05-01");

    stub->on("POST", kCreate, StubReply::json(R"({"message":"Closed"})", 409));
    EXPECT_FALSE(QCoro::waitFor(card.addFoodCalendar()));
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(card.loading());

    // The form is not filled again: the refused save left its choices in place, and this second
    // attempt sends them.
    stub->on("POST", kCreate, StubReply::json(R"({"id":"n1"})"));
    EXPECT_TRUE(QCoro::waitFor(card.addFoodCalendar()));
    EXPECT_EQ(reloads, 1);
    const auto bodies = createdBodies();
    ASSERT_EQ(bodies.size(), 2u);
    // bodies[0] is the attempt that was refused with 409, bodies[1] the one that was stored.
    EXPECT_EQ(bodies[1]["mealType"], "Snacks/tea");
    EXPECT_EQ(bodies[1]["categoryId"], "c9");
    EXPECT_EQ(bodies[1]["endDate"], Json());
}

// A second press of "Save" while the first save runs sends nothing more.
TEST_F(MealCardModelTest, ASaveRunningRefusesASecondOne) {
    StubReply slow = StubReply::json(R"({"id":"n1"})");
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", kCreate, slow);
    MealEntryForm form(true);
    fill(form);
    // A QCoro task starts running when it is called, not when it is awaited. save() therefore has
    // to mark itself as saving before its first suspension, or the second call below would get
    // through.
    QCoro::Task<bool> first = form.save(form.chosenMealKey());
    EXPECT_TRUE(form.saving());
    EXPECT_FALSE(QCoro::waitFor(form.save(form.chosenMealKey())));
    // The task is moved in because QCoro tasks cannot be copied. The first save must still succeed
    // after the second was turned away.
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_FALSE(form.saving());
    EXPECT_EQ(createdBodies().size(), 1u);
}

} // namespace meal_card_test
