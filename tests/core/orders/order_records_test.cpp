// The order and its lines, the supply line and the insurance claim line: their keys in order,
// their type errors, and the maps kept whole given back as they came.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/app/table/table_row.h"
#include "core/base/schema.h"
#include "core/orders/emd_records.h"
#include "core/orders/order_records.h"
#include "core/orders/service_supply.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

// The order nested in the line fixture. It carries the four values a nested order cannot be read
// without: id, voided, preAmount and totalAmount. The visit is plain text, and the request holds a
// key, extra, that its record does not keep.
const char* kOrder = R"({"id":"or1","dateCreated":"2025-03-03T06:05:00.000Z","voided":false,"paid":false,)"
                     R"("preAmount":1250000,"totalAmount":1250000.5,"status":"ACTIVE","visit":"v1",)"
                     R"("request":{"id":"rq1","status":"NEW","extra":[1]},"creatorUser":{"id":"u1"}})";

// Builds a fresh line at each call by putting kOrder between two pieces of text. The first piece
// is wrapped in std::string because two C strings cannot be joined with +. Some ids are numbers
// and others text on purpose of the checks below, which expect both kinds to survive.
Json lineFixture() {
    return Json::parse(std::string(R"({"id":"od1","dateCreated":"2025-03-03T06:05:00.000Z","creatorUserId":"u1",)"
                                   R"("creatorUser":{"id":"u1","fullName":"Бат"},"voided":false,)"
                                   R"("serviceName":"Crutches","paid":true,"unitPrice":625000,"totalAmount":1250000.5,)"
                                   R"("dateTime":"2025-03-03T06:05:00.000Z","comment":"left","connectedReason":{"a":1},)"
                                   R"("cancellationReason":7,"isPackage":false,"isEmergency":true,"servicePrice":625000,)"
                                   R"("quantity":2,"orderId":"or1","appointmentSlotId":"sl1","encounterId":12,)"
                                   R"("episodeId":"ep1","patientId":"p1","serviceId":"s1","organizationId":3,)"
                                   R"("locationId":"l1","practitionerId":"d1","equipmentId":"e1",)"
                                   R"("orderDetailStatus":"ORDERED","paymentStatus":"PAID","serviceBaseType":"PRODUCT",)"
                                   R"("order":)") +
                       kOrder +
                       R"(,"patient":{"id":"p1","firstName":"Saraa"},"service":{"id":"s1","code":"P7","name":"Crutches"},)"
                       R"("organization":{"id":"o1"},"location":{"id":"l1"},"practitioner":{"id":"d1"},)"
                       R"("equipment":{"id":"e1","voided":false,"name":"Crane"},"equipmentUsages":[{"n":1},{"n":2,"m":[]}],)"
                       R"("visitId":"v1","saleOrderLineId":42,"queueEntryId":"q1","emd":false})");
}

TEST(OrderRecords, AnOrderLineReadsItsKeysAndWritesThemInOrder) {
    // Fixes the zone for this test, so that the local hour does not depend on the machine: 06:05
    // UTC is 14:05 in Ulaanbaatar, eight hours ahead.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto o = OrderDetails::fromJson(lineFixture());
    ASSERT_TRUE(o.dateTime && o.dateCreated);
    EXPECT_EQ(o.dateTime->hour(), 14);
    // dateTime is turned into local time as it is read, so it no longer counts as UTC and is
    // written without a Z.
    EXPECT_FALSE(o.dateTime->isUtc());
    EXPECT_EQ(o.quantity, 2.0);
    ASSERT_TRUE(o.totalAmount);
    // Money is counted in hundredths: 1250000.5 becomes 125000050. A whole-unit amount would lose
    // the half.
    EXPECT_EQ(o.totalAmount->minorUnits(), 125000050);
    // These ids are kept as Json values, so a number stays a number and text stays text.
    EXPECT_EQ(o.encounterId, Json(12));
    EXPECT_EQ(o.organizationId, Json(3));
    EXPECT_EQ(o.serviceId, Json("s1"));
    EXPECT_EQ(o.saleOrderLineId, 42);
    EXPECT_EQ(o.queueEntryId, "q1");
    // The nested records are optional, so their presence is asserted before the arrows below
    // follow them.
    ASSERT_TRUE(o.order && o.service && o.equipment);
    EXPECT_EQ(o.order->visit, "v1");
    EXPECT_EQ(o.service->code, "P7");
    EXPECT_EQ(o.equipment->name, "Crane");

    const Json out = o.toJson();
    // Fifty keys: the audit ones first, then the two users, then the line's own. Keys the fixture
    // lacks, such as dateChanged and uuid, are still written. examination_type comes last because
    // it is worked out on writing, and queueEntryId is not in the list although it was read.
    EXPECT_EQ(keysOf(out),
              (std::vector<std::string>{
                  "id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid", "dateVoided",
                  "invalidatorUserId", "voidReason", "voided", "creatorUser", "modifierUser", "serviceName", "paid",
                  "unitPrice", "totalAmount", "dateTime", "comment", "connectedReason", "cancellationReason",
                  "isPackage", "isEmergency", "servicePrice", "quantity", "orderId", "appointmentSlotId",
                  "encounterId", "episodeId", "patientId", "serviceId", "organizationId", "locationId",
                  "practitionerId", "equipmentId", "orderDetailStatus", "paymentStatus", "serviceBaseType", "order",
                  "patient", "service", "organization", "location", "practitioner", "equipment", "equipmentUsages",
                  "visitId", "saleOrderLineId", "emd", "saleOrderLine", "examination_type"}));
    EXPECT_EQ(out["creatorUser"], lineFixture()["creatorUser"]);
    EXPECT_EQ(out["dateTime"], "2025-03-03T14:05:00.000");
    // Compared as text, since 625000 and 625000.0 are equal as Json numbers and a plain comparison
    // would not notice a lost decimal part.
    EXPECT_EQ(out["unitPrice"].dump(), "625000.0");
    EXPECT_EQ(out["quantity"].dump(), "2.0");
    EXPECT_EQ(out["orderId"], "or1");
    EXPECT_EQ(out["connectedReason"], Json::parse(R"({"a":1})"));
    EXPECT_EQ(out["equipmentUsages"], lineFixture()["equipmentUsages"]);
    EXPECT_EQ(out["equipment"]["name"], "Crane");
    // The fixture gives the service three keys, but it passes through its record, which writes its
    // full set of 35.
    EXPECT_EQ(out["service"].size(), 35u);
    // Null even though saleOrderLineId is 42: the id alone does not bring the sale line with it.
    EXPECT_TRUE(out["saleOrderLine"].is_null());
    // The fixture has both a slot and a queue entry, and the queue entry wins.
    EXPECT_EQ(out["examination_type"], "queue");

    const Json order = out["order"];
    // Unlike the line, the nested order writes neither user: the creatorUser given in kOrder is
    // absent from this list.
    EXPECT_EQ(keysOf(order),
              (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid",
                                        "dateVoided", "invalidatorUserId", "voidReason", "voided", "paid",
                                        "preAmount", "totalAmount", "connectedReason", "packageNotes", "episodeId",
                                        "patientId", "visitId", "organizationId", "orderPackageId", "status",
                                        "paymentStatus", "packageStatus", "requestId", "patient", "visit",
                                        "organization", "orderPackage", "details", "request"}));
    // dateCreated keeps its UTC form here, while the line's dateTime above was moved to local
    // time.
    EXPECT_EQ(order["dateCreated"], "2025-03-03T06:05:00.000Z");
    EXPECT_EQ(order["preAmount"].dump(), "1250000.0");
    EXPECT_EQ(order["details"], Json::array());
    // The request equals one read without the extra key, so that key was dropped on the way
    // through the Request record.
    EXPECT_EQ(order["request"], Request::fromJson(Json::parse(R"({"id":"rq1","status":"NEW"})")).toJson());

    // Without an order id from the server, the key is null; the queue entry is never written.
    Json bare = Json::parse(R"({"id":"od2","queueEntryId":"q1"})");
    const Json written = OrderDetails::fromJson(bare).toJson();
    EXPECT_TRUE(written["orderId"].is_null());
    // contains is used because written is const and a missing key must not be looked up with
    // operator[].
    EXPECT_FALSE(written.contains("queueEntryId"));
    EXPECT_EQ(written["equipmentUsages"], Json::array());
}

// A queue entry gives "queue", even beside a slot; a slot alone gives "appointment". With neither,
// the key is left out and not written as null, so readers have to test for it first.
TEST(OrderRecords, TheExaminationTypeSaysHowALineWasBooked) {
    // A null second value stands for "no key expected", not for a key holding null.
    const std::vector<std::pair<const char*, Json>> cases = {
        {R"({"appointmentSlotId":"sl1"})", "appointment"},
        {R"({"queueEntryId":"q1"})", "queue"},
        {R"({"appointmentSlotId":"sl1","queueEntryId":"q1"})", "queue"},
        {R"({"appointmentSlotId":null})", Json()},
    };
    for (const auto& [json, type] : cases) {
        const Json out = OrderDetails::fromJson(Json::parse(json)).toJson();
        EXPECT_EQ(out.contains("examination_type"), !type.is_null()) << json;
        if (!type.is_null()) {
            EXPECT_EQ(out["examination_type"], type) << json;
        }
    }
}

TEST(OrderRecords, ALineMadeInMemoryCarriesItsNamedFieldsAndTheSaleLine) {
    // Designated initializers must follow the order in which the fields are declared, so a new
    // field has to be named in its proper place. Fields not named keep their defaults.
    // Money::whole counts whole units, hence -5000 is written as -5000.0, and a negative amount is
    // kept.
    OrderDetails reward("od9", {.serviceName = "Урамшуулал",
                                .totalAmount = Money::whole(-5000),
                                .quantity = 1,
                                .paymentStatus = "PAID",
                                .serviceBaseType = "REWARD",
                                .saleOrderLineId = 7,
                                .saleOrderLine = SaleOrderLine::fromJson(Json::parse(R"({"id":7,"price_unit":-5000.0})"))});
    EXPECT_FALSE(reward.voided);
    const Json out = reward.toJson();
    EXPECT_EQ(out["id"], "od9");
    EXPECT_EQ(out["totalAmount"].dump(), "-5000.0");
    EXPECT_EQ(out["serviceBaseType"], "REWARD");
    EXPECT_EQ(out["saleOrderLine"], reward.saleOrderLine->toJson());
    // The order table reads the line through slash paths; a line without one gives empty cells.
    EXPECT_EQ(*getTableCellValue(out, "saleOrderLine/price_unit"), -5000.0);
    // The sale line was read without qty_invoiced, so the 0 is what its record writes for a
    // missing quantity.
    EXPECT_EQ(*getTableCellValue(out, "saleOrderLine/qty_invoiced"), 0);
    const Json plain = OrderDetails("od8", {.serviceName = "X-ray"}).toJson();
    // The result is a pointer that may be null. The next line accepts either a null pointer or a
    // value whose cell text is blank, since both show as an empty cell.
    const Json* empty = getTableCellValue(plain, "saleOrderLine/price_unit");
    EXPECT_EQ(empty ? cellText(*empty) : "", "");
    // The sale line is never read from the server's map.
    EXPECT_FALSE(OrderDetails::fromJson(out).saleOrderLine);
}

TEST(OrderRecords, ASupplyLineWritesItsAuditKeysThenItsOwnWithoutTheUsers) {
    const Json supply = Json::parse(R"({"id":"ss1","serviceId":"s1","supplyId":"d9","quantity":1.5,"size":"M",)"
                                    R"("odooId":42,"service":{"id":"s1","name":"Bandage"},"voided":false,)"
                                    R"("creatorUserId":"u1","creatorUser":{"id":"u1","name":"Nurse"}})");
    const auto s = ServiceSupply::fromJson(supply);
    EXPECT_EQ(s.serviceId, "s1");
    EXPECT_EQ(s.supplyId, "d9");
    EXPECT_EQ(s.quantity, 1.5);
    EXPECT_EQ(s.odooId, 42);
    ASSERT_TRUE(s.service);
    EXPECT_EQ(s.service->name, "Bandage");
    ASSERT_TRUE(s.creatorUser);  // read, never written
    // The user is kept as a plain map, so its fields are reached by key and not through a record's
    // members.
    EXPECT_EQ((*s.creatorUser)["name"], "Nurse");
    const Json written = s.toJson();
    // The helper puts the shared audit keys, id to voided, in front of the six given here.
    // creatorUser is not among them, though an order line does write it.
    EXPECT_EQ(test::keysOf(written), test::auditKeysThen({"serviceId", "supplyId", "quantity", "size", "odooId", "service"}));
    EXPECT_EQ(written["creatorUserId"], "u1");
    EXPECT_EQ(written["service"]["name"], "Bandage");
}

// Built from a Service, the line takes the product's id as serviceId and nests the product itself.
// The id is the text "new" until a real one replaces it, and quantity is left empty, not set to 1
// or 0.
TEST(OrderRecords, ANewSupplyLineForAProductIsNewNotVoidedAndEmpty) {
    const Service product(std::string("d2"), std::string("Syringe"));
    const ServiceSupply supply(product);
    const Json written = supply.toJson();
    EXPECT_EQ(written["id"], "new");
    EXPECT_EQ(written["voided"], false);
    EXPECT_EQ(written["serviceId"], "d2");
    EXPECT_EQ(written["service"]["name"], "Syringe");
    for (const char* key : {"supplyId", "quantity", "size", "odooId", "dateCreated", "uuid"})
        EXPECT_TRUE(written[key].is_null()) << key;
}

// A wrong type must throw and not quietly become null or zero. The error also has to come up from
// nested records: in the details case a numeric paid flag fails the inner line, then its order,
// then the outer line.
TEST(OrderRecords, AValueOfTheWrongTypeFailsTheRead) {
    using Read = Json (*)(const Json&);
    // Lambdas without captures convert to plain function pointers, which lets three record types
    // share one table. toJson is called to give them a common return type.
    const Read order = [](const Json& j) { return OrderDetails::fromJson(j).toJson(); };
    const Read supply = [](const Json& j) { return ServiceSupply::fromJson(j).toJson(); };
    const Read claim = [](const Json& j) { return EmdDiagnosis::fromJson(j).toJson(); };
    // Numbers in quotes are refused, so "1250000" is no amount and "2" no quantity. Ids held as
    // whole numbers refuse 4.5, and a list is checked item by item: in [{"n":1},2] the second item
    // fails the read.
    const std::vector<std::pair<Read, const char*>> cases = {
        {order, R"({"serviceName":5})"},          {order, R"({"totalAmount":"1250000"})"},
        {order, R"({"quantity":"2"})"},           {order, R"({"paid":"yes"})"},
        {order, R"({"service":{"code":7}})"},     {order, R"({"service":"s1"})"},
        {order, R"({"dateTime":"soon"})"},        {order, R"({"paymentStatus":[]})"},
        {order, R"({"dateCreated":"soon"})"},     {order, R"({"equipmentUsages":[{"n":1},2]})"},
        {order, R"({"saleOrderLineId":4.5})"},    {order, R"({"equipmentUsages":{}})"},
        // The order it nests: id, voided and both amounts required, the visit only as text.
        {order, R"({"order":{"id":"or1","voided":false,"totalAmount":1}})"},
        {order, R"({"order":{"id":"or1","voided":false,"preAmount":1}})"},
        {order, R"({"order":{"voided":false,"preAmount":1,"totalAmount":1}})"},
        {order, R"({"order":{"id":"or1","preAmount":1,"totalAmount":1}})"},
        {order, R"({"order":{"id":"or1","voided":false,"preAmount":1,"totalAmount":1,"visit":{"id":"v1"}}})"},
        {order, R"({"order":{"id":"or1","voided":false,"preAmount":1,"totalAmount":1,"details":[{"paid":1}]}})"},
        {supply, R"({"serviceId":1})"},           {supply, R"({"quantity":"1"})"},
        {supply, R"({"odooId":4.5})"},            {supply, R"({"service":[]})"},
        {claim, R"({"visitId":1})"},              {claim, R"({"parentServiceNumber":12})"},
        {claim, R"({"hicsServiceId":"3"})"},      {claim, R"({"isComplete":"true"})"},
        {claim, R"({"insuranceProcessId":{}})"},  {claim, R"({"description":false})"},
    };
    // Parsing happens inside the check, but a syntax error is of another exception type, so a
    // mistyped case fails the test and does not pass by accident.
    for (const auto& [read, json] : cases) EXPECT_THROW(read(Json::parse(json)), RecordReadError) << json;
}

} // namespace
