#pragma once

// One payment order ("/payment-order-detail/:id"), read-only: the summary with the patient, the
// cashier and the electronic tax receipt, each invoice with the ordered services it bills, and
// the payment history. The loading animation shows until the order and its services are read.

#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/billing/payment_order_detail_provider.h"

class QVBoxLayout;

namespace his {

class AppTable;
class BillingListTile;
class RebuildHost;

class PaymentOrderDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaymentOrderDetailScreen(const QString& id, QWidget* parent = nullptr);
    ~PaymentOrderDetailScreen() override;

    PaymentOrderDetailProvider& holder() { return holder_; }
    // The services tables of the invoices, in order, and the payment history (null while loading).
    std::vector<AppTable*> invoiceTables() const;
    AppTable* paymentsTable() const;

private:
    QWidget* buildBody(QWidget* parent);
    void buildPaymentOrder(QWidget* parent, QVBoxLayout* column);
    // One label and value line; "-" for a missing value.
    BillingListTile* buildOrderItem(const char* labelKey, const std::optional<std::string>& value, QWidget* parent);
    void buildInvoices(QWidget* parent, QVBoxLayout* column);
    void buildOrderDetail(const Invoice& invoice, QWidget* parent, QVBoxLayout* column);
    void buildPayments(QWidget* parent, QVBoxLayout* column);
    void render();

    PaymentOrderDetailProvider holder_;
    int revision_ = 0;
    RebuildHost* host_ = nullptr;
};

} // namespace his
