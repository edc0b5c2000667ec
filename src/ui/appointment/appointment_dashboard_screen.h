#pragma once

// The appointment desk's day overview: the day stepper and the two registration buttons, the
// day's number cards, the charts, the cancelled appointments by reason and the doctors and wards
// cards. It renders its holder, which loads as the day changes.

#include <QWidget>

#include "core/appointment/appointment_dashboard_provider.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace his {

class AppOutlinedButton;
class AppTable;
class AppointmentDashboardDateFilter;
class DepartmentsCard;
class DoctorsCard;
class InfoCard;
class InfoCardLittle;
class RenderChart;

class AppointmentDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppointmentDashboardScreen(QWidget* parent = nullptr);

    AppointmentDashboardProvider& provider() { return provider_; }
    QStackedWidget* body() const { return stack_; }
    AppointmentDashboardDateFilter* dateFilter() const { return dateFilter_; }
    AppTable* cancelledTable() const { return cancelled_; }
    DoctorsCard* doctorsCard() const { return doctors_; }
    DepartmentsCard* departmentsCard() const { return departments_; }

private:
    QWidget* buildHeader();
    QWidget* buildBody();
    QWidget* buildNumberRow(QWidget* parent);
    QWidget* buildCharts(QWidget* parent);
    void rebuildChart();
    void render();

    AppointmentDashboardProvider provider_;
    AppointmentDashboardDateFilter* dateFilter_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    InfoCard* appointments_ = nullptr;
    InfoCardLittle* booked_ = nullptr;
    InfoCardLittle* confirmed_ = nullptr;
    InfoCardLittle* cancelledCount_ = nullptr;
    InfoCard* totalPatients_ = nullptr;
    InfoCard* newPatients_ = nullptr;
    QVBoxLayout* chartSlot_ = nullptr;
    RenderChart* chart_ = nullptr;
    AppTable* cancelled_ = nullptr;
    DoctorsCard* doctors_ = nullptr;
    DepartmentsCard* departments_ = nullptr;
    DateTime chartDate_;
};

} // namespace his
