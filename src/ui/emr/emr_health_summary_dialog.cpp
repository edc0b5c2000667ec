/*
 * Shows a patient's appointments in a paged table inside a dialog sized to its host window. The
 * state object supplies both the appointments and a set of clinical values keyed by visit id, and
 * columns() joins the two: some cells read the appointment, others look up the row's visit in that
 * set. Filters set in the table's header go back to the state, and a resize of the host
 * recalculates the table's height.
 */
#include "ui/emr/emr_health_summary_dialog.h"

#include <QPointer>

#include "core/appointment/appointment.h"
#include "core/lookup/patient_appointment_pages.h"
#include "core/store/translator.h"
#include "ui/common/table/app_table.h"
#include "ui/emr/appointment_pages_table.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using A = Appointment;

constexpr double kWidthFactor = 0.9;
// Used for the rows and for the height calculation, which have to agree.
constexpr int kRowHeight = 34;

// A text of the visit's clinical values; "" when the visit has none.
Json visitText(const Json& data, const std::optional<std::string>& visitId, const char* key) {
    const auto visit = data.find(visitId.value_or(""));
    if (visit == data.end() || !visit->is_object()) return Json("");
    const auto value = visit->find(key);
    if (value == visit->end() || value->is_null()) return Json("");
    // A value that is not a string is shown as its JSON text: the number 5 becomes "5" and a list
    // keeps its brackets.
    return value->is_string() ? *value : Json(value->dump());
}

// The cell looks the text up each time it is read, so values that reach the state later are found
// on the next read. `fact` is kept as a bare pointer and must outlive the column; the callers pass
// literals.
AppTableColumnMeta visitColumn(EmrHealthSummaryState& state, std::string key, std::string label, const char* fact) {
    const QPointer<EmrHealthSummaryState> source(&state);
    AppTableColumnMeta column = recordColumn<A>(std::move(key), std::move(label), [source, fact](const A& a) {
        return source ? visitText(source->openEhrData(), a.visitId, fact) : Json("");
    });
    // The text comes from the state's clinical data and not from a field of the appointment.
    column.disableSearch = true;
    return column;
}

} // namespace HIS_LOCAL
} // namespace

TableColumns EmrHealthSummaryDialog::columns(EmrHealthSummaryState& state) {
    using A = HIS_LOCAL::A;
    return {
        {2, AppointmentColumns::slotDate(130)},
        {6, recordColumn<A>("service/name", "Service", [](const A& a) { return nested(a.service, &Service::name); })},
        {16, recordColumn<A>("speciality/name", "Specialty", [](const A& a) { return nested(a.speciality, &Specialty::name); })},
        {12, recordColumn<A>("practitioner/fullName", "Practitioner", [](const A& a) {
             return a.practitioner ? a.practitioner->fullName() : std::string();
         })},
        {11, recordColumn<A>("location/parentLocation/name", "Ward", [](const A& a) {
             // The conditional yields a temporary copy, which the const reference keeps alive to
             // the end of the lambda. No location, no parent location or no name gives an empty
             // cell.
             const auto& ward = a.location ? a.location->parentLocation : std::nullopt;
             return ward ? (*ward)->name.value_or("") : std::string();
         })},
        {13, HIS_LOCAL::visitColumn(state, "primaryDiagnosis", "Diagnosis", "primaryDiagnosis")},
        {8, AppointmentColumns::notes()},
        {15, HIS_LOCAL::visitColumn(state, "Consultation_note", "Consultation_note", "note")},
        // Keys of their own, so that these columns never search by the status.
        {14, HIS_LOCAL::visitColumn(state, "consultationType", "Consultation_type", "consultationType")},
        {10, HIS_LOCAL::visitColumn(state, "chiefComplaint", "Chief_complaint", "chiefComplaint")},
        {9, AppointmentColumns::status()},
    };
}

// The state is created in the initialiser list because the columns, the filter handler and the
// table below are all bound to it.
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
    meta->showSearch = true;
    // The handler is stored in the table's description, so it holds the state weakly and ignores a
    // filter that comes after the state is gone.
    const QPointer<EmrHealthSummaryState> state(state_);
    meta->onFilterChanged = [state](const BaseFilter& filter) {
        if (state) (void)state->onHeaderFilter(filter);
    };
    // The starting height comes from the area covered in the host window, less the part kept for
    // the frame.
    table_ = makeAppointmentPagesTable(*state_, std::move(meta),
                                       appointmentTableHeight(coveredSize(hostWindow()).height(), kFrameHeight, HIS_LOCAL::kRowHeight), body());
    table_->setObjectName(QStringLiteral("healthSummaryTable"));
    addChild(table_);
}

// Repeats the constructor's height formula with the new size, so the two must change together.
// table_ is null until the constructor sets it, hence the test.
void EmrHealthSummaryDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    if (table_) table_->setFixedHeight(appointmentTableHeight(size.height(), kFrameHeight, HIS_LOCAL::kRowHeight));
}

} // namespace his

#include "moc_emr_health_summary_dialog.cpp"
