// The discount row of the billing tab: its keys in wire order and its sample values.
#include <gtest/gtest.h>

#include "core/base/record.h"
#include "core/billing/discount_model.h"
#include "support/record_keys.h"

namespace his {

TEST(DiscountModelTest, WritesTheBaseKeysThenItsOwnInOrder) {
    const Json json = DiscountModel::sample("d1", "50,000₮", "10", "Active").toJson();
    const std::vector<std::string> keys = test::keysOf(json);
    const std::vector<std::string> own = {"type", "discountPercent", "discountAmount", "expirationDate", "name", "status"};
    ASSERT_GE(keys.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(keys.end() - std::ptrdiff_t(own.size()), keys.end()), own);
    EXPECT_EQ(keys.front(), "id");
    EXPECT_EQ(json["type"], "TYPE");
    EXPECT_EQ(json["expirationDate"], "2024-12-23");
    EXPECT_EQ(json["name"], "Name");
    const DiscountModel back = DiscountModel::fromJson(json);
    EXPECT_EQ(back.discountAmount, "50,000₮");
    EXPECT_EQ(back.status, "Active");
    EXPECT_THROW(DiscountModel::fromJson(Json::parse(R"({"discountPercent":10})")), RecordReadError);
}

} // namespace his
