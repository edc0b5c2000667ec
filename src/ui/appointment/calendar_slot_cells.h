#pragma once

// The cells of the appointment calendar's time grid: a booked cell with its hover card and menu,
// and the free (or disabled) part of a slot with its menu. A cell keeps no state of its own: every
// change runs in a dialog, a drawer or (enable) one repository call and is reported back through
// the actions the calendar hands in. Cells carry no drag.

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QCoroTask>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/date_time.h"
#include "core/base/value_label_items.h"

class QLabel;

namespace his {

class AppHover;

// The hover card of a booked cell: patient, age, gender, phone, status, specialty, location,
// payment status, the last note (when there is one), date and, for a cancelled booking, the
// reason; one line each.
class AppointmentHoverWidget : public QFrame {
    Q_OBJECT
public:
    AppointmentHoverWidget(const Appointment& appointment, const AppointmentSlot& slot, QWidget* parent = nullptr);
    QStringList lines() const;
    // The colour of the payment status' value.
    QColor paymentColor() const { return paymentColor_; }

private:
    std::vector<QWidget*> lines_;
    QColor paymentColor_;
};

// One booking in its slot: a single row under 20 minutes (4 px a minute high), else the full
// cell with name, phone, age, gender, start and the duration badge. A right click opens its menu.
class AppointmentCalendarSlot : public QFrame {
    Q_OBJECT
public:
    AppointmentCalendarSlot(int duration, Appointment appointment, AppointmentSlot slot,
                            std::function<void()> onCancelled = {}, QWidget* parent = nullptr);

    const Appointment& appointment() const { return appointment_; }
    bool isShort() const { return duration_ < 20; }
    QColor background() const;
    QColor textColor() const;
    AppHover* hover() const { return hover_; }
    // The shown label of that objectName ("slotName", "slotPhone", "slotAge", "slotGender",
    // "slotStart", "slotBadge"), or null.
    QLabel* label(const char* name) const;

    std::vector<DropdownItem> menuItems() const;
    // Opens the menu over the cell; its choice runs when it is chosen.
    void openMenu();
    QMenu* menu() const { return menu_; }
    // What a menu choice does (nothing once the cell is hidden).
    QCoro::Task<void> choose(QString value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* buildBox();

    int duration_;
    Appointment appointment_;
    AppointmentSlot slot_;
    std::function<void()> onCancelled_;
    AppHover* hover_ = nullptr;
    QPointer<QMenu> menu_;
};

// The free part of a slot: "Available_time" (or "Inactive" with the reason as tooltip), the time
// span and, for several places, the open count; dimmed once started or when not active. A tap,
// a right click or a double tap opens its menu.
class RenderEmptySlot : public QFrame {
    Q_OBJECT
public:
    RenderEmptySlot(DateTime start, AppointmentSlot slot, std::function<void(const AppointmentSlot&)> onSlotChanged,
                    int duration, std::function<void()> onBook, QWidget* parent = nullptr);

    const AppointmentSlot& slot() const { return slot_; }
    bool isDimmed() const;
    QColor background() const;
    QColor textColor() const;
    // The vertical margin above and below the box.
    int verticalMargin() const { return duration_ < 11 ? 1 : 4; }
    QLabel* titleLabel() const { return title_; }
    QLabel* spanLabel() const { return span_; }
    // Null for a slot of one place.
    QLabel* countLabel() const { return count_; }
    // Whether the gap under the title is there.
    bool hasTitleGap() const { return duration_ > 10; }

    std::vector<DropdownItem> menuItems() const;
    void openMenu();
    QMenu* menu() const { return menu_; }
    QCoro::Task<void> choose(QString value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QCoro::Task<void> enable();
    QCoro::Task<void> disable();

    DateTime start_;
    AppointmentSlot slot_;
    std::function<void(const AppointmentSlot&)> onSlotChanged_;
    int duration_;
    std::function<void()> onBook_;
    QLabel* title_ = nullptr;
    QLabel* span_ = nullptr;
    QLabel* count_ = nullptr;
    QPointer<QMenu> menu_;
};

} // namespace his
