// The id map of ERP ids to hospital ids.
#include <gtest/gtest.h>

#include "core/erp/odoo_records.h"

using namespace his;

namespace {

HisIdsMapResponse idsOf(const char* text) { return HisIdsMapResponse::fromJson(Json::parse(text)); }

TEST(OdooRecords, TheIdMapReadsTextIdsByKindInTheOrderReceived) {
    const auto only = idsOf(R"({"patients":{"15":"p1"}})");
    EXPECT_EQ(only.patients(), Json::parse(R"({"15":"p1"})"));
    // Kinds the answer left out read as empty objects, so callers can look ids up without a null
    // check. The pointers refer into `only`, which has to outlive the loop.
    for (const Json* kind : {&only.practitioners(), &only.services(), &only.visits(), &only.orderDetails()})
        EXPECT_EQ(*kind, Json::object());
    // Writing lists the five kinds in a fixed order and turns an empty kind into null, though its
    // getter returns an empty object.
    EXPECT_EQ(only.toJson().dump(),
              R"({"patients":{"15":"p1"},"practitioners":null,"services":null,"visits":null,"orderDetails":null})");

    // The kinds arrive as visits, services, patients and are written in the fixed order, but ids
    // inside a kind keep their place: 9 stays before 10 and 15 before 7, which neither text order
    // nor number order would give for both.
    const auto ids = idsOf(R"({"visits":{"9":"v1","10":"v2"},"services":null,"patients":{"15":"p1","7":"p2"}})");
    EXPECT_TRUE(ids.services().empty());
    EXPECT_EQ(ids.toJson().dump(), R"({"patients":{"15":"p1","7":"p2"},"practitioners":null,"services":null,)"
                                   R"("visits":{"9":"v1","10":"v2"},"orderDetails":null})");
}

TEST(OdooRecords, AnIdMapValueThatIsNotTextFailsTheAnswer) {
    // Null is accepted for a whole kind but not for a single id inside one. False, a list or a
    // text in place of a kind also fails, as does an answer that is not an object.
    for (const char* text : {R"({"visits":{"9":9}})", R"({"patients":{"15":null}})", R"({"patients":{"15":false}})",
                             R"({"orderDetails":[]})", R"({"services":false})", R"({"visits":"9"})", R"([])"})
        EXPECT_THROW(idsOf(text), ErpDecodeError) << text;
}

TEST(OdooRecords, AnErpIdIsLookedUpAsItsDecimalText) {
    const auto ids = idsOf(R"({"patients":{"15":"p1","15.0":"wrong","150":"p3"}})");
    // The number 15 becomes the key "15" and must match in full, so neither "15.0" nor "150" is
    // picked. Likewise 1 finds nothing, although each key starts with it.
    EXPECT_EQ(HisIdsMapResponse::hisIdOf(ids.patients(), 15), "p1");
    EXPECT_EQ(HisIdsMapResponse::hisIdOf(ids.patients(), 1), std::nullopt);
    EXPECT_EQ(HisIdsMapResponse::hisIdOf(ids.visits(), 15), std::nullopt);  // an empty map knows nothing
}

} // namespace
