/*
 * Checks that a dropdown option built without a description has an empty one, that a missing value
 * stays missing, and that lookup by value gives the first match or null.
 */
#include <gtest/gtest.h>

#include "core/base/value_label_items.h"

namespace his {

TEST(ValueLabelItemsTest, AnOptionWithoutDescriptionCarriesTheEmptyText) {
    const DropdownItem item("Male", QString("MALE"));
    EXPECT_TRUE(item.description.isEmpty());
    EXPECT_EQ(item.value, QString("MALE"));
    EXPECT_FALSE(item.icon.has_value());
    const DropdownItem blank("Any", std::nullopt);
    EXPECT_FALSE(blank.value.has_value());
}

TEST(ValueLabelItemsTest, OptionsAreFoundByTheirValueInListOrder) {
    const std::vector<DropdownItem> items{{"First", QString("1")}, {"None", std::nullopt}, {"Again", QString("1")},
                                          {"Second", QString("2")}};
    // Compared by address: "1" stands at indexes 0 and 2, and the pointer must lead to the first,
    // inside the caller's own list.
    EXPECT_EQ(findDropdownItem(items, QString("1")), &items[0]);
    EXPECT_EQ(findDropdownItem(items, QString("2")), &items[3]);
    EXPECT_EQ(findDropdownItem(items, QString("3")), nullptr);
    EXPECT_EQ(findDropdownItem(items, std::nullopt), nullptr);  // an option without value is never "found"
    EXPECT_EQ(findDropdownItem({}, QString("1")), nullptr);
}

} // namespace his
