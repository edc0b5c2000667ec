#include "ui/emr/emr_order_list_screen.h"

#include <QHBoxLayout>
#include <QShowEvent>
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
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/emr/appointment_1b_dialog.h"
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

TableRows tableRows(const std::vector<LcAppointmentQueue>& rows) {
    TableRows out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(TableRow::of(row));
    return out;
}

// The row's "patientId", else its patient's id; "" without either.
std::string patientIdOf(const TableRow& row) {
    const LcAppointmentQueue* queued = row.as<LcAppointmentQueue>();
    if (!queued) return {};
    const auto id = queued->fromSource([](const auto& s) {
        if (s.patientId && !s.patientId->empty()) return *s.patientId;
        return s.patient ? s.patient->id.value_or("") : std::string();
    });
    return id.value_or("");
}

} // namespace HIS_LOCAL
} // namespace

// ---- The outpatient tab.

OpdAppointmentsTab::OpdAppointmentsTab(AppProvider& app, std::string dateRange, QWidget* parent)
    : QWidget(parent), holder_(app, this) {
    setObjectName(QStringLiteral("opdAppointmentsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildTable();
    connect(&holder_, &OpdWorkListController::changed, this, &OpdAppointmentsTab::render);
    // Not awaited: the holder guards its runs against newer ones and its own end.
    (void)holder_.start(std::move(dateRange));
    render();
}

std::shared_ptr<AppTableMeta> OpdAppointmentsTab::tableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->itemCount = holder_.pageSize();
    meta->page = holder_.page();
    meta->totalCount = holder_.total();
    meta->totalPage = holder_.pageCount();
    meta->onChangePage = [this](int page) { holder_.onChangePage(page); };
    meta->onChangeItemCount = [this](int count) { holder_.onItemCountChange(count); };
    meta->onFilterChanged = [this](const BaseFilter& filter) { holder_.setAppointmentSearchBody(filter); };

    AppTableCellActionMeta open;
    open.width = 28;
    open.height = 28;
    open.iconSize = 18;
    open.icon = Glyph::visibility;
    open.onTap = [this](const TableRow& row) { openRecord(row); };
    AppTableColumnMeta actions = readOnlyColumn("", "", EnumTableColumnType::action);
    actions.width = 44;
    actions.disableSearch = true;
    actions.actions = std::vector<AppTableCellActionMeta>{open};

    using Q = LcAppointmentQueue;
    // A column of what the row's appointment or queue entry holds.
    auto source = [](std::string key, std::string label, auto read) {
        return recordColumn<Q>(std::move(key), std::move(label), [read](const Q& row) { return row.fromSource(read); });
    };
    auto patient = [source](std::string key, std::string label, auto member) {
        return source("patient/" + key, std::move(label), [member](const auto& s) { return nested(s.patient, member); });
    };
    AppTableColumnMeta date = recordColumn<Q>("dateOrPriority", "Date", &Q::dateOrPriority);
    date.width = 170;
    meta->columns = HIS_LOCAL::numbered({
        HIS_LOCAL::rowNumber(), actions,
        HIS_LOCAL::labelled(source("paymentStatus", "Payment_status", [](const auto& s) { return s.paymentStatus; })),
        date,
        source("service/name", "Service", [](const auto& s) { return nested(s.service, &Service::name); }),
        source("speciality/name", "Specialty", [](const auto& s) { return nested(s.speciality, &Specialty::name); }),
        patient("fullName", "Patient", &Patient::fullName),
        patient("age", "Age", &Patient::ageValue),
        HIS_LOCAL::labelled(patient("gender", "Gender", &Patient::gender), genderMap()),
        HIS_LOCAL::labelled(recordColumn<Q>("status", "Status", &Q::status)),
        // Only an appointment's map writes the practitioner's short name.
        recordColumn<Q>("pracNameSm", "Practitioner",
                        [](const Q& row) { return row.appointment ? row.appointment->pracNameSm() : Json(); }),
        HIS_LOCAL::labelled(
            source("visit/status", "Encounter_status", [](const auto& s) { return nested(s.visit, &Visit::status); })),
        source("organization/name", "Department", [](const auto& s) { return nested(s.organization, &Organization::name); }),
        source("lastNote/note", "Notes", [](const auto& s) { return nested(s.lastNote, &AppointmentNote::note); }),
    });
    meta->groupBy = std::nullopt;

    AppTableCellActionMeta report;
    report.label = "1Б";
    report.onTap = [this](const TableRow&) { (void)Appointment1bDialog::open(this); };
    meta->actions.push_back(std::move(report));
    return meta;
}

void OpdAppointmentsTab::buildTable() {
    if (table_) {
        table_->hide();
        table_->deleteLater();
    }
    AppTable::Options options;
    options.rows = HIS_LOCAL::tableRows(holder_.rows());
    options.isLoading = holder_.loading();
    table_ = new AppTable(tableMeta(), std::move(options), this);
    table_->setObjectName(QStringLiteral("opdAppointmentsTable"));
    layout()->addWidget(table_);
    builtRevision_ = holder_.tableRevision();
}

void OpdAppointmentsTab::render() {
    // A raised revision builds the grid afresh.
    if (holder_.tableRevision() != builtRevision_) buildTable();
    AppTableMeta& meta = *table_->holder().sharedMeta();
    meta.page = holder_.page();
    meta.itemCount = holder_.pageSize();
    meta.totalCount = holder_.total();
    meta.totalPage = holder_.pageCount();
    table_->setRows(HIS_LOCAL::tableRows(holder_.rows()));
    table_->setLoading(holder_.loading());
    if (table_->pagination()) table_->pagination()->refresh();
}

void OpdAppointmentsTab::openRecord(const TableRow& row) {
    PopupFactory::showAppointmentOrderHistory(this, HIS_LOCAL::patientIdOf(row), row.values());
}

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
    if (stale_) buildTable();
}

void DayRangeTableTab::buildTable() {
    stale_ = false;
    if (table_) {
        table_->hide();
        table_->deleteLater();
    }
    table_ = new AppTable(metaFor_(dateRange_), {}, this);
    table_->setObjectName(objectName() + QStringLiteral("Table"));
    layout()->addWidget(table_);
}

// ---- The screen.

EmrOrderListScreen::EmrOrderListScreen(AppProvider& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName(QStringLiteral("emrOrderListScreen"));
    auto* column = new QVBoxLayout(this);
    const auto& t = theme::current();
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.md);
    buildTopBar();
    buildTabs();
    connect(&dates_, &EmrOrderListProvider::changed, this, &EmrOrderListScreen::render);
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

} // namespace his

#include "moc_emr_order_list_screen.cpp"
