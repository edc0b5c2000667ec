#pragma once

// The allocation form: the camp's dates, name, venue, expected donors and person in charge, then
// the employee, role, requirement, quantity and details, laid out as they will be. Nothing typed
// here is kept or sent yet: a notice says so, and Cancel, Clear and Save are disabled with the same
// tooltip. A tap outside closes it.

#include <QCoroTask>

#include "ui/blood_bank/blood_bank_form_dialog.h"

class QLabel;

namespace his {

class AppFormGenerator;
class AppOutlinedButton;
class AppSolidButton;

class ResourceAllocationDialog : public BloodBankFormDialog {
    Q_OBJECT
public:
    // The field ids of the camp form and of the allocation form; no 0 or 3, which the form engine
    // gives meanings of its own.
    enum CampField { proposedStart = 1, start = 2, proposedEnd = 4, end = 5, name = 6, venue = 7, venueType = 8,
                     expectedDonors = 9, inCharge = 10 };
    enum AllocationField { employeeName = 1, employeeRole = 2, requirement = 4, quantity = 5, details = 6 };

    explicit ResourceAllocationDialog(QWidget* parent);

    AppFormGenerator* campForm() const { return campForm_; }
    AppFormGenerator* allocationForm() const { return allocationForm_; }
    AppOutlinedButton* cancelButton() const { return cancel_; }
    AppOutlinedButton* clearButton() const { return clear_; }
    AppSolidButton* saveButton() const { return save_; }
    QLabel* notice() const { return notice_; }

    static QCoro::Task<void> open(QWidget* parent);

private:
    QLabel* notice_ = nullptr;
    AppFormGenerator* campForm_ = nullptr;
    AppFormGenerator* allocationForm_ = nullptr;
    AppOutlinedButton* cancel_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

} // namespace his
