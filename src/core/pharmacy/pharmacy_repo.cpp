/*
 * Runs the pharmacy requests that need work before sending or after the reply. The prescription
 * reads follow one path: send the endpoint, check both isSuccess and result, then let DrugJoin put
 * the ERP drugs on the lines inside the reply. The dashboard read joins by hand instead, because
 * its result must keep the server's order and carry the counts. The order steps share one small
 * JSON body, and the catalogue search goes to an Odoo model rather than to a pharmacy endpoint.
 */
#include "core/pharmacy/pharmacy_repo.h"

#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "core/base/base_bodies.h"
#include "core/erp/drug.h"
#include "core/orders/service_supply.h"
#include "core/lab/lab_bodies.h"
#include "core/orders/order_bodies.h"
#include "core/pharmacy/drug_join.h"
#include "core/pharmacy/pharmacy_endpoints.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

// deliverOrder, prepareOrder and confirmOrder all send this body; only the endpoint tells the
// steps apart.
Json PharmacyEndpoints::orderCollectionStep(const std::string& orderCollectionId) {
    Json body = Json::object();
    body["orderCollectionId"] = orderCollectionId;
    return body;
}

// Named rather than anonymous: a coroutine frame holds it.
namespace pharmacy_repo_detail {
// The dashboard's counts by product id; a repeated id takes the later count. The ids that are
// whole numbers, without repeats and in the server's order, are the products to read.
struct PrescribedCounts {
    // A value may be a null Json when the row came without a count; pharmacyTopDrugs turns it into
    // 0.
    std::unordered_map<std::int64_t, Json> countOf;
    std::vector<std::int64_t> productIds;
};
} // namespace pharmacy_repo_detail

namespace {

using pharmacy_repo_detail::PrescribedCounts;

std::vector<std::string> pharmacyNameField() { return {"name"}; }
std::vector<std::string> pharmacyNameAndTypeFields() { return {"name", "drug_type_id"}; }

// The drug catalogue search: "e_general_type" = "drug", then the caller's conditions and page.
BaseOdooFilter pharmacyDrugCatalogue(const BaseOdooFilter& caller) {
    BaseOdooFilter filter;
    filter.fields = Drug::getFields();
    filter.setFilterAnd("e_general_type", "=", "drug");
    // Appending keeps the drug condition in place whatever the caller asks for, so a caller can
    // narrow the search but not replace it.
    filter.filter.insert(filter.filter.end(), caller.filter.begin(), caller.filter.end());
    filter.setRange(caller.count, caller.page);
    return filter;
}

// The whole text must be one number that fits 64 bits: "12" gives 12, while "12a", " 12", an empty
// text or an overflowing number gives nothing.
std::optional<std::int64_t> pharmacyWholeNumber(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

PrescribedCounts pharmacyPrescribedCounts(const std::vector<PharmacyDashboardMostPrescribedDrug>& rows) {
    PrescribedCounts out;
    std::unordered_set<std::int64_t> seen;
    for (const auto& row : rows) {
        // A row whose id is not a whole number cannot name an ERP product.
        const auto product = pharmacyWholeNumber(row.drugId.value_or(""));
        if (!product) continue;
        // Assignment overwrites, but the insert below succeeds only once per id. Rows with ids 7,
        // 3, 7 therefore give productIds 7, 3, and the count of 7 comes from the third row.
        out.countOf[*product] = row.drugCount.value_or(Json());
        if (seen.insert(*product).second) out.productIds.push_back(*product);
    }
    return out;
}

// One row per product the ERP returned, in the server's order (by count), each with its count.
std::vector<PharmacyDashboardMostPrescribedDrug> pharmacyTopDrugs(const PrescribedCounts& counts,
                                                                 const std::vector<std::shared_ptr<const Drug>>& drugs) {
    std::unordered_map<std::int64_t, std::shared_ptr<const Drug>> byId;
    byId.reserve(drugs.size());
    // A drug without a product id cannot be matched and is passed over; emplace keeps the first
    // drug when two share an id.
    for (const auto& drug : drugs)
        if (const auto id = drug->productId()) byId.emplace(*id, drug);
    std::vector<PharmacyDashboardMostPrescribedDrug> out;
    out.reserve(drugs.size());
    // Walking the counted ids rather than the drugs keeps the ranking, since the ERP's answer need
    // not come in that order.
    for (const std::int64_t product : counts.productIds) {
        const auto drug = byId.find(product);
        if (drug == byId.end()) continue;
        PharmacyDashboardMostPrescribedDrug row;
        // The row now carries the ERP record's own id text, not the text the dashboard sent.
        row.drugId = drug->second->id.value_or("");
        const auto count = counts.countOf.find(product);
        row.drugCount = count != counts.countOf.end() && !count->second.is_null() ? count->second : Json(0);
        row.drug = drug->second;
        out.push_back(std::move(row));
    }
    return out;
}

ListResponse<PrescriptionDetails> pharmacyEmptyDetailsPage() {
    ListResponse<PrescriptionDetails> page;
    page.page = 0;
    return page;
}

} // namespace

PharmacyRepoImpl& PharmacyRepoImpl::instance() {
    static PharmacyRepoImpl repo;
    return repo;
}


// Two requests in a row: the counts first, then the products they name. A failure of the first
// ends the call before the ERP is asked.
QCoro::Task<std::vector<PharmacyDashboardMostPrescribedDrug>> PharmacyRepoImpl::getMostPrescribedDrugs() {
    auto rows = co_await send(PharmacyEndpoints::getMostPrescribedDrugs());
    if (!rows.isSuccess || !rows.result) co_return std::vector<PharmacyDashboardMostPrescribedDrug>();
    const PrescribedCounts counts = pharmacyPrescribedCounts(rows.result->data);
    const auto products = co_await DrugJoin::readProducts(counts.productIds, pharmacyNameField());
    co_return pharmacyTopDrugs(counts, products.drugs);
}

QCoro::Task<ListResponse<PrescriptionDetails>> PharmacyRepoImpl::getDetailsWithDrug(BaseFilter filter) {
    auto found = co_await send(PharmacyEndpoints::searchPrescriptionDetails(filter));
    if (!found.isSuccess || !found.result) co_return pharmacyEmptyDetailsPage();
    // The page is moved into the coroutine frame before pointers to its lines are taken, so those
    // pointers refer to the object that is returned.
    ListResponse<PrescriptionDetails> page = std::move(*found.result);
    std::vector<PrescriptionDetails*> lines;
    lines.reserve(page.data.size());
    for (auto& line : page.data) lines.push_back(&line);
    // The join writes through pointers into page.data, so the vector must not grow or be moved
    // until this await has finished.
    co_await DrugJoin::joinDrugs(std::move(lines), pharmacyNameAndTypeFields());
    co_return page;
}

// The drugs are joined into the reply itself. A failed reply goes back unchanged, so the caller
// still sees its error, unlike in getDetailsWithDrug.
PharmacyRepoImpl::Page<Prescription> PharmacyRepoImpl::searchPrescription(BaseFilter filter) {
    auto found = co_await send(PharmacyEndpoints::searchPrescription(filter));
    if (found.isSuccess && found.result)
        co_await DrugJoin::joinDrugs(DrugJoin::linesOf(found.result->data), Drug::getFields());
    co_return found;
}

PharmacyRepoImpl::Page<Drug> PharmacyRepoImpl::searchDrug(BaseOdooFilter filter) {
    // No reply is handled here: the caller gets the search task itself and awaits it.
    return searchOdooJsonRpcModel<Drug>("product.template", pharmacyDrugCatalogue(filter));
}

PharmacyRepoImpl::Page<PrescriptionPackage> PharmacyRepoImpl::searchPrescriptionPackage(BaseFilter filter) {
    auto found = co_await send(PharmacyEndpoints::searchPrescriptionPackage(filter));
    if (found.isSuccess && found.result)
        co_await DrugJoin::joinDrugs(DrugJoin::linesOf(found.result->data), pharmacyNameField());
    co_return found;
}

PharmacyRepoImpl::One<PharmacyOrderCollection> PharmacyRepoImpl::deliverOrder(std::string orderCollectionId) {
    return send(PharmacyEndpoints::deliverOrder(PharmacyEndpoints::orderCollectionStep(orderCollectionId)));
}
PharmacyRepoImpl::One<PharmacyOrderCollection> PharmacyRepoImpl::prepareOrder(std::string orderCollectionId) {
    return send(PharmacyEndpoints::prepareOrder(PharmacyEndpoints::orderCollectionStep(orderCollectionId)));
}
PharmacyRepoImpl::One<PharmacyOrderCollection> PharmacyRepoImpl::confirmOrder(std::string orderCollectionId) {
    return send(PharmacyEndpoints::confirmOrder(PharmacyEndpoints::orderCollectionStep(orderCollectionId)));
}

} // namespace his
