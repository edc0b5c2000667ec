#pragma once

// The wheel date-time dialog: month, day, year, hour and minute chosen in five scrolling columns
// under a header that spells out the value; Cancel and Ok pill buttons.

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include "core/base/date_time.h"

class QLabel;
class QListWidget;

namespace his {

// The pill button of the wheel dialog: the label inside a one-pixel border of radius 20.
class WheelPillButton : public QAbstractButton {
    Q_OBJECT
public:
    WheelPillButton(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A value column: its title over a list 120 high, one entry per item, the chosen one drawn full
// and the others at 38 %. A tap on entry i, or Down and Up while the list has the focus, choose
// an entry index; Down and Up pass the neighbour of the chosen entry without bounds (-1 or the
// number of entries at the ends), or go to onKeyStep when it is given.
class ListCol : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;  // translation key
        QStringList items;
        int selected = 0;  // the chosen value
        int offset = 0;    // the value of the first entry
        QString padText;   // pads each entry on the left to two characters; none when empty
        int width = 50;
        std::function<void(int index)> onSelect;
        std::function<void(int step)> onKeyStep;
    };
    explicit ListCol(Options options, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    void setSelected(int selected);
    int selected() const { return options_.selected; }
    QListWidget* list() const { return list_; }
    // The entry's text as shown.
    QString entryText(int index) const;
    // The index of the chosen entry, -1 when no entry stands for the chosen value.
    int chosenIndex() const;
    void scrollToChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintEntries();

    Options options_;
    QListWidget* list_;
};

// The state of the wheel dialog: the chosen value, the language of the header and the current
// column (month 0, day 1, year 2, hour 3, minute 4). Every choice rebuilds the value from year,
// month, day, hour and minute (seconds 0); steps past a column's ends carry over as the
// calendar does, and a month or year that lacks the chosen day holds it to the month's last day.
class AppFullCalendarDialogProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstYear = 1900;
    static constexpr int kYearCount = 200;
    enum Column { MonthColumn = 0, DayColumn, YearColumn, HourColumn, MinuteColumn };

    explicit AppFullCalendarDialogProvider(std::optional<DateTime> initialDate, QObject* parent = nullptr);

    const DateTime& chosen() const { return chosen_; }
    QString language() const { return language_; }
    int focusIndex() const { return focus_; }
    // Whether a column has been given the focus (at opening the month column is current without it).
    bool focusGiven() const { return focusGiven_; }
    // The header text.
    QString value() const;
    // 1 .. the number of days of the chosen month.
    std::vector<int> days() const;

    void selectMonth(int index);
    void selectDay(int index);
    void selectYear(int year);
    void selectHour(int hour);
    void selectMinute(int minute);
    void requestFocus(int column);
    void nextFocus();
    void previousFocus();

signals:
    void changed();

private:
    void choose(std::optional<DateTime> value, int column);

    DateTime chosen_;
    QString language_;
    int focus_ = MonthColumn;
    bool focusGiven_ = false;
};

// The dialog's content over its state holder; Ok reports the chosen value, Cancel nothing.
class AppFullCalendarDialog : public QWidget {
    Q_OBJECT
public:
    AppFullCalendarDialog(std::optional<DateTime> initialDate,
                          std::function<void(std::optional<DateTime>)> onSelect, QWidget* parent = nullptr);

    AppFullCalendarDialogProvider& provider() { return provider_; }
    ListCol* column(int index) const { return columns_[index]; }
    QString headerText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    bool handleKey(int key);
    void render();
    void fitHeader();
    void confirm();

    AppFullCalendarDialogProvider provider_;
    std::function<void(std::optional<DateTime>)> onSelect_;
    QLabel* header_;
    ListCol* columns_[5] = {};
    int renderedFocus_ = -1;
};

// Opens the wheel dialog (closed also by a press outside) on initialDate, or now: the chosen
// date-time, or nothing after Cancel or a dismissal.
QCoro::Task<std::optional<DateTime>> showHisAppDatePicker(QWidget* parent, std::optional<DateTime> initialDate);

} // namespace his
