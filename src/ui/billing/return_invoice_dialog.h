#pragma once

// The return of the desk's paid invoice as a credit note: the reason, journal and date in one
// row, then one row per line still in the return (its name, quantity, return quantity and a
// delete button; the labels on the first row only). "Return" runs the return under its lock and,
// once the credit note is made, the dialog closes and the credit note opens at the payment desk.

#include <cstddef>
#include <vector>

#include <QCoroTask>

#include "core/billing/return_invoice_model.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QVBoxLayout;

namespace his {

class AppForm;
class AppFormField;
class AppIconButton;
class AppOutlinedButton;
class AppSolidButton;
class PaymentOrderProvider;
class TextController;

class ReturnInvoiceDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    ReturnInvoiceDialog(QWidget* parent, PaymentOrderProvider& desk);

    ReturnInvoiceModel& model() { return model_; }
    AppForm* form() const { return form_; }
    // The rows shown, in order: each with the index of its line in model().lines().
    struct Row {
        std::size_t line;
        QWidget* box;
        AppFormField* returnQuantity;
        TextController* controller;
        AppIconButton* remove;
    };
    const std::vector<Row>& rows() const { return rows_; }
    AppSolidButton* returnButton() const { return return_; }
    AppOutlinedButton* cancelButton() const { return cancel_; }

private:
    void buildRows();
    QWidget* buildRow(std::size_t line, bool withLabels);
    void typed(std::size_t line, const QString& text);
    void render();

    ReturnInvoiceModel model_;
    AppForm* form_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<Row> rows_;
    AppOutlinedButton* cancel_ = nullptr;
    AppSolidButton* return_ = nullptr;
    bool resetting_ = false;
};

// Opens the return of the desk's invoice over the parent and waits until it closes.
QCoro::Task<void> showReturnDialog(QWidget* parent, PaymentOrderProvider& desk);

} // namespace his
