#pragma once

// The paid invoices ("/billing-paid-list"), newest first, 20 rows a page paged through the
// server, with what QPay and cash paid of each; an amount typed under QPay or cash searches the
// invoices by their payments.

#include <memory>

#include <QWidget>

#include "core/billing/invoice_paid_list_provider.h"

namespace his {

class AppTable;
struct AppTableMeta;

class PatientPaymentPaidLists : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "payment_paid_list";
    static constexpr double kRowHeight = 44.2;
    static constexpr int kGridMinimumHeight = 640;

    explicit PatientPaymentPaidLists(QWidget* parent = nullptr);
    ~PatientPaymentPaidLists() override;

    InvoicePaidListProvider& holder() { return holder_; }
    AppTable* table() const { return table_; }

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    InvoicePaidListProvider holder_;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
};

} // namespace his
