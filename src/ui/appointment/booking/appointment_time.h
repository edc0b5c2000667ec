#pragma once

// The day-and-time picker of the booking forms: a day strip over the "Slot" and "Queue" tabs,
// then the chosen device and service. It loads everything itself and reports the user's choice
// through the callbacks of its state.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "core/appointment/appointment_time_state.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppDropdown;
class AppLinearCalendar;
class AppLoadingAnimation;
class AppointmentTimeSlots;
class FlowLayout;
class TabsWidget;

// A queue number chip, 45 × 42: a number already given out, or the free "+N".
class QueueNumberChip : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { taken, free, chosen };
    QueueNumberChip(QString text, Kind kind, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    QColor background() const;
    QColor foreground() const;
    QSize sizeHint() const override { return {45, 42}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
};

class AppointmentTime : public QWidget {
    Q_OBJECT
public:
    AppointmentTime(AppointmentTimeState::Options options, bool showService, QWidget* parent = nullptr);

    // The caller's rebuild with the records it holds now.
    void setOwner(AppointmentTimeOwner owner);

    AppointmentTimeState& state() { return state_; }
    AppLinearCalendar* calendar() const { return calendar_; }
    TabsWidget* tabs() const { return tabs_; }
    // Null until their tab has been shown.
    AppointmentTimeSlots* slotGrid() const;
    AppLoadingAnimation* slotSpinner() const;
    AppDropdown* roomDropdown() const { return rooms_; }
    std::vector<QueueNumberChip*> queueChips() const;
    // The summaries under the tabs, null when not shown.
    QWidget* deviceInfo() const { return deviceInfo_; }
    QWidget* serviceInfo() const { return serviceInfo_; }

private:
    QWidget* buildSlotPage(QWidget* parent);
    QWidget* buildQueuePage(QWidget* parent);
    void onTabChanged(int index);
    void render();
    void renderSlots();
    void renderQueue();
    void renderSummaries();

    AppointmentTimeState state_;
    bool showService_;
    int queueTab_ = -1;
    AppLinearCalendar* calendar_ = nullptr;
    TabsWidget* tabs_ = nullptr;
    QPointer<AppointmentTimeSlots> grid_;
    QPointer<AppLoadingAnimation> slotSpinner_;
    QPointer<AppLoadingAnimation> queueSpinner_;
    QPointer<AppDropdown> rooms_;
    QPointer<QWidget> chipBox_;
    FlowLayout* chipFlow_ = nullptr;
    QVBoxLayout* summaries_ = nullptr;
    QPointer<QWidget> deviceInfo_;
    QPointer<QWidget> serviceInfo_;
};

} // namespace his
