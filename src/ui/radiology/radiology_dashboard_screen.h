#pragma once

// The radiology department's dashboard ("/radiology-dashboard"): the period chooser in a card,
// following its holder. It shows no figures and sends no request.

#include <QWidget>

#include "core/radiology/radiology_dashboard_provider.h"

namespace his {

class AppCard;
class AppSimpleCalendar;

class RadiologyDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit RadiologyDashboardScreen(QWidget* parent = nullptr);

    RadiologyDashboardProvider& provider() { return provider_; }
    AppSimpleCalendar* calendar() const { return calendar_; }

private:
    void render();

    RadiologyDashboardProvider provider_;
    AppCard* card_ = nullptr;
    AppSimpleCalendar* calendar_ = nullptr;
};

} // namespace his
