#pragma once

// The appointment report export of the work list's toolbar: an outlined file icon that opens the
// "Export_data" dialog (the range, the grouping, the encounter types and age bands to count), which
// writes the counts to an XLSX file where the user chooses.

#include <QCoroTask>
#include <QWidget>

#include "core/lookup/appointment_report_export.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QVBoxLayout;

namespace his {

class AppCheckbox;
class AppDatePicker;
class AppDropdown;
class AppIconButton;
class AppLoadingAnimation;
class AppSolidButton;

class AppointmentReportExportDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit AppointmentReportExportDialog(QWidget* parent);

    AppointmentReportExportState& state() { return state_; }
    AppDatePicker* startPicker() const { return start_; }
    AppDatePicker* endPicker() const { return end_; }
    AppDropdown* grouping() const { return grouping_; }
    AppSolidButton* exportButton() const { return export_; }
    AppLoadingAnimation* spinner() const { return spinner_; }
    // The "Check_all" boxes of the encounter types and the age bands.
    AppCheckbox* allTypes() const { return allTypes_; }
    AppCheckbox* allAges() const { return allAges_; }

    // Asks where to write, then exports; tells the user the path, or the error.
    QCoro::Task<void> exportSheet();

private:
    QWidget* buildFields();
    QWidget* buildPanes();
    QWidget* heading(const char* titleKey, bool all, const std::function<void(std::optional<bool>)>& onToggle,
                     AppCheckbox** box);
    // The entry lines of the encounter types or the age bands.
    void addLines(QVBoxLayout* column, const std::vector<DropdownItem>& items, bool ages);
    void renderChosen();
    void render();

    AppointmentReportExportState state_;
    AppDatePicker* start_ = nullptr;
    AppDatePicker* end_ = nullptr;
    AppDropdown* grouping_ = nullptr;
    QWidget* available_ = nullptr;
    QVBoxLayout* availableColumn_ = nullptr;
    QWidget* chosen_ = nullptr;
    QVBoxLayout* chosenColumn_ = nullptr;
    AppCheckbox* allTypes_ = nullptr;
    AppCheckbox* allAges_ = nullptr;
    AppLoadingAnimation* spinner_ = nullptr;
    AppSolidButton* export_ = nullptr;
};

// The toolbar's button: opens the dialog as a modal dialog.
class AppointmentReportExport : public QWidget {
    Q_OBJECT
public:
    explicit AppointmentReportExport(QWidget* parent = nullptr);
    AppIconButton* button() const { return button_; }

private:
    AppIconButton* button_ = nullptr;
};

} // namespace his
