#pragma once

// The day strip: a month button, the previous arrow, seven days side by side and the next arrow.
// Every choice is reported at once; the screen keeps the date and hands it back with sync().

#include <array>
#include <functional>

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "core/app/calendar/day_strip_model.h"

class QHBoxLayout;

namespace his {

class AppIconButton;

// A day of the strip: "dd" over the weekday; "chosen" while it is the screen's date.
class StripDayCell : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool chosen READ chosen)
public:
    StripDayCell(const DateTime& day, bool chosen, QWidget* parent);
    const DateTime& day() const { return day_; }
    bool chosen() const { return chosen_; }
    QString dayText() const;
    QString weekdayText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DateTime day_;
    bool chosen_;
};

// The floating grid of twelve months; "value" of a cell is its month.
class StripMonthGrid : public QFrame {
    Q_OBJECT
public:
    StripMonthGrid(int selectedMonth, std::function<void(int)> onChoose, QWidget* window);
};

class AppLinearCalendar : public QWidget {
    Q_OBJECT
public:
    AppLinearCalendar(DateTime date, std::function<void(const DateTime&)> onChange, QWidget* parent = nullptr);
    ~AppLinearCalendar() override;

    // The screen's rebuild: the highlight and the month button follow its date; the seven days
    // follow only the strip's own steps.
    void sync(DateTime date);

    const DayStripState& state() const { return state_; }
    std::array<StripDayCell*, DayStripState::kDays> dayCells() const { return cells_; }
    QString monthText() const;
    StripMonthGrid* monthGrid() const { return grid_; }
    bool monthGridOpen() const { return grid_ != nullptr; }

    void onTapRight();
    void onTapLeft();
    // Opens (at the press point, in window coordinates of this widget's point) or closes the grid.
    void onTapMonth(const QPoint& pressAt);
    void onChooseMonth(int month);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void report(const DateTime& date);
    void closeGrid();

    DateTime date_;
    std::function<void(const DateTime&)> onChange_;
    DayStripState state_;
    QWidget* monthButton_;
    AppIconButton* previous_;
    AppIconButton* next_;
    QHBoxLayout* days_;
    std::array<StripDayCell*, DayStripState::kDays> cells_{};
    QPointer<StripMonthGrid> grid_;
};

} // namespace his
