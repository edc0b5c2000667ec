/*
 * Loads the dashboard's figures for a period and hands them out through changed(). A new period
 * starts two independent loads: appointments, then admissions, then specialities, whose counts
 * become the two chart series, and beside them the bed figures. The income rows branch off as soon
 * as the appointments are in. Each load holds a ticket of its own LoadSlot and checks it after
 * every wait before it writes a member, so an overtaken load leaves the newer one's data alone.
 */
#include "core/lookup/main_dashboard_provider.h"

#include <exception>
#include <utility>

#include "core/appointment/appointment_repo.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/practitioner_repo.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/response_helper.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A null map stands for a practitioner without any coded visit, so both of the row's counts come
// out as 0, as they do for a code the map lacks.
std::int64_t countOf(const std::map<std::string, int>* codes, const char* code) {
    if (!codes) return 0;
    const auto it = codes->find(code);
    return it == codes->end() ? 0 : it->second;
}

} // namespace HIS_LOCAL
} // namespace

Json LcDashboardDoctorIncome::toJson() const {
    Json out = Json::object();
    out["practitioner"] = practitioner.toJson();
    out["first"] = first;
    out["followUp"] = followUp;
    out["total"] = total;
    out["totalAmount"] = totalAmount.realJson();
    return out;
}

// start_ is declared before end_ in the class, so it is already set when end_ copies it. The
// practitioner count does not depend on the period and is therefore loaded here, not in
// onChangeDateValue.
MainDashboardProvider::MainDashboardProvider(QObject* parent)
    : QObject(parent), start_(Clock::now()), end_(start_) {
    onChangeDateValue(start_, end_);
    getTotalPractitioner();
}

std::string MainDashboardProvider::date() const { return Helper::dateToBaseFilterBet(start_, end_); }

// The dates are stored first because both loads build their requests from start_ and end_. The
// income load needs its own cancel: its next begin() comes only once the new appointments have
// arrived, and until then an old one could still write its rows.
void MainDashboardProvider::onChangeDateValue(DateTime start, DateTime end) {
    start_ = std::move(start);
    end_ = std::move(end);
    incomeLoad_.cancel();  // the rows of the period before change nothing
    getDepartments();
    getBedFigures();
}

// A missing key gives none rather than 0, so a counter the server left out differs from an empty
// ward.
std::optional<int> MainDashboardProvider::bedCount(const std::string& key) const {
    const auto found = bedCounts_.find(key);
    return found == bedCounts_.end() ? std::nullopt : std::optional<int>(found->second);
}

CreateBodyBedDashboard MainDashboardProvider::bedFiguresBody(const DateTime& start, const DateTime& end) {
    // 86399 is 24 * 3600 - 1, so a period whose two ends are both 14:30 of one day is sent as
    // 00:00:00 to 23:59:59 of that day.
    return bedIndicatorBody(BedListType::Ipd, std::nullopt, start.startOfDay(), end.startOfDay().addSeconds(86399));
}

// One row is enough, since only the reply's totalCount is read.
BaseFilter MainDashboardProvider::practitionerCountFilter() {
    BaseFilter filter;
    filter.setRange(1, 0);
    return filter;
}

// The rows themselves are counted per speciality, so the page has to hold them all; totalCount
// alone could not be split up.
BaseFilter MainDashboardProvider::appointmentFilter(const std::string& date) {
    BaseFilter filter;
    filter.setRange(kAppointmentRows, 0);
    filter.setFilterAnd("dateCreated", "BET", Json(date));
    return filter;
}

BaseFilter MainDashboardProvider::admissionFilter(const std::string& date) {
    BaseFilter filter;
    filter.setRange(kAdmissionRows, 0);
    filter.setFilterAnd("dateCreated", "BET", Json(date));
    return filter;
}

BaseFilter MainDashboardProvider::specialityFilter() {
    BaseFilter filter;
    filter.setRange(kSpecialityRows, 0);
    return filter;
}

// A speciality without an id gets 0, not the count under "", which belongs to records that name no
// speciality. With counts {"a": 3, "": 2} the speciality "a" gets a point of 3 and the 2 appear in
// no point of a speciality that has another id or none.
std::vector<ChartData> MainDashboardProvider::seriesOf(const std::vector<Specialty>& specialities,
                                                       const SpecialityCounts& counts) {
    std::vector<ChartData> series;
    series.reserve(specialities.size());
    for (const Specialty& speciality : specialities) {
        const auto it = speciality.id ? counts.find(*speciality.id) : counts.end();
        const std::int64_t count = it == counts.end() ? 0 : it->second;
        series.emplace_back(double(count), 0.0, QString::fromStdString(speciality.name.value_or(std::string())));
    }
    return series;
}

// The first appointment of a group supplies the practitioner's record; without one the row carries
// just the group's id. The amount sums every priced appointment, while total adds only the two
// coded kinds: prices of 100 and 200 and one missing, with one visit under each code, give an
// amount of 300 and a total of 2.
std::vector<LcDashboardDoctorIncome> MainDashboardProvider::doctorIncomeRows(
    const std::vector<Appointment>& appointments, const Helper::EncounterTypeCounts& encounterTypes) {
    std::vector<LcDashboardDoctorIncome> rows;
    const Helper::AppointmentGroups groups = Helper::groupAppointmentBy("practitioner", appointments);
    rows.reserve(groups.size());
    for (const auto& [id, group] : groups) {
        LcDashboardDoctorIncome row;
        for (const Appointment& appointment : group)
            if (appointment.service && appointment.service->price) row.totalAmount += *appointment.service->price;
        if (group.front().practitioner) {
            row.practitioner = *group.front().practitioner;
        } else {
            row.practitioner.id = id;
        }
        const auto codes = encounterTypes.find(row.practitioner.id.value_or(std::string()));
        const std::map<std::string, int>* held = codes == encounterTypes.end() ? nullptr : &codes->second;
        row.first = HIS_LOCAL::countOf(held, kFirstVisitCode);
        row.followUp = HIS_LOCAL::countOf(held, kFollowUpCode);
        row.total = row.first + row.followUp;
        rows.push_back(std::move(row));
    }
    return rows;
}

// A failed search keeps the count from before, and a successful reply without a result sets it to
// 0. An exception is handed to the reply so that both kinds of failure take the same way out.
QCoro::Task<void> MainDashboardProvider::getTotalPractitioner() {
    const LoadSlot::Ticket ticket = practitionerLoad_.begin();
    const BaseFilter filter = practitionerCountFilter();
    ResponseHelper<ListResponse<Practitioner>> reply;
    try {
        reply = co_await PractitionerRepoImpl::searchPractitioner(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    if (reply.isSuccess) practitionerCount_ = reply.result ? reply.result->totalCount : 0;
    emit changed();
}

// The five requests share one ticket, because a begin() for each would overtake the others. The
// countdown is set before the first request starts, since a request that finishes at once already
// lowers it.
void MainDashboardProvider::getBedFigures() {
    const LoadSlot::Ticket ticket = bedLoad_.begin();
    bedIndicators_ = {};
    bedCounts_.clear();
    bedPending_ = int(kBedIndicators.size()) + 1;
    // All five side by side; the screen hears of them once the last has answered.
    for (BedIndicator indicator : kBedIndicators) (void)getBedIndicator(ticket, indicator);
    (void)getBedCounts(ticket);
}

// A missing figure is stored as none and still counts as an answer.
QCoro::Task<void> MainDashboardProvider::getBedIndicator(LoadSlot::Ticket ticket, BedIndicator indicator) {
    std::optional<double> figure = co_await loadBedIndicator(indicator, bedFiguresBody(start_, end_));
    if (!ticket) co_return;
    bedIndicators_[std::size_t(indicator)] = figure;
    bedAnswered();
}

// Takes its two dates from the indicators' body so that counters and indicators cover the same
// span. Without an answer the map stays empty, as getBedFigures left it.
QCoro::Task<void> MainDashboardProvider::getBedCounts(LoadSlot::Ticket ticket) {
    const CreateBodyBedDashboard period = bedFiguresBody(start_, end_);
    std::optional<std::map<std::string, int>> counts =
        co_await loadBedCounters(bedCountBody(std::nullopt, *period.startDate, *period.endDate));
    if (!ticket) co_return;
    if (counts) bedCounts_ = std::move(*counts);
    bedAnswered();
}

// Runs once for each request whose ticket still holds; a path that skipped it would keep the count
// above 0 and the signal would not come. Overtaken requests return earlier and so cannot lower the
// new period's count.
void MainDashboardProvider::bedAnswered() {
    if (--bedPending_ == 0) emit changed();
}

// The one ticket covers all three searches. A failed appointment or admission search yields empty
// counts, so its series shows zeros, whereas a failed speciality search leaves both series empty.
QCoro::Task<void> MainDashboardProvider::getDepartments() {
    const LoadSlot::Ticket ticket = periodLoad_.begin();
    inpatient_.clear();
    outpatient_.clear();
    const SpecialityCounts appointments = co_await getAppointments(ticket);
    if (!ticket) co_return;
    const SpecialityCounts admissions = co_await getAdmission(ticket);
    if (!ticket) co_return;
    const BaseFilter filter = specialityFilter();
    ResponseHelper<ListResponse<Specialty>> reply;
    try {
        reply = co_await PmsApi::searchSpeciality(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    if (reply.isSuccess) {
        specialities_ = reply.result ? std::move(reply.result->data) : std::vector<Specialty>();
        inpatient_ = seriesOf(specialities_, admissions);
        outpatient_ = seriesOf(specialities_, appointments);
    }
    emit changed();
}

QCoro::Task<MainDashboardProvider::SpecialityCounts> MainDashboardProvider::getAppointments(LoadSlot::Ticket ticket) {
    const BaseFilter filter = appointmentFilter(date());
    ResponseHelper<ListResponse<Appointment>> reply;
    try {
        reply = co_await AppointmentRepoImpl::searchAppointment(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    // With a dead ticket the flag belongs to a newer load and is left alone; the empty counts
    // returned then are dropped by getDepartments, which checks the same ticket.
    if (!ticket || !reply.isSuccess) {
        if (ticket) appointmentsPartial_ = false;
        co_return SpecialityCounts();
    }
    // 10001 matching appointments set the flag, exactly 10000 do not.
    appointmentsPartial_ = reply.result && reply.result->totalCount > kAppointmentRows;
    appointments_ = reply.result ? std::move(reply.result->data) : std::vector<Appointment>();
    // Not awaited, so the charts need not wait for the encounter types. It reads appointments_ and
    // must come after the line that fills it.
    calculateDoctorIncome();
    co_return countBySpeciality(appointments_);
}

QCoro::Task<MainDashboardProvider::SpecialityCounts> MainDashboardProvider::getAdmission(LoadSlot::Ticket ticket) {
    const BaseFilter filter = admissionFilter(date());
    ResponseHelper<ListResponse<Admission>> reply;
    try {
        reply = co_await IpdRepoImpl::searchAdmission(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket || !reply.isSuccess) {
        if (ticket) admissionsPartial_ = false;
        co_return SpecialityCounts();
    }
    // With 130 admissions in the period only the 100 of the page are counted, and the flag says
    // so.
    admissionsPartial_ = reply.result && reply.result->totalCount > kAdmissionRows;
    admissions_ = reply.result ? std::move(reply.result->data) : std::vector<Admission>();
    co_return countBySpeciality(admissions_);
}

// The rows pair the encounter types with appointments_ as it stands after the wait. They match
// because getAppointments calls this again right after replacing the list, which voids the earlier
// ticket.
QCoro::Task<void> MainDashboardProvider::calculateDoctorIncome() {
    const LoadSlot::Ticket ticket = incomeLoad_.begin();
    doctorIncomes_.clear();
    Helper::EncounterTypeCounts encounterTypes = co_await Helper::getAppointmentsEncounterTypes(appointments_);
    if (!ticket) co_return;
    doctorIncomes_ = doctorIncomeRows(appointments_, encounterTypes);
    emit changed();
}

} // namespace his

#include "moc_main_dashboard_provider.cpp"
