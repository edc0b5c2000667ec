/*
 * Builds the scheduling page and keeps it in step with its provider. The provider holds the period
 * and the chosen layout; a click on the strip or a new period changes it, and render then copies
 * its state back into the period chooser, the stack and the buttons. One index links the view
 * table, the button ids and the pages of the stack. Separately, a change in the application's
 * patient list queues a hand-over, which opens the type dialog and then empties the list.
 */
#include "ui/appointment/appointment_screen.h"

#include <utility>
#include <vector>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/store/translator.h"
#include "ui/appointment/appointment_calendar_layout.h"
#include "ui/appointment/appointment_list_layout.h"
#include "ui/common/app_glyph.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/frame/main_layout.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

namespace palette = theme::appointment;

constexpr int kButtonSize = 30;
constexpr int kIconSize = 20;

// One entry of the view strip: the layout it stands for, its glyph and the object name of its
// button.
struct View {
    EnumAppointmentEnum layout;
    uint icon;
    const char* name;
};

// The order is a contract: an entry's position is also its button id and its page in views_.
// Moving an entry means moving the matching addWidget call in the constructor.
constexpr View kViews[AppointmentScreen::kViewCount] = {
    {EnumAppointmentEnum::calendar, Glyph::calendar, "appointmentViewCalendar"},
    {EnumAppointmentEnum::list, Glyph::patientList, "appointmentViewList"},
    {EnumAppointmentEnum::timeSlots, Glyph::healthAndSafety, "appointmentViewDevices"},
};

// Turns the provider's layout into a position, for example list into 1 and timeSlots into 2. A
// layout missing from the table gives 0, the calendar.
int indexOf(EnumAppointmentEnum layout) {
    for (int i = 0; i < AppointmentScreen::kViewCount; ++i)
        if (kViews[i].layout == layout) return i;
    return 0;
}

// The strip's one-pixel line on its left.
QWidget* stripLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("appointmentViewStripLine"));
    line->setFixedWidth(1);
    // A plain child widget does not paint its background unless asked, so without this the line
    // would stay invisible.
    line->setAutoFillBackground(true);
    theme::follow(line, [line] {
        QPalette colours = line->palette();
        colours.setColor(QPalette::Window, QColor::fromRgba(palette::viewStripBorder));
        line->setPalette(colours);
    });
    return line;
}

} // namespace HIS_LOCAL
} // namespace

// The order matters: buildSubHeader creates the chooser and the buttons, then the stack gets its
// pages, and only then can render run, since it uses all of them without null tests.
AppointmentScreen::AppointmentScreen(AppProvider& app, QWidget* parent) : QWidget(parent), app_(&app) {
    setObjectName(QStringLiteral("appointmentScreen"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, 0, t.space.lg, t.space.md);
    column->setSpacing(0);
    column->addWidget(new SubHeader(buildSubHeader(), this));
    views_ = new QStackedWidget(this);
    views_->setObjectName(QStringLiteral("appointmentViews"));
    // Made once and kept: each keeps its grid, fields and page while another is shown.
    const DateTime start = provider_.startDate();
    // All three views start from this same period, read once from the provider.
    const DateTime end = provider_.endDate();
    calendarView_ = new AppointmentCalendarLayout(&provider_, start, end, views_);
    // The flag is what tells the two lists apart: true for the practitioners, false for the
    // devices. Both share the one provider with the calendar.
    practitionerList_ = new AppointmentListLayout(&provider_, true, start, end, views_);
    deviceList_ = new AppointmentListLayout(&provider_, false, start, end, views_);
    // Pages are numbered in the order they are added, and that order must match kViews.
    views_->addWidget(calendarView_);
    views_->addWidget(practitionerList_);
    views_->addWidget(deviceList_);
    column->addWidget(views_, 1);
    connect(&provider_, &AppointmentProvider::changed, this, &AppointmentScreen::render);
    connect(&app, &AppProvider::changed, this, &AppointmentScreen::onAppChanged);
    // The connection reacts only to later changes, so the first state has to be drawn by hand.
    render();
    // A patient handed over before the screen was made.
    onAppChanged();
}

// Fills calendar_, strip_ and buttons_ as it goes, which render relies on.
QWidget* AppointmentScreen::buildSubHeader() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("appointmentSubHeader"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(theme::current().space.md, theme::current().space.xs, theme::current().space.md,
                             theme::current().space.xs);
    // The chooser's callback is a plain function with no receiver that Qt could disconnect, so it
    // checks for itself that the screen is still alive.
    const QPointer<AppointmentScreen> self(this);
    std::vector<CalendarOption> periods{CalendarOption::day, CalendarOption::week, CalendarOption::month,
                                        CalendarOption::customDay};
    calendar_ = new AppSimpleCalendar(provider_.startDate(), std::move(periods),
                                      [self](const DateTime& start, const DateTime& end) {
                                          if (self) self->provider_.onChangeDate(start, end);
                                      },
                                      row);
    calendar_->setObjectName(QStringLiteral("appointmentPeriod"));
    line->addWidget(calendar_);
    line->addStretch(1);
    auto* strip = new QWidget(row);
    strip->setObjectName(QStringLiteral("appointmentViewStrip"));
    auto* buttons = new QHBoxLayout(strip);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(theme::current().space.xs);
    buttons->addWidget(HIS_LOCAL::stripLine(strip));
    strip_ = new QButtonGroup(this);
    strip_->setExclusive(true);
    for (int i = 0; i < kViewCount; ++i) {
        auto* button = new QToolButton(strip);
        button->setObjectName(QLatin1String(HIS_LOCAL::kViews[i].name));
        button->setCheckable(true);
        button->setFixedSize(HIS_LOCAL::kButtonSize, HIS_LOCAL::kButtonSize);
        button->setIconSize(QSize(HIS_LOCAL::kIconSize, HIS_LOCAL::kIconSize));
        button->setAutoRaise(true);
        // The id is the index into kViews, so the click handler can pass it straight to
        // chooseView.
        strip_->addButton(button, i);
        buttons->addWidget(button);
        buttons_[std::size_t(i)] = button;
    }
    // idClicked comes from clicks and not from setChecked, so render can set the buttons without
    // calling chooseView again.
    connect(strip_, &QButtonGroup::idClicked, this, [self](int id) {
        if (self) self->chooseView(id);
    });
    line->addWidget(strip);
    return row;
}

// An index outside the strip gives null: 0 to 2 return a button, 3 and -1 do not.
QToolButton* AppointmentScreen::viewButton(int index) const {
    return index >= 0 && index < kViewCount ? buttons_[std::size_t(index)] : nullptr;
}

// An index out of range changes nothing. The closing render brings the buttons up to date whether
// or not the provider reports the new layout as a change.
void AppointmentScreen::chooseView(int index) {
    if (index < 0 || index >= kViewCount) return;
    views_->setCurrentIndex(index);
    provider_.onChangeLayout(HIS_LOCAL::kViews[index].layout);
    render();
}

// Reads its state from the provider alone, so it can be called at any time after construction.
void AppointmentScreen::render() {
    calendar_->sync(provider_.startDate());
    const int chosen = HIS_LOCAL::indexOf(provider_.layout());
    if (views_->currentIndex() != chosen) views_->setCurrentIndex(chosen);
    for (int i = 0; i < kViewCount; ++i) {
        QToolButton* button = buttons_[std::size_t(i)];
        const bool filled = i == chosen;
        {
            const QSignalBlocker quiet(button);
            // In an exclusive group Qt ignores unchecking the checked button. Going from view 0 to
            // view 2, the call for button 0 does nothing, and checking button 2 then unchecks it.
            // The blocker keeps each button's own signals quiet meanwhile.
            button->setChecked(filled);
        }
        const QColor ink = QColor::fromRgba(filled ? HIS_LOCAL::palette::onViewChosen : HIS_LOCAL::palette::viewIcon);
        button->setIcon(Glyph::icon(HIS_LOCAL::kViews[i].icon, HIS_LOCAL::kIconSize, ink));
        // Its fill is the stylesheet's, by this property.
        button->setProperty("filled", filled);
        // Qt does not apply property selectors anew when a property changes; taking the style off
        // and putting it back makes the new value show.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

// Patients that arrive while another tab is current stay in the list untouched. posted_ merges
// several changes before the queued call into one, so they open one dialog.
void AppointmentScreen::onAppChanged() {
    if (!app_ || app_->patients().empty() || posted_ || !Ports::tabs().isCurrentTab(kPath)) return;
    posted_ = true;
    // After the current frame.
    QMetaObject::invokeMethod(this, &AppointmentScreen::handOver, Qt::QueuedConnection);
}

void AppointmentScreen::handOver() {
    // Cleared before the tests, or an early return would block every later hand-over.
    posted_ = false;
    // Tested again because the list, the tab or the provider may have changed between the posting
    // and this call.
    if (!app_ || app_->patients().empty() || !Ports::tabs().isCurrentTab(kPath)) return;
    // The patients are copied out first, as the list is emptied below.
    Json patients = Json::array();
    for (const Patient& patient : app_->patients()) patients.push_back(patient.toJson());
    // The dialog decides the kind and opens its drawer; the screen does not wait for it.
    (void)openDialogFrom(this, appointment_dialogs::kChooseType, Json{{"patients", std::move(patients)}});
    // At once, so that the dialog opens once per hand-over.
    if (app_) app_->setPatients({});
}

} // namespace his

#include "moc_appointment_screen.cpp"
