/*
 * Loads and holds what a patient record's side columns show: a vital-sign reading, the history of
 * such readings and a visit's diagnosis text. The reading comes from a composition handed in, the
 * patient's latest result or the last composition of a visit. For the history one search per
 * profile runs at the same time, and their observations are then regrouped by date into rows and
 * chart points. Each holder takes a ticket from its slot before waiting and drops the reply if the
 * ticket has lapsed; records that cannot be read are logged.
 */
#include "core/lookup/record_column_providers.h"

#include <exception>
#include <map>

#include "core/base/date_time.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/base/schema.h"
#include "core/base/string_extensions.h"
#include "core/emr/encounter_repo.h"
#include "core/fhir/fhir_repo.h"
#include "core/lookup/visit_lookups.h"
#include "core/templates/report_repo.h"
#include "core/templates/template_bodies.h"
#include "core/templates/template_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

void reportUnreadable(const char* what, const std::exception& e) {
    diag::printError(std::string(what) + " not read: " + e.what());
}

CreateBodyTemplateIds visitTemplateBody(std::string templateId, std::string encounterId) {
    CreateBodyTemplateIds body;
    body.templateIds = std::vector<std::string>{std::move(templateId)};
    body.encounterId = std::move(encounterId);
    return body;
}

// The visit's last composition of the template; null when the reply holds none.
const Json* lastComposition(const TemplateResult& reply, const std::string& templateId) {
    const auto it = reply.raw.find(templateId);
    if (it == reply.raw.end() || it->is_null()) return nullptr;
    // Anything but a list under the template's id is an error, which getVisitResult catches and
    // logs.
    if (!it->is_array()) throw RecordReadError("TemplateResult", templateId, "list", jsonKindName(*it));
    if (it->empty()) return nullptr;
    // Points into reply.raw, so the reply must outlive the pointer.
    return &it->back();
}

TemplateResultSearch diagnosisColumnSearch(std::string visitId) {
    return Helper::visitResultSearch(std::move(visitId), {Helper::kOtherDiagnosisArchetype, Helper::kDiagnosisArchetype});
}

// ---- history

// An observation's text, "value unit"; none without a value.
std::optional<std::string> quantityText(const Json& observation) {
    const auto quantity = observation.find("valueQuantity");
    if (quantity == observation.end() || !quantity->is_object()) return std::nullopt;
    const auto value = quantity->find("value");
    if (value == quantity->end() || value->is_null()) return std::nullopt;
    const auto unit = quantity->find("unit");
    // A missing unit becomes "", and the space stays: a value of 72 with unit "bpm" gives "72
    // bpm", without a unit "72 ".
    const std::string unitText = unit == quantity->end() || unit->is_null() ? std::string() : textForm(*unit);
    return textForm(*value) + " " + unitText;
}

struct DateEntry {
    std::string date;
    std::map<std::string, std::string> values;  // profile → text
};

std::vector<DateEntry> entriesByDate(const ProfileObservations& observations) {
    std::vector<DateEntry> entries;
    // Maps a date text to its position in entries; positions stay valid while the vector grows,
    // where pointers would not.
    std::map<std::string, std::size_t> index;
    for (const auto& [profile, list] : observations) {
        for (const Json& observation : list) {
            const auto at = observation.find("effectiveDateTime");
            if (at == observation.end() || !at->is_string()) continue;
            // Dates are compared as text, so one moment written in two ways makes two entries.
            const std::string& date = at->get_ref<const std::string&>();
            // The size passed is the position the new entry gets from the push_back below; for a
            // known date the stored position is kept.
            auto [found, added] = index.try_emplace(date, entries.size());
            if (added) entries.push_back({date, {}});
            // The entry was made above, so a blood-pressure observation still brings its date into
            // the rows.
            if (profile == "BloodPressure") continue;
            // try_emplace leaves an existing text alone, so the first observation of a profile on
            // a date wins.
            if (auto text = quantityText(observation)) entries[found->second].values.try_emplace(profile, std::move(*text));
        }
    }
    return entries;
}

std::string valueOf(const DateEntry& entry, const char* profile) {
    const auto it = entry.values.find(profile);
    return it == entry.values.end() ? std::string() : it->second;
}

void addChartData(const DateEntry& entry, const char* profile, std::vector<ChartData>& series, const DateTime& date) {
    const auto it = entry.values.find(profile);
    // A date without this profile adds no point, so a series can be shorter than the rows and must
    // not be matched to them by index.
    if (it == entry.values.end()) return;
    const std::string& text = it->second;
    // Cuts at the first space: "72 bpm" gives "72" and the point 72.0; a text that is no number
    // gives 0.
    const double y = StringExtensions::toDecimal(text.substr(0, text.find(' '))).value_or(0);
    series.emplace_back(y, 0, std::nullopt, date);
}

} // namespace HIS_LOCAL
} // namespace

// ---- vital-signs column

PatientVitalSignProvider::PatientVitalSignProvider(std::string patientId, std::optional<Json> composition,
                                                   std::optional<std::string> encounterId, QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)), encounterId_(std::move(encounterId)) {
    // Nobody can be connected yet, so a signal sent during construction goes unheard; the owner
    // has to read vitalSign() once itself.
    if (composition) setData(*composition);
    else if (!encounterId_) (void)getLastResult();
    else (void)getVisitResult();
}

std::string PatientVitalSignProvider::templateId() { return vitalSignTemplateId(); }

QCoro::Task<void> PatientVitalSignProvider::getLastResult() {
    const LoadSlot::Ticket ticket = slot_.begin();
    std::optional<LcOpenEhrVitalSign> found = co_await EncounterRepoImpl::instance().getLastVitalSign(patientId_);
    // Without a reading the column keeps what it has and sends no signal.
    if (!ticket || !found) co_return;
    vitalSign_ = std::move(found);
    emit changed();
}

QCoro::Task<void> PatientVitalSignProvider::getVisitResult() {
    const LoadSlot::Ticket ticket = slot_.begin();
    const std::string id = templateId();
    const auto reply = co_await EncounterRepoImpl::instance().getCompositionResults(
        HIS_LOCAL::visitTemplateBody(id, encounterId_.value_or("")));
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    try {
        // setData cancels the slot this run belongs to, so the ticket must not be consulted after
        // this call.
        if (const Json* last = HIS_LOCAL::lastComposition(*reply.result, id)) setData(*last);
    } catch (const std::exception& e) {
        HIS_LOCAL::reportUnreadable("Visit vital signs", e);
    }
}

void PatientVitalSignProvider::setData(const Json& composition) {
    // Stops a load still under way, whose late reply would otherwise replace the composition
    // handed in.
    slot_.cancel();
    try {
        vitalSign_ = LcOpenEhrVitalSign::fromJson(composition);
    } catch (const std::exception& e) {
        HIS_LOCAL::reportUnreadable("Vital signs", e);
        // The former reading is removed too, so that old values do not pass for the new
        // composition's.
        vitalSign_.reset();
    }
    emit changed();
}

// ---- history

const std::vector<std::string>& vitalSignProfiles() {
    // These names are also the keys by which readVitalSignHistory picks its texts, so a change
    // here must be made there as well.
    static const std::vector<std::string> profiles{"BloodPressure", "HeartRate",  "BodyTemperature", "BodyHeight",
                                                   "BodyWeight",    "BMI",        "RespiratoryRate"};
    return profiles;
}

VitalSignHistory readVitalSignHistory(const ProfileObservations& observations) {
    VitalSignHistory history;
    for (const auto& entry : HIS_LOCAL::entriesByDate(observations)) {
        const std::optional<DateTime> date = DateTime::parseIso(entry.date);
        // A date text that cannot be parsed drops the whole entry, its chart points included.
        if (!date) continue;
        LcOpenEhrVitalSign row;
        row.bmi = HIS_LOCAL::valueOf(entry, "BMI");
        row.bpFull = HIS_LOCAL::valueOf(entry, "BloodPressure");
        row.date = date;
        row.heightFull = HIS_LOCAL::valueOf(entry, "BodyHeight");
        row.pulse = HIS_LOCAL::valueOf(entry, "HeartRate");
        row.respiratoryRate = HIS_LOCAL::valueOf(entry, "RespiratoryRate");
        row.temp = HIS_LOCAL::valueOf(entry, "BodyTemperature");
        row.weightFull = HIS_LOCAL::valueOf(entry, "BodyWeight");
        history.rows.push_back(std::move(row));
        VitalSignSeries& s = history.series;
        HIS_LOCAL::addChartData(entry, "BodyHeight", s.height, *date);
        HIS_LOCAL::addChartData(entry, "BodyWeight", s.weight, *date);
        HIS_LOCAL::addChartData(entry, "HeartRate", s.heartRate, *date);
        HIS_LOCAL::addChartData(entry, "BodyTemperature", s.temperature, *date);
        HIS_LOCAL::addChartData(entry, "RespiratoryRate", s.respiratoryRate, *date);
        // Pulse and heart rate come from the same observations, so both series hold equal points.
        HIS_LOCAL::addChartData(entry, "HeartRate", s.pulse, *date);
    }
    return history;
}

PatientVitalSignHistoryProvider::PatientVitalSignHistoryProvider(std::string patientId, QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)) {
    (void)init();
}

// Name and ticket are taken by value because the coroutine outlives the call. The ticket is that
// of the init run, so a newer init silences all searches of the older one.
QCoro::Task<void> PatientVitalSignHistoryProvider::search(std::string profile, LoadSlot::Ticket ticket) {
    std::vector<Json> found;
    try {
        found = co_await FhirRepoImpl::instance().search(profile, patientId_);
    } catch (const std::exception& e) {
        HIS_LOCAL::reportUnreadable("Vital sign observations", e);
    }
    // An empty or failed search adds no entry, so observations_ may hold fewer profiles than were
    // asked for.
    if (!ticket || found.empty()) co_return;
    observations_.emplace_back(std::move(profile), std::move(found));
}

QCoro::Task<void> PatientVitalSignHistoryProvider::init() {
    const LoadSlot::Ticket ticket = slot_.begin();
    observations_.clear();
    history_ = VitalSignHistory();
    // The flag starts out true, so the first run sends no signal here; a later run raises it and
    // tells the listeners.
    if (!isLoading_) {
        isLoading_ = true;
        emit changed();
    }
    std::vector<QCoro::Task<void>> searches;
    // Each call runs up to its first wait, so all searches are under way before the first one is
    // awaited.
    for (const std::string& profile : vitalSignProfiles()) searches.push_back(search(profile, ticket));
    // Awaiting them in turn takes about as long as the slowest search. Exceptions of the
    // repository are caught inside search, so one failure does not end the loop.
    for (const auto& running : searches) co_await running;
    // A newer init has cleared observations_ and fills it itself, so an older run must not build
    // rows from it.
    if (!ticket) co_return;
    history_ = readVitalSignHistory(observations_);
    isLoading_ = false;
    emit changed();
}

// ---- diagnoses column

PatientDiagnoseProvider::PatientDiagnoseProvider(std::string patientId, std::string visitId, QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)), visitId_(std::move(visitId)) {
    (void)getVisitResult();
}

QCoro::Task<void> PatientDiagnoseProvider::getVisitResult() {
    const LoadSlot::Ticket ticket = slot_.begin();
    const auto results = co_await ReportRepoImpl::instance().searchResult(HIS_LOCAL::diagnosisColumnSearch(visitId_));
    if (!ticket) co_return;
    try {
        value_ = Helper::readVisitDiagnosis(results);
    } catch (const std::exception& e) {
        HIS_LOCAL::reportUnreadable("Visit diagnosis", e);
        // An unreadable result clears the text of an earlier search, and the signal below is sent
        // in either case.
        value_.reset();
    }
    emit changed();
}

} // namespace his

#include "moc_record_column_providers.cpp"
