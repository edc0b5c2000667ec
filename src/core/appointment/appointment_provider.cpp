/*
 * Holds the period the screen's views share, with its filter text kept ready beside the dates.
 */
#include "core/appointment/appointment_provider.h"

#include "core/base/clock.h"
#include "core/base/date_extensions.h"

namespace his {

AppointmentProvider::AppointmentProvider(QObject* parent)
    : QObject(parent), startDate_(Clock::now()), endDate_(startDate_) {
    onChangeDateValue();
}

void AppointmentProvider::onChangeLayout(EnumAppointmentEnum layout) {
    if (layout == layout_) return;
    layout_ = layout;
    emit changed();
}

void AppointmentProvider::onChangeDate(DateTime start, DateTime end) {
    startDate_ = start;
    endDate_ = end;
    // The text must be rebuilt before the signal, because listeners read dateFilter() while
    // handling it and would otherwise search the old period.
    onChangeDateValue();
    emit changed();
}

void AppointmentProvider::onChangeDateValue() { dateFilter_ = Helper::dateToBaseFilterBet(startDate_, endDate_); }

} // namespace his

#include "moc_appointment_provider.cpp"
