#pragma once

// The appointment dashboard's cards: its day filter, the doctors and wards cards and the
// last-week chart.

#include <functional>
#include <vector>

#include "core/appointment/appointment_dashboard_provider.h"
#include "ui/common/dashboard/dashboard_cards.h"

namespace his {

// The appointment dashboard's day ("MMM dd, yyyy") between a step back and a step on.
class AppointmentDashboardDateFilter : public DateChange {
    Q_OBJECT
public:
    AppointmentDashboardDateFilter(std::function<void()> onSubtract, std::function<void()> onAdd,
                                   QWidget* parent = nullptr);
};

// "Appointment_by_doctors": per practitioner the picture, name and specialities, then the
// appointments' finished, ordered and slot counts and the queue's finished (0), ordered and
// capacity. An absent count shows as 0.
class DoctorsCard : public DashboardListCard {
    Q_OBJECT
public:
    explicit DoctorsCard(QWidget* parent = nullptr);
    void setRows(const std::vector<LcAppointmentDashboardPractitionerCount>& rows);
};

// "Appointments_by_ward": one line per ward, its name and count.
class DepartmentsCard : public DashboardListCard {
    Q_OBJECT
public:
    explicit DepartmentsCard(QWidget* parent = nullptr);
    void setRows(const std::vector<LcAppointmentDashboardWardCount>& rows);
};

// The last-week visits chart over the dashboard's visit list, the shown day highlighted.
class RenderChart : public QWidget {
    Q_OBJECT
public:
    RenderChart(const std::vector<PatientVisit>& visits, const DateTime& date, QWidget* parent = nullptr);
};

} // namespace his
