// The id map of ERP ids to hospital ids.
#include <gtest/gtest.h>

#include "core/erp/odoo_records.h"

using namespace his;

namespace {

TEST(OdooRecords, TheIdMapReadsTextIdsByKindAndGivesTheMapBack) {
    const char* reply = R"({"patients":{"15":"p1","7":"p2"},"services":null,"visits":{"9":"v1"}})";
    const auto ids = HisIdsMapResponse::fromJson(Json::parse(reply));
    EXPECT_EQ(ids.patients.at("15"), "p1");
    EXPECT_EQ(ids.patients.size(), 2u);
    EXPECT_TRUE(ids.services.empty());
    EXPECT_TRUE(ids.practitioners.empty());
    EXPECT_EQ(ids.visits.at("9"), "v1");
    EXPECT_EQ(ids.toJson().dump(), reply);
    for (const char* text : {R"({"visits":{"9":9}})", R"({"patients":{"15":null}})", R"({"orderDetails":[]})"})
        EXPECT_THROW(HisIdsMapResponse::fromJson(Json::parse(text)), RecordReadError) << text;
}

} // namespace
