#pragma once

// The slot chips of the booking forms and the calendar: the scrolling grid of a day's slots with
// a hover card each, one slot chip, the plain time chip and the slot's date card.

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include "core/appointment/appointment_slot.h"

class QLabel;

namespace his {

class FlowLayout;

// One slot: its start "HH:mm" on a box coloured by its state; a tap reaches `onTap` only when
// the slot can be booked.
class AppointmentTimeSlot : public QAbstractButton {
    Q_OBJECT
public:
    AppointmentTimeSlot(AppointmentSlot slot, std::function<void()> onTap, std::optional<std::string> selectedId,
                        QWidget* parent = nullptr);
    const AppointmentSlot& slot() const { return slot_; }
    QColor background() const;
    QColor foreground() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppointmentSlot slot_;
    std::function<void()> onTap_;
    std::optional<std::string> selectedId_;
};

// The hover card of a slot chip: start, end, service, specialty and status, one line each.
class SlotHoverChild : public QFrame {
    Q_OBJECT
public:
    explicit SlotHoverChild(const AppointmentSlot& slot, QWidget* parent = nullptr);
    QStringList lines() const;

private:
    std::vector<QLabel*> labels_;
};

// A vertically scrolling, wrapping grid of slot chips, each inside its hover card.
class AppointmentTimeSlots : public QScrollArea {
    Q_OBJECT
public:
    struct Options {
        int spacing = 8;
        int runSpacing = 8;
        bool centred = true;
        std::function<void(const AppointmentSlot&)> onTap;
    };
    AppointmentTimeSlots(std::vector<AppointmentSlot> items, Options options, std::optional<std::string> selectedId = {},
                         QWidget* parent = nullptr);
    // The caller's rebuild.
    void setSlots(std::vector<AppointmentSlot> items, std::optional<std::string> selectedId);
    std::vector<AppointmentTimeSlot*> chips() const;

private:
    void build();

    std::vector<AppointmentSlot> slots_;
    Options options_;
    std::optional<std::string> selectedId_;
    QWidget* content_;
    FlowLayout* flow_;
};

// A time text chip, dark blue while it is the selected value.
class TimeSlot : public QAbstractButton {
    Q_OBJECT
public:
    TimeSlot(QString time, QString selected, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    bool isSelected() const { return time_ == selected_; }
    QColor background() const;
    QColor foreground() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString time_, selected_;
};

// A slot's month, day, weekday and start time on a bordered card.
class AppointmentSlotTimeCard : public QFrame {
    Q_OBJECT
public:
    explicit AppointmentSlotTimeCard(const AppointmentSlot& slot, QWidget* parent = nullptr);
    QStringList lines() const;
    // The weekday as shown: the whole translation in "mn", else its first three characters.
    static QString weekdayText(const DateTime& day, const QString& language);

private:
    std::vector<QLabel*> labels_;
};

} // namespace his
