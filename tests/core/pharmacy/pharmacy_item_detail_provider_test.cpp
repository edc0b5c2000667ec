// The drug detail's holder on the stub: the five loads it sends for drug 42, the supplies
// searched for the drug's own service once the id map answered, the supply edits, and a save
// that sends the rows under that service and loads them again.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/base/value_label_items.h"
#include "core/erp/odoo_records.h"
#include "core/pharmacy/pharmacy_item_detail_provider.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace pharmacy_item_detail_provider_test {

constexpr const char* kErp = "/odoo/jsonrpc";
constexpr const char* kIdMap = "/odoo/idmap/get-his-ids";
constexpr const char* kSearch = "/main/service-supply/search";
constexpr const char* kUpdate = "/main/service-supply/update";

// The ERP of drug 42: the product, `quants` stock records and two outgoing moves.
test::StubServer::Handler erp(int quants) {
    // A "read" is answered with the product. Each other method counts as a paged search, with the
    // offset in params[2] and the limit in params[3]. With 40 quants, offset 32 and limit 16 the
    // loop gives ids 33 to 40.
    return [quants](const RecordedRequest& r) {
        const Json call = parseJsonOrThrow(r.body);
        const std::string model = call["model"];
        // This branch has to come first: a read sends only the ids and a field list, so it has no
        // offset or limit to take from params.
        if (call["method"] == "read")
            return StubReply::json(R"([{"id":42,"name":"Paracetamol","dose":"500","drug_dose_unit_text":"mg",)"
                                   R"("message_ids":[],"message_follower_ids":[]}])");
        const Json& params = call["params"];
        const int offset = params[2].get<int>();
        const int limit = params[3].get<int>();
        Json records = Json::array();
        const int total = model == "stock.quant" ? quants : 2;
        for (int i = offset; i < total && i < offset + limit; ++i)
            records.push_back({{"id", i + 1}, {"quantity", 1}, {"location_id", {8, "WH/Stock"}}});
        // The length is the whole count, not the size of this page; the page count of the detail
        // rests on it.
        return StubReply::json(Json{{"records", records}, {"length", total}}.dump());
    };
}

// The server holds a single row, ss1. Tests that add rows therefore find their first new row at
// index 1, and a reload shrinks the list back to this one row.
constexpr const char* kSupplies =
    R"({"data":[{"id":"ss1","serviceId":"S9","supplyId":"d1","quantity":2,"size":"1","service":{"id":"d1","name":"Gauze"}}],)"
    R"("totalCount":1,"totalPage":1})";

// The detail is declared last, so it is destroyed before the two recorders it may still report to.
class PharmacyItemDetailProviderTest : public test::ServerFixture {
protected:
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    std::unique_ptr<PharmacyItemDetailProvider> detail;

    // No reply for the id map is set here, because that answer decides which service the detail
    // gets; open() or the test itself sets it.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kErp, erp(40));
        stub->on("POST", kSearch, StubReply::json(kSupplies));
        stub->on("POST", kUpdate, StubReply::json("{}"));
    }
    // The id map's reply must be in place before the constructor runs, since creating the provider
    // is enough to send its loads. Waiting for the replies also covers the supply search that
    // follows the id map's answer.
    void open(const char* idMap = R"({"services":{"42":"S9"}})") {
        stub->on("POST", kIdMap, StubReply::json(idMap));
        detail = std::make_unique<PharmacyItemDetailProvider>("42");
        ASSERT_TRUE(waitForReplies());
    }
    // The ERP calls share one path, so they can be told apart only by the model in the body. The
    // order of sending is kept, so index 1 is the second call for that model.
    std::vector<Json> erpCalls(const std::string& model) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kErp)) {
            Json call = parseJsonOrThrow(r.body);
            if (call["model"] == model) out.push_back(std::move(call));
        }
        return out;
    }
    std::vector<Json> bodies(const char* path) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(parseJsonOrThrow(r.body));
        return out;
    }
    // The second string carries the service itself as JSON, here {"id":"d2","name":"Syringe"} for
    // the syringe; a row made from it later shows both values.
    static AutocompleteItem service(const char* id, const char* name) {
        return {QString::fromLatin1(name), QString::fromStdString(Json{{"id", id}, {"name", name}}.dump())};
    }
};

// Three loads go to the ERP, one to the id map and one to the supply search. The search can name
// S9 only by having read the id map's reply, so its filter also proves the order of the two.
TEST_F(PharmacyItemDetailProviderTest, TheDetailOfDrug42SendsItsFiveLoads) {
    open();
    const auto product = erpCalls("product.template");
    ASSERT_EQ(product.size(), 1u);
    EXPECT_EQ(product[0]["method"], "read");
    // The constructor takes the id as the text "42", while the ERP is sent the number 42.
    EXPECT_EQ(product[0]["params"], Json::parse("[[42],[]]"));

    const auto quants = erpCalls("stock.quant");
    ASSERT_EQ(quants.size(), 1u);
    EXPECT_EQ(quants[0]["method"], "web_search_read");
    // The expected field list is built from getFields() itself, so this line checks the filter,
    // offset 0 and limit 16 but would follow a change to the fields. The size check below is what
    // notices a field added or dropped.
    EXPECT_EQ(quants[0]["params"], Json::parse(R"([[["quantity",">",0],["product_id","in",[42]]],)" +
                                               Json(StockQuant::getFields()).dump() + R"(,0,16,false])"));
    EXPECT_EQ(StockQuant::getFields().size(), 17u);

    const auto moves = erpCalls("stock.move.line");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]["params"], Json::parse(R"([[["picking_code","=","outgoing"],["product_id","in",[42]]],)" +
                                              Json(StockMoveLine::getFields()).dump() + R"(,0,16,false])"));
    EXPECT_EQ(StockMoveLine::getFields().size(), 52u);

    const auto ids = bodies(kIdMap);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0]["serviceIds"], Json::parse("[42]"));

    const auto searches = bodies(kSearch);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0]["filter"], Json::parse(R"([[{"key":"serviceId","operation":"EQ","value":"S9","obj":null}]])"))
        << searches[0].dump();

    ASSERT_TRUE(detail->productTemplate());
    EXPECT_EQ(detail->productTemplate()->name(), "Paracetamol");
    EXPECT_EQ(detail->serviceId(), "S9");
    ASSERT_EQ(detail->supplies().size(), 1u);
    EXPECT_TRUE(detail->showsSupplies());
    EXPECT_EQ(detail->stockMoveLines().size(), 2u);
}

// Pages count from 0 and hold 16 rows. 40 records need 3 pages, so page 2 starts at 2 * 16 = 32
// and has the remaining 8.
TEST_F(PharmacyItemDetailProviderTest, FortyStockRecordsGiveThreePagesAndTheThirdAsksFromOffset32) {
    open();
    EXPECT_EQ(detail->quantTotalCount(), 40);
    EXPECT_EQ(detail->quantTotalPage(), 3);
    EXPECT_EQ(detail->stockQuants().size(), 16u);
    detail->onChangePage(2);
    ASSERT_TRUE(waitForReplies());
    const auto quants = erpCalls("stock.quant");
    ASSERT_EQ(quants.size(), 2u);
    EXPECT_EQ(quants[1]["params"][2], 32);
    EXPECT_EQ(detail->stockQuants().size(), 8u);
    EXPECT_EQ(detail->quantPage(), 2);
}

// The 400 ms delay opens a window in which the service is not yet known. The save runs inside it
// and must end with a popup rather than wait for the id.
TEST_F(PharmacyItemDetailProviderTest, TheSuppliesWaitForTheIdMapAndSaveBeforeItShowsNotFoundAndSendsNothing) {
    StubReply late = StubReply::json(R"({"services":{"42":"S9"}})");
    late.delay = std::chrono::milliseconds(400);
    stub->on("POST", kIdMap, late);
    detail = std::make_unique<PharmacyItemDetailProvider>("42");
    EXPECT_FALSE(detail->showsSupplies());
    QCoro::waitFor(detail->saveSupplies());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, translate("Service_not_found"));
    // Checked before waiting for the replies, while the id map is still silent. The same count
    // taken at the end of the test is 1.
    EXPECT_TRUE(bodies(kSearch).empty());
    ASSERT_TRUE(waitForReplies());
    // Looked at again once the service is known: a refused save is dropped, not kept back and sent
    // later.
    EXPECT_TRUE(bodies(kUpdate).empty());
    EXPECT_EQ(bodies(kSearch).size(), 1u);
}

TEST_F(PharmacyItemDetailProviderTest, AProductWithoutServiceSearchesNoSuppliesAndSavesNothing) {
    open(R"({"services":{}})");
    EXPECT_FALSE(detail->serviceId());
    // The id map has answered, though with no service for 42, and that is enough to show the
    // supplies. In the test above they stay hidden while the answer is pending.
    EXPECT_TRUE(detail->showsSupplies());
    EXPECT_TRUE(bodies(kSearch).empty());
    // A row is added so that the save has something to send and is refused for the missing service
    // alone.
    detail->onChooseDrug(service("d2", "Syringe"));
    QCoro::waitFor(detail->saveSupplies());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, translate("Service_not_found"));
    EXPECT_TRUE(bodies(kUpdate).empty());
}

// Choosing the same drug twice gives two rows, not one with a higher quantity: the server's row
// plus two new ones makes 3.
TEST_F(PharmacyItemDetailProviderTest, EditsChangeTheRowsInPlace) {
    open();
    detail->onChooseDrug(service("d2", "Syringe"));
    detail->onChooseDrug(service("d2", "Syringe"));
    ASSERT_EQ(detail->supplies().size(), 3u);
    // A row that the server has not stored yet carries the id "new", and the save sends it with
    // that id.
    EXPECT_EQ(detail->supplies()[1].id, "new");
    EXPECT_EQ(detail->supplies()[1].serviceId, "d2");
    struct Case {
        const char* text;
        double quantity;
    };
    // Empty text and text that is no number set the quantity to 0 instead of keeping the former
    // value. The order matters: "3" comes last, and the check after the removal expects that
    // quantity.
    for (const Case& c : {Case{"12.34", 12.34}, Case{"", 0}, Case{"abc", 0}, Case{"3", 3}}) {
        detail->onChangeQuantity(1, QString::fromLatin1(c.text));
        EXPECT_EQ(detail->supplies()[1].quantity, c.quantity) << c.text;
    }
    detail->onChangeSize(1, QStringLiteral("5.5"));
    EXPECT_EQ(detail->supplies()[1].size, "5.5");
    // Only a difference is asked of the revision, not a certain step.
    const int revision = detail->suppliesRevision();
    detail->onRemoveSupply(0);
    EXPECT_NE(detail->suppliesRevision(), revision);
    ASSERT_EQ(detail->supplies().size(), 2u);
    // With row 0 gone, the edited row moves up from index 1 to index 0 and keeps its quantity.
    EXPECT_EQ(detail->supplies()[0].quantity, 3);
    detail->onRemoveSupply(7);  // no such row
    EXPECT_EQ(detail->supplies().size(), 2u);
}

TEST_F(PharmacyItemDetailProviderTest, SaveSendsTheRowsUnderTheDrugsServiceAndLoadsThemAgain) {
    open();
    detail->onChooseDrug(service("d2", "Syringe"));
    detail->onChangeQuantity(1, QStringLiteral("4"));
    QCoro::waitFor(detail->saveSupplies());
    // The save reloads the supplies, so the replies are awaited before the list is looked at.
    ASSERT_TRUE(waitForReplies());
    const auto sent = bodies(kUpdate);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["serviceId"], "S9");
    // The whole list is sent, including the untouched row ss1, not just the changes.
    ASSERT_EQ(sent[0]["supplies"].size(), 2u);
    EXPECT_EQ(sent[0]["supplies"][0]["id"], "ss1");
    EXPECT_EQ(sent[0]["supplies"][1]["id"], "new");
    EXPECT_EQ(sent[0]["supplies"][1]["serviceId"], "d2");
    EXPECT_EQ(sent[0]["supplies"][1]["quantity"], 4);
    EXPECT_EQ(sent[0]["supplies"][1]["service"]["name"], "Syringe");
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "success");
    // One search comes from opening the detail and one from the reload after the save.
    EXPECT_EQ(bodies(kSearch).size(), 2u);
    // The reloaded list is the server's: the new row is not kept to be sent again.
    ASSERT_EQ(detail->supplies().size(), 1u);
    EXPECT_EQ(detail->supplies()[0].id, "ss1");
    EXPECT_FALSE(detail->isSaving());
}

TEST_F(PharmacyItemDetailProviderTest, AFailedSaveShowsTheServersMessageOrTheSupplyError) {
    open();
    struct Case {
        const char* name;
        StubReply reply;
        QString shown;
    };
    // The server's own message is shown when it has text; an empty one gives way to the translated
    // general error.
    const std::vector<Case> cases = {
        {"message", StubReply::json(R"({"message":"Supply locked"})", 400), QStringLiteral("Supply locked")},
        {"empty message", StubReply::json(R"({"message":""})", 500), translate("Error occurred while saving supplies")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round so that the count of 1 below belongs to this case alone.
        popups.shown.clear();
        stub->on("POST", kUpdate, c.reply);
        QCoro::waitFor(detail->saveSupplies());
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, c.shown);
        EXPECT_EQ(detail->supplies().size(), 1u);
    }
    // The only search is the one from opening, so neither failed save loaded the list again over
    // the user's rows.
    EXPECT_EQ(bodies(kSearch).size(), 1u);
}

// The detail is destroyed while the id map's answer is still 300 ms away. A supply search would
// follow that answer, so its absence shows that the late reply set nothing in motion.
TEST_F(PharmacyItemDetailProviderTest, AClosedDetailIgnoresItsLateAnswers) {
    StubReply late = StubReply::json(R"({"services":{"42":"S9"}})");
    late.delay = std::chrono::milliseconds(300);
    stub->on("POST", kIdMap, late);
    detail = std::make_unique<PharmacyItemDetailProvider>("42");
    detail.reset();
    EXPECT_TRUE(waitForReplies());
    EXPECT_TRUE(bodies(kSearch).empty());
}

} // namespace pharmacy_item_detail_provider_test
