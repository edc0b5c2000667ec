#pragma once

// The table's spreadsheet export: the print icon of the toolbar, the dialog that picks the
// fields and their order and writes the workbook to a path the user picks, and the toolbar
// tools that put the export and the settings dialog beside every table.

#include <functional>
#include <memory>

#include <QWidget>

#include <QCoroTask>

#include "core/app/table/table_export.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QListWidget;
class QVBoxLayout;

namespace his {

class AppIconButton;
class AppSolidButton;
class AppTable;

class ConfigFieldDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    ConfigFieldDialog(QWidget* parent, TableRows rows);

    AppTableExportConfigFieldProvider& holder() { return holder_; }
    QWidget* availablePane() const { return available_; }
    QListWidget* chosenList() const { return chosen_; }
    AppSolidButton* exportButton() const { return export_; }
    // Asks for a path, writes the workbook there and reports a failed write; the dialog stays.
    QCoro::Task<void> exportRows();

private:
    void render();
    void renderAvailable();
    void renderChosen();
    void addFieldLine(QVBoxLayout* layout, const ConfigField& field, bool child);

    AppTableExportConfigFieldProvider holder_;
    QWidget* available_;
    QVBoxLayout* availableLayout_;
    QListWidget* chosen_;
    AppSolidButton* export_;
    bool rendering_ = false;
};

// The print icon: hidden without rows; with rows it opens the export dialog.
class AppTableExportMenu : public QWidget {
    Q_OBJECT
public:
    explicit AppTableExportMenu(TableRows rows, QWidget* parent = nullptr);
    void setRows(TableRows rows);
    const TableRows& rows() const { return rows_; }
    AppIconButton* button() const { return button_; }
    // No rows: the "No_data_to_export" notice; otherwise the dialog, awaited.
    QCoro::Task<void> activate();

private:
    TableRows rows_;
    AppIconButton* button_;
};

// The export menu and, for a table with a table key, the settings button (which stores the
// saved settings and redraws the table).
class AppTableTools : public QWidget {
    Q_OBJECT
public:
    AppTableTools(AppTable& table, std::function<TableRows()> rows, QWidget* parent = nullptr);
    AppTableExportMenu* exportMenu() const { return export_; }
    AppIconButton* settingsButton() const { return settings_; }
    QCoro::Task<bool> openSettings();

private:
    AppTable& table_;
    std::function<TableRows()> rows_;
    AppTableExportMenu* export_;
    AppIconButton* settings_ = nullptr;
};

} // namespace his
