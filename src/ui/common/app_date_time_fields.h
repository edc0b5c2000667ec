#pragma once

// The fields of values with a time of day: the date-time field over the plain date and time
// choosers, the date-time field over the wheel dialog, the time field and the list of times.

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include <QCoroTask>

#include "core/base/date_time.h"
#include "ui/common/date_field_parts.h"
#include "ui/common/form_scope.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace his {

// Asks a date (2000-01-01 .. 2100-01-01), then a time; shows "yyyy-MM-dd HH:mm". Cancelling
// either chooser changes nothing.
class AppDateTimePicker : public DateValueField {
    Q_OBJECT
public:
    struct Options {
        QString label;
        std::optional<DateTime> selectedDate;
        bool required = false;
        int labelGap = 0;
        std::function<void(std::optional<DateTime>)> onChange;
    };
    explicit AppDateTimePicker(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);

    void setSelectedDate(std::optional<DateTime> date);
    const std::optional<DateTime>& selectedDate() const { return options_.selectedDate; }
    QCoro::Task<void> open();

    void reset() override { setSelectedDate(options_.selectedDate); }

private:
    Options options_;
};

// Asks date and time at once in the wheel dialog; shows "yyyy-MM-dd HH:mm". A new value is
// reported to the minute; Cancel, a dismissal or Ok on the unchanged value keep the field.
class AppFullDatePicker : public DateValueField {
    Q_OBJECT
public:
    struct Options {
        QString label;
        std::optional<theme::TextStyle> labelTextStyle;
        std::optional<DateTime> selectedDate;
        bool required = false;
        std::optional<QColor> txtColor;
        QString labelHint;
        bool enabled = true;
        int labelGap = 0;
        double fontSize = 12;
        std::function<void(std::optional<DateTime>)> onChange;
    };
    explicit AppFullDatePicker(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);

    void setSelectedDate(std::optional<DateTime> date);
    const std::optional<DateTime>& selectedDate() const { return options_.selectedDate; }
    QCoro::Task<void> open();

    void reset() override { setSelectedDate(options_.selectedDate); }

private:
    Options options_;
};

// Asks a time of day; shows "HH:mm". The chosen time replaces the time of day of the value (of
// today when there was none); cancelling clears the field.
class AppTimePicker : public DateValueField {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> label;  // none: an empty label row; empty text: no label row
        std::optional<theme::TextStyle> labelTextStyle;
        std::optional<DateTime> selectedTime;
        bool required = false;
        QString labelHint;
        bool enabled = true;
        int labelGap = 8;
        double fontSize = 12;
        std::function<void(std::optional<DateTime>)> onChange;
    };
    explicit AppTimePicker(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);

    void setSelectedTime(std::optional<DateTime> time);
    const std::optional<DateTime>& selectedTime() const { return options_.selectedTime; }
    QCoro::Task<void> open();

    void reset() override { setSelectedTime(options_.selectedTime); }

private:
    Options options_;
};

// Several times of day as removable chips, in the order chosen (duplicates kept); a press on the
// field asks one more time, a chip's remove icon takes it out. Each change reports the whole list.
class AppChooseMultipleTime : public QWidget, public IFormInput {
    Q_OBJECT
public:
    struct Options {
        QString label;
        bool required = false;
        std::vector<DateTime> selectedTimes;  // read once, when the field is made
        std::function<void(const std::vector<DateTime>&)> onChange;
    };
    explicit AppChooseMultipleTime(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);

    const std::vector<DateTime>& times() const { return times_; }
    // The "+n" counter text, empty with three times or fewer.
    QString counterText() const;
    QList<QWidget*> chips() const;
    QLabel* placeholder() const { return placeholder_; }
    QCoro::Task<void> addTime();
    void removeTime(const DateTime& time);

    std::optional<QString> validate() override { return std::nullopt; }
    QWidget* formWidget() override { return this; }
    void focusInput() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void render();
    void report();

    Options options_;
    std::vector<DateTime> times_;
    QWidget* box_;
    QWidget* strip_;
    QHBoxLayout* stripLayout_;
    QLabel* placeholder_ = nullptr;
    QLabel* counter_;
};

} // namespace his
