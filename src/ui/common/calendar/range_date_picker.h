#pragma once

// The month panel that chooses one end of a period, and the dialog that shows two of them side
// by side and answers the chosen period.

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include <QCoroTask>

#include "core/app/calendar/date_range_model.h"
#include "core/app/calendar/period_chooser_model.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;

namespace his {

class ModalSurface;

// A day of a month panel, drawn from its marks; "day" is its day of the month.
class DayCardView : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int day READ dayOfMonth)
public:
    DayCardView(DayCard card, QWidget* parent);
    const DayCard& card() const { return card_; }
    int dayOfMonth() const { return card_.day.day(); }
    QColor fillColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DayCard card_;
};

// A month chip of a month panel.
class MonthCardView : public QAbstractButton {
    Q_OBJECT
public:
    MonthCardView(MonthCard card, QWidget* parent);
    const MonthCard& card() const { return card_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MonthCard card_;
};

// Weekday initials, the day grid of the selected month and seven month chips. `date` is the end
// this panel chooses, `otherDate` the other end; each tapped day (at 00:00) goes to onSelect.
class AppCalendarDialog : public QWidget {
    Q_OBJECT
public:
    AppCalendarDialog(DateTime date, DateTime otherDate, bool isStart, std::function<void(const DateTime&)> onSelect,
                      QWidget* parent = nullptr);

    // The dialog's redraw with the range as it now is; the panel's own month and day are kept.
    void setRange(const DateTime& date, const DateTime& otherDate);
    AppCalendarProvider& provider() { return provider_; }
    const std::vector<DayCardView*>& dayViews() const { return dayViews_; }
    DayCardView* dayView(int dayOfMonth) const;
    const std::vector<MonthCardView*>& monthViews() const { return monthViews_; }

private:
    void render();

    DateTime date_;
    DateTime otherDate_;
    bool isStart_;
    AppCalendarProvider provider_;
    QWidget* days_;
    QGridLayout* dayGrid_;
    QWidget* chips_;
    QHBoxLayout* chipRow_;
    std::vector<DayCardView*> dayViews_;
    std::vector<MonthCardView*> monthViews_;
};

namespace range_picker_detail {

// The dialog's content: the two panels, the summary line and "Apply".
class RangeDatePickerContent : public QWidget {
    Q_OBJECT
public:
    RangeDatePickerContent(ModalSurface* surface, QWidget* parent);
    AppDateRangePickerProvider& provider() { return provider_; }
    AppCalendarDialog* startPanel() const { return start_; }
    AppCalendarDialog* endPanel() const { return end_; }
    QString summaryText() const;
    void apply();

private:
    void render();

    ModalSurface* surface_;
    AppDateRangePickerProvider provider_;
    AppCalendarDialog* start_;
    AppCalendarDialog* end_;
    QLabel* summary_;
};

} // namespace range_picker_detail

// Opens the range dialog over the parent's window: the chosen period, or nothing when it was
// closed by a press outside. The start before the end is the only check ("Apply" refuses
// otherwise, with a notice, and the dialog stays).
QCoro::Task<std::optional<CalendarPeriod>> showRangeDatePicker(QWidget* parent);

} // namespace his
