#pragma once

// The widgets of keyed rows (core/base/keyed_rows.h) in a column: a removed row's line goes, a
// new row gets one, and each kept row keeps its line (and what was typed in it), in row order.

#include <map>
#include <vector>

#include <QVBoxLayout>
#include <QWidget>

namespace his {

// Line has a `QWidget* widget`; makeLine(key) builds the line of a new row.
template <class Line, class Row, class MakeLine>
void syncKeyedLines(std::map<int, Line>& lines, const std::vector<Row>& rows, QVBoxLayout* column, MakeLine makeLine) {
    for (auto it = lines.begin(); it != lines.end();) {
        bool kept = false;
        for (const Row& row : rows) kept = kept || row.key == it->first;
        if (kept) {
            ++it;
            continue;
        }
        it->second.widget->hide();
        it->second.widget->deleteLater();
        it = lines.erase(it);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto at = lines.find(rows[i].key);
        if (at == lines.end()) at = lines.emplace(rows[i].key, makeLine(rows[i].key)).first;
        column->insertWidget(int(i), at->second.widget);
    }
}

// The line of the row at `index`, or none when there is no such row or it has no line yet.
template <class Line, class Row>
const Line* keyedLineAt(const std::map<int, Line>& lines, const std::vector<Row>& rows, int index) {
    if (index < 0 || std::size_t(index) >= rows.size()) return nullptr;
    const auto at = lines.find(rows[std::size_t(index)].key);
    return at == lines.end() ? nullptr : &at->second;
}

} // namespace his
