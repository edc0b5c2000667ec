// The settings dialog over a shown table: the toolbar's settings button opens it, ticks, drags,
// the page size and a colour rule change the table, Save stores them, and a table opened again
// with the same key (a restart) shows them applied.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/store/color_tables.h"
#include "core/store/shared_pref.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_export_menu.h"
#include "ui/common/table/table_settings_dialog.h"
#include "ui/common/text_controller.h"

using namespace his;

namespace {

// Works the settings dialog of a shown table and checks its effect in three places: the
// description the table holds, the configuration stored under this key, and a second table built
// over a fresh description. Ticks in the column list reach the open table at once, whereas storing
// happens on Save. The fixture's open() builds the table, openDialog() clicks the toolbar button,
// and dialog() finds the dialog again afterwards. Two tests leave the table out and check the
// value controls of a colour rule directly.
constexpr const char* kSettingsKey = "settings_test_table";

AppTableColumnMeta settingsColumn(std::string key, EnumTableColumnType type = EnumTableColumnType::string) {
    AppTableColumnMeta c;
    // Must come before the move on the next line, which leaves the key unspecified.
    c.label = key;
    c.key = std::move(key);
    c.type = type;
    return c;
}

// Each call builds an untouched description with the same key. That is what makes a restart
// testable: anything the second table shows beyond these defaults must come from the stored
// settings.
std::shared_ptr<AppTableMeta> settingsTable() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->tableKey = kSettingsKey;
    // The numbers from 1 to 4 identify the columns in the stored configuration, while the dialog's
    // list counts from 0.
    meta->columns = {{1, settingsColumn("code")}, {2, settingsColumn("name")}, {3, settingsColumn("status", EnumTableColumnType::status)},
                     {4, settingsColumn("total", EnumTableColumnType::currency)}};
    return meta;
}

TableRows settingsRows() {
    return {TableRow(Json::parse(R"({"code":"A1","name":"Dorj","status":"NEW","total":5})")),
            TableRow(Json::parse(R"({"code":"B2","name":"Bat","status":"DONE","total":7})"))};
}

// The window owns the table and is the ancestor of the dialog, so resetting it in TearDown()
// removes both before the server fixture ends.
class TableSettingsDialogTest : public test::ServerFixture {
protected:
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    AppTable* table = nullptr;

    void SetUp() override {
        ServerFixture::SetUp();
        window->resize(1400, 900);
        window->show();
    }
    void TearDown() override {
        window.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    void open(std::shared_ptr<AppTableMeta> meta) {
        AppTable::Options options;
        options.rows = settingsRows();
        table = new AppTable(std::move(meta), std::move(options));
        window->setCentralWidget(table);
        QApplication::processEvents();
    }
    // Searches anew on each call and gives null once the dialog is deleted. After closing, use
    // this and not a pointer kept from openDialog().
    AppTableSettingsDialog* dialog() const { return window->findChild<AppTableSettingsDialog*>(); }
    AppTableSettingsDialog* openDialog() {
        auto* button = table->findChild<QWidget*>(QStringLiteral("appTableSettings"));
        EXPECT_NE(button, nullptr);
        // An ASSERT cannot leave a function that returns a value, so the failure is recorded above
        // and null is returned. Callers must check the result for null.
        if (!button) return nullptr;
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(his::test::waitFor([&] { return dialog() && dialog()->isVisible(); }, 2000));
        return dialog();
    }
    std::vector<std::string> shownKeys() const {
        std::vector<std::string> keys;
        // Walks the model's sections from left to right and skips hidden columns, so one
        // comparison covers both order and visibility.
        for (int section = 0; section < table->model().columnCount(); ++section)
            if (table->model().column(section).show) keys.push_back(table->model().column(section).key);
        return keys;
    }
};

TEST_F(TableSettingsDialogTest, SettingsAreStoredAndAppliedAfterARestart) {
    open(settingsTable());
    AppTableSettingsDialog* settings = openDialog();
    ASSERT_NE(settings, nullptr);
    QListWidget* list = settings->columnList();
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("code"));

    // Untick "name": hidden in the open table at once.
    list->item(1)->setCheckState(Qt::Unchecked);
    // The change is already in the table's description here, before Save is clicked.
    EXPECT_FALSE(table->holder().meta().columns[1].column.show);
    // Drag "code" below "status" (the drop lands before line 3).
    ASSERT_TRUE(list->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
    // The list may be rebuilt after the drop, so the test waits for it. The order goes from code,
    // name, status, total to name, status, code, total.
    EXPECT_TRUE(his::test::waitFor([&] { return list->item(0)->text() == QStringLiteral("name"); }, 2000));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("code"));

    // Page size.
    QTest::keyClicks(settings->itemCountField()->editor()->lineEdit(), QStringLiteral("5x"));
    // The field already holds 10, so the typed 5 makes 105 and the x is refused.
    EXPECT_EQ(settings->itemCountField()->editor()->lineEdit()->text(), QStringLiteral("105"));
    EXPECT_EQ(settings->holder().itemCountText(), QStringLiteral("105"));  // digits only

    // A rule: the status settingsColumn, a value from its labels and the first palette colour.
    ASSERT_TRUE(settings->addButton()->isVisible());
    QTest::mouseClick(settings->addButton(), Qt::LeftButton);
    ASSERT_EQ(settings->tiles().size(), 1u);
    ConditionSettingsListTile* tile = settings->tiles()[0];
    // The key is set through the tile's holder and not by way of its dropdown; the tile then swaps
    // the value control to suit the column.
    tile->holder().onChangeSelectedKey("code");
    ASSERT_NE(tile->valueWidget(), nullptr);  // a text field for a string settingsColumn
    auto* valueField = qobject_cast<AppFormField*>(tile->valueWidget());
    ASSERT_NE(valueField, nullptr);
    QTest::keyClicks(valueField->editor()->lineEdit(), QStringLiteral("A1"));
    EXPECT_EQ(tile->holder().condition().value, Json("A1"));
    tile->holder().onChangeSelectedKey("total");
    // Lets the tile replace its control before it is looked up again.
    QApplication::processEvents();
    EXPECT_EQ(tile->valueWidget(), nullptr);  // currency: no value control

    // The text is not typed again after the detour through "total", yet A1 is the value expected
    // in the store below.
    tile->holder().onChangeSelectedKey("code");
    QApplication::processEvents();
    EXPECT_NE(tile->valueWidget(), nullptr);

    // Save stores, redraws and closes.
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    // Closing may hide the dialog before it is deleted, so either state counts as closed.
    EXPECT_TRUE(his::test::waitFor([&] { return !dialog() || !dialog()->isVisible(); }, 3000));
    EXPECT_EQ(table->holder().meta().itemCount, 105);
    // name is missing because it was unticked, and code comes after status because of the drag.
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"status", "code", "total"}));
    const auto stored = prefs().getTableConfig(kSettingsKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["itemCount"], 105);
    EXPECT_EQ((*stored)["conditions"][0]["key"], "code");
    EXPECT_EQ((*stored)["conditions"][0]["value"], "A1");
    // No colour was picked in this test, so the rule carries the first palette colour as its
    // default.
    EXPECT_EQ((*stored)["conditions"][0]["selectedColor"], colorPickerAvailable().front());

    // A restart: a new table over a new description with the same key.
    window->setCentralWidget(new QWidget);
    // Replacing the central widget gets rid of the first table, so that nothing but the stored
    // configuration is left to carry the settings over.
    test::settle();
    open(settingsTable());
    EXPECT_EQ(table->holder().meta().itemCount, 105);
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"status", "code", "total"}));
    ASSERT_TRUE(table->holder().meta().conditions);
    ASSERT_EQ(table->holder().meta().conditions->size(), 1u);
    // The rule colours the row whose code is A1.
    const QModelIndex first = table->model().index(0, 0);
    const QVariant background = first.data(Qt::BackgroundRole);
    // An uncoloured cell could give an invalid variant, and reading a colour from that would make
    // the comparison below misleading.
    ASSERT_TRUE(background.isValid());
    EXPECT_EQ(background.value<QColor>().rgba(), colorPickerAvailable().front());
}

TEST_F(TableSettingsDialogTest, ClosingWithoutSaveKeepsInPlaceChangesAndStoresNothing) {
    open(settingsTable());
    AppTableSettingsDialog* settings = openDialog();
    ASSERT_NE(settings, nullptr);
    settings->columnList()->item(0)->setCheckState(Qt::Unchecked);
    settings->leave();
    // Waits until the dialog is deleted, not just hidden, before the table and the store are
    // checked.
    EXPECT_TRUE(his::test::waitFor([&] { return !dialog(); }, 3000));
    EXPECT_FALSE(table->holder().meta().columns[0].column.show);
    // The hidden column stays hidden in the open table, but nothing is stored, so a table opened
    // later with this key would start from its description.
    EXPECT_FALSE(prefs().getTableConfig(kSettingsKey));
}

TEST_F(TableSettingsDialogTest, TheAddButtonShowsWhileFewerRulesThanColumns) {
    auto meta = settingsTable();
    meta->columns.pop_back();
    // Three empty rules for three columns: 3 is not fewer than 3, so the button is hidden.
    // Removing one leaves 2 and brings it back.
    meta->conditions = std::vector<AppTableRowColorCondition>(3);
    open(meta);
    AppTableSettingsDialog* settings = openDialog();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->tiles().size(), 3u);
    EXPECT_FALSE(settings->addButton()->isVisible());
    QTest::mouseClick(settings->tiles()[1]->removeButton(), Qt::LeftButton);
    // The tile does not have to disappear within the click itself, hence the wait.
    EXPECT_TRUE(his::test::waitFor([&] { return settings->tiles().size() == 2u; }, 2000));
    EXPECT_TRUE(settings->addButton()->isVisible());
}

TEST_F(TableSettingsDialogTest, ATableWithoutAKeyHasNoSettingsButton) {
    auto meta = settingsTable();
    meta->tableKey.reset();
    open(meta);
    // The button is not created at all, which is stricter than being hidden.
    EXPECT_EQ(table->findChild<QWidget*>(QStringLiteral("appTableSettings")), nullptr);
}

TEST_F(TableSettingsDialogTest, ValueControlsFollowTheColumnKind) {
    struct Case {
        EnumTableColumnType type;
        const char* widgetClass;  // null: none
    };
    // The names carry the namespace because className() gives the qualified name. They are
    // compared exactly, so unlike with a qobject_cast a subclass would not pass.
    const Case cases[] = {
        {EnumTableColumnType::string, "his::AppFormField"},
        {EnumTableColumnType::autoComplete, "his::AppFormField"},
        {EnumTableColumnType::date, "his::AppDatePicker"},
        {EnumTableColumnType::time, "his::AppTimePicker"},
        {EnumTableColumnType::datetime, "his::AppDateTimePicker"},
        {EnumTableColumnType::dropdown, "his::AppDropdown"},
        {EnumTableColumnType::status, "his::AppDropdown"},
        {EnumTableColumnType::currency, nullptr},
        {EnumTableColumnType::checkbox, nullptr},
        {EnumTableColumnType::html, nullptr},
    };
    for (const auto& c : cases) {
        // Adds the column type to any failure message, since all cases run through the same
        // checks.
        SCOPED_TRACE(enumText(c.type));
        AppTableColumnMeta meta = settingsColumn("k", c.type);
        // A new parent for each case owns the control and deletes it at the end of the round.
        QWidget parent;
        QWidget* widget = conditionValueWidget(meta, QString(), [](std::optional<QString>) {}, &parent);
        if (!c.widgetClass) {
            EXPECT_EQ(widget, nullptr);
        } else {
            ASSERT_NE(widget, nullptr);
            EXPECT_STREQ(widget->metaObject()->className(), c.widgetClass);
        }
    }
}

TEST_F(TableSettingsDialogTest, AStatusValueIsChosenAsItsLabelText) {
    AppTableColumnMeta status = settingsColumn("status", EnumTableColumnType::status);
    status.labels = TextCodeTable({{"NEW", QStringLiteral("New one")}, {"DONE", QStringLiteral("Finished")}});
    // Declared before the parent, so it outlives the control whose callback writes to it.
    std::optional<QString> chosen;
    QWidget parent;
    auto* field = qobject_cast<AppDropdown*>(conditionValueWidget(status, QString(), [&](std::optional<QString> v) { chosen = v; }, &parent));
    ASSERT_NE(field, nullptr);
    parent.show();
    field->openMenu();
    ASSERT_NE(field->menu(), nullptr);
    const auto actions = field->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    // The menu lists the code DONE while the callback receives its label "Finished". The header
    // search works the other way round: it shows the label and sends the code.
    EXPECT_EQ(actions[1]->text(), QStringLiteral("DONE"));
    actions[1]->trigger();
    test::settle();
    EXPECT_EQ(chosen, std::optional<QString>(QStringLiteral("Finished")));
}

TEST_F(TableSettingsDialogTest, TheRowMenusSettingsChoiceOpensTheDialogAndSaveStores) {
    open(settingsTable());
    // Calls the handler with the menu's text for row 0, without opening a context menu; it must
    // lead to the same dialog as the toolbar button.
    table->handleRowMenuChoice(0, QStringLiteral("Settings"));
    ASSERT_TRUE(his::test::waitFor([&] { return dialog() && dialog()->isVisible(); }, 2000));
    dialog()->columnList()->item(3)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(dialog()->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(his::test::waitFor([&] { return !dialog() || !dialog()->isVisible(); }, 3000));
    const auto stored = prefs().getTableConfig(kSettingsKey);
    ASSERT_TRUE(stored);
    // List row 3 is the "total" column, which is stored under its column number 4.
    EXPECT_EQ((*stored)["columns"]["4"]["show"], false);
}

} // namespace
