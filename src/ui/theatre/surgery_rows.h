#pragma once

// The theatre tables' rows over shared surgeries: each row holds the surgery itself, so a row's
// record leads back to the surgery the holder shares with the dialogs.

#include <memory>
#include <vector>

#include "core/app/table/table_row.h"
#include "core/theatre/theatre_records.h"

namespace his {

inline TableRows surgeryRows(const std::vector<std::shared_ptr<Surgery>>& surgeries) {
    TableRows rows;
    rows.reserve(surgeries.size());
    for (const auto& surgery : surgeries) rows.push_back(TableRow(std::static_pointer_cast<const BaseBody>(surgery)));
    return rows;
}

// The listed surgery whose record a row holds; null for none.
inline std::shared_ptr<Surgery> surgeryOfRecord(const std::vector<std::shared_ptr<Surgery>>& surgeries, const void* record) {
    if (!record) return nullptr;
    for (const auto& surgery : surgeries)
        if (static_cast<const void*>(static_cast<const BaseBody*>(surgery.get())) == record) return surgery;
    return nullptr;
}

} // namespace his
