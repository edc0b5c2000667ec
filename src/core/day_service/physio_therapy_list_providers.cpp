/*
 * Holds the in-memory state behind physiotherapy enrolment, the patient list and the plan update
 * dialog. Form reports arrive as maps from field id to text; they are kept as text and parsed when
 * a length, a check or a plan needs them. An enrolment tile validates its values, builds a plan
 * from them and hands it to its callback. The patient list keeps its rows and a separate copy of
 * the selected one, tied together by the row id. The changed signal is emitted only after the
 * state it announces has been stored, so a listener can read it at once.
 */
#include "core/day_service/physio_therapy_list_providers.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <utility>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json_parse.h"
#include "core/base/notifier.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::int64_t kDayMicros = 86'400'000'000LL;
// Said instead of a success: nothing of these screens is stored.
constexpr const char* kKeptHere = "Physio_kept_while_open";
constexpr const char* kTooShort = "Day_count_should_be_less_than_or_equal_to_length_of_duration";

QString todayText() { return QString::fromStdString(Clock::now().toDateString()); }

// The whole text as a decimal integer; none for anything else.
std::optional<std::int64_t> wholeNumber(const QString& text) {
    const std::string digits = text.trimmed().toStdString();
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // The number must reach the end of the text: " 12 " gives 12 after trimming, while "12.5" and
    // "12a" stop early and give none. A leading "+" or a value too large for 64 bits gives none as
    // well.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A field that was never reported and a text that does not parse both come back as none, so
// callers need one check only.
std::optional<DateTime> dateOf(const PhysioFieldValues& values, int id) {
    const auto at = values.find(id);
    if (at == values.end()) return std::nullopt;
    return DateTime::parseIso(at->second.trimmed().toStdString());
}

QString textOf(const PhysioFieldValues& values, int id) {
    const auto at = values.find(id);
    return at == values.end() ? QString() : at->second;
}

// The service record of a row's service field (its JSON text); none when it does not read.
std::optional<Service> serviceFromText(const QString& text) {
    const Json json = parseJsonOrDiscarded(text.toStdString());
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    try {
        Service service = Service::fromJson(json);
        // Services are matched by id in chosenServices_, so one without an id could never be found
        // again and counts as unreadable.
        if (!service.id || service.id->empty()) return std::nullopt;
        return service;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace HIS_LOCAL
} // namespace

// --- the form's vocabulary

namespace physio_form {

// The order is part of the contract: wardTypeCode() reads a position as an index into this list,
// so "0" is REHABILITATION and "1" is TRADITIONAL_MEDICINE. A ward type left out here is not
// accepted by wardTypeCode() either.
std::vector<std::string> wardTypes() { return {physio_ward::kRehabilitation, physio_ward::kTraditionalMedicine}; }

QStringList bodyParts() {
    return {QStringLiteral("Head"), QStringLiteral("Leg"), QStringLiteral("Arm"),
            QStringLiteral("Hand"), QStringLiteral("Foot"), QStringLiteral("Neck")};
}

std::optional<std::int64_t> inclusiveLength(const QString& start, const QString& end) {
    const auto from = DateTime::parseIso(start.trimmed().toStdString());
    const auto to = DateTime::parseIso(end.trimmed().toStdString());
    if (!from || !to) return std::nullopt;
    // Whole days, cut toward zero, then both ends count.
    const std::int64_t days = (from->toEpochMicros() - to->toEpochMicros()) / HIS_LOCAL::kDayMicros;
    // The difference is negative when the start comes first, so the sign is dropped before the 1
    // is added. From the 1st to the 8th is 7 whole days, giving 8. With times of day, the 1st at
    // 20:00 to the 2nd at 08:00 is 12 hours, which cuts to 0 and gives 1.
    return std::llabs(days) + 1;
}

// Tries the exact code first, then a position, then the translated label. The label is compared
// with what translate() gives at this moment, so it must come from the same language. With two
// codes, "1" gives the second one and "2" gives none unless it equals a label.
std::optional<std::string> wardTypeCode(const QString& reported) {
    const std::vector<std::string> codes = wardTypes();
    const std::string text = reported.toStdString();
    for (const std::string& code : codes)
        if (code == text) return code;
    if (const auto position = HIS_LOCAL::wholeNumber(reported); position && *position >= 0 &&
                                                                 *position < std::int64_t(codes.size()))
        return codes[std::size_t(*position)];
    for (const std::string& code : codes)
        if (translate(code) == reported) return code;
    return std::nullopt;
}

} // namespace physio_form

// --- the enrolment dialog

PhysioTherapyEnrollPatientProvider::PhysioTherapyEnrollPatientProvider(std::vector<Patient> patients, QObject* parent)
    : QObject(parent), patients_(std::move(patients)) {}

bool PhysioTherapyEnrollPatientProvider::enroll(int index) {
    if (index < 0 || std::size_t(index) >= patients_.size()) return false;
    // The plan goes to the planner; nothing is stored anywhere.
    Ports::popup().info(QString::fromLatin1(HIS_LOCAL::kKeptHere));
    // The patients behind this one move down by one place, so an index taken before the call no
    // longer names the same patient.
    patients_.erase(patients_.begin() + index);
    emit changed();
    return true;
}

// --- one patient's tile

PhysioTherapyEnrollPatientListTileProvider::PhysioTherapyEnrollPatientListTileProvider(Patient patient, OnEnroll onEnroll,
                                                                                       QObject* parent)
    : QObject(parent), patient_(std::move(patient)), onEnroll_(std::move(onEnroll)) {
    initialValues();
    initForm();
}

// Emits nothing, so clear() can finish its other steps before it notifies. Both dates are today,
// which makes the length 1. Doctor and diagnosis get no entry, so validate() fails until the form
// reports them.
void PhysioTherapyEnrollPatientListTileProvider::initialValues() {
    values_ = {{physio_form::kWardType, QString::fromLatin1(physio_ward::kRehabilitation)},
               {physio_form::kStartDate, HIS_LOCAL::todayText()},
               {physio_form::kEndDate, HIS_LOCAL::todayText()}};
    updateLength();
}

// Empties the service rows only and emits nothing; the first field values come from
// initialValues().
void PhysioTherapyEnrollPatientListTileProvider::initForm() {
    while (!serviceRows_.empty()) serviceRows_.remove(0);
}

void PhysioTherapyEnrollPatientListTileProvider::updateLength() {
    if (!values_.count(physio_form::kStartDate) || !values_.count(physio_form::kEndDate)) return;
    const auto length = physio_form::inclusiveLength(values_[physio_form::kStartDate], values_[physio_form::kEndDate]);
    // When a date does not read, the length is removed, so that a number from earlier dates does
    // not stay beside the new ones.
    if (length) values_[physio_form::kLength] = QString::number(*length);
    else values_.erase(physio_form::kLength);
}

void PhysioTherapyEnrollPatientListTileProvider::onChangeValues(const PhysioFieldValues& values) {
    // Reports are merged: a field missing from the report keeps its earlier text.
    for (const auto& [id, text] : values) {
        if (id == physio_form::kLength) continue;  // worked out from the dates
        if (id == physio_form::kWardType) {
            // A ward text that matches no option leaves the earlier code in place, so the stored
            // value is one of the codes.
            if (const auto code = physio_form::wardTypeCode(text)) values_[id] = QString::fromStdString(*code);
            continue;
        }
        values_[id] = text;
    }
    updateLength();
    emit changed();
}

void PhysioTherapyEnrollPatientListTileProvider::onAddMoreService() {
    serviceRows_.add();
    emit changed();
}

void PhysioTherapyEnrollPatientListTileProvider::onUpdateService(int index, const PhysioFieldValues& values) {
    ServiceRow* row = serviceRows_.at(index);
    if (!row) return;
    // The row's values are replaced as a whole, not merged, so a report must carry every field the
    // row should keep.
    row->values = values;
    if (const auto service = HIS_LOCAL::serviceFromText(HIS_LOCAL::textOf(values, physio_form::kService))) {
        // One entry is kept per service id, and choosing the same service again refreshes it.
        // Entries stay when a row changes its service or is removed, so this list can hold more
        // services than the rows use; clear() empties it.
        auto same = std::find_if(chosenServices_.begin(), chosenServices_.end(),
                                 [&](const Service& kept) { return kept.id == service->id; });
        if (same == chosenServices_.end()) chosenServices_.push_back(*service);
        else *same = *service;
    }
    emit changed();
}

void PhysioTherapyEnrollPatientListTileProvider::removeService(int index) {
    if (serviceRows_.remove(index)) emit changed();
}

// The pointer leads into chosenServices_, so it must not be kept across onUpdateService() or
// clear(), which can move or destroy the entries. Null means that the row's text does not read or
// names a service that was not recorded.
const Service* PhysioTherapyEnrollPatientListTileProvider::serviceOf(const ServiceRow& row) const {
    const auto named = HIS_LOCAL::serviceFromText(HIS_LOCAL::textOf(row.values, physio_form::kService));
    if (!named) return nullptr;
    for (const Service& service : chosenServices_)
        if (service.id == named->id) return &service;
    return nullptr;
}

std::optional<std::int64_t> PhysioTherapyEnrollPatientListTileProvider::dayCountOf(const ServiceRow& row) {
    const auto count = HIS_LOCAL::wholeNumber(HIS_LOCAL::textOf(row.values, physio_form::kDay));
    // "0", "-2" and "3.5" all count as no day count, which makes validate() refuse the row.
    if (!count || *count < 1) return std::nullopt;
    return count;
}

// The length is not checked here; enroll() compares it with the longest service and tells the user
// when it is too short.
bool PhysioTherapyEnrollPatientListTileProvider::validate() const {
    for (int id : requiredIds())
        if (HIS_LOCAL::textOf(values_, id).trimmed().isEmpty()) return false;
    if (!physio_form::wardTypeCode(HIS_LOCAL::textOf(values_, physio_form::kWardType))) return false;
    if (!HIS_LOCAL::dateOf(values_, physio_form::kStartDate) || !HIS_LOCAL::dateOf(values_, physio_form::kEndDate))
        return false;
    if (serviceRows_.empty()) return false;
    for (const ServiceRow& row : serviceRows_.rows())
        if (!serviceOf(row) || !dayCountOf(row)) return false;
    return true;
}

std::optional<PhysioTherapyModelDemoModel> PhysioTherapyEnrollPatientListTileProvider::enroll() {
    if (!validate()) return std::nullopt;
    PhysioTherapyModelDemoModel plan;
    plan.patient = patient_;
    plan.wardType = physio_form::wardTypeCode(values_[physio_form::kWardType]).value_or(physio_ward::kRehabilitation);
    // validate() has already read both dates, every row's service and every day count from the
    // same values, so the optionals and pointers dereferenced from here on are filled.
    plan.startDate = *HIS_LOCAL::dateOf(values_, physio_form::kStartDate);
    plan.endDate = HIS_LOCAL::dateOf(values_, physio_form::kEndDate);
    plan.length = std::llabs(HIS_LOCAL::wholeNumber(HIS_LOCAL::textOf(values_, physio_form::kLength)).value_or(0));
    std::int64_t longest = 0;
    for (const ServiceRow& row : serviceRows_.rows()) {
        const std::int64_t days = *dayCountOf(row);
        longest = std::max(longest, days);
        plan.services.push_back({*serviceOf(row), days});
    }
    // With the 1st to the 8th the length is 8, so a service on 10 days stops here: the popup
    // shows, the callback is not called and the form keeps its values for correction. A service on
    // exactly 8 days passes.
    if (plan.length < longest) {
        Ports::popup().info(QString::fromLatin1(HIS_LOCAL::kTooShort));
        return std::nullopt;
    }
    if (onEnroll_) onEnroll_(plan);
    return plan;
}

void PhysioTherapyEnrollPatientListTileProvider::clear() {
    initialValues();
    chosenServices_.clear();
    initForm();
    // Raised before the signal, so that a listener comparing keys already sees the new one.
    ++formKey_;
    emit changed();
}

// --- the patient list

void PhysioTherapyAppointmentListProvider::select(const PhysioTherapy& row) {
    // This is a copy, not a link into rows_, so methods that change a stored row must refresh it
    // themselves.
    selected_ = row;
    emit changed();
}

void PhysioTherapyAppointmentListProvider::save(const std::string& status) {
    if (!selected_) return;
    // The status goes to the stored row, found by id, and not to the selected copy, which is
    // dropped next. If the row is no longer found, the selection still closes.
    if (PhysioTherapy* row = rowWithId(selected_->id)) row->status = status;
    selected_.reset();
    Ports::popup().info(QString::fromLatin1(HIS_LOCAL::kKeptHere));
    emit changed();
}

void PhysioTherapyAppointmentListProvider::removeSelected() {
    selected_.reset();
    emit changed();
}

// Turns a failed read into the error toast and none, so callers can simply leave without a message
// of their own. They must call it before changing any row.
std::optional<PhysioTherapy> PhysioTherapyAppointmentListProvider::readRow(const Json& values) const {
    try {
        return PhysioTherapy::fromJson(values);
    } catch (const std::exception&) {
        Notifier::error(translate("Choose_a_patient_for_the_row"));
        return std::nullopt;
    }
}

// The pointer leads into rows_ and is good only until the vector changes; adding a row may move
// them all.
PhysioTherapy* PhysioTherapyAppointmentListProvider::rowWithId(std::int64_t id) {
    const auto at = std::find_if(rows_.begin(), rows_.end(), [id](const PhysioTherapy& row) { return row.id == id; });
    return at == rows_.end() ? nullptr : &*at;
}

bool PhysioTherapyAppointmentListProvider::addNewAppointment(const Json& values) {
    std::optional<PhysioTherapy> row = readRow(values);
    if (!row) return false;
    // An id of 0 counts as not set. With rows 3 and 7 kept, a new row with id 0 or 3 becomes 8,
    // while one with id 5 keeps it. The first row of an empty list becomes 1 if it came with 0.
    if (row->id == 0 || rowWithId(row->id)) {
        std::int64_t highest = 0;
        for (const PhysioTherapy& kept : rows_) highest = std::max(highest, kept.id);
        row->id = highest + 1;
    }
    rows_.push_back(std::move(*row));
    Ports::popup().info(QString::fromLatin1(HIS_LOCAL::kKeptHere));
    emit changed();
    return true;
}

bool PhysioTherapyAppointmentListProvider::updateAppointment(const std::string& id, const Json& values) {
    // Ids are compared as text, so "7" finds row 7 but "07" does not. An unknown id returns before
    // the values are read and so shows no toast.
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [&](const PhysioTherapy& row) { return std::to_string(row.id) == id; });
    if (found == rows_.end()) return false;
    std::optional<PhysioTherapy> row = readRow(values);
    if (!row) return false;
    // The id in the values is overruled, and this must come before the move below, which
    // overwrites the stored row.
    row->id = found->id;
    *found = std::move(*row);
    // Refreshes the selected copy, which would otherwise go on showing the old row.
    if (selected_ && selected_->id == found->id) selected_ = *found;
    Ports::popup().info(QString::fromLatin1(HIS_LOCAL::kKeptHere));
    emit changed();
    return true;
}

bool PhysioTherapyAppointmentListProvider::cancelTherapy(const PhysioTherapy& row, const std::string& status) {
    PhysioTherapy* kept = rowWithId(row.id);
    if (!kept) return false;
    // The row stays in the list with its new status, and the status text is stored without a check
    // against the known ones.
    kept->status = status;
    if (selected_ && selected_->id == kept->id) selected_ = *kept;
    Ports::popup().info(QString::fromLatin1(HIS_LOCAL::kKeptHere));
    emit changed();
    return true;
}

// --- the plan update dialog

PhysioTherapyAppointmentUpdateProvider::PhysioTherapyAppointmentUpdateProvider(PhysioTherapyModelDemoModel plan,
                                                                               QObject* parent)
    : QObject(parent), plan_(std::move(plan)), lengthText_(QString::number(plan_.length)) {
    // These values start from today and not from the plan, while lengthText_ starts from the
    // plan's length. It reads plan_ because the constructor argument has been moved from by then,
    // which relies on plan_ being declared first. There is no length entry until onChangeValues()
    // works one out.
    values_ = {{physio_form::kWardType, QString::fromLatin1(physio_ward::kRehabilitation)},
               {physio_form::kStartDate, HIS_LOCAL::todayText()},
               {physio_form::kEndDate, HIS_LOCAL::todayText()}};
    initForm();
}

QString PhysioTherapyAppointmentUpdateProvider::doctorText() const {
    return plan_.practitioner ? QString::fromStdString(plan_.practitioner->fullName()) : QString();
}

QString PhysioTherapyAppointmentUpdateProvider::startText() const {
    return QString::fromStdString(plan_.startDate.toDateString());
}

// No end date is reported as none and not as an empty text, so the caller can tell the two apart.
std::optional<QString> PhysioTherapyAppointmentUpdateProvider::endText() const {
    if (!plan_.endDate) return std::nullopt;
    return QString::fromStdString(plan_.endDate->toDateString());
}

// Rows are appended to those already there, so this expects an empty list, as in the constructor.
// A service without a name gives a row with an empty name.
void PhysioTherapyAppointmentUpdateProvider::initForm() {
    for (const PhysioTherapyServiceModel& service : plan_.services)
        onAddMoreService(QString::fromStdString(service.service.name.value_or("")), QString::number(service.dayCount));
}

void PhysioTherapyAppointmentUpdateProvider::onChangeValues(const PhysioFieldValues& values) {
    for (const auto& [id, text] : values) {
        const auto code = id == physio_form::kWardType ? physio_form::wardTypeCode(text) : std::nullopt;
        // Unlike the enrolment tile, a ward text that matches no option is stored as it came.
        values_[id] = code ? QString::fromStdString(*code) : text;
    }
    if (values_.count(physio_form::kStartDate) && values_.count(physio_form::kEndDate)) {
        // The worked-out length replaces a reported one, so dates from the 1st to the 8th give "8"
        // whatever the length field said. If a date does not read, lengthText_ keeps its last
        // value.
        if (const auto length = physio_form::inclusiveLength(values_[physio_form::kStartDate],
                                                              values_[physio_form::kEndDate])) {
            lengthText_ = QString::number(*length);
            values_[physio_form::kLength] = lengthText_;
        }
    }
    emit changed();
}

void PhysioTherapyAppointmentUpdateProvider::onAddMoreService(const QString& service, const QString& day) {
    ServiceRow row;
    row.service = service;
    row.day = day;
    serviceRows_.add(std::move(row));
    emit changed();
}

void PhysioTherapyAppointmentUpdateProvider::onUpdateService(int index, const PhysioFieldValues& values) {
    ServiceRow* row = serviceRows_.at(index);
    if (!row) return;
    // Only the reported values change; the row's service and day texts stay as first shown, and
    // plan_ is not touched by edits.
    row->values = values;
    emit changed();
}

} // namespace his

#include "moc_physio_therapy_list_providers.cpp"
