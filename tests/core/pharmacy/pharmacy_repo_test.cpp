// The pharmacy repository against the loopback stub: every endpoint, and the join of the ERP's
// drugs into prescription lines.
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/base/map_extensions.h"
#include "core/erp/drug.h"
#include "core/orders/service_supply.h"
#include "core/lab/lab_bodies.h"
#include "core/orders/order_bodies.h"
#include "core/pharmacy/drug_join.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "support/request_table.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {


// An ERP relay whose product catalogue holds the given ids: it answers "id in [...]" searches
// with the known products, in ascending id order, at most `limit` of them.
test::StubServer::Handler erpCatalogue(std::set<std::int64_t> known) {
    // The set is captured by value, so the handler can outlive the call that made it. params holds
    // the domain, the fields, the offset and the limit in that order; the offset and the fields
    // have no effect on the answer.
    return [known](const RecordedRequest& r) {
        const Json call = Json::parse(r.body);
        const Json& args = call["params"];
        // Being a set, it answers in id order whatever the order of the question. Asked for
        // [9,2,5] with 2 and 9 known, it returns 2 then 9, so a caller has to match drugs by id
        // and not by position.
        std::set<std::int64_t> asked;
        // Other conditions, such as the one on e_general_type, are passed over. Without an id
        // condition nothing counts as asked for and the answer has no records.
        for (const auto& condition : args[0])
            if (condition.is_array() && condition[0] == "id" && condition[1] == "in")
                for (const auto& id : condition[2]) asked.insert(id.get<std::int64_t>());
        // The limit counts records found, not ids tried. A limit below the number of known ids
        // drops the highest ones, which is how a join that asks for too few gets caught.
        const auto limit = args[3].get<std::size_t>();
        Json records = Json::array();
        for (const auto id : asked)
            if (known.count(id) && records.size() < limit)
                records.push_back({{"id", id}, {"name", "Drug " + std::to_string(id)}, {"drug_type_id", {1, "Tab"}}});
        return StubReply::json(Json{{"records", records}, {"length", records.size()}}.dump());
    };
}

// Both ends are included, so idRange(1, 24) leaves out 25.
std::set<std::int64_t> idRange(std::int64_t from, std::int64_t to) {
    std::set<std::int64_t> ids;
    for (auto i = from; i <= to; ++i) ids.insert(i);
    return ids;
}

Json drugLine(const std::string& id, std::optional<std::int64_t> odooId) {
    Json line = {{"id", id}, {"prescriptionId", "rx"}, {"dose", "1 tab"}};
    line["odooId"] = odooId ? Json(*odooId) : Json();
    return line;
}

// A page of records whose lines name the given products, `perRecord` lines each.
std::string recordsPage(const std::vector<std::optional<std::int64_t>>& products, std::size_t perRecord) {
    // The lines are dealt out in order and the last record takes what is left: 41 lines at nine
    // each make four full records and one of five. perRecord must be above zero, as the loop steps
    // by it. Line ids count across the whole page, and a record is named after its first line, so
    // rx9 starts with l9.
    Json data = Json::array();
    for (std::size_t i = 0; i < products.size(); i += perRecord) {
        Json lines = Json::array();
        for (std::size_t j = i; j < std::min(products.size(), i + perRecord); ++j)
            lines.push_back(drugLine("l" + std::to_string(j), products[j]));
        data.push_back({{"id", "rx" + std::to_string(i)}, {"details", lines}});
    }
    return Json{{"data", data}, {"totalCount", data.size()}, {"totalPage", 1}}.dump();
}

// The counters are fixed and need not agree with the number of lines, so a test can tell values
// passed through from the reply from values worked out from the data.
std::string linesPage(const std::vector<std::optional<std::int64_t>>& products) {
    Json data = Json::array();
    for (std::size_t j = 0; j < products.size(); ++j) data.push_back(drugLine("l" + std::to_string(j), products[j]));
    return Json{{"data", data}, {"page", 2}, {"count", 50}, {"totalCount", 120}, {"totalPage", 3}}.dump();
}

// 40 lines over 25 products (1..25, several named more than once) and one line without a product.
std::vector<std::optional<std::int64_t>> linesOver25Products() {
    // i % 25 + 1 runs from 1 to 25 and then from 1 to 15, so products 1 to 15 are named twice and
    // 16 to 25 once. The empty entry at index 7 makes 41 entries.
    std::vector<std::optional<std::int64_t>> products;
    for (int i = 0; i < 40; ++i) products.push_back(i % 25 + 1);
    products.insert(products.begin() + 7, std::nullopt);
    return products;
}

// The methods return ResponseHelper of different types; reducing an outcome to two flags lets one
// table hold them together.
struct PharmacySent {
    bool success = false;
    bool hasResult = false;
};
// waitFor blocks until the task is done, so the test body can stay an ordinary function. The task
// is moved on because it has a single owner.
template <class T> PharmacySent pharmacySent(QCoro::Task<ResponseHelper<T>> task) {
    const auto r = QCoro::waitFor(std::move(task));
    return {r.isSuccess, r.result.has_value()};
}

struct PharmacyRow {
    const char* name;
    const char* verb;
    // The path as the stub records it, which is unescaped: the id "c 1" shows up with its space.
    const char* path;
    std::optional<Json> body;  // nothing: no body sent
    std::string reply;
    // Not decided by the reply alone: updateServiceSupply is answered with a record but is
    // expected to give no result.
    bool wantResult;
    // Held as a function so that the request goes out when check runs the row, after the stub has
    // been given that row's reply.
    std::function<PharmacySent()> call;
};

class PharmacyRepoTest : public test::ServerFixture {
protected:
    PharmacyRepoImpl& pharmacy = PharmacyRepoImpl::instance();
    // Collects the messages meant for the user, which is how a test sees an ERP failure that a
    // successful search does not report in its result.
    test::RecordingNotifier toasts;
    BaseFilter filter;

    void SetUp() override {
        // GoogleTest calls just the most derived SetUp, so the base's part has to be called by
        // hand.
        ServerFixture::SetUp();
        filter.setFilterAnd("patientId", "EQ", "p1");
    }

    // The handler stays in place when the recorded requests are cleared, and a later handler for
    // the same path takes over from it.
    void serveErp(std::set<std::int64_t> known) { stub->on("POST", "/odoo/jsonrpc", erpCatalogue(std::move(known))); }
    // Covers the requests since the last clearRequests, in the order they were sent, so its size
    // tells how many reads a join needed.
    std::vector<Json> erpCalls() const {
        std::vector<Json> calls;
        for (const auto& r : stub->requestsTo("POST", "/odoo/jsonrpc")) calls.push_back(Json::parse(r.body));
        return calls;
    }

    // A failed ASSERT returns from check, so the rows after it are not run; a failed EXPECT lets
    // them continue.
    void check(const std::vector<PharmacyRow>& rows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            // Requests of the previous row must go, because the checks below look at the first one
            // recorded. That one is the endpoint's own; a drug read may follow it.
            stub->clearRequests();
            const std::string reply = row.reply;
            stub->onAny([reply](const RecordedRequest&) { return StubReply::json(reply); });
            const PharmacySent sent = row.call();
            const auto seen = stub->requests();
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.front().method, row.verb);
            EXPECT_EQ(seen.front().path, row.path);
            if (row.body) {
                ASSERT_FALSE(seen.front().body.empty());
                EXPECT_EQ(Json::parse(seen.front().body), *row.body);
            } else {
                EXPECT_EQ(seen.front().body, "");
            }
            EXPECT_TRUE(sent.success);
            EXPECT_EQ(sent.hasResult, row.wantResult);
        }
    }
};

TEST_F(PharmacyRepoTest, EveryEndpointSendsItsRequest) {
    const Json f = filter.toJson();
    const Json reason = Json::parse(R"({"reason":"dup"})");
    CreateBodyOrderCollect collect;
    collect.wardId = "w1";
    collect.patientIds = std::vector<std::string>{"p1"};
    CreateBodyPrescription prescription;
    prescription.patientId = "p1";
    prescription.visitId = "";  // dropped by the cleaning
    CreateBodyPrescriptionPackage package;
    package.name = "Flu";
    CreateBodyServiceSupply supply;
    supply.serviceId = "s1";
    CreateBodySideEffect sideEffect;
    sideEffect.patientId = "p1";
    BaseOdooFilter drugs;
    // getMostPrescribedDrugs leaves out a product the ERP does not know, so the catalogue must
    // hold product 1 for that row to yield its one entry.
    serveErp({1});
    // The lambdas refer to the locals above, which live until check returns. The bodies are partly
    // filled, so the expected JSON also shows what goes out regardless, such as an empty drugs
    // list or the OUTPATIENT type. For searchDrug the untouched filter gives offset 0 and limit
    // 20, and the drug condition is added by the repository.
    check({
        {"searchOrderCollect", "POST", "/ipd/order-collect/", Json::parse(R"({"wardId":"w1","patientIds":["p1"]})"),
         test::kOneRecordReply, true, [&] { return pharmacySent(pharmacy.searchOrderCollect(collect)); }},
        {"createOrderCollection", "POST", "/pharmacy/order-collection/", Json::parse(R"({"wardId":"w1","patientIds":["p1"]})"),
         test::kOneRecordReply, true, [&] { return pharmacySent(pharmacy.createOrderCollection(collect)); }},
        {"getMostPrescribedDrugs", "GET", "/pharmacy/most-prescribed-drugs", std::nullopt, R"([{"drugId":"1","drugCount":3}])", true,
         [&] {
             const auto rows = QCoro::waitFor(pharmacy.getMostPrescribedDrugs());
             return PharmacySent{rows.size() == 1, true};
         }},
        {"getDetailsWithDrug", "POST", "/pharmacy/prescription-detail/search", f, test::kOnePageReply, true,
         [&] { return PharmacySent{QCoro::waitFor(pharmacy.getDetailsWithDrug(filter)).data.size() == 1, true}; }},
        {"searchPrescription", "POST", "/pharmacy/prescription/search", f, test::kOnePageReply, true,
         [&] { return pharmacySent(pharmacy.searchPrescription(filter)); }},
        {"searchDrug", "POST", "/odoo/jsonrpc",
         Json::parse(R"({"model":"product.template","method":"web_search_read","execute":"execute","service":"object",
                         "params":[[["e_general_type","=","drug"]],)" + Json(Drug::getFields()).dump() + R"(,0,20,false],"admin":false})"),
         R"({"records":[{"id":7,"name":"Paracetamol"}],"length":1})", true, [&] { return pharmacySent(pharmacy.searchDrug(drugs)); }},
        {"searchPrescriptionPackage", "POST", "/pharmacy/prescription-package/search", f, test::kOnePageReply, true,
         [&] { return pharmacySent(pharmacy.searchPrescriptionPackage(filter)); }},
        {"deletePrescription", "DELETE", "/pharmacy/prescription/rx1", reason, "{}", false,
         [&] { return pharmacySent(pharmacy.deletePrescription("rx1", DeleteBody("dup"))); }},
        {"updateServiceSupply", "POST", "/main/service-supply/update", Json::parse(R"({"serviceId":"s1","supplies":[]})"),
         test::kOneRecordReply, false, [&] { return pharmacySent(pharmacy.updateServiceSupply(supply)); }},
        {"deletePrescriptionPackage", "DELETE", "/pharmacy/prescription-package/k1", reason, "{}", false,
         [&] { return pharmacySent(pharmacy.deletePrescriptionPackage("k1", DeleteBody("dup"))); }},
        {"createPrescription", "POST", "/pharmacy/prescription/", Json::parse(R"({"patientId":"p1","drugs":[]})"),
         test::kOneRecordReply, true, [&] { return pharmacySent(pharmacy.createPrescription(prescription)); }},
        {"updatePrescription", "PUT", "/pharmacy/prescription/rx1", Json::parse(R"({"patientId":"p1","drugs":[]})"),
         test::kOneRecordReply, true, [&] { return pharmacySent(pharmacy.updatePrescription("rx1", prescription)); }},
        {"createPrescriptionPackage", "POST", "/pharmacy/prescription-package/", Json::parse(R"({"name":"Flu","drugs":[],"prescriptionType":"OUTPATIENT"})"),
         test::kOneRecordReply, true, [&] { return pharmacySent(pharmacy.createPrescriptionPackage(package)); }},
        {"searchServiceSupply", "POST", "/main/service-supply/search", f, test::kOnePageReply, true,
         [&] { return pharmacySent(pharmacy.searchServiceSupply(filter)); }},
        {"getOrderCollection", "GET", "/pharmacy/order-collection/c 1", std::nullopt, test::kOneRecordReply, true,
         [&] { return pharmacySent(pharmacy.getOrderCollection("c 1")); }},
        {"deliverOrder", "POST", "/pharmacy/order-collection/deliver-order-collection", Json::parse(R"({"orderCollectionId":"c1"})"),
         test::kOneRecordReply, true, [&] { return pharmacySent(pharmacy.deliverOrder("c1")); }},
        {"prepareOrder", "POST", "/pharmacy/order-collection/prepare-order-collection", Json::parse(R"({"orderCollectionId":"c1"})"),
         test::kOneRecordReply, true, [&] { return pharmacySent(pharmacy.prepareOrder("c1")); }},
        {"confirmOrder", "POST", "/pharmacy/order-collection/confirm-order-collection", Json::parse(R"({"orderCollectionId":"c1"})"),
         test::kOneRecordReply, true, [&] { return pharmacySent(pharmacy.confirmOrder("c1")); }},
        {"createSideEffect", "POST", "/pharmacy/side-effect/", sideEffect.toJson(),
         test::kOneRecordReply, true, [&] { return pharmacySent(pharmacy.createSideEffect(sideEffect)); }},
    });
}

TEST_F(PharmacyRepoTest, JoinOf25DistinctDrugsAsksForAllOfThemOnceAndKeepsEveryLine) {
    // Forty-one lines spread over five prescriptions: the ids have to be gathered across the whole
    // page for a single read to be enough.
    stub->on("POST", "/pharmacy/prescription/search", StubReply::json(recordsPage(linesOver25Products(), 9)));
    serveErp(idRange(1, 24));  // product 25 is gone from the catalogue
    const auto found = QCoro::waitFor(pharmacy.searchPrescription(filter));
    ASSERT_TRUE(found.isSuccess);
    ASSERT_TRUE(found.result);

    const auto calls = erpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["model"], "product.template");
    EXPECT_EQ(calls[0]["method"], "web_search_read");
    Json askedIds = Json::array();
    for (int i = 1; i <= 25; ++i) askedIds.push_back(i);  // each once, in order of first occurrence
    EXPECT_EQ(calls[0]["params"][0], Json::array({Json::array({"id", "in", askedIds})}));
    EXPECT_EQ(calls[0]["params"][1], Json(Drug::getFields()));
    EXPECT_EQ(calls[0]["params"][2], 0);
    // The limit has to follow the number of ids. With the filter's default of 20 the last products
    // would lose their drugs without any error.
    EXPECT_EQ(calls[0]["params"][3], 25);

    std::size_t lines = 0, withDrug = 0;
    std::map<std::int64_t, const Drug*> drugOfProduct;  // lines of one product share its drug
    for (const auto& rx : found.result->data) {
        ASSERT_TRUE(rx.details);
        for (const auto& line : *rx.details) {
            ++lines;
            // Both kinds of line stay in the result with a null drug: the one that names no
            // product and the one whose product the catalogue lacks.
            if (!line.odooId || *line.odooId == 25) {
                EXPECT_FALSE(line.drug) << line.id.value_or("");
                EXPECT_TRUE(line.toJson()["drug"].is_null());
                continue;
            }
            ASSERT_TRUE(line.drug) << line.id.value_or("");
            ++withDrug;
            EXPECT_EQ(line.drug->productId(), line.odooId);
            // emplace keeps the first pointer stored for a product, so a second line is compared
            // with the earlier address: the lines must share one Drug, not hold equal copies.
            EXPECT_EQ(drugOfProduct.emplace(*line.odooId, line.drug.get()).first->second, line.drug.get());
            EXPECT_EQ(line.toJson()["drug"]["name"], "Drug " + std::to_string(*line.odooId));
        }
    }
    EXPECT_EQ(lines, 41u);
    EXPECT_EQ(withDrug, 39u);  // 40 lines name a product; one names the missing product
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(PharmacyRepoTest, EachJoinAsksForItsOwnFields) {
    struct Case {
        const char* name;
        const char* path;
        std::string reply;
        Json fields;
        std::function<std::vector<std::shared_ptr<const Drug>>()> drugs;
    };
    // At two lines to a record the second 3 falls into the second record, so sharing is checked
    // across records too.
    const std::vector<std::optional<std::int64_t>> products{3, 4, 3};
    // The searches read different amounts of a drug: prescriptions the full field list, packages
    // the name, and single lines the name and type.
    const std::vector<Case> cases{
        {"searchPrescription", "/pharmacy/prescription/search", recordsPage(products, 2), Json(Drug::getFields()),
         [&] {
             std::vector<std::shared_ptr<const Drug>> out;
             auto page = QCoro::waitFor(pharmacy.searchPrescription(filter));
             // linesOf gives pointers into the page, so the page has to be a named local that
             // lives through the loop.
             for (auto* line : DrugJoin::linesOf(page.result->data)) out.push_back(line->drug);
             return out;
         }},
        {"searchPrescriptionPackage", "/pharmacy/prescription-package/search", recordsPage(products, 2), Json::parse(R"(["name"])"),
         [&] {
             std::vector<std::shared_ptr<const Drug>> out;
             auto page = QCoro::waitFor(pharmacy.searchPrescriptionPackage(filter));
             for (auto* line : DrugJoin::linesOf(page.result->data)) out.push_back(line->drug);
             return out;
         }},
        {"getDetailsWithDrug", "/pharmacy/prescription-detail/search", linesPage(products), Json::parse(R"(["name","drug_type_id"])"),
         [&] {
             std::vector<std::shared_ptr<const Drug>> out;
             for (const auto& line : QCoro::waitFor(pharmacy.getDetailsWithDrug(filter)).data) out.push_back(line.drug);
             return out;
         }},
    };
    serveErp({3, 4});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case would also count the ERP read of the first.
        stub->clearRequests();
        stub->on("POST", c.path, StubReply::json(c.reply));
        const auto drugs = c.drugs();
        ASSERT_EQ(drugs.size(), 3u);
        for (const auto& drug : drugs) ASSERT_TRUE(drug);
        EXPECT_EQ(drugs[0]->id, "3");
        EXPECT_EQ(drugs[1]->id, "4");
        EXPECT_EQ(drugs[0], drugs[2]) << "lines of one product share its record";
        const auto calls = erpCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["params"][0][0][2], Json::parse("[3,4]"));
        EXPECT_EQ(calls[0]["params"][1], c.fields);
        EXPECT_EQ(calls[0]["params"][3], 2);
    }
}

TEST_F(PharmacyRepoTest, MoreIdsThanOneReadTakesAreReadInFurtherReads) {
    std::vector<std::optional<std::int64_t>> products;
    // One more than a read takes is the smallest number that needs a second read.
    const auto total = static_cast<std::int64_t>(DrugJoin::kIdsPerRead) + 1;
    for (std::int64_t i = 1; i <= total; ++i) products.push_back(i);
    stub->on("POST", "/pharmacy/prescription-detail/search", StubReply::json(linesPage(products)));
    serveErp(idRange(1, total));
    const auto page = QCoro::waitFor(pharmacy.getDetailsWithDrug(filter));
    ASSERT_EQ(page.data.size(), products.size());
    for (const auto& line : page.data) {
        ASSERT_TRUE(line.drug) << line.id.value_or("");
        EXPECT_EQ(line.drug->productId(), line.odooId);
    }
    const auto calls = erpCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["params"][0][0][2].size(), DrugJoin::kIdsPerRead);
    EXPECT_EQ(calls[0]["params"][3], DrugJoin::kIdsPerRead);
    // The second read carries just the id left over. Its offset is 0 because it is a new question
    // with its own ids, not the next page of the first, and its limit is again the number of ids
    // it names.
    EXPECT_EQ(calls[1]["params"][0][0][2], Json::array({total}));
    EXPECT_EQ(calls[1]["params"][2], 0);
    EXPECT_EQ(calls[1]["params"][3], 1);
    // The page's counters are the server's.
    EXPECT_EQ(page.page, 2);
    EXPECT_EQ(page.count, 50);
    EXPECT_EQ(page.totalCount, 120);
    EXPECT_EQ(page.totalPage, 3);
}

TEST_F(PharmacyRepoTest, PagesWithoutProductsSendNoErpRead) {
    serveErp({1});
    stub->on("POST", "/pharmacy/prescription/search",
             StubReply::json(R"({"data":[{"id":"a"},{"id":"b","details":null},{"id":"c","details":[]},
                                          {"id":"d","details":[{"id":"l1","odooId":null}]}]})"));
    const auto found = QCoro::waitFor(pharmacy.searchPrescription(filter));
    ASSERT_TRUE(found.isSuccess);
    ASSERT_EQ(found.result->data.size(), 4u);
    // The join leaves the lists as they were: an absent or null one remains no list and an empty
    // one remains empty.
    EXPECT_FALSE(found.result->data[0].details);
    EXPECT_FALSE(found.result->data[1].details);
    ASSERT_TRUE(found.result->data[2].details);
    EXPECT_TRUE(found.result->data[2].details->empty());
    stub->on("POST", "/pharmacy/prescription-detail/search", StubReply::json(R"({"data":[]})"));
    EXPECT_TRUE(QCoro::waitFor(pharmacy.getDetailsWithDrug(filter)).data.empty());
    EXPECT_TRUE(erpCalls().empty());
}

TEST_F(PharmacyRepoTest, AFailedErpReadLeavesTheDrugsEmptyAndTheSearchSuccessful) {
    struct Case {
        const char* name;
        StubReply reply;
        const char* toast;
    };
    // The first message comes from inside arguments=[...] in the relay's error text, quotes
    // included. A reply of the wrong shape has no such text and gives the general "Error".
    const std::vector<Case> cases{
        {"relay error", StubReply::json(R"({"message":"odoo.exceptions.AccessError: arguments=['No access'] x"})", 500), "'No access'"},
        {"records not a list", StubReply::json(R"({"records":5,"length":1})"), "Error"},
        {"record not a map", StubReply::json(R"({"records":[7],"length":1})"), "Error"},
    };
    // Three lines over two products, so a message per line or per product would show up as more
    // than one entry.
    stub->on("POST", "/pharmacy/prescription/search", StubReply::json(recordsPage({1, 2, 1}, 3)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.entries.clear();
        stub->on("POST", "/odoo/jsonrpc", c.reply);
        const auto found = QCoro::waitFor(pharmacy.searchPrescription(filter));
        // The failed drug read costs the drugs and nothing else: the prescriptions and their lines
        // are handed back, and one message tells the user.
        ASSERT_TRUE(found.isSuccess);
        ASSERT_EQ(found.result->data.size(), 1u);
        ASSERT_EQ(found.result->data[0].details->size(), 3u);
        for (const auto& line : *found.result->data[0].details) EXPECT_FALSE(line.drug);
        ASSERT_EQ(toasts.entries.size(), 1u);
        EXPECT_EQ(toasts.entries[0].kind, "error");
        EXPECT_EQ(toasts.entries[0].description.toStdString(), c.toast);
    }
}

TEST_F(PharmacyRepoTest, AFailedSearchIsHandedBackWithoutAnErpRead) {
    serveErp({1});
    stub->on("POST", "/pharmacy/prescription/search", StubReply::json(R"({"message":"denied"})", 403));
    const auto prescriptions = QCoro::waitFor(pharmacy.searchPrescription(filter));
    EXPECT_FALSE(prescriptions.isSuccess);
    EXPECT_EQ(prescriptions.statusCode, 403);
    EXPECT_EQ(prescriptions.message, "denied");
    stub->on("POST", "/pharmacy/prescription-package/search", StubReply::json(R"({"message":"denied"})", 500));
    EXPECT_FALSE(QCoro::waitFor(pharmacy.searchPrescriptionPackage(filter)).isSuccess);
    stub->on("POST", "/pharmacy/prescription-detail/search", StubReply::json(R"({"message":"denied"})", 500));
    // This method returns a page and not a response, so a failure reaches the caller as an empty
    // page with zero counters, which by itself looks like a search that found nothing.
    const auto page = QCoro::waitFor(pharmacy.getDetailsWithDrug(filter));
    EXPECT_TRUE(page.data.empty());
    EXPECT_EQ(page.page, 0);
    EXPECT_EQ(page.count, 0);
    EXPECT_EQ(page.totalPage, 0);
    EXPECT_EQ(page.totalCount, 0);
    EXPECT_TRUE(erpCalls().empty());
    // A line of the wrong shape leaves its prescription out instead of failing the program.
    stub->on("POST", "/pharmacy/prescription/search", StubReply::json(R"({"data":[{"details":[{"odooId":"7"}]}]})"));
    // The text "7" is the wrong kind for odooId, so the line cannot be read and takes its
    // prescription with it. The search still succeeds, and leftOut.count is how a caller learns
    // that a record was dropped.
    const auto wrong = QCoro::waitFor(pharmacy.searchPrescription(filter));
    EXPECT_TRUE(wrong.isSuccess);
    ASSERT_TRUE(wrong.result);
    EXPECT_TRUE(wrong.result->data.empty());
    EXPECT_EQ(wrong.result->leftOut.count, 1);
    EXPECT_TRUE(erpCalls().empty());
}

TEST_F(PharmacyRepoTest, DrugCatalogueSearchPutsTheDrugConditionFirstAndKeepsTheCallersPage) {
    serveErp({});
    BaseOdooFilter caller;
    caller.setFilterAnd("name", "ilike", "para");
    // The caller's field list is not used: the request below must ask for the full drug field list
    // instead.
    caller.fields = {"name"};
    // Size 50 and page 2 give offset 50 * 2 = 100, so pages count from zero.
    caller.setRange(50, 2);
    const auto found = QCoro::waitFor(pharmacy.searchDrug(caller));
    EXPECT_TRUE(found.isSuccess);
    const auto calls = erpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["params"], Json::parse(R"([[["e_general_type","=","drug"],["name","ilike","para"]],)" +
                                              Json(Drug::getFields()).dump() + R"(,100,50,false])"));

    stub->on("POST", "/odoo/jsonrpc", StubReply::json(R"({"message":"arguments=['down']"})", 502));
    // A failed catalogue search still carries a result, with no data in it, and is reported to the
    // user once.
    const auto failed = QCoro::waitFor(pharmacy.searchDrug(caller));
    EXPECT_FALSE(failed.isSuccess);
    ASSERT_TRUE(failed.result);
    EXPECT_TRUE(failed.result->data.empty());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, "'down'");
}

TEST_F(PharmacyRepoTest, MostPrescribedDrugsKeepTheServersOrderWithTheirLastCounts) {
    // Product 9 appears twice: it keeps the place of its first row and takes the count of its
    // last, 7. The id x1 is not a number and one row has no id, so neither is asked for or
    // returned.
    stub->on("GET", "/pharmacy/most-prescribed-drugs",
             StubReply::json(R"([{"drugId":"9","drugCount":5},{"drugId":"2","drugCount":9},{"drugId":"9","drugCount":7},
                                 {"drugId":"x1","drugCount":4},{"drugCount":3},{"drugId":"5","drugCount":1}])"));
    serveErp({2, 9});  // product 5 is not in the catalogue; the ERP answers in id order
    const auto rows = QCoro::waitFor(pharmacy.getMostPrescribedDrugs());
    const auto calls = erpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["params"][0], Json::parse(R"([["id","in",[9,2,5]]])"));
    EXPECT_EQ(calls[0]["params"][1], Json::parse(R"(["name"])"));
    EXPECT_EQ(calls[0]["params"][3], 3);
    // Product 5 was asked for but not found, so its row is left out and not returned without a
    // drug.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].drugId, "9");
    EXPECT_EQ(rows[0].drugCount, Json(7));
    EXPECT_EQ(rows[1].drugId, "2");
    EXPECT_EQ(rows[1].drugCount, Json(9));
    ASSERT_TRUE(rows[0].drug);
    EXPECT_EQ(rows[0].toJson()["drug"], rows[0].drug->toJson());
    EXPECT_EQ(rows[0].toJson()["drug"]["name"], "Drug 9");
    EXPECT_EQ(rows[0].toJson()["drug"]["drugTypeName"], "Tab");
}

TEST_F(PharmacyRepoTest, TwentyFiveMostPrescribedDrugsKeepTheServersOrderAndAllTheirNames) {
    Json rows = Json::array();
    // Ids fall from 100 to 28 in steps of three, the reverse of the order in which the catalogue
    // answers, so rows left in the ERP's order would fail at the first index.
    for (int i = 0; i < 25; ++i) rows.push_back({{"drugId", std::to_string(100 - i * 3)}, {"drugCount", 500 - i}});
    stub->on("GET", "/pharmacy/most-prescribed-drugs", StubReply::json(rows.dump()));
    std::set<std::int64_t> known;
    for (int i = 0; i < 25; ++i) known.insert(100 - i * 3);
    serveErp(known);
    const auto top = QCoro::waitFor(pharmacy.getMostPrescribedDrugs());
    ASSERT_EQ(top.size(), 25u);
    for (std::size_t i = 0; i < top.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string id = std::to_string(100 - int(i) * 3);
        EXPECT_EQ(top[i].drugId, id);
        EXPECT_EQ(top[i].drugCount, Json(500 - int(i)));
        ASSERT_TRUE(top[i].drug);
        EXPECT_EQ(top[i].drug->name, "Drug " + id);
    }
    ASSERT_EQ(erpCalls().size(), 1u);
    EXPECT_EQ(erpCalls()[0]["params"][3], 25);
}

TEST_F(PharmacyRepoTest, MostPrescribedDrugsBeyondTwentyAreAllRead) {
    Json rows = Json::array();
    // Thirty products exceed the filter's default limit of 20 but still fit one read, so the limit
    // must be 30 for no row to be dropped.
    for (int i = 1; i <= 30; ++i) rows.push_back({{"drugId", std::to_string(i)}, {"drugCount", 100 - i}});
    stub->on("GET", "/pharmacy/most-prescribed-drugs", StubReply::json(rows.dump()));
    serveErp(idRange(1, 30));
    EXPECT_EQ(QCoro::waitFor(pharmacy.getMostPrescribedDrugs()).size(), 30u);
    EXPECT_EQ(erpCalls().at(0)["params"][3], 30);
}

TEST_F(PharmacyRepoTest, MostPrescribedDrugsOfAnEmptyOrFailedReply) {
    serveErp({1});
    stub->on("GET", "/pharmacy/most-prescribed-drugs", StubReply::json("[]"));
    EXPECT_TRUE(QCoro::waitFor(pharmacy.getMostPrescribedDrugs()).empty());
    auto calls = erpCalls();
    ASSERT_EQ(calls.size(), 1u) << "an empty reply still asks the ERP, for no product";
    EXPECT_EQ(calls[0]["params"][0], Json::parse(R"([["id","in",[]]])"));
    // With no ids the limit is 0 as well. The joins differ: they send nothing when there is no
    // product to look up.
    EXPECT_EQ(calls[0]["params"][3], 0);

    // The ERP read made for the empty reply has to be forgotten first, or the check that a failed
    // reply asks nothing would see it.
    stub->clearRequests();
    stub->on("GET", "/pharmacy/most-prescribed-drugs", StubReply::json(R"({"message":"no"})", 500));
    EXPECT_TRUE(QCoro::waitFor(pharmacy.getMostPrescribedDrugs()).empty());
    EXPECT_TRUE(erpCalls().empty());
}

TEST_F(PharmacyRepoTest, EmptyIdsNeverReachTheServer) {
    // The unary plus turns each lambda, which captures nothing, into a plain function pointer, so
    // that the list has one element type. The repository comes in as a parameter for the same
    // reason.
    for (auto* task : {+[](PharmacyRepoImpl& p) { return QCoro::waitFor(p.deletePrescription("", DeleteBody("x"))).isSuccess; },
                       +[](PharmacyRepoImpl& p) { return QCoro::waitFor(p.deletePrescriptionPackage("", DeleteBody("x"))).isSuccess; },
                       +[](PharmacyRepoImpl& p) { return QCoro::waitFor(p.updatePrescription("", CreateBodyPrescription())).isSuccess; },
                       +[](PharmacyRepoImpl& p) { return QCoro::waitFor(p.getOrderCollection("")).isSuccess; }})
        EXPECT_FALSE(task(pharmacy));
    // Counted over the four calls together. The failure flag alone would not do, since a request
    // refused by the server would give the same one.
    EXPECT_EQ(stub->requestCount(), 0u);
}

} // namespace
