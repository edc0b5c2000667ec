/*
 * Builds the outpatient work list: a grid of appointments and queue entries under a row of tool
 * buttons. A controller owns the rows, the paging and two lookups by visit; its change signal
 * makes the tab either refresh the grid in place or, when the table revision moved, build a new
 * one. Columns read the row itself or make their own cell widgets from the lookups. Those widgets
 * are held back while the grid still shows an old grouping. Paging, filters and calls go back to
 * the controller, whose next signal brings the result to the screen.
 */
#include "ui/emr/opd_appointments_tab.h"

#include <algorithm>
#include <utility>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/dialogs/fhir_dialogs.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_statuses.h"
#include "core/net/endpoint.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/common/stand_in_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/cell_glyph.h"
#include "ui/common/table/table_cells.h"
#include "ui/common/table/table_pagination.h"
#include "ui/emr/appointment_1b_dialog.h"
#include "ui/emr/appointment_report_export.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using Q = LcAppointmentQueue;

constexpr const char* kPaid = "PAID";
constexpr const char* kAuditPath = "encounter/encounter-audit/entity/audit/{}";
// Shown as it stands.
constexpr const char* kInsuredVisit = "Даатгалтай үзлэг";
// Shared by the call, open and EMD columns, so changing it moves all three.
constexpr double kActionWidth = 40;

TableRows tableRows(const std::vector<Q>& rows) {
    TableRows out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(TableRow::of(row));
    return out;
}

// The row's own "patientId"; "" without one.
std::string patientIdOf(const Q& row) {
    // Two defaults for two gaps: the inner one is for a source without the field, the outer one
    // for a row that has no source at all.
    return row.fromSource([](const auto& s) { return s.patientId.value_or(""); }).value_or("");
}

std::string paymentStatusOf(const Q& row) {
    return row.fromSource([](const auto& s) { return s.paymentStatus.value_or(""); }).value_or("");
}

// The facts the lookups hold for the row's visit ("" for a row without one); null for none.
const Json* factsOf(const OpdTableSources& sources, const Q& row) {
    // The result points into the lookup and is not a copy, so use it at once and do not keep it
    // past a change of the data.
    if (!sources.openEhrData || !sources.openEhrData->is_object()) return nullptr;
    const auto it = sources.openEhrData->find(row.visitId.value_or(""));
    return it != sources.openEhrData->end() && it->is_object() ? &*it : nullptr;
}

// Gives an empty text for missing facts, a missing key and a value that is not a string: a stored
// number 5 yields "" and not "5".
QString factText(const Json* facts, const char* key) {
    if (!facts) return {};
    const auto it = facts->find(key);
    return it != facts->end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Hands out a copy of the line, so the hover card made from it does not depend on the lookup
// keeping its entry.
std::optional<EmdDiagnosis> claimLineOf(const OpdTableSources& sources, const Q& row) {
    if (!sources.claimLines) return std::nullopt;
    const auto it = sources.claimLines->find(row.visitId.value_or(""));
    if (it == sources.claimLines->end()) return std::nullopt;
    return it->second;
}

QWidget* glyphButton(uint glyph, QColor theme::Tokens::* role, const char* name, std::function<void()> onPressed) {
    AppIconButton::Options options;
    options.colorRole = role;
    options.iconSize = 20;
    options.width = 32;
    options.height = 30;
    auto* button = new AppIconButton(glyph, std::move(onPressed), options);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A text drawn like the grid's own texts, elided at the cell's end; in a colour given as data, or
// the theme's text colour.
class CellText : public QWidget {
public:
    CellText(QString text, std::optional<Argb> color) : text_(std::move(text)), color_(color) {}
    // Worked out at each paint, so a text without its own colour follows a theme change at the
    // next repaint, while a colour given as data stays the same.
    QColor color() const { return color_ ? toColor(*color_) : theme::current().onSurfaceText; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const theme::Tokens& t = theme::current();
        p.setFont(theme::fontFor(t, t.bodySmall));
        p.setPen(color());
        // The text is elided to the same inset width it is drawn in; using the full cell width
        // would let long texts be clipped instead of ending in an ellipsis.
        const QRect area = rect().adjusted(t.space.m, 0, -t.space.xs, 0);
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text_, Qt::ElideRight, area.width()));
    }

private:
    QString text_;
    std::optional<Argb> color_;
};

CellText* textCell(const QString& text, const char* name, std::optional<Argb> color = std::nullopt) {
    auto* cell = new CellText(text, color);
    // The text is painted by hand, so assistive tools cannot read it from the widget. The
    // accessible name carries it whole, even where the drawing is elided.
    cell->setObjectName(QLatin1String(name));
    cell->setAccessibleName(text);
    return cell;
}

// A column drawn by its own cells, made while the sources want them.
AppTableColumnMeta ownColumn(std::string key, std::string label, std::optional<double> width,
                             const OpdTableSources& sources, TableRowView cell) {
    AppTableColumnMeta column = readOnlyColumn(std::move(key), std::move(label), EnumTableColumnType::string, width);
    // A column without a key has nothing to search by, so search is switched off for it here. One
    // with a key keeps search unless its maker turns it off.
    column.disableSearch = column.key.empty();
    // cellsWanted is copied into the builder now, so it must be set before the columns are made;
    // setting it later has no effect on them. Without it cells are made at all times, and while it
    // answers false the builder gives null.
    column.cellBuilder = [wanted = sources.cellsWanted, cell = std::move(cell)](const TableRow& row) -> QObject* {
        return !wanted || wanted() ? cell(row) : nullptr;
    };
    return column;
}

// The grid shows the grouping of the rows it holds, or none: it took new rows and groups them a
// frame later.
bool showsCurrentGrouping(AppTable& table) {
    if (!table.holder().groupBy()) return true;
    const TableRows& rows = table.model().bodyRows();
    if (rows.empty()) return true;
    // Only the first row of the first group is looked up among the rows held. If the grid now
    // holds rows D, E, F while its groups still begin with A, A is not found and the answer is
    // false; once regrouped, the groups begin with one of D, E, F and it is true.
    const auto& groups = table.holder().groupedRows();
    if (groups.empty() || groups.front().rows.empty()) return false;
    return std::find(rows.begin(), rows.end(), groups.front().rows.front()) != rows.end();
}

// A column of what the row's appointment or queue entry holds.
template <class F> AppTableColumnMeta sourceColumn(std::string key, std::string label, F read) {
    // The reader is called with whichever source the row has, so it must compile for both types.
    // That is why the callers pass lambdas with an auto parameter.
    return recordColumn<Q>(std::move(key), std::move(label), [read](const Q& row) { return row.fromSource(read); });
}

template <class M> AppTableColumnMeta patientColumn(std::string key, std::string label, M member) {
    // Puts the key under the patient, so "fullName" becomes "patient/fullName". A row without a
    // patient is left to nested().
    return sourceColumn("patient/" + key, std::move(label), [member](const auto& s) { return nested(s.patient, member); });
}

AppTableColumnMeta coloured(AppTableColumnMeta column, EnumTableColumnType type, const ColorTable& colors) {
    column.type = type;
    column.colors = colors;
    return column;
}

// The queue state of the row chooses between ending a call, starting one and no button. The click
// handlers keep their own copy of the row and cast it again, because the pointer taken here
// belongs to the caller's row and may be gone by the time of the click.
QObject* callCell(const TableRow& row, const OpdRowActions& actions) {
    const Q* queued = row.as<Q>();
    if (!queued) return nullptr;
    switch (opdCallButton(*queued)) {
    case OpdCallButton::endCall:
        return glyphButton(Glyph::callEnd, &theme::Tokens::danger, "opdEndCall", [row, end = actions.endCall] {
            if (const Q* q = row.as<Q>(); q && end) end(*q);
        });
    case OpdCallButton::call:
        return glyphButton(Glyph::call, &theme::Tokens::primaryTone, "opdCall", [row, call = actions.call] {
            if (const Q* q = row.as<Q>(); q && call) call(*q);
        });
    case OpdCallButton::none: break;
    }
    return nullptr;
}

// The button needs a visit to open, so a row with a missing or empty visit id gets none, and
// neither does a cancelled one, even if it has a visit.
QObject* openCell(const TableRow& row, const OpdRowActions& actions) {
    const Q* queued = row.as<Q>();
    if (!queued || queued->visitId.value_or("").empty() ||
        fromWire<AppointmentStatus>(queued->status) == AppointmentStatus::Cancelled)
        return nullptr;
    return glyphButton(Glyph::openRecord, &theme::Tokens::primaryTone, "opdOpenRecord", [row, open = actions.openRecord] {
        if (open) open(row);
    });
}

QObject* insuranceCell(const TableRow& row) {
    const Q* queued = row.as<Q>();
    if (!queued || !queued->emd) return nullptr;
    return new CellGlyph(Glyph::healthAndSafety, QStringLiteral("opdInsured"), QString::fromUtf8(kInsuredVisit));
}

// The claim line's card, made when its hover first takes it into its popup: a page of rows does
// not pay for cards nobody looks at.
class LazyClaimCard : public QWidget {
public:
    explicit LazyClaimCard(EmdDiagnosis line) : line_(std::move(line)) {}

protected:
    // The card is reparented twice at most in normal use: first into AppHover, which is skipped by
    // the cast, then into the popup, where the content is built. A change to no parent is skipped
    // too, and card_ keeps a later move from building it again.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ParentChange && !card_ && parentWidget() &&
            !qobject_cast<AppHover*>(parentWidget())) {
            auto* column = new QVBoxLayout(this);
            column->setContentsMargins(0, 0, 0, 0);
            card_ = new EmdDiagnoseHover(line_, this);
            column->addWidget(card_);
        }
        return QWidget::event(event);
    }

private:
    EmdDiagnosis line_;
    EmdDiagnoseHover* card_ = nullptr;
};

// Without a claim line for the visit the cell stays empty. A line that lacks its service number
// still gets a cell with an empty text, so its card can be reached by hovering.
QObject* claimLineCell(const TableRow& row, const OpdTableSources& sources) {
    const Q* queued = row.as<Q>();
    if (!queued) return nullptr;
    const std::optional<EmdDiagnosis> line = claimLineOf(sources, *queued);
    if (!line) return nullptr;
    CellText* number =
        textCell(QString::fromStdString(line->parentServiceNumber.value_or("")), "opdClaimLineNumber", line->color());
    AppHover::Options below;
    auto* hover = new AppHover(number, new LazyClaimCard(*line), below);
    hover->setObjectName(QStringLiteral("opdClaimLine"));
    return hover;
}

// The fact is looked up under the row's visit. With translated set, the stored text serves as a
// translation key, as for the consultation type; the primary diagnosis is shown as stored.
QObject* factCell(const TableRow& row, const OpdTableSources& sources, const char* key, bool translated,
                  const char* name) {
    const Q* queued = row.as<Q>();
    if (!queued) return nullptr;
    const QString text = factText(factsOf(sources, *queued), key);
    if (text.isEmpty()) return nullptr;
    return textCell(translated ? translate(text) : text, name);
}

// A paid row offers the consultation first and the history second; a row with another payment
// status, or none, offers just the history. The actions take the row from the tap, so nothing of
// the row is captured here.
std::vector<AppTableCellActionMeta> rowActionsOf(const TableRow& row, const OpdRowActions& actions) {
    std::vector<AppTableCellActionMeta> out;
    const Q* queued = row.as<Q>();
    if (!queued) return out;
    if (paymentStatusOf(*queued) == kPaid) {
        AppTableCellActionMeta start;
        start.label = "Start_consultation";
        start.icon = Glyph::consultation;
        start.onTap = [open = actions.openRecord](const TableRow& r) {
            if (open) open(r);
        };
        out.push_back(std::move(start));
    }
    AppTableCellActionMeta history;
    history.label = "Encounter_history";
    history.onTap = [show = actions.encounterHistory](const TableRow& r) {
        if (const Q* q = r.as<Q>(); q && show) show(*q);
    };
    out.push_back(std::move(history));
    return out;
}

// The columns in their order, under their numbers in the stored settings.
TableColumns columnsOf(const OpdTableSources& sources, const OpdRowActions& actions) {
    AppTableColumnMeta number = readOnlyColumn("", "№", EnumTableColumnType::rowIndex, 40);
    number.disableSearch = true;
    // The actions are copied into the builder, since it runs long after this function has
    // returned. The sources are copied likewise below, but the lookups inside them are pointers,
    // so cells made later read the data as it is then.
    AppTableColumnMeta call = ownColumn("", "", kActionWidth, sources, [actions](const TableRow& row) { return callCell(row, actions); });
    call.type = EnumTableColumnType::action;
    AppTableColumnMeta open = ownColumn("", "", kActionWidth, sources, [actions](const TableRow& row) { return openCell(row, actions); });
    open.type = EnumTableColumnType::action;
    AppTableColumnMeta avatar = patientColumn("imagePath", "Profile", &Patient::imagePath);
    avatar.type = EnumTableColumnType::avatar;
    avatar.width = 30;
    avatar.disableSearch = true;
    AppTableColumnMeta patient = patientColumn("fullName", "Patient", &Patient::fullName);
    patient.width = 200;
    AppTableColumnMeta age = patientColumn("age", "Age", &Patient::ageValue);
    age.width = 70;
    // The summary shows the highest age: for 34, 71 and 8 it gives 71.
    age.summary = TableSummaryFunction::max;
    AppTableColumnMeta gender = patientColumn("gender", "Gender", &Patient::gender);
    gender.width = 80;
    gender.labels = genderMap();
    // Only an appointment's map writes the practitioner's short name.
    AppTableColumnMeta practitioner = recordColumn<Q>("pracNameSm", "Practitioner", [](const Q& row) {
        return row.appointment ? row.appointment->pracNameSm() : Json();
    });
    AppTableColumnMeta consultation = ownColumn("consultationType", "Consultation_type", std::nullopt, sources,
                                                [sources](const TableRow& row) {
                                                    return factCell(row, sources, "consultationType", true, "opdConsultationType");
                                                });
    // This column has a key, so ownColumn left its search on; it has to be switched off
    // separately.
    consultation.disableSearch = true;
    // The place in this list gives the order on screen, and the number ties the column to its
    // stored settings: the call column stands second under 22. Reorder lines freely, but keep each
    // number with its column and never give one out twice.
    return {
        {0, std::move(number)},
        {22, std::move(call)},
        {12, std::move(open)},
        {11, coloured(sourceColumn("paymentStatus", "Payment_status", [](const auto& s) { return s.paymentStatus; }),
                      EnumTableColumnType::statusText, paymentStatusColor())},
        {1, recordColumn<Q>("dateOrPriority", "Date", &Q::dateOrPriority)},
        {20, sourceColumn("service/name", "Service", [](const auto& s) { return nested(s.service, &Service::name); })},
        {23, sourceColumn("speciality/name", "Specialty", [](const auto& s) { return nested(s.speciality, &Specialty::name); })},
        {25, std::move(avatar)},
        {2, std::move(patient)},
        {17, ownColumn("emd", "EMD", kActionWidth, sources, [](const TableRow& row) { return insuranceCell(row); })},
        {6, std::move(age)},
        {5, std::move(gender)},
        {9, coloured(recordColumn<Q>("status", "Status", &Q::status), EnumTableColumnType::status, appointmentStatusColor())},
        {15, std::move(practitioner)},
        {13, coloured(sourceColumn("visit/status", "Encounter_status", [](const auto& s) { return nested(s.visit, &Visit::status); }),
                      EnumTableColumnType::statusText, encounterStatusColor())},
        {16, ownColumn("", "Emd_service_number", std::nullopt, sources, [sources](const TableRow& row) { return claimLineCell(row, sources); })},
        {10, sourceColumn("organization/name", "Department", [](const auto& s) { return nested(s.organization, &Organization::name); })},
        {8, sourceColumn("lastNote/note", "Notes", [](const auto& s) { return nested(s.lastNote, &AppointmentNote::note); })},
        {21, std::move(consultation)},
        {14, ownColumn("primaryDiagnosisValue", "Primary_diagnosis", std::nullopt, sources, [sources](const TableRow& row) {
             return factCell(row, sources, "primaryDiagnosis", false, "opdPrimaryDiagnosis");
         })},
    };
}

// Fulfilled rows: the brand's teal at a tenth.
AppTableRowColorCondition fulfilledTint() {
    AppTableRowColorCondition rule;
    rule.key = "status";
    // Compared as the wire string, the form in which the row's status is held, so the rule follows
    // the enum's own spelling.
    rule.value = toWireString(AppointmentStatus::Fulfilled);
    rule.operation = "eq";
    // Alpha runs from 0 to 255, so 26 is about 0.10. The colour is fixed when the description is
    // built, and a theme change shows only after a new build.
    rule.selectedColor = Argb(theme::withAlpha(theme::current().templateFilled, 26).rgba());
    rule.label = "Fulfilled";
    return rule;
}

StandInSubject toolSubject(const QString& name) {
    StandInSubject subject;
    subject.name = name;
    return subject;
}

// The name is taken by value because the coroutine suspends while the dialog is open, and a
// reference could dangle by then. The result is empty however the dialog was closed, so the opener
// sees no answer.
QCoro::Task<std::optional<Json>> showToolStandIn(QWidget* parent, QString name) {
    co_await showStandInDialog(parent, toolSubject(name), true);
    co_return std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

AppTable* buildOpdAppointmentsTable(OpdTableSources sources, OpdRowActions actions, AppTable::Options options,
                                    const std::function<void(AppTableMeta&)>& configure, QWidget* parent) {
    // The columns need to ask about a table that can only be made after them. The shared pointer
    // closes that circle: it is empty while the table is being constructed, so no own cells are
    // made then, and is filled right after. Being a QPointer, it turns null again when the table
    // is destroyed, and the question is then answered with false.
    auto built = std::make_shared<QPointer<AppTable>>();
    sources.cellsWanted = [built] { return *built && HIS_LOCAL::showsCurrentGrouping(**built); };
    auto meta = opdAppointmentsMeta(std::move(sources), std::move(actions));
    // Runs before the table exists, so the paging values and handlers set by the caller are
    // already there when the table first reads its description.
    if (configure) configure(*meta);
    auto* table = new AppTable(std::move(meta), std::move(options), parent);
    *built = table;
    return table;
}

std::string encounterAuditPath(const std::string& id) { return endpoint(HIS_LOCAL::kAuditPath, {id}); }

std::shared_ptr<AppTableMeta> opdAppointmentsMeta(OpdTableSources sources, OpdRowActions actions) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = true;
    // The sources are used up here, whereas the actions are needed again for the row menu below,
    // which keeps its own copy.
    meta->columns = HIS_LOCAL::columnsOf(sources, actions);
    // This grouping is what makes showsCurrentGrouping necessary: with no grouping it answers true
    // straight away.
    meta->groupBy = DropdownItem(translate("Type"), QStringLiteral("itemType"));
    meta->conditions = std::vector<AppTableRowColorCondition>{HIS_LOCAL::fulfilledTint()};
    meta->rowActions = [actions](const TableRow& row) { return HIS_LOCAL::rowActionsOf(row, actions); };
    return meta;
}

// ---- The tab.

OpdAppointmentsTab::OpdAppointmentsTab(AppProvider& app, std::string dateRange, QWidget* parent)
    : QWidget(parent), holder_(app, this) {
    setObjectName(QStringLiteral("opdAppointmentsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.sm);
    layout->addWidget(buildTools());
    // Has to come before the connection and the render below, since render() works on table_ and
    // compares with the revision noted here.
    buildTable();
    // Connected before the start, so a change signalled while the start is still running is not
    // missed. The render at the end shows the state reached by then, even if no signal came.
    connect(&holder_, &OpdWorkListController::changed, this, &OpdAppointmentsTab::render);
    // Not awaited: the holder guards its runs against newer ones and its own end.
    (void)holder_.start(std::move(dateRange));
    render();
}

QWidget* OpdAppointmentsTab::buildTools() {
    auto* tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("opdTools"));
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    row->addStretch(1);
    // The lambda keeps the dialog key by value for the click. The dialog is opened with an empty
    // object as input, and its result is dropped.
    auto tool = [tools, row](uint glyph, const char* tooltip, DialogKey<Json, Json> dialog, const char* name) {
        AppIconButton::Options options;
        options.colorRole = &theme::Tokens::primaryTone;
        options.tooltip = translate(tooltip);
        auto* button = new AppIconButton(glyph, [dialog] { (void)openDialog(dialog, Json::object()); },
                                         options, tools);
        button->setObjectName(QLatin1String(name));
        row->addWidget(button);
    };
    tool(Glyph::swapCircle, "Fhir", fhir_dialogs::kBatchList, "opdFhirBatches");
    tool(Glyph::newFolder, "Openehr", templates_dialogs::kQueryBuilder, "opdQueryBuilder");
    return tools;
}

QWidget* OpdAppointmentsTab::buildToolbar() {
    // The card is the parent, so buildTable() must have made the new card before it asks for the
    // toolbar.
    auto* bar = new QWidget(card_);
    bar->setObjectName(QStringLiteral("opdTableToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    row->addWidget(new AppointmentReportExport(bar));
    auto* report = new AppOutlinedButton(translate("1Б"), [this] { (void)Appointment1bDialog::open(this); }, bar);
    report->setObjectName(QStringLiteral("opd1bReport"));
    // A one-pixel frame in the brand colour.
    report->setBorderRole(&theme::Tokens::primaryTone);
    report->setPadding(QMargins(16, theme::current().space.xs, 16, theme::current().space.xs));
    row->addWidget(report);
    return bar;
}

void OpdAppointmentsTab::buildTable() {
    // A rebuild can start from a handler of the old grid itself, for example a page change that
    // makes the controller signal. Deleting at once would destroy a widget whose code is still
    // running, so deletion waits for the event loop. Hiding comes first, so the old card takes no
    // room beside the new one meanwhile.
    if (card_) {
        card_->hide();
        card_->deleteLater();
    }
    card_ = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card_->setObjectName(QStringLiteral("opdTableCard"));
    OpdRowActions actions;
    // The calls run as tasks that nobody awaits; their effect reaches the grid through the
    // controller's change signal and render().
    actions.call = [this](const LcAppointmentQueue& row) { (void)holder_.callNextPatient(row); };
    actions.endCall = [this](const LcAppointmentQueue& row) { (void)holder_.endCall(row); };
    actions.openRecord = [this](const TableRow& row) { openRecord(row); };
    actions.encounterHistory = [this](const LcAppointmentQueue& row) {
        (void)PopupFactory::showAuditHistoryDialog(this, encounterAuditPath(row.id));
    };
    AppTable::Options options;
    options.rows = HIS_LOCAL::tableRows(holder_.rows());
    options.isLoading = holder_.loading();
    options.toolbar = buildToolbar();
    OpdTableSources sources;
    // Addresses of the controller's own lookups, not copies: cells built after a lookup is
    // refilled see the new entries without a new grid. The controller is a member of the tab and
    // must stay in place while the grid builds cells.
    sources.openEhrData = &holder_.openEhrData();
    sources.claimLines = &holder_.emdDiagnoses();
    table_ = buildOpdAppointmentsTable(std::move(sources), std::move(actions), std::move(options), [this](AppTableMeta& meta) {
        // First values only; render() writes the same four fields on later changes. A paging field
        // added here needs its line there too, or it goes stale until the next rebuild.
        meta.itemCount = holder_.pageSize();
        meta.page = holder_.page();
        meta.totalCount = holder_.total();
        meta.totalPage = holder_.pageCount();
        meta.onChangePage = [this](int page) { holder_.onChangePage(page); };
        meta.onChangeItemCount = [this](int count) { holder_.onItemCountChange(count); };
        meta.onFilterChanged = [this](const BaseFilter& filter) { holder_.setAppointmentSearchBody(filter); };
    }, card_);
    table_->setObjectName(QStringLiteral("opdAppointmentsTable"));
    card_->setChild(table_);
    // The cast relies on the constructor having given the tab a QVBoxLayout. The stretch of 1 lets
    // the card take the height left under the tools.
    static_cast<QVBoxLayout*>(layout())->addWidget(card_, 1);
    // Notes which revision this grid belongs to. Without it render() would take each later change
    // for a raised revision and rebuild every time.
    builtRevision_ = holder_.tableRevision();
}

void OpdAppointmentsTab::render() {
    // A raised revision builds the grid afresh from the rows held.
    if (holder_.tableRevision() != builtRevision_) {
        buildTable();
        // Nothing is left to refresh: the new grid was just made with the current rows, paging and
        // loading state.
        return;
    }
    // The description is shared with the grid and edited in place, before the rows are set, so the
    // new rows and their page numbers go together.
    AppTableMeta& meta = *table_->holder().sharedMeta();
    meta.page = holder_.page();
    meta.itemCount = holder_.pageSize();
    meta.totalCount = holder_.total();
    meta.totalPage = holder_.pageCount();
    table_->setRows(HIS_LOCAL::tableRows(holder_.rows()));
    table_->setLoading(holder_.loading());
    // Changing the description's fields notifies nobody, so the pagination is told to read them
    // again, last of all. It may be null, hence the check.
    if (table_->pagination()) table_->pagination()->refresh();
}

// The order history gets the patient's id and the row's values. A row of another type is ignored,
// like one without a patient.
void OpdAppointmentsTab::openRecord(const TableRow& row) {
    const LcAppointmentQueue* queued = row.as<LcAppointmentQueue>();
    if (!queued) return;
    // A row without its patient opens nothing.
    const std::string patientId = HIS_LOCAL::patientIdOf(*queued);
    if (patientId.empty()) return;
    PopupFactory::showAppointmentOrderHistory(this, patientId, row.values());
}

void registerOpdToolStandIns(DialogRegistry& dialogs) {
    const DialogKey<Json, Json> key = templates_dialogs::kQueryBuilder;
    // An entry already registered under the key is left alone, so this must run after the real
    // dialogs are registered; a second call changes nothing.
    if (dialogs.has(key)) return;
    // Turned into a string of its own, which the factory keeps by value for as long as it stays
    // registered.
    const QString shown = QLatin1String(key.name);
    dialogs.add(key, [shown](QWidget* parent, const Json&) { return HIS_LOCAL::showToolStandIn(parent, shown); });
}

} // namespace his

#include "moc_opd_appointments_tab.cpp"
