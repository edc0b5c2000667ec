// The order line, the supply line and the insurance claim line: their typed keys, their type
// errors, and the server's map given back as it came.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/orders/emd_records.h"
#include "core/orders/order_records.h"
#include "core/orders/service_supply.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

TEST(OrderRecords, AnOrderLineReadsItsKeysAndGivesTheReplyBackUnchanged) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json line = Json::parse(R"({"id":"od1","dateCreated":"2025-03-03T06:05:00.000Z","serviceName":"Crutches",)"
                                  R"("paid":true,"unitPrice":625000,"totalAmount":1250000.5,"quantity":2,)"
                                  R"("paymentStatus":"PAID","serviceBaseType":"PRODUCT","visitId":"v1",)"
                                  R"("service":{"id":"s1","code":"P7","name":"Crutches"},)"
                                  R"("patient":{"id":"p1","firstName":"Saraa"},"equipmentUsages":[{"n":1}]})");
    const auto o = OrderDetails::fromJson(line);
    EXPECT_EQ(o.id, "od1");
    ASSERT_TRUE(o.dateCreated);
    EXPECT_EQ(o.dateCreated->hour(), 14);
    EXPECT_EQ(o.serviceName, "Crutches");
    EXPECT_EQ(o.paid, true);
    ASSERT_TRUE(o.totalAmount);
    EXPECT_TRUE(*o.totalAmount == 1250000.5);
    EXPECT_EQ(o.quantity, Json(2));
    EXPECT_EQ(o.paymentStatus, "PAID");
    ASSERT_TRUE(o.service);
    EXPECT_EQ(o.service->code, "P7");
    ASSERT_TRUE(o.patient);
    EXPECT_EQ(o.patient->id, "p1");
    EXPECT_EQ(o.toJson().dump(), line.dump());
    // A creation time that does not read leaves the day out instead of failing the line.
    EXPECT_FALSE(OrderDetails::fromJson(Json::parse(R"({"dateCreated":"soon"})")).dateCreated);

    const Json supply = Json::parse(R"({"id":"ss1","serviceId":"s1","supplyId":"d9","quantity":1.5,"size":"M",)"
                                    R"("odooId":42,"service":{"id":"s1","name":"Bandage"},"voided":false})");
    const auto s = ServiceSupply::fromJson(supply);
    EXPECT_EQ(s.serviceId, "s1");
    EXPECT_EQ(s.supplyId, "d9");
    EXPECT_EQ(s.quantity, 1.5);
    EXPECT_EQ(s.odooId, 42);
    ASSERT_TRUE(s.service);
    EXPECT_EQ(s.service->name, "Bandage");
    EXPECT_EQ(s.toJson().dump(), supply.dump());
}

TEST(OrderRecords, AClaimLineReadsWhatTheScreensShow) {
    const Json claim = Json::parse(R"({"id":"e1","visitId":"v1","parentServiceNumber":"","doctorServiceNumber":77,)"
                                   R"("startCode":"S","totalAmount":350000.5,"description":"Үзлэг","hicsServiceId":3,)"
                                   R"("isComplete":true,"cancelledReason":"Алдаа","insuranceProcessId":"ip1",)"
                                   R"("cancelled":false,"patient":{"id":"p1"}})");
    const auto e = EmdDiagnosis::fromJson(claim);
    EXPECT_EQ(e.visitId, "v1");
    EXPECT_EQ(e.parentServiceNumber, "");
    EXPECT_FALSE(e.serviceNumber());  // an empty number is none
    EXPECT_EQ(e.doctorServiceNumber, Json(77));
    EXPECT_EQ(e.startCode, Json("S"));
    EXPECT_EQ(e.description, "Үзлэг");
    EXPECT_EQ(e.hicsServiceId, Json(3));
    EXPECT_EQ(e.isComplete, true);
    EXPECT_EQ(e.cancelled, false);
    EXPECT_EQ(e.cancelledReason, "Алдаа");
    EXPECT_EQ(e.insuranceProcessId, "ip1");
    EXPECT_EQ(e.toJson().dump(), claim.dump());
    EXPECT_EQ(EmdDiagnosis::fromJson(Json::parse(R"({"parentServiceNumber":"S-1"})")).serviceNumber(), "S-1");
}

TEST(OrderRecords, AValueOfTheWrongTypeFailsTheRead) {
    using Read = Json (*)(const Json&);
    const Read order = [](const Json& j) { return OrderDetails::fromJson(j).toJson(); };
    const Read supply = [](const Json& j) { return ServiceSupply::fromJson(j).toJson(); };
    const Read claim = [](const Json& j) { return EmdDiagnosis::fromJson(j).toJson(); };
    const std::vector<std::pair<Read, const char*>> cases = {
        {order, R"({"serviceName":5})"},          {order, R"({"totalAmount":"1250000"})"},
        {order, R"({"quantity":"2"})"},           {order, R"({"paid":"yes"})"},
        {order, R"({"service":{"code":7}})"},     {order, R"({"service":"s1"})"},
        {order, R"({"dateTime":"soon"})"},        {order, R"({"paymentStatus":[]})"},
        {supply, R"({"serviceId":1})"},           {supply, R"({"quantity":"1"})"},
        {supply, R"({"odooId":4.5})"},            {supply, R"({"service":[]})"},
        {claim, R"({"visitId":1})"},              {claim, R"({"parentServiceNumber":12})"},
        {claim, R"({"hicsServiceId":"3"})"},      {claim, R"({"isComplete":"true"})"},
        {claim, R"({"insuranceProcessId":{}})"},  {claim, R"({"description":false})"},
    };
    for (const auto& [read, json] : cases) EXPECT_THROW(read(Json::parse(json)), RecordReadError) << json;
}

} // namespace
