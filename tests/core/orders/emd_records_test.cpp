#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/orders/emd_records.h"

using namespace his;

namespace {

TEST(EmdOrgItem, ReadsAndWritesItsSixKeys) {
    const Json in = Json::parse(R"({"orgId":"1042","orgName":"Эрүүл мэндийн төв ХХК","province":"Улаанбаатар",)"
                                R"("provinceId":"11","regnum":"5123456","siId":"88"})");
    EXPECT_EQ(EmdOrgItem::fromJson(in).toJson().dump(), in.dump());
    EXPECT_EQ(EmdOrgItem::fromJson(Json::parse(R"({"orgName":"A","extra":1})")).toJson().dump(),
              R"({"orgId":null,"orgName":"A","province":null,"provinceId":null,"regnum":null,"siId":null})");
    EXPECT_THROW(EmdOrgItem::fromJson(Json::parse(R"({"provinceId":11})")), RecordReadError);
}

TEST(EmdDrugTablet, ChecksItsFieldsAndKeepsTheObject) {
    const Json in = Json::parse(R"({"tbltId":5012,"tbltNameMon":"Парацетамол","tbltNameInter":"Paracetamol",)"
                                R"("tbltTypeName":"Шахмал","tbltSizeMixture":"500мг","packGroup":2,"isDiscount":null,)"
                                R"("tbltIsDiscount":true})");
    const auto d = EmdDrugTablet::fromJson(in);
    EXPECT_EQ(d.tbltId, 5012);
    EXPECT_EQ(d.tbltNameMon, "Парацетамол");
    EXPECT_EQ(d.packGroup, 2);
    EXPECT_FALSE(d.isDiscount);
    EXPECT_EQ(d.tbltIsDiscount, true);
    EXPECT_EQ(d.toJson().dump(), in.dump());
    for (const char* json : {R"({"tbltId":"5012"})", R"({"isDiscount":true})", R"({"tbltIsDiscount":1})",
                             R"({"packGroup":2.5})"})
        EXPECT_THROW(EmdDrugTablet::fromJson(Json::parse(json)), RecordReadError) << json;
    EXPECT_THROW(EmdDrugTablet::fromJson(Json::array()), RecordReadError);
}

TEST(EmdHicsCost, ReadsItsAmountsExactly) {
    const Json in =
        Json::parse(R"({"serviceId":101,"amountHi":280000,"amountCit":70000.5,"amountTotal":350000.5,"n":1})");
    const auto cost = EmdHicsCost::fromJson(in);
    EXPECT_EQ(cost.amountHi, Money::whole(280000));
    EXPECT_EQ(*cost.amountHi + *cost.amountCit, *cost.amountTotal);
    EXPECT_EQ(cost.toJson().dump(), in.dump());
    const std::pair<const char*, const char*> bad[] = {{R"({"amountHi":"280000"})", "amountHi"},
                                                       {R"({"amountCit":0.125})", "amountCit"},
                                                       {R"({"amountTotal":1e300})", "amountTotal"},
                                                       {R"({"serviceId":"101"})", "serviceId"}};
    for (const auto& [json, key] : bad) {
        try {
            (void)EmdHicsCost::fromJson(Json::parse(json));
            ADD_FAILURE() << json;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.record(), "EmdHicsCost") << json;
            EXPECT_EQ(e.key(), key) << json;
        }
    }
    const auto line = EmdDiagnosis::fromJson(Json::parse(R"({"id":"e1","totalAmount":350000.5,"payedAmount":null})"));
    EXPECT_EQ(line.totalAmount, Money::fromMinorUnits(35000050));
    EXPECT_FALSE(line.payedAmount);
    EXPECT_THROW(EmdDiagnosis::fromJson(Json::parse(R"({"discountAmount":true})")), RecordReadError);
}

} // namespace
