// The nurse's order list of a visit (four searches appended in arrival order), the ward's stock
// pickings of a visit with their delete, the signature text, the ward pharmacy order's picking
// and the product dispense of an inpatient stay.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QPointF>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/odoo_filter.h"
#include "core/emr/emr_type.h"
#include "core/net/response_helper.h"
#include "core/nursing/patient_orders.h"
#include "core/nursing/ward_drug_orders.h"
#include "support/erp_calls.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace patient_orders_test {

// Exercises the order views of one patient visit against a stub server with a fixed clock and time
// zone. The combined order list and the pickings list start loading when constructed, so those
// tests register replies first and then wait for rows. The picking builder and the signature
// encoder need no server and are checked by their output. The dispense works in two steps, finding
// the stay's child visits and then the prescriptions of all of them, before chosen lines can be
// sent. Tests that expect no traffic wait before looking, so that a stray request would be seen.
constexpr const char* kCarePlans = "/nursing/nursing-care-plan/search";
constexpr const char* kPrescriptions = "/pharmacy/prescription/search";
constexpr const char* kLabVisits = "/laboratory/visits/search";
constexpr const char* kRadiology = "/radiology/order/search";
constexpr const char* kVisits = "/main/visit/search";
constexpr const char* kDispense = "/ipd/product-dispense/";
constexpr const char* kRelay = "/odoo/jsonrpc";

// The delay travels with the reply, which lets a test fix the order of arrival regardless of the
// order in which requests were started.
StubReply late(const char* body, int ms) {
    StubReply reply = StubReply::json(body);
    reply.delay = std::chrono::milliseconds(ms);
    return reply;
}

class PatientOrdersTest : public test::ServerFixture {
protected:
    // The seconds are not zero, so the scheduled date "2026-12-20 09:30:15" shows that they are
    // carried along.
    ScopedClock clock{DateTime::local(2026, 12, 20, 9, 30, 15)};
    // Pins the local zone so that local date texts do not depend on the machine running the test.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};

    // Gives a null Json when nothing was sent, so a comparison fails with a readable message
    // instead of back() being called on an empty list.
    Json lastBody(const char* path) const {
        const auto sent = stub->requestsTo("POST", path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
};

TEST_F(PatientOrdersTest, TheFourSearchesCarryThePatientAndVisitAndTheirRowsFollowTheReplyOrder) {
    // The replies arrive care plan, medication, laboratory, radiology, whatever the start order.
    stub->on("POST", kCarePlans, late(R"({"data":[{"id":"ncp1","voided":false,"description":"Turn every 2 h",
        "status":"ACTIVE","dateCreated":"2026-12-19T08:00:00","service":{"id":"s1","name":"Turning"}}]})", 0));
    // The four delays, 0, 150, 300 and 450 ms, keep the arrivals well apart, so the order of the
    // rows can be predicted.
    stub->on("POST", kPrescriptions, late(R"({"data":[{"id":"rx1","voided":false,"status":"sent",
        "practitioner":{"id":"pr1","firstName":"Saraa","lastName":"Bat"}}]})", 150));
    // The second visit has no creator on purpose; it becomes the row with an empty practitioner
    // further down.
    stub->on("POST", kLabVisits, late(R"({"data":[{"id":"lv1","voided":false,"creatorUser":{"id":"u1","firstName":"Oyun"}},
        {"id":"lv2","voided":false}]})", 300));
    stub->on("POST", kRadiology, late(R"({"data":[{"id":"rad1","voided":false,"status":"BOOKED",
        "service":{"id":"x1","name":"Chest X-ray"}}]})", 450));
    // Construction starts the searches. The empty patient id is passed through as a term and does
    // not suppress them.
    PatientOrdersProvider orders("", "v1");
    // Five rows are one care plan, one prescription, two laboratory visits and one radiology
    // order.
    ASSERT_TRUE(test::waitFor([&] { return orders.rows().size() == 5; }, 5000));

    std::vector<std::string> kinds;
    // The "?" makes a missing type or id visible in the comparison, where reading an empty
    // optional would be undefined or throw.
    for (const auto& row : orders.rows()) kinds.push_back(row.orderType.value_or("?") + ":" + row.orderID.value_or("?"));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Care Plan:ncp1", "Medication:rx1", "Laboratory:lv1", "Laboratory:lv2",
                                               "Radiology:rad1"}));
    // The patient and visit terms go out as given, "" included; the radiology search is unsorted.
    const Json terms = Json::parse(R"([[{"key":"patientId","operation":"EQ","value":"","obj":null},
        {"key":"visitId","operation":"EQ","value":"v1","obj":null}]])");
    for (const char* path : {kCarePlans, kPrescriptions, kLabVisits, kRadiology}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(stub->requestsTo("POST", path).size(), 1u);
        const Json body = lastBody(path);
        EXPECT_EQ(body["filter"], terms);
        EXPECT_EQ(body["range"], Json::parse(R"({"count":100,"page":0})"));
        // The path is wrapped in std::string so that the texts are compared and not the two
        // pointers.
        EXPECT_EQ(body["sort"], path == std::string(kRadiology) ? Json::array()
                                                                : Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
    }

    const auto& rows = orders.rows();
    // Care plan: its description, status and service, nobody ordering.
    Json plan = rows[0].toJson();
    std::vector<std::string> keys;
    // Walks the keys in the order in which the JSON holds them, so the column order is checked
    // too. Unset fields keep their key with a null value: doctor is listed here and is null below.
    for (const auto& [key, value] : plan.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"date", "orderID", "orderType", "description", "doctor", "status", "service",
                                              "object", "practitioner"}));
    EXPECT_EQ(plan["description"], "Turn every 2 h");
    EXPECT_EQ(plan["status"], "ACTIVE");
    EXPECT_EQ(plan["service"]["name"], "Turning");
    EXPECT_TRUE(plan["doctor"].is_null());
    // The source record itself travels in the row under object.
    EXPECT_EQ(plan["object"]["id"], "ncp1");
    // Medication: the prescriber twice, no description or service.
    const Json rx = rows[1].toJson();
    EXPECT_EQ(rx["doctor"], rx["practitioner"]);
    EXPECT_EQ(rx["practitioner"]["id"], "pr1");
    EXPECT_TRUE(rx["description"].is_null());
    EXPECT_TRUE(rx["service"].is_null());
    // Laboratory: "" as description, no status, the creator as practitioner (empty without one).
    const Json lab = rows[2].toJson();
    EXPECT_EQ(lab["description"], "");
    EXPECT_TRUE(lab["status"].is_null());
    EXPECT_EQ(lab["practitioner"]["id"], "u1");
    // The practitioner object exists even without a creator; only its id is unset, so readers must
    // test the id and not the object alone.
    EXPECT_TRUE(rows[3].practitioner.has_value());
    EXPECT_FALSE(rows[3].practitioner->id);
    // Radiology: its status and service.
    EXPECT_EQ(rows[4].toJson()["service"]["name"], "Chest X-ray");
    EXPECT_EQ(rows[4].status, "BOOKED");

    // Paging and the table's filter fetch nothing and keep the rows.
    stub->clearRequests();
    orders.onChangePage(3);
    BaseFilter filter;
    filter.setFilterAnd("status", "EQ", "ACTIVE");
    orders.setFilter(filter);
    waitForReplies();
    EXPECT_EQ(orders.page(), 3);
    // This count belongs to the table's own filter; the searches above asked for 100 whatever the
    // table shows.
    EXPECT_EQ(orders.filter().range.count, 6);
    EXPECT_EQ(orders.rows().size(), 5u);
    EXPECT_TRUE(stub->requests().empty());
    // Only a medication row offers status choices.
    EXPECT_EQ(PatientOrdersProvider::statusChoices(rows[1]), (std::vector<std::string>{"Completed", "Pending", "Cancelled"}));
    EXPECT_TRUE(PatientOrdersProvider::statusChoices(rows[0]).empty());
    EXPECT_TRUE(PatientOrdersProvider::statusChoices(rows[2]).empty());
}

TEST_F(PatientOrdersTest, AFailedSearchAddsNothingAndTheOtherKindsStillArrive) {
    stub->on("POST", kCarePlans, StubReply::json(R"({"message":"down"})", 500));
    // An answer without rows adds nothing either, so only the radiology search can bring the count
    // to one.
    stub->on("POST", kPrescriptions, StubReply::json(R"({"data":[]})"));
    stub->on("POST", kLabVisits, StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", kRadiology, StubReply::json(R"({"data":[{"id":"rad1","voided":false}]})"));
    PatientOrdersProvider orders("p1", "v1");
    ASSERT_TRUE(test::waitFor([&] { return orders.rows().size() == 1; }, 5000));
    // The radiology row may come before the other replies; waiting for them makes sure that none
    // adds a row later.
    waitForReplies();
    EXPECT_EQ(orders.rows().size(), 1u);
    EXPECT_EQ(orders.rows()[0].orderType, "Radiology");
}

TEST_F(PatientOrdersTest, TheSignatureIsTheDrawnPointsAsBigEndianDoublesInBase64) {
    // The nullopt entries mark breaks in the stroke and leave nothing in the text. Two points give
    // four doubles of 8 bytes, 32 bytes in all, which Base64 writes as 44 characters.
    const std::vector<std::optional<QPointF>> stroke{QPointF(1.5, 2), std::nullopt, QPointF(3, 4.25), std::nullopt};
    const EncodedSignature signed_ = encodeSignature(stroke);
    EXPECT_EQ(signed_.text, "P/gAAAAAAABAAAAAAAAAAEAIAAAAAAAAQBEAAAAAAAA=");
    EXPECT_TRUE(signed_.isSigned);
    // A stroke with no points and one holding only a break both count as unsigned, so the flag
    // depends on points and not on the list's length.
    for (const auto& empty : {std::vector<std::optional<QPointF>>{}, std::vector<std::optional<QPointF>>{std::nullopt}}) {
        const EncodedSignature none = encodeSignature(empty);
        EXPECT_EQ(none.text, "");
        EXPECT_FALSE(none.isSigned);
    }
}

TEST_F(PatientOrdersTest, ThePickingHoldsTheProductAsANumberTheQuantityAsTypedAndTheStaysVisit) {
    StockPickingBuilder order("v-stay");
    struct Case {
        std::optional<std::string> drug;
        std::string quantity;
        const char* refusal;
    };
    // The same builder is used for every row, so both values are set each time. A drug id must
    // read as a number, and the quantity must be a number above zero; 2.5 passes, so fractions are
    // allowed.
    for (const Case& c : {Case{std::nullopt, "2", "Choose_drug_to_order"}, Case{"abc", "2", "Choose_drug_to_order"},
                          Case{"501", "", "Quantity_must_be_positive"}, Case{"501", "0", "Quantity_must_be_positive"},
                          Case{"501", "-1", "Quantity_must_be_positive"}, Case{"501", "two", "Quantity_must_be_positive"},
                          Case{"501", "2.5", nullptr}}) {
        order.setDrugId(c.drug);
        order.setQuantity(c.quantity);
        const char* refusal = order.refusal();
        EXPECT_EQ(refusal ? std::string(refusal) : "", c.refusal ? std::string(c.refusal) : "") << c.quantity;
    }
    // The fraction is cut off, not rounded: 501.9 is sent as product 501.
    order.setDrugId("501.9");
    order.setQuantity("3");
    order.setNote("For the night");
    StockPickingIds ids;
    ids.locationId = 18;
    ids.locationDestId = 15;
    // The stroke lacks the closing break used in the signature test yet must give the same text,
    // since breaks are not encoded.
    const Json body = order.build(Clock::now(), {QPointF(1.5, 2), std::nullopt, QPointF(3, 4.25)}, ids).toJson();
    EXPECT_EQ(body["scheduled_date"], "2026-12-20 09:30:15");
    EXPECT_EQ(body["qor_visit_id"], "v-stay");
    EXPECT_EQ(body["note"], "For the night");
    EXPECT_EQ(body["is_signed"], true);
    EXPECT_EQ(body["signature"], "P/gAAAAAAABAAAAAAAAAAEAIAAAAAAAAQBEAAAAAAAA=");
    EXPECT_EQ(body["location_id"], 18);
    // Odoo reads a line starting with 0 as the creation of a new record from the values in third
    // place, with a temporary id in second. The quantity stays the typed text "3", and the source
    // location appears here as well as at the top.
    EXPECT_EQ(body["move_line_ids_without_package"], Json::parse(R"([[0,"virtual_10",{"product_id":501,"move_id":false,
        "picking_id":false,"package_id":false,"result_package_id":false,"location_id":18,"location_dest_id":15,
        "qty_done":"3"}]])"));
    // Needed besides the comparison above, because JSON equality treats 501 and 501.0 as the same
    // number.
    EXPECT_TRUE(body["move_line_ids_without_package"][0][2]["product_id"].is_number_integer());
    // Unsigned: no signature text.
    const Json unsigned_ = order.build(Clock::now(), {}, ids).toJson();
    EXPECT_EQ(unsigned_["is_signed"], false);
    EXPECT_EQ(unsigned_["signature"], "");
    // Without the stay's own visit nothing may be ordered.
    StockPickingBuilder noVisit(std::nullopt);
    // Drug and quantity are both valid here, so the refusal can only come from the missing visit.
    noVisit.setDrugId("501");
    noVisit.setQuantity("1");
    EXPECT_STREQ(noVisit.refusal(), "Stay_without_visit");
}

TEST_F(PatientOrdersTest, PickingsOfTheVisitPageByTenAndADeleteSendsTheIntegerIdThenReloads) {
    // The reply holds two records but a length of 12, so the total is the server's and gives two
    // pages of ten.
    stub->on("POST", kRelay, StubReply::json(R"({"records":[{"id":31,"name":"WH/OUT/0031","state":"done"},
        {"id":32,"name":"WH/OUT/0032","state":"draft"}],"length":12})"));
    NursePharmacyOrdersProvider pickings(std::string("v-stay"));
    ASSERT_TRUE(test::waitFor([&] { return pickings.pickings().size() == 2; }, 5000));
    EXPECT_EQ(pickings.totalCount(), 12);
    EXPECT_EQ(pickings.pageCount(), 2);
    BaseOdooFilter expected;
    expected.setFilterAnd("qor_visit_id", "=", "v-stay");
    // The arguments are the page size and the page index, which counts from zero.
    expected.setRange(10, 0);
    EXPECT_EQ(lastBody(kRelay), test::erpSearch("stock.picking", expected));

    stub->clearRequests();
    (void)pickings.onChangePage(1);
    // The page change is not awaited, so the test waits until its request shows up at the stub.
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("POST", kRelay).empty(); }, 5000));
    expected.setRange(10, 1);
    EXPECT_EQ(lastBody(kRelay), test::erpSearch("stock.picking", expected));
    // Lets the reply finish before the requests are cleared, so nothing from this load leaks into
    // the delete checks.
    waitForReplies();

    stub->clearRequests();
    stub->on("DELETE", "/odoo/odoo/stock-picking/31", StubReply::json("{}"));
    // The delete takes the id as text, puts it in the path and sends an empty JSON object as the
    // body.
    const auto deleted = QCoro::waitFor(pickings.deleteOrder("31"));
    EXPECT_TRUE(deleted.isSuccess);
    ASSERT_EQ(stub->requestsTo("DELETE", "/odoo/odoo/stock-picking/31").size(), 1u);
    EXPECT_EQ(Json::parse(stub->requestsTo("DELETE", "/odoo/odoo/stock-picking/31")[0].body), Json::object());
    // The reload is a separate request after the delete has succeeded, so it is waited for on its
    // own.
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("POST", kRelay).empty(); }, 5000));
    // The expected filter still has page 1, so deleting does not send the user back to the first
    // page.
    EXPECT_EQ(lastBody(kRelay), test::erpSearch("stock.picking", expected)) << "the stored page again";
    waitForReplies();

    // A failed delete keeps the list and loads nothing; an id that is no whole number goes unsent.
    stub->clearRequests();
    stub->on("DELETE", "/odoo/odoo/stock-picking/32", StubReply::json(R"({"message":"Picking is done"})", 400));
    const auto refused = QCoro::waitFor(pickings.deleteOrder("32"));
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_EQ(refused.message, "Picking is done");
    // The id "32a" is refused as a whole, not cut to 32, so it cannot delete another picking.
    const auto odd = QCoro::waitFor(pickings.deleteOrder("32a"));
    EXPECT_FALSE(odd.isSuccess);
    waitForReplies();
    // The one request is the refused delete of 32; a reload or a request for "32a" would raise the
    // count.
    EXPECT_EQ(stub->requests().size(), 1u);
    EXPECT_EQ(pickings.pickings().size(), 2u);

    // Without a visit nothing is asked and nothing listed.
    stub->clearRequests();
    NursePharmacyOrdersProvider none(std::nullopt);
    waitForReplies();
    EXPECT_TRUE(stub->requests().empty());
    EXPECT_TRUE(none.pickings().empty());
}

TEST_F(PatientOrdersTest, TheDispenseListsTheStaysPrescribedLinesAndSendsTheChosenOnesOnce) {
    // These are the visits whose parent is the stay's own visit; their ids feed the prescription
    // search.
    stub->on("POST", kVisits, StubReply::json(R"({"data":[{"id":"v-child1","voided":false},{"id":"v-child2","voided":false}]})"));
    stub->on("POST", kPrescriptions, StubReply::json(R"({"data":[
        {"id":"rx1","voided":false,"details":[{"id":"d1","voided":false,"quantity":2},{"id":"d2","voided":false,"quantity":2.5}]},
        {"id":"rx2","voided":false,"details":[{"id":"d3","voided":false}]}]})"));
    ProductDispenseState dispense(EMRType::ipd, "adm1", std::string("v-stay"), std::string("pr-7"));
    // Loading ends only after both searches, so the bodies and lines can be read from here on.
    ASSERT_TRUE(test::waitFor([&] { return !dispense.isLoading(); }, 5000));
    const Json visits = lastBody(kVisits);
    EXPECT_EQ(visits, Json::parse(R"({"filter":[[{"key":"parentId","operation":"EQ","value":"v-stay","obj":null}]],
        "range":{"count":100,"page":0},"sort":[{"ascending":false,"name":"visitDate"}]})"));
    // The stay's own visit comes first, followed by its child visits in reply order. The list can
    // only be built once the visit search has answered.
    EXPECT_EQ(lastBody(kPrescriptions)["filter"], Json::parse(R"([[{"key":"visitId","operation":"EQ",
        "value":["v-stay","v-child1","v-child2"],"obj":null}]])"));
    // Three lines come from two prescriptions, flattened into one list.
    ASSERT_EQ(dispense.prescriptionDetails().size(), 3u);
    std::vector<std::string> shown;
    for (const auto& line : dispense.prescriptionDetails()) shown.push_back(ProductDispenseState::quantityText(line.quantity));
    // A whole quantity is shown with one decimal, 2 as "2.0", and a line without a quantity as
    // empty text.
    EXPECT_EQ(shown, (std::vector<std::string>{"2.0", "2.5", ""}));

    // Nothing chosen: refused unsent.
    const auto refused = QCoro::waitFor(dispense.registerProductDispense());
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_STREQ(dispense.refusal(), "Choose_dispense_items");
    EXPECT_TRUE(stub->requestsTo("POST", kDispense).empty());

    dispense.setChosen("d1", true);
    dispense.setChosen("d2", true);
    dispense.setChosen("d3", true);
    // Taking back a choice must leave no trace: d3 is missing from the items sent below.
    dispense.setChosen("d3", false);
    // The 200 ms keep the first sending open long enough for the second press to fall within it.
    stub->on("POST", kDispense, late(R"({"id":"pd1","voided":false})", 200));
    // A QCoro task starts running when it is called, so the sending flag is already set on the
    // next line although nothing has been awaited.
    auto first = dispense.registerProductDispense();
    EXPECT_TRUE(dispense.isSending());
    // A second press while the first runs sends nothing.
    const auto second = QCoro::waitFor(dispense.registerProductDispense());
    EXPECT_FALSE(second.isSuccess);
    // The task can only be moved, not copied, and it is awaited here so that the request is
    // complete before it is counted.
    const auto done = QCoro::waitFor(std::move(first));
    EXPECT_TRUE(done.isSuccess);
    const auto sent = stub->requestsTo("POST", kDispense);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["admissionId"], "adm1");
    EXPECT_EQ(body["dispensedBy"], "pr-7");
    // Both chosen lines, d1 and d2, belong to rx1, which is the prescription named in the body.
    EXPECT_EQ(body["prescriptionId"], "rx1");
    // Items map each line's id to its prescribed quantity as a number, not as the text shown in
    // the list.
    EXPECT_EQ(body["items"], Json::parse(R"({"d1":2.0,"d2":2.5})"));
    EXPECT_TRUE(body["dispensedDate"].is_string());
    EXPECT_TRUE(dispense.dispensed().empty());
    EXPECT_FALSE(dispense.isSending());
}

TEST_F(PatientOrdersTest, OutsideAnInpatientStayTheDispenseNeverLoads) {
    // A visit id is given, so a missing visit is not what keeps the searches from starting.
    ProductDispenseState dispense(EMRType::outpatient, "ap1", std::string("v1"), std::nullopt);
    waitForReplies();
    // The loading flag stays set when no load is started, so a caller must not wait for it to
    // clear in this case.
    EXPECT_TRUE(dispense.isLoading());
    EXPECT_TRUE(stub->requests().empty());
}

} // namespace patient_orders_test
