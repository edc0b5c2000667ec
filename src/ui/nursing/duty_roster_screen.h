#pragma once

// The duty roster of one department: a toolbar (practitioner search, department, week, add
// shift, shift list) over the calendar of practitioners by days. An empty cell offers to add a
// shift on its day; a shift's cell repeats it, opens its history or deletes it with a reason.

#include <cstdint>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/nursing/duty_roster_provider.h"
#include "core/nursing/nursing_records.h"

class QLabel;
class QMenu;

namespace his {

class AppAutoCompleteAsync;
class AppDropdown;
class AppSimpleCalendar;
class CalendarLayout;

// The column header of one day: "yyyy-MM-dd", centred, with a thin left border.
class DutyRosterCalendarHeader : public QWidget {
    Q_OBJECT
public:
    DutyRosterCalendarHeader(const DateTime& day, QWidget* parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* label_;
};

// A cell's menu, anchored at the cell; an item without action is shown disabled.
QMenu* openRosterMenu(QWidget* cell, const std::vector<DropdownItem>& items, const QString& disabledValue = {});

// A day of a practitioner without action: a tap or a right click offers "Add_to_plan".
class EmptyCalendarSlot : public QFrame {
    Q_OBJECT
public:
    EmptyCalendarSlot(DateTime day, QPointer<NurseDutyRosterProvider> roster, QWidget* parent = nullptr);
    const DateTime& day() const { return day_; }

    std::vector<DropdownItem> menuItems() const;
    void openMenu();
    QMenu* menu() const { return menu_; }
    // What a menu choice does: the add-shift form on the cell's day; a save reloads the roster.
    QCoro::Task<void> choose(QString value);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    DateTime day_;
    QPointer<NurseDutyRosterProvider> roster_;
    QPointer<QMenu> menu_;
};

// One shift: picture, practitioner and department, and the chip of its hours with the total as
// its tooltip. A tap or a right click opens its menu; a delete covers the cell while it runs.
class DutyCalendarSlot : public QFrame {
    Q_OBJECT
public:
    DutyCalendarSlot(DutyRoster shift, QPointer<NurseDutyRosterProvider> roster, QWidget* parent = nullptr);
    const DutyRoster& shift() const { return shift_; }
    QLabel* chip() const { return chip_; }
    bool busy() const { return busy_; }

    std::vector<DropdownItem> menuItems() const;
    void openMenu();
    QMenu* menu() const { return menu_; }
    QCoro::Task<void> choose(QString value);
    // Asks a reason, then deletes the shift; a failure shows the server's message.
    QCoro::Task<void> deleteShift();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setBusy(bool busy);

    DutyRoster shift_;
    QPointer<NurseDutyRosterProvider> roster_;
    QLabel* chip_ = nullptr;
    QWidget* cover_ = nullptr;
    bool busy_ = false;
    QPointer<QMenu> menu_;
};

class DutyRosterScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 120;
    static constexpr int kColumnWidth = 150;

    explicit DutyRosterScreen(QWidget* parent = nullptr);

    NurseDutyRosterProvider& provider() { return provider_; }
    AppAutoCompleteAsync* practitionerSearch() const { return practitioner_; }
    AppDropdown* departmentDropdown() const { return department_; }
    AppSimpleCalendar* periodChooser() const { return period_; }
    // The calendar while it is shown, else null.
    CalendarLayout* calendar() const { return calendar_; }
    QLabel* statusLabel() const { return status_; }

    QCoro::Task<void> addShift();
    void openShiftList();

private:
    QWidget* buildToolbar(QWidget* parent);
    void render();
    void renderCalendar();

    NurseDutyRosterProvider provider_;
    AppAutoCompleteAsync* practitioner_ = nullptr;
    AppDropdown* department_ = nullptr;
    AppSimpleCalendar* period_ = nullptr;
    CalendarLayout* calendar_ = nullptr;
    QLabel* status_ = nullptr;
    std::uint64_t shownGeneration_ = 0;
};

} // namespace his
