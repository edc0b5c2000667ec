#pragma once

// The appointment screen's period and view, handed to every view of the screen. A view placed
// elsewhere gets none and uses the dates its caller gives.

#include <string>

#include <QObject>

#include "core/base/date_time.h"
#include "core/store/app_enums.h"

namespace his {

class AppointmentProvider : public QObject {
    Q_OBJECT
public:
    // Today only, in the calendar view.
    explicit AppointmentProvider(QObject* parent = nullptr);

    EnumAppointmentEnum layout() const { return layout_; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    // The period as a "BET" value of whole days.
    const std::string& dateFilter() const { return dateFilter_; }

    // Another view; the current one again changes nothing.
    void onChangeLayout(EnumAppointmentEnum layout);
    // A new period; the views reload.
    void onChangeDate(DateTime start, DateTime end);
    void onChangeDateValue();

signals:
    void changed();

private:
    EnumAppointmentEnum layout_ = EnumAppointmentEnum::calendar;
    DateTime startDate_;
    DateTime endDate_;
    std::string dateFilter_;
};

} // namespace his
