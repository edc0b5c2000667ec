#pragma once

// The table settings dialog: items per page, the columns as a drag-to-reorder list with their
// visibility, and the row colour rules, one line each. It edits the table's own description
// (see AppTableSettingsDialogProvider); Save keeps the complete rules and the page size, runs
// the save callback and closes.

#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

#include <QCoroTask>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_settings.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QListWidget;
class QVBoxLayout;

namespace his {

class AppColorPicker;
class AppDropdown;
class AppFormField;
class AppIconButton;
class AppSolidButton;

// One rule line: column, operation, the value control of the chosen column, colour, delete.
class ConditionSettingsListTile : public QWidget {
    Q_OBJECT
public:
    ConditionSettingsListTile(AppTableSettingsDialogProvider& dialog, int position, std::function<void()> onRemove,
                              QWidget* parent = nullptr);

    AppTableConditionTileProvider& holder() { return holder_; }
    AppDropdown* columnField() const { return column_; }
    AppDropdown* operationField() const { return operation_; }
    // The value control, or null when the chosen column has none.
    QWidget* valueWidget() const { return value_; }
    AppColorPicker* colorField() const { return color_; }
    AppIconButton* removeButton() const { return remove_; }

private:
    void buildValueWidget();

    AppTableConditionTileProvider holder_;
    QHBoxLayout* row_;
    AppDropdown* column_;
    AppDropdown* operation_;
    QWidget* value_ = nullptr;
    AppColorPicker* color_;
    AppIconButton* remove_;
    std::string shownKey_;
};

// The value control of a rule on `column`; null for kinds that have none.
QWidget* conditionValueWidget(const AppTableColumnMeta& column, const QString& value,
                              std::function<void(std::optional<QString>)> onChanged, QWidget* parent);

class AppTableSettingsDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    AppTableSettingsDialog(QWidget* parent, std::shared_ptr<AppTableMeta> meta, std::function<void()> onSave);

    AppTableSettingsDialogProvider& holder() { return holder_; }
    AppFormField* itemCountField() const { return itemCount_; }
    QListWidget* columnList() const { return columns_; }
    const std::vector<ConditionSettingsListTile*>& tiles() const { return tiles_; }
    AppIconButton* addButton() const { return add_; }
    AppSolidButton* saveButton() const { return save_; }
    void save();

private:
    void buildColumns();
    void renderColumns();
    void renderConditions();

    AppTableSettingsDialogProvider holder_;
    std::function<void()> onSave_;
    AppFormField* itemCount_;
    QListWidget* columns_;
    QVBoxLayout* conditionsLayout_;
    std::vector<ConditionSettingsListTile*> tiles_;
    AppIconButton* add_;
    AppSolidButton* save_;
    bool rendering_ = false;
};

// Opens the dialog over `parent` and waits until it closes; true when it saved.
QCoro::Task<bool> showTableSettings(QWidget* parent, std::shared_ptr<AppTableMeta> meta, std::function<void()> onSave);
// The dialog over a table's description; a save stores the settings and redraws the table
// (unless the table went meanwhile).
QCoro::Task<bool> openTableSettings(QWidget* parent, AppTableProvider& holder);

} // namespace his
