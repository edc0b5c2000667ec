/*
 * Runs the inpatient searches whose rows need a record from another area joined to them. Each
 * search sends its request, collects the ids its rows name, has IdLookup fetch the distinct ones
 * through a fetch function and an id function from ipd_repo_detail, and copies the records found
 * into the rows. Rows keep their order, and one whose id was not found stays in the page without a
 * new record.
 */
#include "core/inpatient/ipd_repo.h"

#include <algorithm>

#include "core/directory/practitioner_bodies.h"
#include "core/inpatient/id_lookup.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_endpoints.h"
#include "core/inpatient/inpatient_records.h"
#include "core/orders/order_bodies.h"
#include "core/orders/orders_endpoints.h"
#include "core/orders/solr_response.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/pharmacy/pharmacy_repo.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace ipd_repo_detail {

// The prescription lines of the given ids: {"id" EQ [ids]}, a page of 100.
BaseFilter detailsFilter(const std::vector<std::string>& ids) {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("id", "EQ", Json(ids));
    return filter;
}

QCoro::Task<std::optional<IdLookup::Found<PrescriptionDetails>>> detailsOf(std::vector<std::string> ids) {
    // The pharmacy's lookup gives an empty page for a failed search: the ids count as unknown.
    auto page = co_await PharmacyRepoImpl::instance().getDetailsWithDrug(detailsFilter(ids));
    IdLookup::Found<PrescriptionDetails> found;
    // Complete means the page holds every match: 2 lines of a total of 3 are incomplete, 3 of 3
    // complete. A negative total is raised to 0 first, because the cast would turn it into a huge
    // count. The size has to be read before the move below.
    found.complete = page.data.size() >= static_cast<std::size_t>(std::max(page.totalCount, 0));
    found.docs = std::move(page.data);
    co_return found;
}

std::optional<std::string> detailId(const PrescriptionDetails& line) {
    // An empty id counts as none, so such a line is not filed under an empty key.
    return line.id && !line.id->empty() ? line.id : std::nullopt;
}

QCoro::Task<std::optional<IdLookup::Found<ICD10>>> icd10Of(std::vector<std::string> codes) {
    auto answer = co_await PmsApi::searchICD10ByIds(std::move(codes));
    // Unlike detailsOf, a failure is reported as no answer, which ends the lookup with what was
    // found so far.
    if (!answer.isSuccess || !answer.result) co_return std::nullopt;
    IdLookup::Found<ICD10> found;
    // The position after the last document received, added in 64 bits so the sum can't overflow an
    // int. With start 0, 40 documents and numFound 45, 40 is below 45 and the answer is
    // incomplete.
    const std::int64_t seen = std::int64_t(answer.result->start) + std::int64_t(answer.result->docs.size());
    found.complete = seen >= answer.result->numFound;
    found.docs = std::move(answer.result->docs);
    co_return found;
}

std::optional<std::string> icd10Id(const ICD10& document) { return document.id; }

ListResponse<ProductUsage> emptyUsagePage() {
    ListResponse<ProductUsage> page;
    page.page = 0;
    return page;
}

std::vector<std::optional<std::string>> detailIdsOf(const std::vector<ProductUsage>& usages) {
    // One entry per usage, absent ids included; distinctIds reduces the list afterwards.
    std::vector<std::optional<std::string>> ids;
    ids.reserve(usages.size());
    for (const auto& usage : usages) ids.push_back(usage.prescriptionDetailId);
    return ids;
}

std::vector<std::optional<std::string>> diagnosisCodesOf(const std::vector<AdmissionQueue>& entries) {
    std::vector<std::optional<std::string>> codes;
    codes.reserve(entries.size());
    for (const auto& entry : entries) codes.push_back(entry.primaryDiagnosisIcd10);
    return codes;
}

// Sets every row's joined record to the one found under the id the row names; the others keep
// theirs.
template <class Row, class Doc>
void attachFound(std::vector<Row>& rows, std::optional<std::string> Row::*idKey, std::optional<Doc> Row::*joined,
                 const std::unordered_map<std::string, Doc>& found) {
    // The member pointers name the id field and the record field, so one function serves usages
    // and queue entries alike. The record is copied, not moved, because several rows may name the
    // same id.
    for (auto& row : rows) {
        if (!(row.*idKey)) continue;
        const auto it = found.find(*(row.*idKey));
        if (it != found.end()) row.*joined = it->second;
    }
}

} // namespace ipd_repo_detail

IpdRepoImpl& IpdRepoImpl::instance() {
    static IpdRepoImpl repo;
    return repo;
}


QCoro::Task<ListResponse<ProductUsage>> IpdRepoImpl::searchProductUsage(BaseFilter filter) {
    auto found = co_await send(IpdEndpoints::searchProductUsage(filter));
    // A failed search looks to the caller like one without matches; use this method only where
    // that difference doesn't matter.
    if (!found.isSuccess || !found.result) co_return ipd_repo_detail::emptyUsagePage();
    ListResponse<ProductUsage> page = std::move(*found.result);
    const auto details = co_await IdLookup::lookUp<PrescriptionDetails>(IdLookup::distinctIds(ipd_repo_detail::detailIdsOf(page.data)),
                                                                        &ipd_repo_detail::detailsOf, &ipd_repo_detail::detailId);
    ipd_repo_detail::attachFound(page.data, &ProductUsage::prescriptionDetailId, &ProductUsage::prescriptionDetail, details);
    co_return page;
}

QCoro::Task<std::unordered_map<std::string, ICD10>> IpdRepoImpl::icd10ByCodes(std::vector<std::optional<std::string>> codes) {
    co_return co_await IdLookup::lookUp<ICD10>(IdLookup::distinctIds(codes), &ipd_repo_detail::icd10Of, &ipd_repo_detail::icd10Id);
}

IpdRepoImpl::Page<AdmissionQueue> IpdRepoImpl::searchAdmissionQueue(BaseFilter filter) {
    auto found = co_await send(IpdEndpoints::searchAdmissionQueue(filter));
    // A failure goes back unchanged, so the caller can tell it from an empty page and read its
    // message. Nothing is looked up in that case.
    if (!found.isSuccess || !found.result) co_return found;
    const auto diagnoses = co_await icd10ByCodes(ipd_repo_detail::diagnosisCodesOf(found.result->data));
    ipd_repo_detail::attachFound(found.result->data, &AdmissionQueue::primaryDiagnosisIcd10, &AdmissionQueue::primaryDiagnosis, diagnoses);
    co_return found;
}


} // namespace his
