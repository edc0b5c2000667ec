#pragma once

// The sample collection form: the blood order's details and the collection's, laid out as they
// will be. Nothing typed here is kept or sent yet: a notice says so, and Save and Clear are
// disabled with the same tooltip. A tap outside closes it.

#include <QCoroTask>

#include "ui/blood_bank/blood_bank_form_dialog.h"

class QLabel;

namespace his {

class AppFormField;
class AppFormGenerator;
class AppOutlinedButton;
class AppSolidButton;

// The "Not_available" notice of the sample collection screen and form.
QLabel* sampleCollectionNotice(QWidget* parent);

class SampleCollectionDialog : public BloodBankFormDialog {
    Q_OBJECT
public:
    // The field ids of the order details form; no 0 or 3, which the form engine gives meanings
    // of its own (the register-number look-up, the remembered gender choice).
    enum OrderField { segmentNo = 1, patientName = 2, bloodGroup = 4, department = 5, ward = 6, bed = 7,
                      doctorName = 8, procedure = 9, unitsRequested = 10 };
    enum CollectionField { collected = 1, collectionStatus = 2 };

    explicit SampleCollectionDialog(QWidget* parent);

    AppFormGenerator* orderForm() const { return orderForm_; }
    AppFormGenerator* collectionForm() const { return collectionForm_; }
    AppFormField* noteField() const { return note_; }
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* clearButton() const { return clear_; }
    QLabel* notice() const { return notice_; }

    static QCoro::Task<void> open(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* notice_ = nullptr;
    AppFormGenerator* orderForm_ = nullptr;
    AppFormGenerator* collectionForm_ = nullptr;
    AppFormField* note_ = nullptr;
    AppSolidButton* save_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
};

} // namespace his
