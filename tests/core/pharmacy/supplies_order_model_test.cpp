// The supplies-order dialog's state on the stub: one ERP search per pause in typing, chosen drugs
// kept with their names across searches, whole-number quantities, and a search overtaken by a
// later one or by the dialog closing changing nothing.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/erp/drug.h"
#include "core/pharmacy/supplies_order_model.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using namespace std::chrono_literals;
using test::RecordedRequest;
using test::StubReply;

namespace HIS_LOCAL {

// Runs the model against a stub ERP that filters three fixed drugs by the searched text.
// Constructing the model already sends one search, so the tests wait for that reply before they
// act or count requests. Typed text goes through the delay timer, while searchDrug sends without
// the timer being advanced. The tests then read the request bodies, the shown names and the chosen
// quantities.
constexpr const char* kErp = "/odoo/jsonrpc";

// Drugs whose name holds the searched text; a search for `slow` answers late.
test::StubServer::Handler catalogue(std::string slow = "\x01") {
    // The delayed text is captured by value because the handler outlives this call. The default is
    // a control character that none of the tests searches for, so no answer is delayed unless a
    // test asks for it.
    return [slow](const RecordedRequest& r) {
        const Json params = parseJsonOrThrow(r.body)["params"];
        // The first parameter is the list of filter clauses. The name clause must be the last one,
        // with its text at index 2: ["name","ilike","Par"] yields "Par".
        const std::string text = params[0].back()[2].get<std::string>();
        const std::vector<std::pair<int, std::string>> all{{11, "Paracetamol"}, {12, "Parafin"}, {13, "Ibuprofen"}};
        Json records = Json::array();
        // The match is case-sensitive and an empty text matches every drug. "Par" finds
        // Paracetamol and Parafin, "Parac" only the first.
        for (const auto& [id, name] : all)
            if (name.find(text) != std::string::npos) records.push_back({{"id", id}, {"name", name}});
        StubReply reply = StubReply::json(Json{{"records", records}, {"length", records.size()}}.dump());
        if (text == slow) reply.delay = 300ms;
        return reply;
    };
}

} // namespace HIS_LOCAL

class SuppliesOrderModelTest : public test::ServerFixture {
protected:
    std::vector<Json> searches() const {
        std::vector<Json> out;
        // Parsed bodies are kept in request order, so index 0 is the search made by the
        // constructor.
        for (const auto& r : stub->requestsTo("POST", HIS_LOCAL::kErp)) out.push_back(parseJsonOrThrow(r.body));
        return out;
    }
    std::vector<std::string> shown(const SuppliesOrderModel& model) const {
        std::vector<std::string> out;
        for (const Drug& d : model.drugs()) out.push_back(d.name.value_or(""));
        return out;
    }
    test::RecordingNotifier toasts;
};

TEST_F(SuppliesOrderModelTest, ThreeLettersWithinTheDelaySendOneSearchWithTheLastText) {
    stub->on("POST", HIS_LOCAL::kErp, HIS_LOCAL::catalogue());
    // Declared before the model so that its delay runs on hand-driven time and the test needs no
    // real pauses.
    ManualTimers timers;
    SuppliesOrderModel model;
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(searches().size(), 1u);  // the empty text, at once
    EXPECT_EQ(shown(model).size(), 3u);
    model.setSearchText("P");
    timers.advance(200ms);
    model.setSearchText("Pa");
    timers.advance(200ms);
    model.setSearchText("Par");
    // Each letter restarts the delay. By now 899 ms have passed since "P" but only 499 ms since
    // "Par", so still nothing is sent; the next millisecond completes the 500.
    timers.advance(499ms);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(searches().size(), 1u);
    timers.advance(1ms);
    ASSERT_TRUE(waitForReplies());
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["model"], "product.template");
    EXPECT_EQ(sent[1]["method"], "web_search_read");
    // The whole parameter list is compared, including the order of the two clauses, on which the
    // stub's own filter relies.
    EXPECT_EQ(sent[1]["params"], Json::parse(R"([[["e_general_type","=","drug"],["name","ilike","Par"]],)" +
                                             Json(Drug::getFields()).dump() + R"(,0,30,false])"));
    EXPECT_EQ(shown(model), (std::vector<std::string>{"Paracetamol", "Parafin"}));
}

TEST_F(SuppliesOrderModelTest, AChosenDrugKeepsItsNameAndQuantityAfterASearchThatMissesIt) {
    stub->on("POST", HIS_LOCAL::kErp, HIS_LOCAL::catalogue());
    SuppliesOrderModel model;
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(model.selectionRevision(), 0);
    // The stub lists Paracetamol, id 11, first. Adding it raises the selection revision from 0 to
    // 1.
    model.addService(model.drugs()[0]);
    EXPECT_EQ(model.selectionRevision(), 1);
    EXPECT_TRUE(model.isSelected(11));
    EXPECT_TRUE(model.hasSelection());
    model.setQuantity(11, "2.7");
    (void)model.searchDrug("Ibu");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(shown(model), std::vector<std::string>{"Ibuprofen"});
    // The shown list now holds only Ibuprofen, so the quantity and name of drug 11 must come from
    // the selection itself. The 2.7 entered earlier is kept as 2.
    ASSERT_EQ(model.quantities().size(), 1u);
    EXPECT_EQ(model.quantities()[0], (std::pair<std::int64_t, std::int64_t>{11, 2}));
    EXPECT_EQ(model.nameOf(11), "Paracetamol");
    (void)model.searchDrug("nothing");  // an empty answer: Items empties, the choice stays
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(model.drugs().empty());
    EXPECT_EQ(model.nameOf(11), "Paracetamol");
    // Removing the drug drops its quantity along with the choice.
    model.removeService(11);
    EXPECT_FALSE(model.hasSelection());
    EXPECT_TRUE(model.quantities().empty());
}

TEST_F(SuppliesOrderModelTest, QuantitiesAreCutToWholeNumbersAndNoNumberIsZero) {
    // The fraction is cut, not rounded, so 2.9 gives 2. Blanks around a number are ignored, and
    // 1e40, far beyond 64 bits, counts as no number and gives 0.
    const std::pair<const char*, std::int64_t> cases[] = {{"2.7", 2}, {"2.9", 2}, {"5", 5}, {"", 0},
                                                          {"x", 0},   {" 3 ", 3}, {"1e40", 0}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SuppliesOrderModel::readQuantity(QString::fromLatin1(text)), expected) << text;
    Drug drug;
    // Drug ids are text, while the ERP id is an integer. The same cutting applies: "12.9" becomes
    // 12 and text that is no number becomes 0.
    drug.id = "12.9";
    EXPECT_EQ(SuppliesOrderModel::erpIdOf(drug), 12);
    drug.id = "abc";
    EXPECT_EQ(SuppliesOrderModel::erpIdOf(drug), 0);
}

TEST_F(SuppliesOrderModelTest, AnOvertakenSearchAndOneRunningWhenTheDialogClosesChangeNothing) {
    // Answers to "Ibu" are held back 300 ms, so the reply to the later "Parac" arrives first. Were
    // the older reply still applied, the list would end up showing Ibuprofen.
    stub->on("POST", HIS_LOCAL::kErp, HIS_LOCAL::catalogue("Ibu"));
    auto model = std::make_unique<SuppliesOrderModel>();
    ASSERT_TRUE(waitForReplies());
    (void)model->searchDrug("Ibu");  // answers late
    (void)model->searchDrug("Parac");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(shown(*model), std::vector<std::string>{"Paracetamol"});
    (void)model->searchDrug("Ibu");
    // The model is destroyed with its search still running. The wait that follows lets the late
    // reply arrive, so code that touched the dead model would run inside this test.
    model.reset();
    EXPECT_TRUE(waitForReplies());
}

} // namespace
} // namespace his
