// The settings dialog's holders: page size, column order and visibility in the table's own
// description, and the row colour rules with their column, operation, value and colour.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/table/table_settings.h"
#include "core/store/color_tables.h"

using namespace his;

namespace {

// Drives the settings dialog's holders against a small table description and reads the result back
// from that same description. The dialog holder shares the description by pointer, so column moves
// and visibility changes show there at once. A tile holder is made from the dialog and a rule's
// index, and edits that rule through the dialog. The typed page size reaches the description on
// save, which also drops incomplete rules.
AppTableColumnMeta settingsColumn(std::string key, EnumTableColumnType type = EnumTableColumnType::string) {
    AppTableColumnMeta c;
    c.label = key + "_label";
    c.key = std::move(key);
    c.type = type;
    return c;
}

// Each call makes a fresh description, so a test may reorder, hide or pop columns without touching
// another's. The numbers 1 to 4 match the starting order.
std::shared_ptr<AppTableMeta> settingsFourColumns() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->columns = {{1, settingsColumn("code")}, {2, settingsColumn("name")}, {3, settingsColumn("status", EnumTableColumnType::status)},
                     {4, settingsColumn("total", EnumTableColumnType::currency)}};
    return meta;
}

// Reads the numbers in list order. They stay with their columns, so 2, 3, 1, 4 after a move says
// that the first column now stands third.
std::vector<int> settingsOrder(const AppTableMeta& meta) {
    std::vector<int> numbers;
    for (const auto& entry : meta.columns) numbers.push_back(entry.number);
    return numbers;
}

} // namespace

TEST(TableSettingsHolderTest, TheDialogStartsFromTheDescription) {
    auto meta = settingsFourColumns();
    meta->itemCount = 20;
    AppTableSettingsDialogProvider dialog(meta);
    EXPECT_EQ(dialog.itemCountText(), QStringLiteral("20"));
    ASSERT_EQ(dialog.columnChoices().size(), 4u);
    EXPECT_EQ(dialog.columnChoices()[2].label, QStringLiteral("status_label"));
    EXPECT_EQ(dialog.columnChoices()[2].value, QStringLiteral("status"));
    EXPECT_TRUE(dialog.conditions().empty());
    EXPECT_FALSE(meta->conditions);  // a rule list of the dialog's own until Save
}

// Both arguments are zero-based list positions, and the target is counted with the moved column
// still in place. For 0 -> 3, taking the column out shifts the later ones down, so target 3
// becomes index 2 and the order is 2, 3, 1, 4. For 3 -> 0 nothing before the target shifts.
TEST(TableSettingsHolderTest, AMoveTakesTheDropPositionBeforeTheMove) {
    struct Case {
        int from, to;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, 3, {2, 3, 1, 4}},  // dropped after the third line: third
        {3, 0, {4, 1, 2, 3}},
        {1, 2, {1, 2, 3, 4}},  // dropped right after itself: stays
        {0, 9, {1, 2, 3, 4}},  // out of the list: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto meta = settingsFourColumns();
        AppTableSettingsDialogProvider dialog(meta);
        int notified = 0;
        QObject::connect(&dialog, &AppTableSettingsDialogProvider::changed, [&] { ++notified; });
        dialog.onChangeColumnOrder(c.from, c.to);
        EXPECT_EQ(settingsOrder(*meta), c.expected);
        // The choices must follow the moved list, not the order at construction. After 0 -> 3 the
        // first choice is "name".
        EXPECT_EQ(dialog.columnChoices()[0].value, QString::fromStdString(meta->columns[0].column.key));
    }
}

TEST(TableSettingsHolderTest, VisibilityChangesInTheDescriptionAtOnceAlsoForRequiredColumns) {
    auto meta = settingsFourColumns();
    meta->columns[0].column.required = true;
    AppTableSettingsDialogProvider dialog(meta);
    // Here the column is given by a number starting at 1, unlike the positions a move takes: 1
    // hides columns[0] and 3 hides columns[2]. The required flag on the first column does not
    // prevent hiding it.
    dialog.onChangeColumnVisibility(1, false);
    dialog.onChangeColumnVisibility(3, false);
    EXPECT_FALSE(meta->columns[0].column.show);
    EXPECT_TRUE(meta->columns[1].column.show);
    EXPECT_FALSE(meta->columns[2].column.show);
}

TEST(TableSettingsHolderTest, RulesCanBeAddedWhileFewerThanColumns) {
    auto meta = settingsFourColumns();
    // Three columns and three rules meet the limit exactly, so no rule can be added. Removing one
    // leaves 2 < 3 and opens the way again.
    meta->columns.pop_back();
    meta->conditions = std::vector<AppTableRowColorCondition>(3);
    AppTableSettingsDialogProvider dialog(meta);
    EXPECT_FALSE(dialog.canAddCondition());
    dialog.removeCondition(1);
    EXPECT_TRUE(dialog.canAddCondition());
    EXPECT_EQ(meta->conditions->size(), 2u);  // the description's own list
    // A new rule starts with an empty label and no key, so it stays incomplete until a tile fills
    // it in.
    dialog.addNewCondition();
    EXPECT_EQ(meta->conditions->size(), 3u);
    EXPECT_EQ(meta->conditions->back().label, "");
    EXPECT_FALSE(meta->conditions->back().key);
    // An index past the end leaves the list as it is.
    dialog.removeCondition(7);
    EXPECT_EQ(meta->conditions->size(), 3u);
}

TEST(TableSettingsHolderTest, ChoosingAColumnSetsEqualsAndTheFirstPaletteColourOnce) {
    auto meta = settingsFourColumns();
    AppTableSettingsDialogProvider dialog(meta);
    dialog.addNewCondition();
    AppTableConditionTileProvider tile(dialog, 0);
    // A rule without a key has no column, which the tile reports as a null pointer. Callers must
    // check it before reading the column.
    EXPECT_EQ(tile.selectedColumn(), nullptr);
    tile.onChangeSelectedKey("name");
    ASSERT_NE(tile.selectedColumn(), nullptr);
    EXPECT_EQ(tile.selectedColumn()->key, "name");
    EXPECT_EQ(tile.condition().operation, std::optional<std::string>("eq"));
    EXPECT_EQ(tile.selectedOperation(), std::optional<std::string>("eq"));
    EXPECT_EQ(tile.condition().selectedColor, std::optional<Argb>(colorPickerAvailable().front()));
    // The defaults are filled in on the first choice only. Changing the key from "name" to "code"
    // keeps the colour chosen here and the typed value, where setting the defaults again would
    // bring back the first palette colour.
    tile.onChangeColor(0xFF112233u);
    tile.onChangeSelectedValue(QStringLiteral("Dorj"));
    tile.onChangeSelectedKey("code");
    EXPECT_EQ(tile.condition().key, std::optional<std::string>("code"));
    EXPECT_EQ(tile.condition().selectedColor, std::optional<Argb>(0xFF112233u));
    EXPECT_EQ(tile.selectedValue(), QStringLiteral("Dorj"));
    // Clearing the value stores JSON null, the same state as a rule whose value was not given.
    tile.onChangeSelectedValue(std::nullopt);
    EXPECT_TRUE(tile.condition().value.is_null());
    // A rule on a key that is no settingsColumn shows no value control.
    tile.onChangeSelectedKey("nowhere");
    EXPECT_EQ(tile.selectedColumn(), nullptr);
}

TEST(TableSettingsHolderTest, ATileKeepsItsRuleAfterAnEarlierOneIsRemoved) {
    auto meta = settingsFourColumns();
    meta->conditions = std::vector<AppTableRowColorCondition>(2);
    (*meta->conditions)[1].key = "status";
    AppTableSettingsDialogProvider dialog(meta);
    dialog.removeCondition(0);
    // The index counts in the list as it stands after the removal: the "status" rule was at 1 and
    // is now at 0.
    AppTableConditionTileProvider tile(dialog, 0);
    EXPECT_EQ(tile.selectedKey(), std::optional<std::string>("status"));
}

TEST(TableSettingsHolderTest, SaveKeepsCompleteRulesAndAPositivePageSize) {
    struct Case {
        QString text;
        int expected;
    };
    // Text that gives no positive int falls back to 10: empty, letters, zero, and a number too
    // large for a 32-bit int.
    const Case cases[] = {{"25", 25}, {"", 10}, {"abc", 10}, {"0", 10}, {"99999999999", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto meta = settingsFourColumns();
        AppTableSettingsDialogProvider dialog(meta);
        dialog.addNewCondition();  // a status settingsColumn and no value: dropped
        dialog.addNewCondition();  // complete
        dialog.addNewCondition();  // a value, no settingsColumn: dropped
        // The tiles are made once the three rules exist, so indexes 0, 1 and 2 match the order in
        // which they were added.
        AppTableConditionTileProvider noValue(dialog, 0), complete(dialog, 1), noKey(dialog, 2);
        noValue.onChangeSelectedKey("status");
        complete.onChangeSelectedKey("code");
        complete.onChangeSelectedValue(QStringLiteral("A1"));
        noKey.onChangeSelectedValue(QStringLiteral("x"));
        dialog.setItemCountText(c.text);
        int saved = 0;
        // Of the three rules only the middle one has both a key and a value, so one is left. The
        // description had no rule list before, and save gives it one. The callback runs once, also
        // when the page size text was unusable.
        dialog.save([&] { ++saved; });
        EXPECT_EQ(saved, 1);
        EXPECT_EQ(meta->itemCount, c.expected);
        ASSERT_TRUE(meta->conditions);
        ASSERT_EQ(meta->conditions->size(), 1u);
        EXPECT_EQ(meta->conditions->front().key, std::optional<std::string>("code"));
        EXPECT_EQ(meta->conditions->front().value, Json("A1"));
    }
}

TEST(TableSettingsHolderTest, AFlagGivenInCodeCountsAsAValue) {
    auto meta = settingsFourColumns();
    AppTableRowColorCondition rule;
    rule.key = "code";
    // A boolean is not text, yet it must pass the completeness check like a typed value. The tile
    // then shows it as the text "true".
    rule.value = true;
    meta->conditions = std::vector<AppTableRowColorCondition>{rule};
    AppTableSettingsDialogProvider dialog(meta);
    EXPECT_EQ(dialog.getConditions().size(), 1u);
    AppTableConditionTileProvider tile(dialog, 0);
    EXPECT_EQ(tile.selectedValue(), QStringLiteral("true"));
}
