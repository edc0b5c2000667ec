/*
 * Shows the dashboard holder's current day and turns the two step presses into subtractDate() and
 * addDate(). The bar keeps no day of its own: the shown date changes only when the holder notifies
 * and render() reads it again.
 */
#include "ui/lab/lab_dashboard_date_filter.h"

#include <QHBoxLayout>
#include <QPointer>

namespace his {

LaboratoryDashboardDateFilter::LaboratoryDashboardDateFilter(LaboratoryDashboardProvider& provider, QWidget* parent)
    : QWidget(parent), provider_(provider) {
    setObjectName(QStringLiteral("laboratoryDashboardDateFilter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Guards the step callbacks, which could otherwise call a holder that is gone.
    QPointer<LaboratoryDashboardProvider> holder(&provider);
    change_ = new DateChange(
        [holder] {
            if (holder) holder->subtractDate();
        },
        [holder] {
            if (holder) holder->addDate();
        },
        this);
    row->addStretch(1);
    row->addWidget(change_);
    row->addStretch(1);
    connect(&provider, &LaboratoryDashboardProvider::changed, this, &LaboratoryDashboardDateFilter::render);
    render();
}

void LaboratoryDashboardDateFilter::render() { change_->setDate(provider_.currentDate()); }

} // namespace his

#include "moc_lab_dashboard_date_filter.cpp"
