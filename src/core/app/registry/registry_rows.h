#pragma once

// The steps the registry's small tables (addresses, relatives, emergency contacts) share: a row
// put at its position or appended, a row removed at its position, and the question asked before
// a removal.

#include <cstddef>
#include <optional>
#include <vector>

#include <QCoroTask>

namespace his {
namespace RegistryRows {

// Replaces the row at `position`, or appends it when there is no position or it lies past the end.
template <class T> void place(std::vector<T>& rows, std::optional<std::size_t> position, T row) {
    if (position && *position < rows.size())
        rows[*position] = std::move(row);
    else
        rows.push_back(std::move(row));
}

// Removes the row at `position`; false when there is none.
template <class T> bool removeAt(std::vector<T>& rows, std::size_t position) {
    if (position >= rows.size()) return false;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

// "Warning" / "Are_you_sure"; true only for "Yes".
QCoro::Task<bool> confirmRemoval();

} // namespace RegistryRows
} // namespace his
