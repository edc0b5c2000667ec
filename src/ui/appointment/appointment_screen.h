#pragma once

// The scheduling workspace at "/appointment": the period chooser and the view strip over the
// three views (the calendar, the practitioners' list, the devices' list), made once and kept.
// A patient handed over through the application's list of current patients, while this tab is
// current, opens the choice of the appointment's kind.

#include <array>

#include <QPointer>
#include <QWidget>

#include "core/app/app_provider.h"
#include "core/appointment/appointment_provider.h"

class QButtonGroup;
class QStackedWidget;
class QToolButton;

namespace his {

class AppSimpleCalendar;
class AppointmentCalendarLayout;
class AppointmentListLayout;

class AppointmentScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/appointment";
    static constexpr int kViewCount = 3;

    explicit AppointmentScreen(AppProvider& app, QWidget* parent = nullptr);

    AppointmentProvider& provider() { return provider_; }
    AppSimpleCalendar* periodChooser() const { return calendar_; }
    QStackedWidget* views() const { return views_; }
    QToolButton* viewButton(int index) const;
    AppointmentCalendarLayout* calendarView() const { return calendarView_; }
    AppointmentListLayout* practitionerList() const { return practitionerList_; }
    AppointmentListLayout* deviceList() const { return deviceList_; }
    // The view strip's button n pressed.
    void chooseView(int index);

private:
    QWidget* buildSubHeader();
    void render();
    void onAppChanged();
    void handOver();

    QPointer<AppProvider> app_;
    AppointmentProvider provider_;
    AppSimpleCalendar* calendar_ = nullptr;
    QButtonGroup* strip_ = nullptr;
    std::array<QToolButton*, kViewCount> buttons_{};
    QStackedWidget* views_ = nullptr;
    AppointmentCalendarLayout* calendarView_ = nullptr;
    AppointmentListLayout* practitionerList_ = nullptr;
    AppointmentListLayout* deviceList_ = nullptr;
    bool posted_ = false;
};

} // namespace his
