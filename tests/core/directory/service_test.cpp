// The catalogue service (its map given back as it came) and the practitioner's package: their
// typed keys and their type errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/directory/service.h"
#include "support/record_round_trip.h"

using namespace his;

namespace {

TEST(ServiceRecords, ReadTheirKeysAndGiveTheReplyBackUnchanged) {
    const Json service = Json::parse(R"({"id":"s1","dateCreated":"2025-03-03T06:05:00.000Z","code":"D12",)"
                                     R"("name":"Шүдний үзлэг","price":12500.50,"baseType":"OUTPATIENT",)"
                                     R"("serviceType":{"id":"t1","name":"Үзлэг"},"active":true})");
    const auto s = Service::fromJson(service);
    EXPECT_EQ(s.id, "s1");
    EXPECT_EQ(s.code, "D12");
    EXPECT_EQ(s.name, "Шүдний үзлэг");
    ASSERT_TRUE(s.price);
    EXPECT_TRUE(*s.price == 12500.5);
    EXPECT_EQ(s.baseType, "OUTPATIENT");
    EXPECT_EQ(s.toJson().dump(), service.dump());
    const auto bare = Service::fromJson(Json::object());
    EXPECT_FALSE(bare.id || bare.code || bare.name || bare.price || bare.baseType);

}

TEST(ServiceRecords, APackageReadsItsServicesAndWritesItsBaseNameAndIds) {
    const Json package = Json::parse(R"({"id":"pk1","voided":false,"name":"Panel","practitionerId":"d1",)"
                                     R"("serviceIds":["s1",2],"services":[{"id":"s1","code":"D12"},{"id":"s2","price":null}],"extra":[1]})");
    const auto p = PractitionerPackageService::fromJson(package);
    EXPECT_EQ(p.id, "pk1");
    EXPECT_EQ(p.name, "Panel");
    EXPECT_EQ(p.practitionerId, "d1");
    EXPECT_EQ(p.serviceIds, (std::vector<std::string>{"s1", "2"}));
    ASSERT_EQ(p.services.size(), 2u);
    EXPECT_EQ(p.services[0].code, "D12");
    EXPECT_EQ(p.services[1].id, "s2");
    EXPECT_FALSE(p.services[1].price);
    test::expectRoundTrips({
        {"package", test::roundTrip<PractitionerPackageService>, package.dump().c_str(),
         R"({"id":"pk1","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,)"
         R"("uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,)"
         R"("creatorUser":null,"modifierUser":null,"name":"Panel","practitionerId":"d1","serviceIds":["s1","2"]})"},
    });
    const auto bare = PractitionerPackageService::fromJson(Json::object());
    EXPECT_TRUE(bare.serviceIds.empty());
    EXPECT_TRUE(bare.services.empty());
    EXPECT_EQ(bare.toJson()["serviceIds"], Json::array());
    EXPECT_FALSE(bare.toJson().contains("services"));
}

TEST(ServiceRecords, AValueOfTheWrongTypeFailsTheRead) {
    const std::vector<std::pair<Json (*)(const Json&), const char*>> cases = {
        {[](const Json& j) { return Service::fromJson(j).toJson(); }, R"({"id":7})"},
        {[](const Json& j) { return Service::fromJson(j).toJson(); }, R"({"code":["D12"]})"},
        {[](const Json& j) { return Service::fromJson(j).toJson(); }, R"({"price":"12500"})"},
        {[](const Json& j) { return Service::fromJson(j).toJson(); }, R"({"baseType":false})"},
        {[](const Json& j) { return Service::fromJson(j).toJson(); }, R"([])"},
        {[](const Json& j) { return PractitionerPackageService::fromJson(j).toJson(); }, R"({"name":1})"},
        {[](const Json& j) { return PractitionerPackageService::fromJson(j).toJson(); }, R"({"serviceIds":"s1"})"},
        {[](const Json& j) { return PractitionerPackageService::fromJson(j).toJson(); }, R"({"serviceIds":["s1",{}]})"},
        {[](const Json& j) { return PractitionerPackageService::fromJson(j).toJson(); }, R"({"voided":"no"})"},
        {[](const Json& j) { return PractitionerPackageService::fromJson(j).toJson(); }, R"({"services":[{"name":2}]})"},
        {[](const Json& j) { return PractitionerPackageService::fromJson(j).toJson(); }, R"({"services":["s1"]})"},
    };
    for (const auto& [read, json] : cases) EXPECT_THROW(read(Json::parse(json)), RecordReadError) << json;
}

} // namespace
