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

} // namespace
