#pragma once

// The date field and its month-grid dialog, with the month picker the grid's title opens.

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include <QCoroTask>

#include "core/base/date_time.h"
#include "ui/common/date_field_parts.h"
#include "ui/common/form_scope.h"

class QGridLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace his {

class AppIconButton;
class AppTextButton;

// One cell of a date or month grid: a round (day) or rounded (month) highlight when chosen.
class DateGridCell : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int value READ value)
    Q_PROPERTY(bool chosen READ chosen)
public:
    DateGridCell(const QString& text, int value, bool chosen, bool round, QWidget* parent = nullptr);
    int value() const { return value_; }
    bool chosen() const { return chosen_; }
    QColor fillColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int value_;
    bool chosen_;
    bool round_;
};

// The month grid: title "<month> /<year>" (opens the month picker), month arrows, the weekday
// row from Monday and the day cells. A tap on day d reports that date at midnight.
class CustomDatePickerDialog : public QWidget {
    Q_OBJECT
public:
    CustomDatePickerDialog(const DateTime& initialDate, std::function<void(const DateTime&)> onSelect,
                           QWidget* parent = nullptr);

    const DateTime& shownDate() const { return shownDate_; }
    // Empty texts for the weekdays before the 1st, then "1" .. the month's last day.
    const QStringList& dayCells() const { return dayCells_; }
    QString titleText() const;
    QStringList weekdayLabels() const;

    void incrementMonth();
    void decrementMonth();
    void selectDay(int day);
    // Opens the month picker over this dialog; its choice becomes the shown date.
    QCoro::Task<void> chooseMonth();

    static QStringList generateDays(const DateTime& shown);

private:
    void moveMonth(int step);
    void render();

    DateTime shownDate_;
    std::function<void(const DateTime&)> onSelect_;
    QString language_;
    QStringList dayCells_;
    AppTextButton* title_;
    QWidget* weekdayRow_;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
};

namespace date_picker_detail {

// A year with a menu of years (next year first, then this year and the 119 before it), year
// arrows and the twelve months; a tap on month m reports (shown year, m, 1).
class MonthPickerDialog : public QWidget {
    Q_OBJECT
public:
    MonthPickerDialog(const DateTime& initialDate, std::function<void(const DateTime&)> onSelect,
                      QWidget* parent = nullptr);
    const DateTime& shownDate() const { return shownDate_; }
    const std::vector<int>& years() const { return years_; }
    QMenu* yearMenu() const { return menu_; }
    void setYear(int year);
    void selectMonth(int month);

private:
    void render();

    DateTime shownDate_;
    std::function<void(const DateTime&)> onSelect_;
    std::vector<int> years_;
    QToolButton* yearFace_;
    QMenu* menu_;
    std::vector<DateGridCell*> cells_;
    QGridLayout* grid_;
};

} // namespace date_picker_detail

// The month grid in a modal dialog closed by a press outside: the tapped date, or nothing.
QCoro::Task<std::optional<DateTime>> showCustomDatePicker(QWidget* parent, DateTime initialDate);

// The date field: an optional label row and the box with the date as "yyyy-MM-dd". A tap opens
// the month grid; a new date is reported and shown, a dismissal reports nothing-chosen and
// empties the box, the date already held changes nothing.
class AppDatePicker : public DateValueField {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString hintText;
        std::optional<theme::TextStyle> labelTextStyle;
        std::optional<DateTime> selectedDate;
        bool required = false;
        int labelGap = 8;
        std::optional<QColor> txtColor;
        QString labelHint;
        bool enabled = true;
        double fontSize = 12;
        QMargins padding{10, 7, 10, 8};
        std::function<void(std::optional<DateTime>)> onChange;
    };
    explicit AppDatePicker(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);

    // The caller's rebuild with a new value: the box shows it, nothing is reported.
    void setSelectedDate(std::optional<DateTime> date);
    const std::optional<DateTime>& selectedDate() const { return options_.selectedDate; }
    QCoro::Task<void> open();

    void reset() override { setSelectedDate(options_.selectedDate); }

private:
    Options options_;
};

} // namespace his
