#pragma once

// The payment desk of one ERP invoice ("/billing/billing_details"): the page owns the desk state
// and shows, in a scrolling frame, the header and the invoice's services at the left, the
// payments made and the payment form at the right, and the invoice's ERP chatter
// under both. Nothing shows until the invoice is read.

#include <cstdint>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/billing/payment_order_provider.h"
#include "ui/billing/billing_card.h"
// chatter() hands out a guarded pointer, so the type is needed whole.
#include "ui/erp/odoo_chatter.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppNotfound;
class AppTable;
class BillingHeader;
class BuildPaymentForm;

// "Selected_services": the invoice lines the desk holds.
class BuildServices : public BillingCard {
    Q_OBJECT
public:
    explicit BuildServices(PaymentOrderProvider& desk, QWidget* parent = nullptr);
    AppTable* table() const { return table_; }

private:
    void renderInvoices();

    PaymentOrderProvider& desk_;
    AppTable* table_;
};

// "Paid_info": one row per payment under "content" of the invoice's payment widget; hidden while
// there is none.
class PaidInfo : public QWidget {
    Q_OBJECT
public:
    explicit PaidInfo(PaymentOrderProvider& desk, QWidget* parent = nullptr);
    // The rows shown, in order.
    std::vector<QWidget*> rows() const;

private:
    void render();

    PaymentOrderProvider& desk_;
    BillingCard* card_;
    QVBoxLayout* rowsLayout_;
};

class PaymentMainScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaymentMainScreen(PaymentOrderProvider& desk, QWidget* parent = nullptr);

    // Null until the invoice is read.
    BillingHeader* header() const { return header_; }
    BuildServices* services() const { return services_; }
    PaidInfo* paidInfo() const { return paidInfo_; }
    QWidget* paymentFormPlace() const { return paymentFormPlace_; }
    BuildPaymentForm* paymentForm() const { return paymentForm_; }
    OdooChatter* chatter() const { return chatter_; }
    // The word that the invoice could not be read; null while it loads or once it is shown.
    AppNotfound* missing() const { return missing_; }

private:
    void render();
    void build();
    void renderChatter();

    PaymentOrderProvider& desk_;
    QVBoxLayout* layout_;
    BillingHeader* header_ = nullptr;
    AppNotfound* missing_ = nullptr;
    BuildServices* services_ = nullptr;
    PaidInfo* paidInfo_ = nullptr;
    QWidget* paymentFormPlace_ = nullptr;
    BuildPaymentForm* paymentForm_ = nullptr;
    QVBoxLayout* chatterPlace_ = nullptr;
    QPointer<OdooChatter> chatter_;
    std::vector<std::int64_t> chatterMessages_, chatterFollowers_;
};

class PaymentMain : public QWidget {
    Q_OBJECT
public:
    PaymentMain(std::int64_t id, std::optional<QString> patientId, std::optional<QString> visitId,
                std::optional<QString> paymentType, QWidget* parent = nullptr);

    PaymentOrderProvider& desk() { return desk_; }
    PaymentMainScreen* screen() const { return screen_; }

private:
    PaymentOrderProvider desk_;
    PaymentMainScreen* screen_;
};

} // namespace his
