/*
 * Shows appointment queue rows in a paged grid, filtered by period, speciality and practitioner.
 * The filter widgets and the pager only pass the user's choice to the provider; its changed signal
 * leads to render(), which copies the page state into the shared table description and hands the
 * rows to the grid. Claims and clinical facts are not part of the rows: the cell callbacks look
 * them up in the provider by visit id when a cell is asked for. Because those callbacks reach into
 * the provider, the grid must be destroyed before it.
 */
#include "ui/report/report_ambulatory_list_screen.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialog_key.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/table/table_meta.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/net/endpoint.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/popup_factory.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/report/report_cells.h"
#include "ui/theme/theme.h"

namespace his {
// Named rather than anonymous: the grid's callbacks hold these.
namespace report_ambulatory_detail {

using K = EnumTableColumnType;
using Q = LcAppointmentQueue;

// The placeholder takes the visit id, filled in by encounterHistoryPath().
constexpr const char* kEncounterAudit = "encounter/encounter-audit/entity/audit/{}";

// Reads the cell from the record behind the queue row, which fromSource hands to the reader. The
// readers below take const auto&, so they need not name the type of that record.
template <class F> AppTableColumnMeta sourceColumn(std::string key, std::string label, F read,
                                                  K type = K::string, std::optional<double> width = std::nullopt) {
    return recordColumn<Q>(std::move(key), std::move(label), [read](const Q& row) { return row.fromSource(read); }, type, width);
}

// Takes and returns the column by value so that it can wrap a column inside the list in
// tableMeta().
AppTableColumnMeta coloured(AppTableColumnMeta column, const ColorTable& colors) {
    column.colors = colors;
    return column;
}

// The value the clinical facts hold for the row's visit under `key`; "" for none.
QString factOf(const ReportAmbulatoryProvider& holder, const TableRow& row, const char* key) {
    const Q* queued = row.as<Q>();
    const std::string visit = queued ? queued->visitId.value_or("") : std::string();
    // A row of another type or without a visit ends here, so the facts are never searched under an
    // empty id.
    if (visit.empty()) return {};
    // The facts are nested by visit id and then by key: with {"v1": {"note": "Rest"}}, the row of
    // visit v1 and the key "note" give "Rest". An unknown visit, a missing key or a value that is
    // not a string gives "".
    const Json& facts = holder.clinicalData();
    const auto it = facts.find(visit);
    if (it == facts.end() || !it->is_object()) return {};
    const auto value = it->find(key);
    return value != it->end() && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

// The text comes from a callback instead of a field of the row, since the facts are held by the
// provider.
AppTableColumnMeta factColumn(std::string key, std::string label, std::function<QString(const TableRow&)> text) {
    AppTableColumnMeta column = readOnlyColumn(std::move(key), std::move(label));
    column.cellText = std::move(text);
    return column;
}

} // namespace report_ambulatory_detail
namespace rad = report_ambulatory_detail;

ReportAmbulatoryListScreen::ReportAmbulatoryListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportAmbulatoryListScreen"));
    const theme::Tokens& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.lg);
    column->addWidget(buildFilterCard(this));

    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("reportAmbulatoryTableCard"));
    // Kept so that the destructor can delete the card, and the grid inside it, ahead of the other
    // children.
    tableCard_ = card;
    // The screen keeps its own hold on the description given to the grid, because render() writes
    // the page numbers into it.
    meta_ = tableMeta();
    AppTable::Options options;
    options.toolbar = buildToolbar(card);
    table_ = new AppTable(meta_, std::move(options), card);
    table_->setObjectName(QStringLiteral("reportAmbulatoryTable"));
    card->setChild(table_);
    column->addWidget(card, 1);

    // Connected once the grid exists; the call below then shows the provider's present state
    // without waiting for a change.
    connect(&provider_, &ReportAmbulatoryProvider::changed, this, &ReportAmbulatoryListScreen::render);
    render();
}

// Qt deletes child widgets in the base class destructor, which runs after the members of this
// class, provider_ among them, are destroyed. Left to that order, the grid would outlive the
// provider its callbacks read.
ReportAmbulatoryListScreen::~ReportAmbulatoryListScreen() {
    // The grid's callbacks reach the holder: the grid goes first.
    delete tableCard_;
    // With both pointers cleared, a render() that still arrives returns at its first check.
    tableCard_ = nullptr;
    table_ = nullptr;
}

// Expects a visit id that is not empty; the row action checks this before calling.
std::string ReportAmbulatoryListScreen::encounterHistoryPath(const std::string& visitId) {
    return endpoint(rad::kEncounterAudit, {visitId});
}

QWidget* ReportAmbulatoryListScreen::buildFilterCard(QWidget* parent) {
    const theme::Tokens& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("reportAmbulatoryFilterCard"));
    auto* body = new QWidget(card);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.lg);
    // Shared by the callbacks of all three filters. They outlive this method, so each checks the
    // pointer before it touches the provider.
    QPointer<ReportAmbulatoryListScreen> self(this);
    calendar_ = new AppSimpleCalendar(provider_.start(), std::nullopt,
                                      [self](const DateTime& start, const DateTime& end) {
                                          if (self) self->provider_.onChangeDate(start, end);
                                      },
                                      body);
    calendar_->setObjectName(QStringLiteral("reportAmbulatoryCalendar"));
    row->addWidget(calendar_, 0, Qt::AlignBottom);

    AppAutoCompleteAsync::Options specialty;
    specialty.label = translate("Specialty");
    specialty.hintText = specialty.label;
    specialty.search = [](QString text) { return AutoCompleteFunctions::searchSpeciality(std::move(text)); };
    specialty.onSelected = [self](const AutocompleteItem& item) {
        if (self) self->provider_.onChooseSpecialty(reportChosenId(item));
    };
    // Clearing the field passes no id at all, which takes the speciality choice back.
    specialty.onClear = [self] {
        if (self) self->provider_.onChooseSpecialty(std::nullopt);
    };
    speciality_ = new AppAutoCompleteAsync(std::move(specialty), nullptr, body);
    speciality_->setObjectName(QStringLiteral("reportAmbulatorySpecialty"));
    speciality_->setFixedWidth(260);
    row->addWidget(speciality_, 0, Qt::AlignBottom);

    AppAutoCompleteAsync::Options doctor;
    doctor.label = translate("Doctor");
    doctor.hintText = doctor.label;
    // The doctors of the chosen speciality, read when the search runs.
    doctor.search = [self](QString text) {
        // The scope starts without a speciality and stays so if the screen is gone or none is
        // chosen; the search is then not narrowed by one.
        AutoCompleteFunctions::PractitionerScope scope;
        if (self) scope.specialityId = self->provider_.specialityId();
        return AutoCompleteFunctions::searchPractitioner(std::move(text), std::move(scope));
    };
    doctor.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncPractitionerListTile(value, typed);
    };
    doctor.onSelected = [self](const AutocompleteItem& item) {
        if (self) self->provider_.onChoosePractitioner(reportChosenId(item));
    };
    // As with the speciality, an emptied field takes the choice back by passing no id.
    doctor.onClear = [self] {
        if (self) self->provider_.onChoosePractitioner(std::nullopt);
    };
    doctor_ = new AppAutoCompleteAsync(std::move(doctor), nullptr, body);
    doctor_->setObjectName(QStringLiteral("reportAmbulatoryDoctor"));
    doctor_->setFixedWidth(260);
    row->addWidget(doctor_, 0, Qt::AlignBottom);
    row->addStretch(1);
    card->setChild(body);
    return card;
}

QWidget* ReportAmbulatoryListScreen::buildToolbar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("reportAmbulatoryToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    QPointer<ReportAmbulatoryListScreen> self(this);
    // The button stands outside the rows and needs no selected one.
    auto* info = new AppOutlinedButton(translate("Emd_patient_info"), [self] {
        // The dialog is opened from the screen, so without the screen there is nothing to open it
        // from.
        if (!self) return;
        // No patient: the user looks a person up by the national id.
        (void)openDialogFrom(self.data(), orders_dialogs::kEmdPatientInfo, Json{{"dismissible", true}});
    }, bar);
    info->setObjectName(QStringLiteral("reportAmbulatoryEmdInfo"));
    row->addWidget(info);
    return bar;
}

// Describes the grid once; later changes of page or rows go through render(). The callbacks
// capture a guarded pointer to the screen, not the provider itself, and fetch claims and facts
// through it on each call, so they show what the provider holds at that moment.
std::shared_ptr<AppTableMeta> ReportAmbulatoryListScreen::tableMeta() {
    using rad::K;
    using rad::Q;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->showSearch = false;
    meta->showPagination = true;
    meta->showSummary = true;
    QPointer<ReportAmbulatoryListScreen> self(this);
    // Only reports the wanted page; the page shown changes when render() copies the provider's own
    // number back.
    meta->onChangePage = [self](int page) {
        if (self) self->provider_.onChangePage(page);
    };
    meta->rowActions = [self](const TableRow& row) {
        std::vector<AppTableCellActionMeta> out;
        const Q* queued = row.as<Q>();
        AppTableCellActionMeta history;
        history.label = "Encounter_history";
        // The history is addressed by visit, so a row without a visit id keeps the action but
        // cannot use it.
        history.enabled = queued && queued->visitId && !queued->visitId->empty();
        history.onTap = [self](const TableRow& r) {
            const Q* q = r.as<Q>();
            // Checked again because the tap brings its own row, and the screen may have gone since
            // the action was made.
            if (!self || !q || !q->visitId || q->visitId->empty()) return;
            (void)PopupFactory::showAuditHistoryDialog(self, encounterHistoryPath(*q->visitId));
        };
        out.push_back(std::move(history));
        return out;
    };

    AppTableColumnMeta number = reportUnsearched(readOnlyColumn("", "№", K::rowIndex, 40));
    AppTableColumnMeta claim = reportUnsearched(readOnlyColumn("", "Emd_service_number"));
    claim.cellBuilder = [self](const TableRow& row) -> QObject* {
        const Q* queued = row.as<Q>();
        // A row without a visit gets no claim widget. This differs from a visit without a claim,
        // for which reportClaimCell is called with a null pointer below.
        if (!self || !queued || !queued->visitId) return nullptr;
        const auto& claims = self->provider_.claims();
        const auto it = claims.find(*queued->visitId);
        return reportClaimCell(it == claims.end() ? nullptr : &it->second, QStringLiteral("reportAmbulatoryClaim"));
    };
    AppTableColumnMeta insured = reportUnsearched(readOnlyColumn("emd", "EMD", K::string, 40));
    insured.cellBuilder = [](const TableRow& row) -> QObject* {
        const Q* queued = row.as<Q>();
        return reportInsuredCell(queued && queued->emd);
    };
    // A row without a patient gives an empty JSON value, not an age of 0, which would read as a
    // newborn.
    AppTableColumnMeta age = reportUnsearched(rad::sourceColumn(
        "patient/age", "Age", [](const auto& s) { return s.patient ? s.patient->ageValue() : Json(); }, K::string, 70));
    // The summary line shows the highest age, as a sum of ages would mean nothing.
    age.summary = TableSummaryFunction::max;
    AppTableColumnMeta gender = rad::sourceColumn(
        "patient/gender", "Gender", [](const auto& s) { return nested(s.patient, &Patient::gender); }, K::string, 80);
    // Turns the stored gender value into its label.
    gender.labels = genderMap();
    // Only an appointment's map writes the practitioner's short name.
    AppTableColumnMeta practitioner = recordColumn<Q>("pracNameSm", "Practitioner", [](const Q& row) {
        return row.appointment ? row.appointment->pracNameSm() : Json();
    });
    // Makes the text callback of a fact column. The consultation type is a value to be translated;
    // the diagnosis and the note are shown as they were written.
    const auto fact = [self](const char* key, bool translated) {
        return [self, key, translated](const TableRow& row) {
            if (!self) return QString();
            const QString text = rad::factOf(self->provider_, row, key);
            // An empty text is returned as it is, so a missing fact leaves the cell blank and is
            // never looked up as a translation key.
            return translated && !text.isEmpty() ? translate(text) : text;
        };
    };
    // Each column is paired with a number that no other column here uses and that does not follow
    // the order of the list. Keys do repeat: "status" stands for both 9 and 21, and
    // "primaryDiagnosisValue" for both 14 and 22. A new column therefore needs a number of its
    // own.
    meta->columns = {
        {0, std::move(number)},
        {1, reportUnsearched(recordColumn<Q>("dateOrPriority", "Date", &Q::dateOrPriority, K::string, 170))},
        {16, std::move(claim)},
        {20, rad::sourceColumn("service/name", "Service", [](const auto& s) { return nested(s.service, &Service::name); })},
        {25, reportUnsearched(rad::sourceColumn("patient/imagePath", "Profile",
                                               [](const auto& s) { return nested(s.patient, &Patient::imagePath); },
                                               K::avatar, 30))},
        {2, rad::sourceColumn("patient/fullName", "Patient",
                              [](const auto& s) { return s.patient ? std::optional(s.patient->fullName()) : std::nullopt; },
                              K::string, 200)},
        {17, std::move(insured)},
        {6, std::move(age)},
        {5, std::move(gender)},
        {9, rad::coloured(recordColumn<Q>("status", "Status", &Q::status, K::status), appointmentStatusColor())},
        {15, std::move(practitioner)},
        {10, rad::sourceColumn("location/name", "Room", [](const auto& s) { return nested(s.location, &Location::name); })},
        {24, rad::sourceColumn("speciality/name", "Specialty", [](const auto& s) { return nested(s.speciality, &Specialty::name); })},
        {23, rad::sourceColumn("location/parentLocation/name", "Department", [](const auto& s) -> std::optional<std::string> {
             // A row without a location, or whose location has no parent, shows no department.
             if (!s.location || !s.location->parentLocation) return std::nullopt;
             return (**s.location->parentLocation).name;
         })},
        {21, rad::factColumn("status", "Consultation_type", fact("consultationType", true))},
        {14, rad::factColumn("primaryDiagnosisValue", "Primary_diagnosis", fact("primaryDiagnosis", false))},
        {22, rad::factColumn("primaryDiagnosisValue", "Notes", fact("note", false))},
        {13, rad::coloured(rad::sourceColumn("visit/status", "Encounter_status",
                                             [](const auto& s) { return nested(s.visit, &Visit::status); }, K::statusText),
                           encounterStatusColor())},
        {11, rad::coloured(rad::sourceColumn("paymentStatus", "Payment_status", [](const auto& s) { return s.paymentStatus; },
                                             K::statusText),
                           paymentStatusColor())},
    };
    return meta;
}

// Runs on every change of the provider. The description is filled before the rows are handed over,
// so the grid does not meet new rows with the old page numbers.
void ReportAmbulatoryListScreen::render() {
    if (!table_) return;
    // These fields are plain values in the shared description. An empty result still sets the page
    // size below to 1, while 37 rows set it to 37.
    meta_->page = provider_.page();
    meta_->totalCount = provider_.totalCount();
    meta_->totalPage = provider_.pageCount();
    // The grid is told the rows it holds as its page size.
    meta_->itemCount = std::max<int>(int(provider_.rows().size()), 1);
    // Each queue row is wrapped in the provider's order; the callbacks in tableMeta() get it back
    // with row.as<Q>().
    TableRows rows;
    rows.reserve(provider_.rows().size());
    for (const LcAppointmentQueue& row : provider_.rows()) rows.push_back(TableRow::of(row));
    table_->setRows(std::move(rows));
    table_->setLoading(provider_.loading());
    // Comes last because the pager has to show the page fields written above, and writing them
    // does not notify it. The grid may have no pager, hence the check.
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

} // namespace his

#include "moc_report_ambulatory_list_screen.cpp"
