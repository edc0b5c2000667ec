#include "ui/emr/emr_health_summary_dialog.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "core/appointment/appointment.h"
#include "core/base/date_extensions.h"
#include "core/lookup/patient_appointment_pages.h"
#include "core/orders/table_reference_sources.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using A = Appointment;

constexpr double kWidthFactor = 0.9;
constexpr int kRowHeight = 34;

// A text of the visit's clinical values; "" when the visit has none.
Json visitText(const Json& data, const std::optional<std::string>& visitId, const char* key) {
    const auto visit = data.find(visitId.value_or(""));
    if (visit == data.end() || !visit->is_object()) return Json("");
    const auto value = visit->find(key);
    if (value == visit->end() || value->is_null()) return Json("");
    return value->is_string() ? *value : Json(value->dump());
}

AppTableColumnMeta visitColumn(EmrHealthSummaryState& state, std::string key, std::string label, const char* fact) {
    const QPointer<EmrHealthSummaryState> source(&state);
    AppTableColumnMeta column = recordColumn<A>(std::move(key), std::move(label), [source, fact](const A& a) {
        return source ? visitText(source->openEhrData(), a.visitId, fact) : Json("");
    });
    column.disableSearch = true;
    return column;
}

TableRows rowsOf(const std::vector<Appointment>& appointments) {
    TableRows rows;
    rows.reserve(appointments.size());
    for (const Appointment& appointment : appointments) rows.push_back(TableRow::of(appointment));
    return rows;
}

int screenHeight(const QWidget* host) {
    if (host) return host->height();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 0;
}

} // namespace HIS_LOCAL
} // namespace

TableColumns EmrHealthSummaryDialog::columns(EmrHealthSummaryState& state) {
    using A = HIS_LOCAL::A;
    AppTableColumnMeta status = recordColumn<A>("status", "Status", &A::status, EnumTableColumnType::status);
    status.colors = appointmentStatusColor();
    AppTableColumnMeta notes = recordColumn<A>("notes", "Notes", &A::getNotes);
    notes.disableSearch = true;
    return {
        {2, recordColumn<A>("appointmentSlot/slotFullDate", "Date", [](const A& a) {
             const auto& slot = a.appointmentSlot;
             return slot && slot->startDateTime ? DateTimeFormatting::formatPattern(*slot->startDateTime, "yyyy-MM-dd HH:mm")
                                                : std::string();
         }, EnumTableColumnType::string, 130)},
        {6, recordColumn<A>("service/name", "Service", [](const A& a) { return nested(a.service, &Service::name); })},
        {16, recordColumn<A>("speciality/name", "Specialty", [](const A& a) { return nested(a.speciality, &Specialty::name); })},
        {12, recordColumn<A>("practitioner/fullName", "Practitioner", [](const A& a) {
             return a.practitioner ? a.practitioner->fullName() : std::string();
         })},
        {11, recordColumn<A>("location/parentLocation/name", "Ward", [](const A& a) {
             const auto& ward = a.location ? a.location->parentLocation : std::nullopt;
             return ward ? (*ward)->name.value_or("") : std::string();
         })},
        {13, HIS_LOCAL::visitColumn(state, "primaryDiagnosis", "Diagnosis", "primaryDiagnosis")},
        {8, std::move(notes)},
        {15, HIS_LOCAL::visitColumn(state, "Consultation_note", "Consultation_note", "note")},
        // Keys of their own, so that these columns never search by the status.
        {14, HIS_LOCAL::visitColumn(state, "consultationType", "Consultation_type", "consultationType")},
        {10, HIS_LOCAL::visitColumn(state, "chiefComplaint", "Chief_complaint", "chiefComplaint")},
        {9, std::move(status)},
    };
}

EmrHealthSummaryDialog::EmrHealthSummaryDialog(QWidget* parent, std::string patientId)
    : DivavEduvAlertDialog(parent, translate("Health_summary")),
      state_(new EmrHealthSummaryState(std::move(patientId), this)) {
    setObjectName(QStringLiteral("emrHealthSummaryDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(HIS_LOCAL::kWidthFactor);
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->tableKey = kTableKey;
    meta->columns = columns(*state_);
    meta->rowHeight = HIS_LOCAL::kRowHeight;
    meta->itemCount = state_->pageSize();
    meta->showSearch = true;
    meta->showPagination = true;
    meta->page = state_->page();
    meta->totalCount = state_->total();
    meta->totalPage = state_->totalPage();
    const QPointer<EmrHealthSummaryState> state(state_);
    meta->onChangePage = [state](int page) {
        if (state) (void)state->onChangePage(page);
    };
    meta->onFilterChanged = [state](const BaseFilter& filter) {
        if (state) (void)state->onHeaderFilter(filter);
    };
    AppTable::Options options;
    options.isLoading = state_->isLoading();
    options.references = repositoryReferenceSources();
    options.height = std::max(HIS_LOCAL::screenHeight(hostWindow()) - kFrameHeight, HIS_LOCAL::kRowHeight * 4);
    table_ = new AppTable(std::move(meta), std::move(options), body());
    table_->setObjectName(QStringLiteral("healthSummaryTable"));
    addChild(table_);
    connect(state_, &EmrHealthSummaryState::changed, this, &EmrHealthSummaryDialog::render);
    render();
}

void EmrHealthSummaryDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    if (table_) table_->setFixedHeight(std::max(size.height() - kFrameHeight, HIS_LOCAL::kRowHeight * 4));
}

void EmrHealthSummaryDialog::render() {
    AppTableMeta& meta = *table_->holder().sharedMeta();
    meta.page = state_->page();
    meta.totalCount = state_->total();
    meta.totalPage = state_->totalPage();
    table_->setRows(HIS_LOCAL::rowsOf(state_->appointments()));
    table_->setLoading(state_->isLoading());
    if (table_->pagination()) table_->pagination()->refresh();
}

} // namespace his

#include "moc_emr_health_summary_dialog.cpp"
