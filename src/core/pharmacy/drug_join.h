#pragma once

// Prescribed drugs are kept on the hospital server only as ERP product ids ("odooId"); the
// products come from the ERP's catalogue. These read them by id and attach them to the lines.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/base/odoo_filter.h"
#include "core/erp/drug.h"

namespace his {

struct PrescriptionDetails;

namespace DrugJoin {

// Ids asked for in one ERP read; more ids are read in further reads of this many.
inline constexpr std::size_t kIdsPerRead = 1000;

struct Products {
    std::vector<std::shared_ptr<const Drug>> drugs;  // in the ERP's order
    bool ok = true;  // false when a read failed (its ERP error was shown)
};

// The read of "product.template" records whose id is among `ids`, asking for exactly as many
// records as ids, with the given fields.
BaseOdooFilter productsFilter(const std::vector<std::int64_t>& ids, std::vector<std::string> fields);

// Reads the products of the given ids: one read per kIdsPerRead ids, and one read (asking for
// none) when there are no ids. Stops at the first failed read.
QCoro::Task<Products> readProducts(std::vector<std::int64_t> ids, std::vector<std::string> fields);

// The lines' product ids without repeats, in order of first occurrence; lines without one are
// passed over.
std::vector<std::int64_t> productIdsOf(const std::vector<PrescriptionDetails*>& lines);

// Sets every line's drug to the first product whose id equals its odooId, or to none. Every line
// stays.
void attach(const std::vector<PrescriptionDetails*>& lines, const std::vector<std::shared_ptr<const Drug>>& drugs);

// Reads the products of the lines (no read when no line names one) and attaches them.
QCoro::Task<void> joinDrugs(std::vector<PrescriptionDetails*> lines, std::vector<std::string> fields);

// The lines of the records, in order; a record without lines has none.
template <class R> std::vector<PrescriptionDetails*> linesOf(std::vector<R>& records) {
    std::vector<PrescriptionDetails*> lines;
    for (auto& record : records)
        if (record.details)
            for (auto& line : *record.details) lines.push_back(&line);
    return lines;
}

} // namespace DrugJoin
} // namespace his
