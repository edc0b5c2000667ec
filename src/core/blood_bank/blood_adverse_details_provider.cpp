/*
 * Keeps the values of the adverse reaction form and its table of cell texts, and turns both into a
 * BloodAdverse. The constructor fills them from the record, and later edits arrive through
 * onChangeValues and onChangeTableCeil. A newly chosen patient starts a chain of look-ups, from
 * assignment to bed to location, that fills in the bed and the department. Each look-up checks its
 * ticket after the wait, so a reply overtaken by a newer choice writes nothing. The severity and
 * observation-time codes come from getEnums, which the constructor does not call.
 */
#include "core/blood_bank/blood_adverse_details_provider.h"

#include <cstdint>
#include <exception>
#include <utility>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/blood_bank/blood_bank_calls.h"
#include "core/blood_bank/blood_order.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/location.h"
#include "core/inpatient/bed_repo.h"
#include "core/inpatient/inpatient_records.h"
#include "core/patient/patient.h"

namespace his {
namespace blood_adverse_details_detail {

using P = BloodAdverseDetailsProvider;
using Cell = std::optional<std::int64_t> ObservationDetail::*;

// The observation each table row holds, in the order of the row names.
constexpr Cell kRowCells[P::kRowCount] = {
    &ObservationDetail::pulse,     &ObservationDetail::respiratoryRate, &ObservationDetail::bloodPressure,
    &ObservationDetail::bodyTemperature, &ObservationDetail::rigor,     &ObservationDetail::chills,
    &ObservationDetail::myalgia,   &ObservationDetail::urticaria,       &ObservationDetail::otherObservation,
};

// The first page of one record: `key` EQ `value`.
BaseFilter firstOf(const char* key, const Json& value, int count = 1) {
    BaseFilter filter;
    filter.setFilterAnd(key, "EQ", value);
    filter.setRange(count, 0);
    return filter;
}

// The patient's assignments, the latest start first. The assignment holds its patient's id as text.
BaseFilter assignmentsOf(const QString& patientId) {
    // Asks for ten rows and not one, so that currentAssignment still has candidates when the
    // latest start lies in the future or that stay has ended.
    BaseFilter filter = firstOf("patientId", Json(patientId.toStdString()), 10);
    filter.setSort(false, "startDatetime");
    return filter;
}

// The assignment the patient lies in now: begun (or without a start) and not ended; the latest
// start wins.
const BedPatientAssignmentMap* currentAssignment(const std::vector<BedPatientAssignmentMap>& rows, const DateTime& now) {
    // The result points into rows, so the list must outlive it; null means that no row qualifies.
    const BedPatientAssignmentMap* best = nullptr;
    for (const BedPatientAssignmentMap& a : rows) {
        if (!a.bedId || a.bedId->empty()) continue;
        // Both limits count the present moment: at 10:00 a stay that starts at 10:00 is current,
        // and one that ends at 10:00 is over.
        if (a.startDatetime && *a.startDatetime > now) continue;
        if (a.endDateTime && *a.endDateTime <= now) continue;
        // A row with a start beats one without, and of two equal starts the one listed first
        // stays.
        if (!best || (a.startDatetime && (!best->startDatetime || *a.startDatetime > *best->startDatetime))) best = &a;
    }
    return best;
}

// An absent number becomes "0", so a cell left untouched is built as 0 and not as null.
QString cellText(const std::optional<std::int64_t>& n) { return n ? QString::number(*n) : QStringLiteral("0"); }

// Outer spaces are dropped, so " 72 " gives 72. An empty cell or one that is not a whole number
// gives no value, which the reaction's map writes as null.
std::optional<std::int64_t> cellNumber(const QString& text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

QString personName(const std::optional<Patient>& p) { return p ? QString::fromStdString(p->fullName()) : QString(); }

} // namespace blood_adverse_details_detail
using namespace blood_adverse_details_detail;

// The order must match kRowCells, since the table is addressed by row number alone: row 2 is "BP"
// here and bloodPressure there. Moving a name in one list only would store readings under the
// wrong observation.
const std::array<const char*, P::kRowCount>& BloodAdverseDetailsProvider::rowNames() {
    static const std::array<const char*, kRowCount> names{"Pulse", "RR",        "BP",        "Temp",
                                                          "Rigor", "Chills",    "Myalgia",   "Urticaria",
                                                          "Other observations"};
    return names;
}

// A record passed in create mode is dropped, so the other methods can take a held record_ to mean
// that there is something to show. The three ids given to state_ are the fields that validate()
// requires.
BloodAdverseDetailsProvider::BloodAdverseDetailsProvider(std::optional<BloodAdverse> record, DialogType type, QObject* parent)
    : QObject(parent), record_(type == DialogType::create ? std::nullopt : std::move(record)), type_(type),
      state_({patient, bed, doctor}), openedAt_(formDateTimeText(Clock::now())) {
    initValue();
    initTableRow();
    // The record's own department name is already shown by now; it stays if this look-up fails or
    // finds nothing.
    if (record_ && record_->locationId && !record_->locationId->empty())
        (void)searchLocation(QString::fromStdString(*record_->locationId));
}

void BloodAdverseDetailsProvider::initValue() {
    const BloodAdverse* r = record_ ? &*record_ : nullptr;
    FormFieldValues v;
    const auto text = [r](std::optional<std::string> BloodAdverse::*member) {
        return r ? BloodBankFormState::textOf(r->*member) : QString();
    };
    v[patient] = text(&BloodAdverse::patientId);
    v[department] = text(&BloodAdverse::locationId);
    v[bed] = text(&BloodAdverse::bedId);
    v[doctor] = text(&BloodAdverse::practitionerId);
    v[procedure] = text(&BloodAdverse::procedurName);
    // The field holds a day: its local midnight.
    const DateTime day = r && r->transfusionDate ? (r->transfusionDate->isUtc() ? r->transfusionDate->toLocal() : *r->transfusionDate)
                                                 : Clock::now();
    // The time is made local before it is cut to midnight, or the day could be off by one: at
    // UTC+8, 20:00 UTC on 1 March is 04:00 on 2 March, so the field shows 2 March.
    v[transfusionDay] = formDateTimeText(day.startOfDay());
    v[severity] = text(&BloodAdverse::status);
    state_.reset(std::move(v));
    patientName_ = r ? personName(r->patient) : QString();
    doctorName_ = r && r->practitioner ? QString::fromStdString(r->practitioner->fullName()) : QString();
    bloodGroup_ = r && r->patient ? BloodBankFormState::textOf(r->patient->bloodGroup) : QString();
    departmentName_ = r && r->location ? BloodBankFormState::textOf(r->location->name) : QString();
}

void BloodAdverseDetailsProvider::initTableRow() {
    for (int row = 0; row < kRowCount; ++row)
        for (int column = 0; column < kColumnCount; ++column) {
            // Column n shows detail[n]. A record with two observations fills columns 0 and 1, and
            // column 2 starts at "0".
            const bool held = record_ && type_ != DialogType::create && column < int(record_->detail.size());
            table_[row][column] = held ? cellText(record_->detail[std::size_t(column)].*kRowCells[row]) : QStringLiteral("0");
        }
}

// The state keeps the severity as a code while the dropdown works with positions, so the position
// is worked out from the current list at each call.
QString BloodAdverseDetailsProvider::selectedSeverity() const {
    return BloodBankFormState::selectedFor(severities_, state_.textOrNone(severity));
}

QCoro::Task<void> BloodAdverseDetailsProvider::getEnums() {
    const LoadSlot::Ticket ticket = enums_.begin();
    const std::optional<Enums> enums = co_await loadBloodBankEnums();
    if (!ticket || !enums) co_return;
    severities_ = BloodBankFormState::codes(*enums, &Enums::bloodAdverse);
    observationTimes_ = BloodBankFormState::codes(*enums, &Enums::EBloodAdverseObservationTime);
    // The first code is only a default for an empty severity; one read from the record or already
    // chosen survives a reload of the lists.
    if (state_.value(severity).isEmpty())
        state_.set(severity, severities_.empty() ? QString() : QString::fromStdString(severities_.front()));
    emit changed();
}

void BloodAdverseDetailsProvider::takePatient(const QString& recordJson) {
    const QString id = BloodBankFormState::chosenRecordId(recordJson);
    // A repeat of the patient already chosen stops here, or it would wipe the bed and the
    // department and start the look-up again. An empty id goes on, so that a cleared field also
    // clears what depends on it.
    if (id == state_.value(patient) && !id.isEmpty()) return;
    state_.set(patient, id);
    // Another patient: the earlier one's bed and department no longer hold.
    state_.set(bed, QString());
    state_.set(department, QString());
    departmentName_.clear();
    patientName_.clear();
    bloodGroup_.clear();
    // No new look-up will start to replace the running ones, so both are cancelled here; otherwise
    // a late reply could fill the fields just emptied.
    if (id.isEmpty()) {
        bed_.cancel();
        location_.cancel();
        return;
    }
    // A record that cannot be read costs only the name and the blood group. The id is already set,
    // and the bed look-up below needs nothing else.
    const Json record = parseJsonOrDiscarded(recordJson.toStdString());
    try {
        const Patient chosen = Patient::fromJson(record);
        patientName_ = QString::fromStdString(chosen.fullName());
        bloodGroup_ = BloodBankFormState::textOf(chosen.bloodGroup);
    } catch (const std::exception& e) {
        qCDebug(bloodBankLog) << "The chosen patient did not read:" << e.what();
    }
    (void)searchBedPatientAssignmentMap(id);
}

// The patient, doctor and severity reports are converted before they are stored, and the other
// fields are kept as they come. Listeners get one changed() after the whole batch, so they don't
// see it half applied.
void BloodAdverseDetailsProvider::onChangeValues(const FormFieldValues& values) {
    for (const auto& [id, text] : values) {
        switch (id) {
        case patient: takePatient(text); break;
        case doctor: {
            state_.set(doctor, BloodBankFormState::chosenRecordId(text));
            doctorName_ = BloodBankFormState::chosenRecordText(text, "fullName");
            break;
        }
        case severity: {
            // A position that matches no code leaves the earlier severity in place.
            if (const std::optional<std::string> code = BloodBankFormState::codeAt(severities_, text))
                state_.set(severity, QString::fromStdString(*code));
            break;
        }
        default: state_.set(id, text);
        }
    }
    emit changed();
}

void BloodAdverseDetailsProvider::onChangeTableCeil(int row, int column, const QString& text) {
    // A cell outside the table is ignored without a signal. Text inside it is kept as typed and
    // becomes a number only in build().
    if (row < 0 || row >= kRowCount || column < 0 || column >= kColumnCount) return;
    table_[row][column] = text;
    emit changed();
}

// The look-ups are cancelled before the values are reset, so that a reply for the patient chosen
// earlier cannot write over the restored ones. The cells are set to "0" directly and not through
// initTableRow, which would bring the record's observations back.
void BloodAdverseDetailsProvider::clear() {
    bed_.cancel();
    location_.cancel();
    for (Row& row : table_) row.fill(QStringLiteral("0"));
    initValue();
    ++formKey_;
    (void)getEnums();
    if (record_ && record_->locationId && !record_->locationId->empty())
        (void)searchLocation(QString::fromStdString(*record_->locationId));
    emit changed();
}

QCoro::Task<void> BloodAdverseDetailsProvider::searchBedPatientAssignmentMap(QString patientId) {
    // Taking a new ticket makes an earlier patient's look-up stale. The location slot is cancelled
    // separately, because a location request may already be under way for the earlier department.
    const LoadSlot::Ticket ticket = bed_.begin();
    location_.cancel();
    const BaseFilter filter = assignmentsOf(patientId);
    const ResponseHelper<ListResponse<BedPatientAssignmentMap>> found =
        co_await guardedBloodBankCall(BedRepoImpl::instance().searchBedPatientAssignmentMap(filter));
    if (!ticket || !found.isSuccess || !found.result) co_return;
    // The pointer leads into found, which lives in this coroutine until it ends.
    const BedPatientAssignmentMap* current = currentAssignment(found.result->data, Clock::now());
    if (!current) co_return;
    // The same ticket is handed on, so a newer patient stops the chain at the bed step as well as
    // at the assignment step.
    co_await searchBed(QString::fromStdString(*current->bedId), ticket);
}

QCoro::Task<void> BloodAdverseDetailsProvider::searchBed(QString bedId, LoadSlot::Ticket ticket) {
    // The bed id is sent as an integer when it is all digits, "12" as 12, unlike the patient and
    // location ids, which are filtered as text.
    const BaseFilter filter = firstOf("bedId", bloodBankReferenceJson(bedId.toStdString()));
    const ResponseHelper<ListResponse<BedLocationMapModel>> found =
        co_await guardedBloodBankCall(BedRepoImpl::instance().searchBedLocationMap(filter));
    if (!ticket || !found.isSuccess || !found.result || found.result->data.empty()) co_return;
    const BedLocationMapModel& position = found.result->data.front();
    if (position.locationId) state_.set(department, QString::number(*position.locationId));
    if (position.bedId) state_.set(bed, QString::number(*position.bedId));
    // Signalled before the next wait, so the bed and the department id show without waiting for
    // the department's name.
    emit changed();
    if (position.locationId) co_await searchLocation(QString::number(*position.locationId));
}

QCoro::Task<void> BloodAdverseDetailsProvider::searchLocation(QString locationId) {
    // This step has its own slot because the constructor and clear() also start it, outside the
    // patient's chain.
    const LoadSlot::Ticket ticket = location_.begin();
    // A location's id is text.
    const BaseFilter filter = firstOf("id", Json(locationId.toStdString()));
    const ResponseHelper<ListResponse<Location>> found = co_await guardedBloodBankCall(PmsApi::searchLocation(filter));
    if (!ticket || !found.isSuccess || !found.result || found.result->data.empty()) co_return;
    const Location& location = found.result->data.front();
    state_.set(department, BloodBankFormState::textOf(location.id));
    departmentName_ = BloodBankFormState::textOf(location.name);
    emit changed();
}

BloodAdverse BloodAdverseDetailsProvider::build() const {
    BloodAdverse a;
    // Only an edit starts from the loaded record, which keeps the keys the form doesn't show.
    // Other modes start blank, with an empty id.
    if (record_ && type_ == DialogType::edit) {
        a = *record_;
    } else {
        a.id = std::string();
        a.voided = false;
    }
    const std::optional<std::string> patientId = state_.textOrNone(patient);
    // The nested patient describes the old id, so it is dropped when the id changes: going from
    // "5" to "7" must not send patient 5's details along. The comparison has to come before the
    // assignment. The doctor, department and bed below follow the same rule.
    if (patientId != a.patientId) a.patient.reset();
    a.patientId = patientId;
    const std::optional<std::string> practitionerId = state_.textOrNone(doctor);
    if (practitionerId != a.practitionerId) a.practitioner.reset();
    a.practitionerId = practitionerId;
    const std::optional<std::string> locationId = state_.textOrNone(department);
    if (locationId != a.locationId) a.location.reset();
    a.locationId = locationId;
    const std::optional<std::string> bedId = state_.textOrNone(bed);
    if (bedId != a.bedId) a.bed.reset();
    a.bedId = bedId;
    a.procedurName = state_.text(procedure);
    a.transfusionDate = state_.dateTime(transfusionDay);
    const QString code = state_.value(severity);
    // Without a chosen severity the first code is used, or an empty text while the codes are not
    // loaded.
    a.status = !code.isEmpty() ? code.toStdString() : (severities_.empty() ? std::string() : severities_.front());
    std::vector<ObservationDetail> detail(kColumnCount);
    for (int column = 0; column < kColumnCount; ++column) {
        ObservationDetail& d = detail[std::size_t(column)];
        // The time code goes by column position in the server's list. Where that list is too short
        // or not loaded yet, the code the record had in the same column is kept.
        if (column < int(observationTimes_.size())) d.observationTime = observationTimes_[std::size_t(column)];
        else if (record_ && column < int(record_->detail.size())) d.observationTime = record_->detail[std::size_t(column)].observationTime;
        for (int row = 0; row < kRowCount; ++row) d.*kRowCells[row] = cellNumber(table_[row][column]);
    }
    a.detail = std::move(detail);
    return a;
}

} // namespace his

#include "moc_blood_adverse_details_provider.cpp"
