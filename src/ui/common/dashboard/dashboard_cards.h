#pragma once

// The small cards of the dashboards: number cards, the loading placeholder, the day stepper,
// the doctors and wards cards of the appointment dashboard and its last-week chart.

#include <functional>
#include <vector>

#include <QFrame>
#include <QString>

#include "core/appointment/appointment_dashboard_provider.h"
#include "core/base/date_time.h"
#include "core/lab/laboratory_dashboard_provider.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppIconButton;

// A number card: the title and the picture over the value, the subtitle under it.
class InfoCard : public QFrame {
    Q_OBJECT
public:
    InfoCard(const QString& title, const QString& picture, const QString& value, const QString& subtitle,
             QWidget* parent = nullptr);
    QLabel* valueLabel() const { return value_; }
    void setValue(const QString& value);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* value_;
};

// The small number card: the picture (18 by 18) beside the title, the value and, when given,
// the subtitle; `gap` lies between the picture and the title.
class InfoCardLittle : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDefaultGap = 4;
    InfoCardLittle(const QString& title, const QString& picture, const QString& value, QWidget* parent = nullptr);
    InfoCardLittle(const QString& title, const QString& picture, const QString& value, const QString& subtitle,
                   int gap, QWidget* parent = nullptr);
    QLabel* valueLabel() const { return value_; }
    void setValue(const QString& value);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* value_;
};

// The placeholder of a dashboard that is loading.
class DashboardLoading : public QWidget {
    Q_OBJECT
public:
    explicit DashboardLoading(QWidget* parent = nullptr);
};

// A step back, the day in the given date pattern and a step on.
class DateChange : public QWidget {
    Q_OBJECT
public:
    DateChange(QString pattern, std::function<void()> onSubtract, std::function<void()> onAdd,
               QWidget* parent = nullptr);
    void setDate(const DateTime& date);
    QLabel* dateLabel() const { return date_; }
    AppIconButton* backButton() const { return back_; }
    AppIconButton* onButton() const { return on_; }

private:
    QString pattern_;
    QLabel* date_;
    AppIconButton* back_;
    AppIconButton* on_;
};

// The appointment dashboard's day ("MMM dd, yyyy") between a step back and a step on.
class AppointmentDashboardDateFilter : public DateChange {
    Q_OBJECT
public:
    AppointmentDashboardDateFilter(std::function<void()> onSubtract, std::function<void()> onAdd,
                                   QWidget* parent = nullptr);
};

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

// A titled card of rows, its rows redrawn whole.
class DashboardListCard : public QFrame {
    Q_OBJECT
public:
    int rowCount() const { return int(rows_.size()); }
    QWidget* row(int index) const { return rows_.at(std::size_t(index)); }

protected:
    // name: the card's object name; its title label is named name + "Title".
    DashboardListCard(const char* name, const QString& title, int rowSpacing, QWidget* parent);
    void clearRows();
    void addRow(QWidget* line);
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* list_;
    std::vector<QWidget*> rows_;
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
