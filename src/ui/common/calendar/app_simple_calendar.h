#pragma once

// The period chooser of list screens and dashboards: "today", the previous arrow, the period's
// label (which opens the menu of period kinds) and the next arrow. Each new period is reported
// as its first and last day.

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include <QCoroTask>

#include "core/app/calendar/period_chooser_model.h"

class QMenu;
class QToolButton;

namespace his {

class AppIconButton;
class AppTextButton;

class AppSimpleCalendar : public QWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(const DateTime& start, const DateTime& end)>;

    AppSimpleCalendar(DateTime date, std::optional<std::vector<CalendarOption>> options, OnChange onChange,
                      QWidget* parent = nullptr);

    // The screen's rebuild with its date and options; follows them without reporting.
    void sync(DateTime date, std::optional<std::vector<CalendarOption>> options = std::nullopt);

    const PeriodChooserState& state() const { return state_; }
    QString labelText() const;
    QMenu* menu() const { return menu_; }
    // The menu's row texts, in order.
    QStringList menuTexts() const;

    void stepBack();
    void stepForward();
    void showToday();
    // What a menu row does; the free range and the single day wait for their dialogs.
    QCoro::Task<void> chooseOption(CalendarOption option);

private:
    void report(const std::optional<CalendarPeriod>& period);
    void render();

    PeriodChooserState state_;
    OnChange onChange_;
    std::vector<CalendarOption> menuOptions_;
    AppTextButton* today_;
    AppIconButton* previous_;
    QToolButton* face_;
    QMenu* menu_;
    AppIconButton* next_;
};

} // namespace his
