#include "ui/emr/emr_order_list_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_repo.h"
#include "core/base/clock.h"
#include "core/directory/practitioner.h"
#include "core/emr/encounter.h"
#include "core/emr/encounter_repo.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_repo.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/screen_ports.h"
#include "ui/common/stand_in_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

TableColumns numbered(std::vector<AppTableColumnMeta> columns) {
    TableColumns out;
    int number = 0;
    for (auto& c : columns) out.push_back({++number, std::move(c)});
    return out;
}

AppTableColumnMeta rowNumber() {
    AppTableColumnMeta c = readOnlyColumn("", "№", EnumTableColumnType::rowIndex);
    c.width = 50;
    c.disableSearch = true;
    return c;
}

std::string loggedPractitionerId(const AppProvider& app) {
    const auto& practitioner = app.loggedPractitioner();
    return practitioner ? practitioner->id.value_or("") : std::string();
}

// A basic table searching with its own filter, without row actions.
std::shared_ptr<AppTableMeta> listMeta(std::shared_ptr<BaseFilter> filter, TablePageSource fetch,
                                       std::vector<AppTableColumnMeta> columns) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->filter = std::move(filter);
    meta->fetch = std::move(fetch);
    meta->columns = numbered(std::move(columns));
    return meta;
}

// The column showing its codes by their labels: "PAID" as "Paid", "MALE" as "Male".
AppTableColumnMeta labelled(AppTableColumnMeta column, const TextCodeTable& labels = statusMap()) {
    column.labels = labels;
    return column;
}

std::shared_ptr<AppTableMeta> inpatientMeta(const AppProvider& app, const std::string& range) {
    auto filter = std::make_shared<BaseFilter>();
    filter->setFilterAnd("admissionDate", "BET", Json(range));
    filter->setFilterAnd("practitionerId", "EQ", Json(loggedPractitionerId(app)));
    filter->setSort(false, "admissionDate");
    using A = Admission;
    return listMeta(filter, pageSource([](BaseFilter f) { return IpdRepoImpl::instance().searchAdmission(f); }),
                    {rowNumber(), recordColumn<A>("admissionDate", "Admission_date", &A::admissionDate, EnumTableColumnType::datetime),
                     recordColumn<A>("patient/fullName", "Patient", [](const A& a) { return nested(a.patient, &Patient::fullName); }),
                     recordColumn<A>("location/name", "Department", [](const A& a) { return nested(a.location, &Location::name); }),
                     labelled(recordColumn<A>("status", "Status", &A::status))});
}

std::shared_ptr<AppTableMeta> episodesMeta(const AppProvider& app) {
    auto filter = std::make_shared<BaseFilter>();
    filter->setFilterAnd("practitionerId", "EQ", Json(loggedPractitionerId(app)));
    filter->setSort(false, "dateCreated");
    using E = Episode;
    return listMeta(filter, pageSource([](BaseFilter f) { return EncounterRepoImpl::instance().searchEpisode(f); }),
                    {rowNumber(), recordColumn<E>("dateCreated", "Created_date", &E::dateCreated, EnumTableColumnType::datetime),
                     recordColumn<E>("title", "Title", &E::title),
                     recordColumn<E>("patient/fullName", "Patient", [](const E& e) { return nested(e.patient, &Patient::fullName); }),
                     labelled(recordColumn<E>("status", "Status", &E::status))});
}

std::shared_ptr<AppTableMeta> requestsMeta(const std::string& range) {
    auto filter = std::make_shared<BaseFilter>();
    filter->setFilterAnd("status", "EQ", Json("PENDING"));
    filter->setFilterAnd("dateTime", "BET", Json(range));
    using A = Appointment;
    return listMeta(filter,
                    pageSource([](BaseFilter f) { return AppointmentRepoImpl::instance().searchAppointment(f); }),
                    {rowNumber(), recordColumn<A>("dateOrPriority", "Date", &A::dateOrPriority),
                     recordColumn<A>("patient/fullName", "Patient", [](const A& a) { return nested(a.patient, &Patient::fullName); }),
                     recordColumn<A>("externalHospitalId", "From", &A::externalHospitalId),
                     recordColumn<A>("location/name", "To", [](const A& a) { return nested(a.location, &Location::name); }),
                     recordColumn<A>("lastNote/note", "Request_note", [](const A& a) { return nested(a.lastNote, &AppointmentNote::note); }),
                     recordColumn<A>("pracNameSm", "Practitioner", &A::pracNameSm),
                     labelled(recordColumn<A>("status", "Status", &A::status))});
}

Json patientArgument(const Json& arguments) {
    return arguments.is_object() && arguments.contains("patient") ? arguments["patient"] : Json();
}

StandInSubject bookingSubject(const Json& arguments) {
    const Json patient = patientArgument(arguments);
    const auto id = patient.is_object() ? patient.find("id") : patient.end();
    StandInSubject subject;
    subject.name = QString::fromLatin1(WorkListHandOver::kBookingDrawer);
    subject.arguments << standInLine("patient", id != patient.end() && id->is_string() ? id->get<std::string>() : "null");
    return subject;
}

QCoro::Task<std::optional<Json>> showBookingStandIn(QWidget* parent, Json arguments) {
    co_await showStandInDrawer(parent, bookingSubject(arguments), DrawerSurface::wideOnLargeWindows(), true);
    co_return std::nullopt;
}

// A wheel over the tab bar or a control-key shortcut of the tab widget.
bool changesTab(bool onTabBar, const QEvent* event) {
    if (event->type() == QEvent::Wheel) return onTabBar;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::ControlModifier)) return false;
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

// ---- Tabs that search with the day range.

DayRangeTableTab::DayRangeTableTab(std::string dateRange, MetaFor metaFor, QWidget* parent)
    : QWidget(parent), dateRange_(std::move(dateRange)), metaFor_(std::move(metaFor)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Built at its first showing, when the session's practitioner is known.
    stale_ = true;
}

void DayRangeTableTab::setDateRange(std::string dateRange) {
    if (dateRange == dateRange_) return;
    dateRange_ = std::move(dateRange);
    if (isVisible()) buildTable();
    else stale_ = true;
}

void DayRangeTableTab::reload() {
    ++reloadCount_;
    if (isVisible()) buildTable();
    else stale_ = true;
}

void DayRangeTableTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_ || afresh_) buildTable();
}

void DayRangeTableTab::buildTable() {
    stale_ = false;
    ++builds_;
    if (table_) {
        table_->hide();
        table_->deleteLater();
    }
    table_ = new AppTable(metaFor_(dateRange_), {}, this);
    table_->setObjectName(objectName() + QStringLiteral("Table"));
    layout()->addWidget(table_);
}

// ---- The screen.

EmrOrderListScreen::EmrOrderListScreen(AppProvider& app, QWidget* parent)
    : QWidget(parent), app_(app), handOver_(app, this) {
    setObjectName(QStringLiteral("emrOrderListScreen"));
    auto* column = new QVBoxLayout(this);
    const auto& t = theme::current();
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.md);
    buildTopBar();
    buildTabs();
    connect(&dates_, &EmrOrderListProvider::changed, this, &EmrOrderListScreen::render);
    // The work list is rebuilt when the chosen patients are replaced: the outpatient tab searches again.
    connect(&handOver_, &WorkListHandOver::patientsReplaced, this, &EmrOrderListScreen::render);
}

bool EmrOrderListScreen::eventFilter(QObject* watched, QEvent* event) {
    // Tabs change only by tapping their labels.
    if (HIS_LOCAL::changesTab(watched == tabs_->tabBar(), event)) {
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
    tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
    tabs_->installEventFilter(this);
    tabs_->tabBar()->installEventFilter(this);
    const std::string range = dates_.dateRange();
    AppProvider* app = &app_;
    outpatient_ = new OpdAppointmentsTab(app_, range, tabs_);
    inpatients_ = new DayRangeTableTab(range, [app](const std::string& r) { return HIS_LOCAL::inpatientMeta(*app, r); }, tabs_);
    inpatients_->setObjectName(QStringLiteral("ipdPatientsTab"));
    // The range only renews the episode list.
    episodes_ = new DayRangeTableTab(range, [app](const std::string&) { return HIS_LOCAL::episodesMeta(*app); }, tabs_);
    episodes_->setObjectName(QStringLiteral("episodesTab"));
    auto* referrals = new QWidget(tabs_);
    referrals->setObjectName(QStringLiteral("referralsTab"));
    requests_ = new DayRangeTableTab(range, [](const std::string& r) { return HIS_LOCAL::requestsMeta(r); }, tabs_);
    requests_->setObjectName(QStringLiteral("appointmentRequestsTab"));
    requests_->setBuiltAfreshWhenShown(true);
    // The order kinds and their source come with the orders' list.
    myOrders_ = new DayRangeTableTab(range, [](const std::string&) {
        auto meta = std::make_shared<AppTableMeta>();
        meta->type = EnumTableType::basic;
        meta->columns = HIS_LOCAL::numbered({HIS_LOCAL::rowNumber(), readOnlyColumn("dateCreated", "Created_date"),
                                             readOnlyColumn("status", "Status")});
        return meta;
    }, tabs_);
    myOrders_->setObjectName(QStringLiteral("myOrdersTab"));
    tabs_->addTab(outpatient_, translate("OPD_appointments"));
    tabs_->addTab(inpatients_, translate("IPD_patients"));
    tabs_->addTab(episodes_, translate("Episodes"));
    tabs_->addTab(referrals, translate("Referrals"));
    tabs_->addTab(requests_, translate("Appointment_requests"));
    tabs_->addTab(myOrders_, translate("My_orders"));
    static_cast<QVBoxLayout*>(layout())->addWidget(tabs_, 1);
}

void EmrOrderListScreen::render() {
    const std::string& range = dates_.dateRange();
    outpatient_->setDateRange(range);
    inpatients_->setDateRange(range);
    episodes_->setDateRange(range);
    requests_->setDateRange(range);
    myOrders_->setDateRange(range);
}

void registerWorkListDialogStandIns(DialogRegistry& dialogs) {
    registerOpdToolStandIns(dialogs);
    if (dialogs.has(WorkListHandOver::kBookingDrawer)) return;
    dialogs.add(WorkListHandOver::kBookingDrawer,
                [](QWidget* parent, const Json& arguments) { return HIS_LOCAL::showBookingStandIn(parent, arguments); });
}

} // namespace his

#include "moc_emr_order_list_screen.cpp"
