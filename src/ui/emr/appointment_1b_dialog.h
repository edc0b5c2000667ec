#pragma once

// The 1B report dialog ("1Б", 90 % of the window): the range's two date pickers above the grid of
// the logged doctor's appointments with their patients, consultation kinds and primary diagnoses.

#include "core/app/table/table_row.h"
#include "core/lookup/appointment_1b_report.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppDatePicker;
class AppTable;

// The consultation kinds that have a column, by code.
const std::vector<std::string>& reportConsultationCodes();
// The grid's rows, one per report.
TableRows appointment1bRows(const std::vector<LcAppointment1bReport>& reports);

class Appointment1bDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    Appointment1bDialog(QWidget* parent, Appointment1bReportOptions options = {});

    // Opens the dialog and waits until it is closed.
    static QCoro::Task<void> open(QWidget* parent);

    Appointment1bReportState& state() { return state_; }
    AppDatePicker* startPicker() const { return start_; }
    AppDatePicker* endPicker() const { return end_; }
    AppTable* table() const { return table_; }

private:
    QWidget* buildDates();
    void render();

    Appointment1bReportState state_;
    AppDatePicker* start_ = nullptr;
    AppDatePicker* end_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
