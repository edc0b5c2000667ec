/*
 * Builds a two-page stack, one page with a loading indicator and one scrolling page with the
 * "No_invoices_found" notice, and shows the one that fits the holder's loading state. Both pages
 * are made once in the constructor; after that the holder's changed signal only switches which of
 * them is current.
 */
#include "ui/billing/payment_invoice_list.h"

#include <QFrame>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_loading.h"

namespace his {

PaymentInvoiceList::PaymentInvoiceList(QWidget* parent) : QWidget(parent), holder_(this) {
    setObjectName(QStringLiteral("paymentInvoiceList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_);

    loading_ = new AppLoading(EnumLoading::svg, translate("Loading..."), nullptr, pages_);
    loading_->setObjectName(QStringLiteral("paymentInvoiceListLoading"));
    pages_->addWidget(loading_);

    page_ = new QScrollArea(pages_);
    page_->setObjectName(QStringLiteral("paymentInvoiceListPage"));
    page_->setFrameShape(QFrame::NoFrame);
    page_->setWidgetResizable(true);
    page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(page_->viewport());
    content->setObjectName(QStringLiteral("paymentInvoiceListContent"));
    auto* contentColumn = new QVBoxLayout(content);
    auto* empty = new AppNotfound(translate("No_invoices_found"), content);
    empty->setObjectName(QStringLiteral("paymentInvoiceListEmpty"));
    contentColumn->addWidget(empty);
    page_->setWidget(content);
    pages_->addWidget(page_);

    connect(&holder_, &PaymentVisitDetailsProvider::changed, this, &PaymentInvoiceList::render);
    // The signal reports later changes only, so the state the holder already has is shown here.
    render();
}

// The cast gives both arms of the conditional one type, as AppLoading* and QScrollArea* do not
// convert to each other.
void PaymentInvoiceList::render() { pages_->setCurrentWidget(holder_.isLoading() ? static_cast<QWidget*>(loading_) : page_); }

} // namespace his

#include "moc_payment_invoice_list.cpp"
