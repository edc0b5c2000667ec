#pragma once

// The record import from a spreadsheet: the user picks an XLSX file, may limit its rows, maps
// each column to one of the caller's fields and saves; the caller gets one map per row, keyed by
// its field keys. The dialog sends nothing itself.

#include <functional>
#include <vector>

#include <QCoroTask>

#include "core/app/import/import_records.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QVBoxLayout;

namespace his {

class AppDropdown;
class AppFormField;
class AppSolidButton;

class ImportRecordsDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    using OnImport = std::function<void(std::vector<Json>)>;
    ImportRecordsDialog(QWidget* parent, ImportFields fields, OnImport onImport);

    ImportRecordsState& state() { return state_; }
    // The dropdown of a column ("importMapping:" + position), or nullptr.
    AppDropdown* mappingDropdown(int position) const;
    // Runs the file choice (what "Choose_file" does); the reading goes on without it.
    QCoro::Task<void> chooseFile();
    void save();

private:
    void render();
    void buildMappingRows();
    QWidget* mappingRow(int position, const QString& header);

    ImportRecordsState state_;
    OnImport onImport_;
    QWidget* mappingBox_;
    QVBoxLayout* mappingLayout_;
    std::vector<AppDropdown*> dropdowns_;
    std::vector<QString> shownHeaders_;
    std::size_t shownRows_ = 0;
    QWidget* loading_;
    AppSolidButton* save_;
};

// Opens the dialog and waits until it closes.
QCoro::Task<void> showImportRecords(QWidget* parent, ImportFields fields, ImportRecordsDialog::OnImport onImport);

} // namespace his
