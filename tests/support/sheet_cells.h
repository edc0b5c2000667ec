#pragma once

// A written sheet's cells as text for comparing row by row: each cell as `describe` gives it, an
// empty text as "(empty)" (it reads back as no cell), a row's trailing empty cells left out.

#include <string>
#include <vector>

#include "core/store/xlsx.h"

namespace his::test {

inline std::string shownCell(const XlsxCell& cell) {
    const std::string* text = cell.text();
    return text && text->empty() ? "(empty)" : describe(cell);
}

inline std::vector<std::vector<std::string>> shownCells(const XlsxSheet& sheet) {
    std::vector<std::vector<std::string>> out;
    for (const auto& row : sheet.rows) {
        std::vector<std::string> cells;
        for (const auto& cell : row) cells.push_back(shownCell(cell));
        while (!cells.empty() && cells.back() == "(empty)") cells.pop_back();
        out.push_back(std::move(cells));
    }
    return out;
}

} // namespace his::test
