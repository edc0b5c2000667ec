#pragma once

// The appointment requests tab of the doctor's work list: the pending requests of the day range,
// built afresh every time it is shown. A request is confirmed in the booking drawer or cancelled
// with a reason; either reloads page 0 once the list changed.

#include <memory>
#include <string>

#include "core/app/table/table_meta.h"
#include "core/lookup/work_list_tabs.h"
#include "ui/emr/day_range_table_tab.h"

namespace his {

struct Appointment;

class AppointmentRequestsTab : public DayRangeTableTab {
    Q_OBJECT
public:
    AppointmentRequestsTab(std::string dateRange, QWidget* parent = nullptr);

    AppointmentRequestsHolder& holder() { return holder_; }
    // "Confirm": the drawer; "Cancel": the reason, then the cancel.
    void makeAppointment(const Appointment& appointment);
    void cancelAppointment(const Appointment& appointment);

private:
    std::shared_ptr<AppTableMeta> metaFor(const std::string& dateRange);

    AppointmentRequestsHolder holder_;
};

} // namespace his
