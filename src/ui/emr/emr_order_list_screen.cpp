/*
 * Builds the doctor's work list and keeps its tabs on one day range. The calendar writes the range
 * into dates_, whose changed signal runs render, and render passes the range on to the tabs. A
 * replaced set of handed-over patients takes the same path. An event filter on the tab widget and
 * its bar blocks tab changes by wheel and keyboard. The registration function at the end supplies
 * placeholder dialogs for names that have none yet.
 */
#include "ui/emr/emr_order_list_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/lookup/work_list_tabs.h"
#include "core/store/translator.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/screen_ports.h"
#include "ui/common/stand_in_dialog.h"
#include "ui/emr/episodes_tab.h"
#include "ui/emr/ipd_patients_tab.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The stand-in's subject: its name and the id of the record handed over under `key`.
StandInSubject subjectOf(const char* name, const Json& arguments, const char* key) {
    // Arguments that are no object, or lack the key, give a null record. With key "appointment",
    // {"appointment": {"id": "a1"}} yields the id a1, while a missing or non-string id yields the
    // text "null".
    const Json record = arguments.is_object() && arguments.contains(key) ? arguments[key] : Json();
    const auto id = record.is_object() ? record.find("id") : record.end();
    StandInSubject subject;
    subject.name = QString::fromLatin1(name);
    // For a record that is no object, id was set to record.end(), so the first test fails and the
    // iterator is never dereferenced.
    subject.arguments << standInLine(key, id != record.end() && id->is_string() ? id->get<std::string>() : "null");
    return subject;
}

// The booking drawer of a hand-over and the request's confirmation drawer: dismissed by a tap
// outside; they book nothing, so they answer nothing.
QCoro::Task<std::optional<Json>> showDrawerStandIn(QWidget* parent, StandInSubject subject) {
    // The subject is taken by value because the coroutine may outlive the caller's arguments. The
    // empty answer is returned once the drawer's task completes.
    co_await showStandInDrawer(parent, std::move(subject), DrawerSurface::wideOnLargeWindows(), true);
    co_return std::nullopt;
}

// A wheel over the tab bar or a control-key shortcut of the tab widget.
bool changesTab(bool onTabBar, const QEvent* event) {
    // A wheel over a page is left alone so that its content can still scroll.
    if (event->type() == QEvent::Wheel) return onTabBar;
    // ShortcutOverride precedes the key press, so both have to be recognised for a key to be
    // stopped.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::ControlModifier)) return false;
    // Ctrl+Shift+Tab arrives as Backtab. Plain Tab has already been let through by the modifier
    // test, so moving the focus still works.
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
    }
}

} // namespace HIS_LOCAL
} // namespace

// ---- The screen.

EmrOrderListScreen::EmrOrderListScreen(AppProvider& app, QWidget* parent)
    : QWidget(parent), app_(app), handOver_(app, this) {
    setObjectName(QStringLiteral("emrOrderListScreen"));
    auto* column = new QVBoxLayout(this);
    const auto& t = theme::current();
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.md);
    // Both builders append to the same column, so this order puts the calendar above the tabs. The
    // connections follow because render uses the tab pointers without a null check.
    buildTopBar();
    buildTabs();
    connect(&dates_, &EmrOrderListProvider::changed, this, &EmrOrderListScreen::render);
    // The work list is rebuilt when the chosen patients are replaced: the outpatient tab searches again.
    connect(&handOver_, &WorkListHandOver::patientsReplaced, this, &EmrOrderListScreen::render);
}

bool EmrOrderListScreen::eventFilter(QObject* watched, QEvent* event) {
    // Tabs change only by tapping their labels.
    if (HIS_LOCAL::changesTab(watched == tabs_->tabBar(), event)) {
        // Accepting a ShortcutOverride tells Qt that the key is taken, and returning true keeps
        // the event from the watched widget.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EmrOrderListScreen::buildTopBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("emrOrderListTopBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // A new choice goes to dates_ alone; the tabs hear of it through the changed signal.
    calendar_ = new AppSimpleCalendar(dates_.from(), std::nullopt,
                                      [this](const DateTime& start, const DateTime& end) { dates_.onChangeDate(start, end); },
                                      bar);
    calendar_->setObjectName(QStringLiteral("emrOrderListCalendar"));
    row->addWidget(calendar_);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

void EmrOrderListScreen::buildTabs() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("emrOrderListTabs"));
    // Without focus the bar gets no arrow keys, which would otherwise switch tabs.
    tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
    // Both objects need the filter: wheel events matter on the bar, while key presses that a page
    // leaves unhandled travel up to the tab widget.
    tabs_->installEventFilter(this);
    tabs_->tabBar()->installEventFilter(this);
    const std::string range = dates_.dateRange();
    outpatient_ = new OpdAppointmentsTab(app_, range, tabs_);
    inpatients_ = makeIpdPatientsTab(app_, range, tabs_);
    episodes_ = makeEpisodesTab(app_, range, tabs_);
    // This tab is given the holder itself rather than a copy of the range, so render asks it to
    // reload instead of passing a range.
    referrals_ = makeReferralsTab(dates_, tabs_);
    requests_ = new AppointmentRequestsTab(range, tabs_);
    myOrders_ = new MyOrdersTab(app_, range, tabs_);
    tabs_->addTab(outpatient_, translate("OPD_appointments"));
    tabs_->addTab(inpatients_, translate("IPD_patients"));
    tabs_->addTab(episodes_, translate("Episodes"));
    tabs_->addTab(referrals_, translate("Referrals"));
    tabs_->addTab(requests_, translate("Appointment_requests"));
    tabs_->addTab(myOrders_, translate("My_orders"));
    static_cast<QVBoxLayout*>(layout())->addWidget(tabs_, 1);
}

// Also runs when the patients were replaced and the range is the same, so the tabs may be handed a
// range they already have.
void EmrOrderListScreen::render() {
    const std::string& range = dates_.dateRange();
    outpatient_->setDateRange(range);
    inpatients_->setDateRange(range);
    episodes_->setDateRange(range);
    requests_->setDateRange(range);
    myOrders_->setDateRange(range);
    // The referrals follow the list's holder.
    referrals_->reload();
}

void registerWorkListDialogStandIns(DialogRegistry& dialogs) {
    registerOpdToolStandIns(dialogs);
    // A stand-in answers nothing, so it opens by name whatever the drawer's answer.
    const std::pair<DialogName, const char*> drawers[] = {{appointment_dialogs::kConfirmRequest.dialogName(), "appointment"}};
    for (const auto& [name, key] : drawers) {
        // A name that is already registered keeps its dialog, so an area that registers before
        // this call takes precedence.
        if (dialogs.has(name)) continue;
        // The lambda outlives the local array, so it holds its own copy of the name; the key may
        // stay a pointer because it refers to a string literal.
        dialogs.add(name, [name = name, key = key](QWidget* parent, const Json& arguments) {
            return HIS_LOCAL::showDrawerStandIn(parent, HIS_LOCAL::subjectOf(name.text(), arguments, key));
        });
    }
}

} // namespace his

#include "moc_emr_order_list_screen.cpp"
