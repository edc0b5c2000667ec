#pragma once

// The visit invoice list ("/patientInvoiceList"): the loading indicator while its holder searches
// the newest invoices, then a vertically scrolling page that says no invoice is shown.

#include <QWidget>

#include "core/billing/payment_visit_details_provider.h"

class QScrollArea;
class QStackedWidget;

namespace his {

class AppLoading;

class PaymentInvoiceList : public QWidget {
    Q_OBJECT
public:
    explicit PaymentInvoiceList(QWidget* parent = nullptr);

    PaymentVisitDetailsProvider& holder() { return holder_; }

private:
    void render();

    PaymentVisitDetailsProvider holder_;
    QStackedWidget* pages_ = nullptr;
    AppLoading* loading_ = nullptr;
    QScrollArea* page_ = nullptr;
};

} // namespace his
