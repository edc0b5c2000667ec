/*
 * Pads the card by the theme's medium space and keeps child_ in step with the one widget in its
 * layout.
 */
#include "ui/billing/billing_card.h"

#include <QLayout>

#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

QMargins padding() {
    const int md = theme::current().space.md;
    return QMargins(md, md, md, md);
}

} // namespace HIS_LOCAL
} // namespace

BillingCard::BillingCard(QWidget* parent)
    : DefaultCard(nullptr, std::nullopt, std::nullopt, HIS_LOCAL::padding(), parent) {
    setObjectName(QStringLiteral("billingCard"));
    // Flat: the border alone frames it.
    setGraphicsEffect(nullptr);
}

void BillingCard::setChild(QWidget* child) {
    if (child_) {
        // The old child leaves the layout at once but is deleted later, so a handler of its own
        // may replace it.
        layout()->removeWidget(child_);
        child_->deleteLater();
    }
    child_ = child;
    if (child) layout()->addWidget(child);
}

} // namespace his

#include "moc_billing_card.cpp"
