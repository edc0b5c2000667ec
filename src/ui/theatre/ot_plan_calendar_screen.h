#pragma once

// The theatre plan calendar ("/ot-plan-calendar"): the range chooser and the view switch over
// either the list of the range's surgeries or the calendar of one column per theatre. Free cells
// are painted by the calendar's grid and hit-tested; a queued surgery carried by the page is
// planned from one. Surgery blocks are views with a hover card; a planned one is edited or
// viewed from its menu.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "core/store/app_enums.h"
#include "core/theatre/ot_plan_calendar_provider.h"

class QLabel;
class QPainter;
class QStackedWidget;

namespace his {

class AppHover;
class AppNotfound;
class AppOutlinedButton;
class AppSimpleCalendar;
class AppTable;
class CalendarLayout;
struct CalendarConfig;

// Paints the free cells that cross the exposed part of a calendar grid (in the grid's pixels): a
// light fill each, and the line along the lower edge where a cell has one.
void paintOtEmptyCells(QPainter& painter, const QRect& exposed, const CalendarConfig& config,
                       const std::vector<OtEmptyCell>& cells, const OtCalendarRows& rows, std::size_t theatreCount);

// The hover card of a block: fourteen "label : value" lines, read from the surgery when shown.
class SurgeryHover : public QWidget {
    Q_OBJECT
public:
    explicit SurgeryHover(std::shared_ptr<Surgery> surgery, QWidget* parent = nullptr);
    // The lines as the surgery stands now.
    QStringList lines() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<Surgery> surgery_;
    QLabel* text_;
};

// A surgery on the calendar: filled in its status colour, one line (the surgeon, the planned
// hours) and a stripe in its priority's colour; the card shows while the pointer rests on it.
class OtCalendarSlot : public QWidget {
    Q_OBJECT
public:
    using OnTap = std::function<void(OtCalendarSlot* slot)>;
    OtCalendarSlot(std::shared_ptr<Surgery> surgery, int minutes, OnTap onTap, QWidget* parent = nullptr);

    const std::shared_ptr<Surgery>& surgery() const { return surgery_; }
    int minutes() const { return minutes_; }
    AppHover* hover() const { return hover_; }
    // No fill when the status has no colour.
    std::optional<QColor> fillColor() const;
    std::optional<QColor> stripeColor() const;
    QString lineText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<Surgery> surgery_;
    int minutes_;
    OnTap onTap_;
    AppHover* hover_ = nullptr;
};

// A bar at least 40 high: the left part at its start, the right part after a thin line at its end.
class SubHeader2 : public QWidget {
    Q_OBJECT
public:
    SubHeader2(QWidget* left, QWidget* right, QWidget* parent = nullptr);
};

// The list view: the range's surgeries in a grid of ten rows a page.
class OtPlanSurgeryList : public QWidget {
    Q_OBJECT
public:
    OtPlanSurgeryList(OTPlanCalendarProvider& provider, QWidget* parent = nullptr);
    ~OtPlanSurgeryList() override;
    AppTable* table() const { return table_; }
    void render();

private:
    OTPlanCalendarProvider& provider_;
    AppTable* table_ = nullptr;
};

class OTPlanCalendarScreen : public QWidget {
    Q_OBJECT
public:
    using SurgeryPtr = OTPlanCalendarProvider::SurgeryPtr;
    static constexpr int kRowHeight = 160;
    // The calendar's box: the window's height less this.
    static constexpr int kCalendarMargin = 200;
    static constexpr int kListMargin = 300;

    explicit OTPlanCalendarScreen(std::optional<std::string> surgeryId, QWidget* parent = nullptr);
    ~OTPlanCalendarScreen() override;

    OTPlanCalendarProvider& provider() { return provider_; }
    AppSimpleCalendar* rangeChooser() const { return range_; }
    AppOutlinedButton* viewSwitch() const { return switch_; }
    QStackedWidget* pages() const { return pages_; }
    OtPlanSurgeryList* list() const { return list_; }
    // The calendar while theatres are loaded, else null.
    CalendarLayout* calendar() const { return calendar_; }
    AppNotfound* notFound() const { return notFound_; }
    // Where a free cell lies on the calendar's grid.
    QRect cellRect(const OtEmptyCell& cell) const;

    // The menu of the free cell under a point of the grid: "Add_to_schedule" while a queued
    // surgery is carried, else no entries.
    void pressGrid(QPoint at);
    QCoro::Task<void> planFromCell(OtEmptyCell cell);
    // A planned block offers "Edit" and "View"; any other does nothing.
    void tapBlock(OtCalendarSlot* slot);
    QCoro::Task<void> openPlan(SurgeryPtr surgery, DialogType mode, bool reload);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderCalendar();
    void applyHeights();
    void paintCells(QPainter& painter, const QRect& exposed, const CalendarConfig& config) const;

    OTPlanCalendarProvider provider_;
    AppSimpleCalendar* range_ = nullptr;
    AppOutlinedButton* switch_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    OtPlanSurgeryList* list_ = nullptr;
    QWidget* calendarHost_ = nullptr;
    CalendarLayout* calendar_ = nullptr;
    AppNotfound* notFound_ = nullptr;
    int builtSlots_ = -1;
};

} // namespace his
