/*
 * Searches the admissions of one status a page at a time and completes the rows from three further
 * reads: diagnosis entries by code, allergies and red flags by patient, and claim lines by visit.
 * The constructor and the changes of ward, page and filter all end in searchAdmission, which takes
 * a new ticket and hands it to the reads it starts, so a newer search makes the older reads drop
 * their results. Claim lines live in a map beside the rows, while the other details are written
 * into the rows themselves.
 */
#include "core/lookup/ipd_admitted_list_provider.h"

#include <exception>
#include <unordered_map>
#include <utility>
#include <variant>

#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/json_parse.h"
#include "core/base/notifier.h"
#include "core/directory/directory_endpoints.h"
#include "core/emr/encounter_repo.h"
#include "core/inpatient/id_lookup.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/endpoint.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_repo.h"
#include "core/store/translator.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace ipd_admitted_list_detail {

constexpr const char* kDetailsPath = "/idp-details";
// The templates the rows read: allergies, red flags and a third whose results go unused.
constexpr const char* kUnusedTemplateId = "01J0WKFAGM4R0RS4F1S0T2RVRR";

BaseFilter wardSearch() {
    BaseFilter filter;
    filter.setFilterAnd("baseType", "EQ", Json("IPD"));
    filter.setFilterAnd("type", "EQ", Json("WARD"));
    return filter;
}

std::vector<std::string> alertTemplateIds() { return {allergyTemplateId(), kRedFlagTemplateId, kUnusedTemplateId}; }

// The claim lines of the given visits: {"visitId" IN [ids]}, one page holding them all.
BaseFilter claimLineSearch(const std::vector<std::string>& visitIds) {
    BaseFilter filter;
    filter.setFilterAnd("visitId", "IN", Json(visitIds));
    filter.setRange(static_cast<int>(visitIds.size()), 0);
    return filter;
}

// Yields one entry per row; a row without a request or a code gives an empty optional.
std::vector<std::optional<std::string>> diagnosisCodesOf(const std::vector<Admission>& rows) {
    std::vector<std::optional<std::string>> codes;
    codes.reserve(rows.size());
    for (const Admission& row : rows) codes.push_back(row.admissionQueue ? row.admissionQueue->primaryDiagnosisIcd10 : std::nullopt);
    return codes;
}

std::vector<std::optional<std::string>> visitIdsOf(const std::vector<Admission>& rows) {
    std::vector<std::optional<std::string>> ids;
    ids.reserve(rows.size());
    for (const Admission& row : rows) ids.push_back(row.visitId);
    return ids;
}

// A missing template or a value of another type gives an empty list, so the caller needs no error
// path.
template <class T> std::vector<T> listOf(const EncounterRepoImpl::SummaryData& data, const std::string& templateId) {
    const auto it = data.find(templateId);
    if (it == data.end()) return {};
    if (const auto* list = std::get_if<std::vector<T>>(&it->second)) return *list;
    return {};
}

} // namespace ipd_admitted_list_detail
namespace ald = ipd_admitted_list_detail;

// status_ has to be set before the searches start, because the admission search puts it into its
// filter.
IPDAdmittedListProvider::IPDAdmittedListProvider(std::string status, QObject* parent)
    : QObject(parent), status_(std::move(status)) {
    // Not awaited: each checks its ticket after the reply.
    (void)searchLocation();
    (void)searchAdmission();
}

// The pointer leads into emdDiagnoses_ and must not be kept past the next successful search, which
// clears the map.
const EmdDiagnosis* IPDAdmittedListProvider::emdDiagnosisOf(const Admission& admission) const {
    if (!admission.visitId) return nullptr;
    const auto it = emdDiagnoses_.find(*admission.visitId);
    return it == emdDiagnoses_.end() ? nullptr : &it->second;
}

QCoro::Task<void> IPDAdmittedListProvider::searchLocation() {
    const LoadSlot::Ticket ticket = wards_.begin();
    wardOptions_.clear();
    const auto found = co_await guardedReply(PmsApi::searchLocation(ald::wardSearch()));
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        // Each option carries the whole ward as JSON text, from which onChangeWard rebuilds the
        // Location without looking it up.
        for (const Location& ward : found.result->data)
            wardOptions_.emplace_back(QString::fromStdString(ward.name.value_or("")), QString::fromStdString(ward.toJson().dump()));
    }
    notifyListeners();
}

// Runs before each search because setSearchBody may have replaced the filter; the status, the
// chosen ward, the order and the page are then put on again.
void IPDAdmittedListProvider::prepareSearchBody() {
    searchBody_.setFilterAnd("baseType", "EQ", Json("IPD"));
    searchBody_.setSort(false, "admissionDate");
    searchBody_.setFilterAnd("status", "EQ", Json(status_));
    if (ward_ && ward_->id) searchBody_.setFilterAnd("wardId", "EQ", Json(*ward_->id));
    searchBody_.setRange(kPageSize, page_);
}

QCoro::Task<void> IPDAdmittedListProvider::searchAdmission() {
    const LoadSlot::Ticket ticket = search_.begin();
    isLoading_ = true;
    notifyListeners();
    prepareSearchBody();
    auto found = co_await guardedReply(IpdRepoImpl::searchAdmission(searchBody_));
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        admissions_ = std::move(found.result->data);
        totalPage_ = found.result->totalPage;
        totalCount_ = found.result->totalCount;
        // The map must be emptied with the change of rows, since getEmdDiagnoses never overwrites
        // an entry already there.
        emdDiagnoses_.clear();
        // Shows the new rows at once, before their details are read.
        notifyListeners();
        // Not awaited: both may land after the loading flag is cleared.
        (void)getIcds(ticket);
        (void)getEmdDiagnoses(ticket);
        co_await getPatientAllergyAndRedFlags(ticket);
        // The page may have been overtaken during the wait; going on would clear the loading flag
        // of the newer search.
        if (!ticket) co_return;
    } else {
        Notifier::error(replyMessageOr(found, translate("Error")));
    }
    isLoading_ = false;
    notifyListeners();
}

// Runs detached from searchAdmission, so after the wait only the ticket tells whether admissions_
// is still the page the codes came from.
QCoro::Task<void> IPDAdmittedListProvider::getIcds(LoadSlot::Ticket ticket) {
    const std::vector<std::string> codes = IdLookup::distinctIds(ald::diagnosisCodesOf(admissions_));
    if (codes.empty()) co_return;
    std::vector<std::optional<std::string>> asked(codes.begin(), codes.end());
    const std::unordered_map<std::string, ICD10> found = co_await IpdRepoImpl::instance().icd10ByCodes(std::move(asked));
    if (!ticket || found.empty()) co_return;
    // Every row of a code shows its entry.
    for (Admission& row : admissions_) {
        if (!row.admissionQueue || !row.admissionQueue->primaryDiagnosisIcd10) continue;
        const auto it = found.find(*row.admissionQueue->primaryDiagnosisIcd10);
        if (it != found.end()) row.admissionQueue->primaryDiagnosis = it->second;
    }
    notifyListeners();
}

// The row is passed as an index and the patient id by value, because admissions_ may be replaced
// while the read is suspended and a reference into it would dangle. It does not notify; the caller
// does so once for all rows.
QCoro::Task<void> IPDAdmittedListProvider::getRowAlerts(LoadSlot::Ticket ticket, std::size_t row, std::string patientId) {
    const auto data = co_await EncounterRepoImpl::instance().getDataByParsed(std::move(patientId), ald::alertTemplateIds());
    if (!ticket || row >= admissions_.size()) co_return;
    Admission& admission = admissions_[row];
    admission.allergies = ald::listOf<Allergy>(data, allergyTemplateId());
    admission.redFlags = ald::listOf<std::string>(data, kRedFlagTemplateId);
}

// A QCoro task starts running when it is called, so the reads go side by side and the loop of
// awaits only collects them. Reads of 1, 2 and 3 seconds take about 3 seconds together, not 6.
// Rows without a patient id are passed over.
QCoro::Task<void> IPDAdmittedListProvider::getPatientAllergyAndRedFlags(LoadSlot::Ticket ticket) {
    std::vector<QCoro::Task<void>> reads;
    for (std::size_t i = 0; i < admissions_.size(); ++i) {
        const std::optional<std::string>& patientId = admissions_[i].patientId;
        if (patientId && !patientId->empty()) reads.push_back(getRowAlerts(ticket, i, *patientId));
    }
    for (const auto& running : reads) co_await running;
    if (!ticket) co_return;
    notifyListeners();
}

QCoro::Task<void> IPDAdmittedListProvider::getEmdDiagnoses(LoadSlot::Ticket ticket) {
    const std::vector<std::string> visitIds = IdLookup::distinctIds(ald::visitIdsOf(admissions_));
    // Without this return the search would ask for a page of size 0.
    if (visitIds.empty()) co_return;
    const auto found = co_await guardedReply(EmdRepoImpl::instance().searchEmdDiagnosis(ald::claimLineSearch(visitIds)));
    if (!ticket || !found.isSuccess || !found.result) co_return;
    // The first line of a visit wins: lines a and b of visit V1 and c of V2 leave V1 with a and V2
    // with c.
    for (const EmdDiagnosis& line : found.result->data)
        if (line.visitId) emdDiagnoses_.try_emplace(*line.visitId, line);
    notifyListeners();
}

// The value is fully checked and converted before anything changes, so a throw from fromJson
// leaves ward_ and page_ as they were. The page goes back to 0 because the old number may lie
// beyond the new ward's last page.
void IPDAdmittedListProvider::onChangeWard(const std::optional<QString>& value) {
    if (!value) return;
    const Json parsed = parseJsonOrDiscarded(value->toStdString());
    if (!parsed.is_object()) return;
    try {
        ward_ = Location::fromJson(parsed);
    } catch (const std::exception&) {
        return;
    }
    page_ = 0;
    (void)searchAdmission();
}

void IPDAdmittedListProvider::setSearchBody(BaseFilter filter) {
    searchBody_ = std::move(filter);
    page_ = 0;
    (void)searchAdmission();
}

// Pages count from 0, and the number goes into the filter as given.
void IPDAdmittedListProvider::onChangePage(int page) {
    page_ = page;
    (void)searchAdmission();
}

// A stay without a patient gets the title "IPD ()".
std::string IPDAdmittedListProvider::detailsTabTitle(const Admission& admission) {
    return "IPD (" + (admission.patient ? admission.patient->fullName() : std::string()) + ")";
}

std::string IPDAdmittedListProvider::detailsTabPath(const Admission& admission) {
    return withQuery(ald::kDetailsPath, {{"id", admission.id.value_or("")}});
}

// A stay without an id opens nothing, since the id is both the path's query term and the tab's
// argument.
void IPDAdmittedListProvider::openDetails(const Admission& admission) {
    if (!admission.id || admission.id->empty()) return;
    Ports::tabs().addTab(detailsTabTitle(admission), detailsTabPath(admission), Json(*admission.id));
}

// The order of the tests sets the precedence: a patient with both gets RedFlag. Rows whose alerts
// have not arrived yet give None, just like rows with empty lists.
PatientAlertLevel IPDAdmittedListProvider::alertLevel(const Admission& admission) {
    if (admission.redFlags && !admission.redFlags->empty()) return PatientAlertLevel::RedFlag;
    if (admission.allergies && !admission.allergies->empty()) return PatientAlertLevel::Allergy;
    return PatientAlertLevel::None;
}

} // namespace his

#include "moc_ipd_admitted_list_provider.cpp"
