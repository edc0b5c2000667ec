/*
 * Holds the chosen period, starting from two readings of the clock, and replaces it on request.
 */
#include "core/radiology/radiology_dashboard_provider.h"

#include "core/base/clock.h"

namespace his {

RadiologyDashboardProvider::RadiologyDashboardProvider(QObject* parent)
    : QObject(parent), startDate_(Clock::now()), endDate_(Clock::now()) {}

void RadiologyDashboardProvider::onChangeDate(const DateTime& start, const DateTime& end) {
    startDate_ = start;
    endDate_ = end;
    // Comes after both assignments, so a listener reads the new period whole.
    emit changed();
}

} // namespace his

#include "moc_radiology_dashboard_provider.cpp"
