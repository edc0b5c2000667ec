#pragma once

#include "core/lab/laboratory_dashboard_provider.h"
#include "ui/common/dashboard/dashboard_cards.h"

namespace his {

// The laboratory dashboard's day bar: the holder's day ("MMM dd, yyyy") centred between the
// steps, shown again whenever the holder notifies.
class LaboratoryDashboardDateFilter : public QWidget {
    Q_OBJECT
public:
    explicit LaboratoryDashboardDateFilter(LaboratoryDashboardProvider& provider, QWidget* parent = nullptr);
    DateChange* dateChange() const { return change_; }

private:
    void render();

    LaboratoryDashboardProvider& provider_;
    DateChange* change_;
};

} // namespace his
