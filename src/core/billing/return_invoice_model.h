#pragma once

// The return of a paid ERP invoice as a credit note: the lines the cashier returns (each whole,
// lowered to a whole number of at least 1, or removed), the reason, journal and date, and the run
// that makes the credit note, corrects its lines, returns the e-receipt, cancels the order details
// of the lines returned whole and opens the credit note at the payment desk.
//
// Once the ERP has made the credit note its id is kept: a run that failed after that resumes at
// the line correction and never makes a second one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/app/form/form_values.h"
#include "core/base/json.h"
#include "core/erp/odoo_records.h"

namespace his {

class PaymentOrderProvider;

// One invoice line of the return.
struct ReturnLine {
    std::string id;    // the invoice line's id
    std::string name;  // its product's display name
    double quantity = 0;
    std::optional<std::int64_t> productId;
    // The whole number the cashier lowered the return to; none: the line's quantity.
    std::optional<std::int64_t> lowered;
    bool deleted = false;

    // Not removed and returned at its full quantity.
    bool returnedWhole() const;
    // The return quantity as the field shows it.
    QString returnQuantityText() const;
    QString quantityText() const;
};

class ReturnInvoiceModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kReason = "reason";
    static constexpr const char* kJournal = "journal_id";
    static constexpr const char* kDate = "date";

    // Reads the desk's invoice and lines as they are now; the e-receipt and the order details are
    // read when the return runs.
    explicit ReturnInvoiceModel(PaymentOrderProvider& desk, QObject* parent = nullptr);

    // Tells the ERP the invoice is to be reversed, without waiting for it.
    void start();

    const std::vector<ReturnLine>& lines() const { return lines_; }
    const FormValues& formValues() const { return values_; }
    bool isLoading() const { return loading_; }
    const std::optional<AccountMove>& invoice() const { return invoice_; }
    // The credit note, once the ERP made it.
    const std::optional<std::int64_t>& creditNoteId() const { return creditNoteId_; }
    // Every line returned whole.
    bool isReturnAllItem() const;

    void setFormValues(FormValues values);
    // The typed text of a line's return quantity. A whole number from 1 to the line's quantity is
    // kept; empty text waits for more typing and keeps the stored quantity. Anything else shows
    // its error toast, keeps the stored quantity and answers false: the field shows it again.
    bool updateQuantity(std::size_t line, const QString& text);
    void deleteLine(std::size_t line);

    // The reversal wizard's values.
    Json moveReversalBody() const;
    // The one write that corrects the credit note's lines: one command per line, in line order,
    // each on the first credit-note line of its product not taken by an earlier line; none when
    // a line's product has no such line.
    std::optional<Json> lineCorrection(const std::vector<AccountMoveLine>& creditNoteLines) const;
    // The order details of the lines returned whole.
    std::vector<std::string> cancelledOrderDetails() const;

    // Runs the return. On success the model emits returned() and then opens the credit note's tab;
    // a failure shows "Exception: " and its message and leaves everything as it was.
    QCoro::Task<void> returnInvoice();

signals:
    void changed();
    // The credit note is made and corrected; the dialog closes (the model may go with it).
    void returned();

private:
    struct Failure {
        QString message;
    };
    QCoro::Task<std::optional<Failure>> makeCreditNote();
    QCoro::Task<std::optional<Failure>> updateAccountMove(std::int64_t creditNoteId);
    void setLoading(bool loading);

    QPointer<PaymentOrderProvider> desk_;
    std::optional<AccountMove> invoice_;
    std::vector<ReturnLine> lines_;
    FormValues values_;
    bool loading_ = false;
    std::optional<std::int64_t> creditNoteId_;
};

} // namespace his
