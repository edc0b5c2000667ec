#pragma once

// The add-shift form: shift type, department, employee, start and end, break and overtime over
// a ShiftDraft. Save sends one shift with the status "ASSIGNED" and closes with true; Clear
// empties every value; "Send_for_approval" has no call yet and is shown disabled.

#include <optional>

#include <QCoroTask>
#include <QWidget>

#include "core/base/date_time.h"
#include "core/nursing/shift_draft.h"
#include "ui/common/pop_ups.h"

namespace his {

class AppAutoCompleteAsync;
class AppFullDatePicker;
class AppTimePicker;
class AppToggleButton;
class FormScope;
class ModalSurface;

class AddShiftForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 700;

    AddShiftForm(std::optional<DateTime> date, QWidget* parent = nullptr);

    const ShiftDraft& draft() const { return draft_; }
    AppAutoCompleteAsync* dutyTypeField() const { return dutyType_; }
    AppAutoCompleteAsync* departmentField() const { return department_; }
    AppAutoCompleteAsync* employeeField() const { return employee_; }
    AppFullDatePicker* startField() const { return start_; }
    AppFullDatePicker* endField() const { return end_; }
    AppTimePicker* breakField() const { return break_; }
    AppToggleButton* overtimeSwitch() const { return overtime_; }

    // What the pickers report.
    void chooseStart(std::optional<DateTime> chosen);
    void chooseEnd(std::optional<DateTime> chosen);
    void chooseBreak(std::optional<DateTime> chosen) { draft_.breakClock = chosen; }
    // Every value emptied and the fields built again, empty (the opener's date too).
    void clear();
    // Validates, sends the shift and closes the dialog with true; a failure shows the server's
    // message and keeps the values.
    QCoro::Task<void> save(ModalSurface& dialog);

private:
    void buildFields();

    ShiftDraft draft_;
    FormScope* scope_ = nullptr;
    QWidget* fields_ = nullptr;
    AppAutoCompleteAsync* dutyType_ = nullptr;
    AppAutoCompleteAsync* department_ = nullptr;
    AppAutoCompleteAsync* employee_ = nullptr;
    AppFullDatePicker* start_ = nullptr;
    AppFullDatePicker* end_ = nullptr;
    AppTimePicker* break_ = nullptr;
    AppToggleButton* overtime_ = nullptr;
};

class AddShift : public CustomPopUp {
    Q_OBJECT
public:
    AddShift(QWidget* parent, std::optional<DateTime> date);
    AddShiftForm* form() const { return form_; }

private:
    AddShiftForm* form_ = nullptr;
};

} // namespace his
