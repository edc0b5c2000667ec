#pragma once

// The ward's drug dialogs: the pharmacy order that issues one drug from ward stock to the stay's
// visit with the nurse's signature ("Sign & Save"), and the product dispense of an inpatient
// stay's prescribed lines.

#include <optional>
#include <string>

#include <QCoroTask>
#include <QPointer>

#include "core/nursing/nursing_provider.h"
#include "core/nursing/ward_drug_orders.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QCheckBox;

namespace his {

class AppAutoCompleteAsync;
class AppFormField;
class AppPainter;
class AppSolidButton;

class AddPharmacyOrder : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // Without a visit the dialog shows why and "Sign & Save" stays disabled.
    AddPharmacyOrder(QWidget* parent, std::optional<std::string> visitId);

    const StockPickingBuilder& builder() const { return builder_; }
    AppAutoCompleteAsync* drugField() const { return drug_; }
    AppFormField* quantityField() const { return quantity_; }
    AppFormField* noteField() const { return note_; }
    AppPainter* pad() const { return pad_; }
    AppSolidButton* saveButton() const { return save_; }

    // Refuses a missing drug or a quantity that is no positive number; otherwise sends the
    // picking and closes with true, or shows the server's message and stays open.
    QCoro::Task<void> save();

private:
    StockPickingBuilder builder_;
    AppAutoCompleteAsync* drug_ = nullptr;
    AppFormField* quantity_ = nullptr;
    AppFormField* note_ = nullptr;
    AppPainter* pad_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

// Opens the order dialog over `parent`; true once an order was saved.
QCoro::Task<bool> showAddPharmacyOrder(QWidget* parent, std::optional<std::string> visitId);

class RegisterProductDispenseDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    RegisterProductDispenseDialog(QWidget* parent, NursingProvider* workspace);

    ProductDispenseState& state() { return *state_; }
    QWidget* prescriptionsCard() const { return prescriptions_; }
    QWidget* dispensedCard() const { return dispensed_; }
    AppSolidButton* saveButton() const { return save_; }

    // Refuses when no line is chosen; otherwise registers the chosen lines and stays open.
    QCoro::Task<void> registerProductDispense();

protected:
    void hostResized(const QSize& size) override;

private:
    void render();
    QWidget* lineRow(const PrescriptionDetails& line, bool first, bool choosable, QWidget* parent);

    ProductDispenseState* state_ = nullptr;
    QWidget* cards_ = nullptr;
    QWidget* prescriptions_ = nullptr;
    QWidget* dispensed_ = nullptr;
    QWidget* prescriptionLines_ = nullptr;
    QWidget* dispensedLines_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

// Opens the dispense dialog of the workspace over `parent`.
QCoro::Task<void> showRegisterProductDispense(QWidget* parent, NursingProvider* workspace);

} // namespace his
