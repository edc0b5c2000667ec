#pragma once

// The admission report: the inpatient lists' toolbar button and its dialog, in which the range,
// the grouping and the age bands are chosen before the report is written where the user picks.

#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/inpatient/admission_report_export.h"
#include "core/lookup/admission_report_dialog_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QVBoxLayout;

namespace his {

class AppCheckbox;
class AppDatePicker;
class AppDropdown;
class AppIconButton;
class AppLoadingAnimation;
class AppSolidButton;

// "Export_data": the two dates and the grouping in a row, then the fifteen age bands beside the
// chosen ones, each 400 high; "Export" stays off while a report is written, and the dialog stays
// open after it.
class AdmissionReportDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit AdmissionReportDialog(QWidget* parent);

    AdmissionReportDialogState& state() { return state_; }
    AdmissionReportExport& report() { return report_; }
    AppDatePicker* startPicker() const { return start_; }
    AppDatePicker* endPicker() const { return end_; }
    AppDropdown* grouping() const { return grouping_; }
    AppCheckbox* allAges() const { return allAges_; }
    AppSolidButton* exportButton() const { return export_; }
    AppLoadingAnimation* spinner() const { return spinner_; }

    // Asks where to write ("admission_report_<yyyyMMdd>.xlsx"), then exports the choice.
    QCoro::Task<void> exportSheet();

private:
    QWidget* buildFields();
    QWidget* buildPanes();
    // The band lines of a pane: the label and "+" or "−".
    void addLines(QVBoxLayout* column, const std::vector<DropdownItem>& ages);
    void render();

    AdmissionReportDialogState state_;
    AdmissionReportExport report_;
    AppDatePicker* start_ = nullptr;
    AppDatePicker* end_ = nullptr;
    AppDropdown* grouping_ = nullptr;
    QWidget* available_ = nullptr;
    QVBoxLayout* availableColumn_ = nullptr;
    QWidget* chosen_ = nullptr;
    QVBoxLayout* chosenColumn_ = nullptr;
    AppCheckbox* allAges_ = nullptr;
    AppLoadingAnimation* spinner_ = nullptr;
    AppSolidButton* export_ = nullptr;
};

// The toolbar's document icon ("Export"): opens the dialog.
class IpdAdmissionReportExport : public QWidget {
    Q_OBJECT
public:
    explicit IpdAdmissionReportExport(QWidget* parent = nullptr);

    AppIconButton* button() const { return button_; }
    // The dialog while it is open.
    AdmissionReportDialog* dialog() const { return dialog_; }

private:
    AppIconButton* button_ = nullptr;
    QPointer<AdmissionReportDialog> dialog_;
};

} // namespace his
