/*
 * Joins appointments with the forms filled in during their visits, either as report rows or as
 * counts per group and code. A search first replaces appointments_ and reports_ in the same order,
 * then readForms requests the visits' forms and attachVisitForms places them by index, so the two
 * lists must stay parallel. A ticket from run_ follows a run through both requests, and members
 * are touched after a wait only while it still holds. The export's counting uses the same request
 * and the same visit lookup but no dialog state.
 */
#include "core/lookup/appointment_1b_report.h"

#include <unordered_map>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/appointment/appointment_repo.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner.h"
#include "core/emr/encounter_repo.h"
#include "core/store/clinical_vocabularies.h"
#include "core/store/translator.h"
#include "core/templates/template_bodies.h"
#include "core/templates/template_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The search asks for this many in a single request and reads no further page.
constexpr int kReportAppointmentCount = 10000;

// The first appointment of each visit, by its place in the list.
std::unordered_map<std::string, std::size_t> firstAppointmentOfVisit(const std::vector<Appointment>& appointments) {
    std::unordered_map<std::string, std::size_t> first;
    first.reserve(appointments.size());
    for (std::size_t i = 0; i < appointments.size(); ++i) {
        const auto& visitId = appointments[i].visitId;
        // emplace keeps the entry already there, so a repeated visit stays with its earliest
        // appointment: visits A, B, A give A at 0 and B at 1.
        if (visitId && !visitId->empty()) first.emplace(*visitId, i);
    }
    return first;
}

// The template's first form in a visit's map; null when it has none.
const Json* firstForm(const Json& visitForms, const std::string& templateId) {
    // The pointer returned leads into visitForms and is valid only as long as that value lives. An
    // entry that is not a list, or is an empty one, counts as no form.
    const auto it = visitForms.find(templateId);
    if (it == visitForms.end() || !it->is_array() || it->empty()) return nullptr;
    return &it->front();
}

// A code that is not a text is counted under its JSON spelling, so the number 5 becomes "5".
std::string codeText(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// Returns a reference into the appointment, or to a static empty string when the id is missing, so
// the appointment must outlive the result.
const std::string& groupIdOf(const Appointment& appointment, EncounterTypeGrouping grouping) {
    static const std::string none;
    const std::optional<std::string>* id = nullptr;
    switch (grouping) {
    case EncounterTypeGrouping::practitioner: id = &appointment.practitionerId; break;
    case EncounterTypeGrouping::specialty: id = &appointment.specialityId; break;
    case EncounterTypeGrouping::service: id = &appointment.serviceId; break;
    }
    return id && *id ? **id : none;
}

} // namespace HIS_LOCAL
} // namespace

const std::string& consultationTypeCodeKey() {
    // Built on the first call and kept. The "|code" ending picks the coded part of the answer,
    // which is what both the rows and the counts compare.
    static const std::string key = chiefComplaintKeyMap().find("consultationType").value_or(std::string()) + "|code";
    return key;
}

Json LcAppointment1bReport::toJson() const {
    Json out = Json::object();
    out["appointment"] = appointment.toJson();
    out["diagnose"] = diagnose ? diagnose->toJson() : Json();
    out["chiefComplaint"] = chiefComplaint ? *chiefComplaint : Json();
    const auto primary = primaryDiagnose();
    out["primaryDiagnose"] = primary ? Json(*primary) : Json();
    return out;
}

std::optional<std::string> LcAppointment1bReport::primaryDiagnose() const {
    if (!diagnose) return std::nullopt;
    std::string joined;
    for (const auto& text : diagnose->primaryDiagnoses) {
        if (!joined.empty()) joined += ',';
        joined += text;
    }
    // A diagnosis without primary entries gives an empty text, which toJson writes as "", while no
    // diagnosis at all gives null there.
    return joined;
}

std::string LcAppointment1bReport::consultationType() const {
    if (!chiefComplaint || !chiefComplaint->is_object()) return {};
    const auto it = chiefComplaint->find(consultationTypeCodeKey());
    if (it == chiefComplaint->end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::vector<std::string> appointmentVisitIds(const std::vector<Appointment>& appointments) {
    std::vector<std::string> ids;
    ids.reserve(appointments.size());
    // A visit shared by two appointments is listed twice; the lookup by first appointment later
    // settles which row gets its forms.
    for (const auto& appointment : appointments)
        if (appointment.visitId && !appointment.visitId->empty()) ids.push_back(*appointment.visitId);
    return ids;
}

CreateBodyTemplateIds visitFormsRequest(std::vector<std::string> visitIds) {
    CreateBodyTemplateIds body;
    body.encounterIds = std::move(visitIds);
    body.templateIds = std::vector<std::string>{diagnosisTemplateId(), chiefComplaintTemplateId()};
    return body;
}

void attachVisitForms(std::vector<LcAppointment1bReport>& reports, const std::vector<Appointment>& appointments,
                      const Json& visitResults) {
    // Without a map of visits there is nothing to hand out, and the rows stay as they are.
    if (!visitResults.is_object()) return;
    const auto first = HIS_LOCAL::firstAppointmentOfVisit(appointments);
    const std::string diagnosisId = diagnosisTemplateId();
    const std::string complaintId = chiefComplaintTemplateId();
    for (const auto& [visitId, forms] : visitResults.items()) {
        if (!forms.is_object()) return;
        if (forms.empty()) continue;
        const auto row = first.find(visitId);
        // Skips a visit that belongs to no listed appointment. The size test guards the index,
        // which was counted over `appointments` and not over `reports`.
        if (row == first.end() || row->second >= reports.size()) continue;
        LcAppointment1bReport& report = reports[row->second];
        if (const Json* diagnose = HIS_LOCAL::firstForm(forms, diagnosisId))
            report.diagnose = LcDiagnose::fromJson(*diagnose);
        if (const Json* complaint = HIS_LOCAL::firstForm(forms, complaintId))
            report.chiefComplaint = *complaint;
    }
}

// Each usable form adds one under its group and one under "total". With two visits of practitioner
// p1 and one of p2, all coded c, the result is p1: c 2, p2: c 1, total: c 3. A visit with several
// appointments counts once, for the first of them.
EncounterTypeCounts countEncounterTypes(const std::vector<Appointment>& appointments, EncounterTypeGrouping grouping,
                                        const Json& visitResults) {
    EncounterTypeCounts counts;
    if (!visitResults.is_object()) return {};
    const auto first = HIS_LOCAL::firstAppointmentOfVisit(appointments);
    const std::string& codeKey = consultationTypeCodeKey();
    const std::string complaintId = chiefComplaintTemplateId();
    for (const auto& [visitId, forms] : visitResults.items()) {
        // Returns a fresh empty map and not `counts`, so a partly finished tally is never handed
        // out.
        if (!forms.is_object()) return {};
        const Json* complaint = HIS_LOCAL::firstForm(forms, complaintId);
        if (!complaint || !complaint->is_object()) continue;
        const auto code = complaint->find(codeKey);
        if (code == complaint->end()) continue;
        const auto row = first.find(visitId);
        if (row == first.end()) continue;
        const std::string codeValue = HIS_LOCAL::codeText(*code);
        ++counts[HIS_LOCAL::groupIdOf(appointments[row->second], grouping)][codeValue];
        ++counts["total"][codeValue];
    }
    return counts;
}

// The appointments are taken by value because they are needed again after the wait, when a
// caller's list might be gone.
QCoro::Task<EncounterTypeCounts> getEncounterTypesCount(std::vector<Appointment> appointments,
                                                        EncounterTypeGrouping grouping) {
    try {
        const auto reply = co_await EncounterRepoImpl::instance().getResultsMany(visitFormsRequest(appointmentVisitIds(appointments)));
        if (!reply.isSuccess || !reply.result) co_return EncounterTypeCounts{};
        co_return countEncounterTypes(appointments, grouping, reply.result->raw);
    } catch (const std::exception& e) {
        diag::printError(std::string("consultation-type counts: ") + e.what());
    }
    co_return EncounterTypeCounts{};
}

bool ReportDateRange::setStart(const std::optional<DateTime>& date) {
    // A cleared start can itself be refused: with a range ending on 10 May, clearing the start on
    // 20 May means now, which lies after the end.
    const DateTime chosen = date.value_or(Clock::now());
    if (chosen > end) {
        Notifier::error(translate("Start_date_must_be_before_end_date"));
        return false;
    }
    start = chosen;
    return true;
}

bool ReportDateRange::setEnd(const std::optional<DateTime>& date) {
    // Clearing the end is refused only when the start lies in the future.
    const DateTime chosen = date.value_or(Clock::now());
    if (chosen < start) {
        Notifier::error(translate("End_date_must_be_after_start_date"));
        return false;
    }
    end = chosen;
    return true;
}

// ---- The 1B dialog's state.

Appointment1bReportState::Appointment1bReportState(Appointment1bReportOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), startDate_(Clock::now().addDays(-30)), endDate_(Clock::now()) {
    // Not awaited: the run slot drops a reply that arrives after the state has gone.
    (void)searchAppointments();
}

// A supplied loggedPractitioner wins even when it returns nobody; the application state is not
// asked then. With no practitioner, or one without an id, the result is "".
std::string Appointment1bReportState::practitionerId() const {
    std::shared_ptr<const Practitioner> practitioner;
    if (options_.loggedPractitioner) {
        practitioner = options_.loggedPractitioner();
    } else if (AppProviders* providers = AppProviders::current()) {
        practitioner = providers->app().loggedPractitioner();
    }
    return practitioner ? practitioner->id.value_or("") : std::string();
}

bool Appointment1bReportState::setStartDate(const std::optional<DateTime>& date) {
    ReportDateRange range{startDate_, endDate_};
    if (!range.setStart(date)) {
        // A refused date starts no search, so listeners must be told here. An accepted one is
        // announced by searchAppointments, which runs up to its first wait before this method
        // returns.
        notify();
        return false;
    }
    startDate_ = range.start;
    (void)searchAppointments();
    return true;
}

bool Appointment1bReportState::setEndDate(const std::optional<DateTime>& date) {
    ReportDateRange range{startDate_, endDate_};
    if (!range.setEnd(date)) {
        notify();
        return false;
    }
    // Has to be stored before the search starts, because the search builds its filter from the
    // members at once.
    endDate_ = range.end;
    (void)searchAppointments();
    return true;
}

QCoro::Task<void> Appointment1bReportState::searchAppointments() {
    // Beginning a run makes the ticket of the previous one invalid, so when dates change quickly
    // the last search decides what is shown.
    const LoadSlot::Ticket ticket = run_.begin();
    loading_ = true;
    notify();
    BaseFilter filter;
    filter.setFilterAnd("dateTime", "BET", Json(Helper::dateToBaseFilterBet(startDate_, endDate_)));
    filter.setFilterAnd("practitionerId", "EQ", Json(practitionerId()));
    filter.setRange(HIS_LOCAL::kReportAppointmentCount, 0);
    filter.setSort(false, "dateTime");
    // Collected in a local so that the old rows stay visible while waiting, and so that a failed
    // request ends as an empty list.
    std::vector<Appointment> found;
    try {
        auto reply = co_await AppointmentRepoImpl::instance().searchAppointment(filter);
        if (reply.isSuccess && reply.result) found = std::move(reply.result->data);
    } catch (const std::exception& e) {
        diag::printError(std::string("1B appointments: ") + e.what());
    }
    // Must come before any member is used: by now a newer run may own the state, or the state may
    // no longer exist.
    if (!ticket) co_return;
    appointments_ = std::move(found);
    // Rows are rebuilt one for one in the order of appointments_, since attachVisitForms finds a
    // row by its appointment's index.
    reports_.clear();
    reports_.reserve(appointments_.size());
    for (const auto& appointment : appointments_) {
        LcAppointment1bReport report;
        report.appointment = appointment;
        report.id = appointment.id;
        reports_.push_back(std::move(report));
    }
    // Passes the same ticket on, so appointments and forms belong to one run, and loading_ stays
    // true until the forms are in.
    co_await readForms(ticket);
}

// Begins a run of its own, which makes a search still waiting for its reply drop that reply.
QCoro::Task<void> Appointment1bReportState::searchDiagnosis() { co_await readForms(run_.begin()); }

QCoro::Task<void> Appointment1bReportState::readForms(LoadSlot::Ticket ticket) {
    std::vector<std::string> visitIds = appointmentVisitIds(appointments_);
    try {
        // With no visit to ask about, the request is skipped and the method goes straight on to
        // clearing loading_.
        if (!visitIds.empty()) {
            const auto reply = co_await EncounterRepoImpl::instance().getResultsMany(visitFormsRequest(std::move(visitIds)));
            if (!ticket) co_return;
            if (reply.isSuccess && reply.result) attachVisitForms(reports_, appointments_, reply.result->raw);
        }
    } catch (const std::exception& e) {
        // Also reached when a diagnosis form cannot be read; rows filled before it keep their
        // forms, and loading still ends below.
        diag::printError(std::string("1B diagnoses: ") + e.what());
    }
    // Checked again because a failed request arrives here without passing the check above. A
    // replaced run must not clear loading_ while the newer one is still working.
    if (!ticket) co_return;
    loading_ = false;
    notify();
}

} // namespace his

#include "moc_appointment_1b_report.cpp"
