/*
 * Shows one period held by a PeriodChooserState and turns presses on the buttons and menu rows
 * into changes of it. A press asks state_ for a new period; report() then redraws from state_ and
 * hands the start and end to the screen's callback. sync() runs the other way, from the screen
 * into state_, and redraws without calling back, so a screen can call it from its own rebuild
 * without a loop. Two menu choices first wait for a dialog, and the widget may be gone when they
 * resume.
 */
#include "ui/common/calendar/app_simple_calendar.h"

#include <algorithm>

#include <QBoxLayout>
#include <QFontMetrics>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_glyph.h"
#include "ui/common/calendar/range_date_picker.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The translation with its first letter upper-cased and the rest lower-cased.
QString optionText(CalendarOption option) {
    const QString text = translate(calendarOptionKey(option));
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

// Its rows and colours are the stylesheet's (by its object name, "periodMenu").
void styleOptionMenu(QMenu* menu) {
    const auto& t = theme::current();
    menu->setFont(theme::fontFor(t, t.bodyMedium));
}

} // namespace HIS_LOCAL
} // namespace

AppSimpleCalendar::AppSimpleCalendar(DateTime date, std::optional<std::vector<CalendarOption>> options,
                                     OnChange onChange, QWidget* parent)
    : QWidget(parent), state_(date, std::move(options)), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("appSimpleCalendar"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.xs);
    today_ = new AppTextButton(translate("today"), [this] { showToday(); }, this);
    today_->setObjectName(QStringLiteral("periodToday"));
    row->addWidget(today_);
    previous_ = new AppIconButton(Glyph::chevronLeft, [this] { stepBack(); }, this);
    previous_->setObjectName(QStringLiteral("periodPrevious"));
    row->addWidget(previous_);
    face_ = new QToolButton(this);
    face_->setObjectName(QStringLiteral("periodLabel"));
    face_->setPopupMode(QToolButton::InstantPopup);
    face_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    face_->setAutoRaise(true);
    face_->setFont(theme::fontFor(t, t.bodySmall));
    menu_ = new QMenu(face_);
    menu_->setObjectName(QStringLiteral("periodMenu"));
    HIS_LOCAL::styleOptionMenu(menu_);
    face_->setMenu(menu_);
    row->addWidget(face_);
    next_ = new AppIconButton(Glyph::chevronRight, [this] { stepForward(); }, this);
    next_->setObjectName(QStringLiteral("periodNext"));
    row->addWidget(next_);
    // Comes last because it writes to the label, both arrows and the menu. menuOptions_ is still
    // empty here, so the state's options fill the menu on this first call.
    render();
}

QString AppSimpleCalendar::labelText() const { return QString::fromStdString(state_.label()); }

QStringList AppSimpleCalendar::menuTexts() const {
    QStringList texts;
    for (QAction* action : menu_->actions()) texts << action->text();
    return texts;
}

void AppSimpleCalendar::sync(DateTime date, std::optional<std::vector<CalendarOption>> options) {
    state_.sync(date, std::move(options));
    render();
}

void AppSimpleCalendar::report(const std::optional<CalendarPeriod>& period) {
    // Drawn even without a period: Qt has already toggled the check mark of a clicked row, and
    // render() sets it again from the state.
    render();
    if (period && onChange_) onChange_(period->start, period->end);
}

void AppSimpleCalendar::stepBack() {
    // Tested here as well as on the button, since code can call this method while the arrow is
    // disabled.
    if (state_.arrowsEnabled()) report(state_.step(false));
}

void AppSimpleCalendar::stepForward() {
    if (state_.arrowsEnabled()) report(state_.step(true));
}

void AppSimpleCalendar::showToday() { report(state_.today()); }

QCoro::Task<void> AppSimpleCalendar::chooseOption(CalendarOption option) {
    // The event loop runs while a dialog is awaited, so this widget can be deleted meanwhile. The
    // guard is then null, and no member may be touched before it is tested.
    QPointer<AppSimpleCalendar> self(this);
    if (option == CalendarOption::custom) {
        const std::optional<CalendarPeriod> range = co_await showRangeDatePicker(this);
        if (!self) co_return;
        report(state_.chooseCustom(range));
        co_return;
    }
    if (option == CalendarOption::customDay) {
        const std::optional<DateTime> day = co_await showCustomDatePicker(this, state_.referenceDate());
        if (!self) co_return;
        report(state_.chooseCustomDay(day));
        co_return;
    }
    report(state_.choose(option));
}

void AppSimpleCalendar::render() {
    face_->setText(labelText());
    const bool arrows = state_.arrowsEnabled();
    previous_->setEnabled(arrows);
    next_->setEnabled(arrows);
    // The rows are made again only for other options: a row may be reporting its own choice.
    if (menuOptions_ != state_.options()) {
        menuOptions_ = state_.options();
        menu_->clear();
        for (CalendarOption option : menuOptions_) {
            QAction* action = menu_->addAction(HIS_LOCAL::optionText(option));
            action->setCheckable(true);
            // The option is captured by value, as the loop variable is gone when the row is
            // pressed.
            connect(action, &QAction::triggered, this, [this, option] { chooseOption(option); });
        }
    }
    // Row i stands for menuOptions_[i], because the rows are added in that order after a clear. A
    // row added to the menu elsewhere would break this index.
    const auto actions = menu_->actions();
    for (int i = 0; i < actions.size(); ++i) actions[i]->setChecked(menuOptions_[i] == state_.selected());
}

} // namespace his

#include "moc_app_simple_calendar.cpp"
