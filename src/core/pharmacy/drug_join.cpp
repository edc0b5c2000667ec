/*
 * Fills in the drug of prescription lines from the ERP catalogue. joinDrugs collects the distinct
 * product ids, reads them in slices and points each line at its product. Lines with the same
 * product share one immutable Drug through a shared pointer.
 */
#include "core/pharmacy/drug_join.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/net/base_repo.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

BaseOdooFilter DrugJoin::productsFilter(const std::vector<std::int64_t>& ids, std::vector<std::string> fields) {
    BaseOdooFilter filter;
    filter.fields = std::move(fields);
    filter.setFilterAnd("id", "in", Json(ids));
    filter.setRange(static_cast<int>(ids.size()), 0);
    return filter;
}

QCoro::Task<DrugJoin::Products> DrugJoin::readProducts(std::vector<std::int64_t> ids, std::vector<std::string> fields) {
    Products out;
    std::size_t from = 0;
    // The body runs before the test, so an empty id list still makes one read. With 2500 ids the
    // slices are 0 to 1000, 1000 to 2000 and 2000 to 2500.
    do {
        const std::size_t to = std::min(ids.size(), from + kIdsPerRead);
        const std::vector<std::int64_t> slice(ids.begin() + static_cast<std::ptrdiff_t>(from),
                                              ids.begin() + static_cast<std::ptrdiff_t>(to));
        auto read = co_await BaseRepo::searchOdooJsonRpcModel<Drug>("product.template", productsFilter(slice, fields));
        if (!read.isSuccess) {
            // Products of the earlier slices stay in the result beside the false flag.
            out.ok = false;
            co_return out;
        }
        if (read.result)
            for (auto& drug : read.result->data) out.drugs.push_back(std::make_shared<const Drug>(std::move(drug)));
        from = to;
    } while (from < ids.size());
    co_return out;
}

std::vector<std::int64_t> DrugJoin::productIdsOf(const std::vector<PrescriptionDetails*>& lines) {
    std::vector<std::int64_t> ids;
    std::unordered_set<std::int64_t> seen;
    // insert reports true only for an id not seen before: ids 7, none, 3, 7 give 7, 3.
    for (const auto* line : lines)
        if (line->odooId && seen.insert(*line->odooId).second) ids.push_back(*line->odooId);
    return ids;
}

void DrugJoin::attach(const std::vector<PrescriptionDetails*>& lines,
                      const std::vector<std::shared_ptr<const Drug>>& drugs) {
    std::unordered_map<std::int64_t, std::shared_ptr<const Drug>> byId;
    byId.reserve(drugs.size());
    for (const auto& drug : drugs)
        if (const auto id = drug->productId()) byId.emplace(*id, drug);  // the first of an id wins
    for (auto* line : lines) {
        const auto found = line->odooId ? byId.find(*line->odooId) : byId.end();
        // A line without a match loses any drug it held before.
        line->drug = found != byId.end() ? found->second : nullptr;
    }
}

// The line pointers are held across the reads, so the records that own them must neither move nor
// go away until the task ends.
QCoro::Task<void> DrugJoin::joinDrugs(std::vector<PrescriptionDetails*> lines, std::vector<std::string> fields) {
    auto ids = productIdsOf(lines);
    if (ids.empty()) co_return;
    const Products products = co_await readProducts(std::move(ids), std::move(fields));
    attach(lines, products.drugs);
}

} // namespace his
