// One repaint of the visible page of a 5,000-row × 20-column data table (text, date, status and
// amount cells painted by the table's delegate) against a plain QTableView over a
// QStandardItemModel holding the same texts, both views of the same size, row height and column
// widths, measured in the same run. Target: ratio <= 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include "core/app/table/table_meta.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace {

// Makes a table description and matching rows from the same column rule, shows them in the
// application table, and copies the resulting display texts into a standard item model for a plain
// view. Construction, layout and a warm-up paint of each view happen before the measured loop. The
// loop then paints the two viewports in turn into images made beforehand, so neither building nor
// image allocation enters the times. The counters come from the summed milliseconds.
constexpr int kRows = 5000;
constexpr int kColumns = 20;
constexpr int kColumnWidth = 80;
constexpr int kRowHeight = 35;
const QSize kPage(kColumns * kColumnWidth + 20, 800);

// The kinds repeat every five columns: remainders 0 and 4 both give text, so 20 columns hold 8
// text, 4 date, 4 status and 4 currency. The description and the row values both ask here, which
// keeps each value fitting its column's type.
his::EnumTableColumnType kindOf(int column) {
    switch (column % 5) {
    case 1: return his::EnumTableColumnType::date;
    case 2: return his::EnumTableColumnType::status;
    case 3: return his::EnumTableColumnType::currency;
    default: return his::EnumTableColumnType::string;
    }
}

std::shared_ptr<his::AppTableMeta> tableMeta() {
    auto meta = std::make_shared<his::AppTableMeta>();
    meta->type = his::EnumTableType::basic;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->hideToolbar = true;
    meta->rowHeight = kRowHeight - 1;
    for (int c = 0; c < kColumns; ++c) {
        his::AppTableColumnMeta column;
        // This key must match the one tableRows writes. Keys count from 0 but column numbers from
        // 1, so key c0 goes with number 1.
        column.key = "c" + std::to_string(c);
        column.label = "Column " + std::to_string(c);
        column.type = kindOf(c);
        column.width = kColumnWidth;
        if (column.type == his::EnumTableColumnType::status)
            column.colors = his::ColorTable({{"active", 0xFF00A396u}, {"on_hold", 0xFFF45252u}});
        meta->columns.push_back({c + 1, column});
    }
    return meta;
}

his::TableRows tableRows() {
    his::TableRows rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        his::Json values = his::Json::object();
        values["id"] = "r" + std::to_string(r);
        for (int c = 0; c < kColumns; ++c) {
            const std::string key = "c" + std::to_string(c);
            switch (kindOf(c)) {
            case his::EnumTableColumnType::date: values[key] = "2024-05-01T10:00:00"; break;
            case his::EnumTableColumnType::status: values[key] = r % 2 ? "ACTIVE" : "ON_HOLD"; break;
            // Amounts differ by row and column: row 2, column 3 holds 1000 + 14 + 3 = 1017.
            case his::EnumTableColumnType::currency: values[key] = 1000 + r * 7 + c; break;
            default: values[key] = "Cell " + std::to_string(r) + "." + std::to_string(c); break;
            }
        }
        rows.emplace_back(std::move(values));
    }
    return rows;
}

// Call this after setModel: without a model the header has no sections, and setting a column width
// does nothing.
void sizeLike(QTableView& view) {
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(kRowHeight);
    for (int c = 0; c < kColumns; ++c) view.setColumnWidth(c, kColumnWidth);
}

// Rendering is synchronous, so the elapsed time covers the painting itself and no wait for the
// event loop. Passing the viewport leaves the headers out.
double repaintMs(QWidget* viewport, QImage& into) {
    const auto start = std::chrono::steady_clock::now();
    viewport->render(&into);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_TableRepaintPage(benchmark::State& state) {
    his::AppTable::Options options;
    options.rows = tableRows();
    his::AppTable table(tableMeta(), options);
    table.resize(kPage);
    table.show();
    // The plain view shows the same texts the table's cells show.
    QStandardItemModel plain(kRows, kColumns);
    // Texts are read through the table's model rather than from the raw values, so the baseline
    // gets them as that model presents them. This makes 5,000 * 20 = 100,000 items, owned by the
    // plain model.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            plain.setItem(r, c, new QStandardItem(table.model().index(r, c).data().toString()));
    QTableView baseline;
    baseline.setModel(&plain);
    sizeLike(baseline);
    // The inner view's size is read only after the table is shown, when its layout has been
    // applied.
    baseline.resize(table.view()->size());
    baseline.show();
    QImage tableImage(table.view()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QImage baselineImage(baseline.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    repaintMs(table.view()->viewport(), tableImage);  // warm both (fonts, glyph caches)
    repaintMs(baseline.viewport(), baselineImage);
    double tableMs = 0, baselineMs = 0;
    int runs = 0;
    // Painting both views in each pass lets a slow spell of the machine touch both sums.
    for (auto _ : state) {
        baselineMs += repaintMs(baseline.viewport(), baselineImage);
        tableMs += repaintMs(table.view()->viewport(), tableImage);
        ++runs;
    }
    // Integer division drops a partly visible last row: a height of 770 gives 22, and so does 790.
    state.counters["visible_rows"] = table.view()->viewport()->height() / kRowHeight;
    state.counters["table_ms"] = tableMs / runs;
    state.counters["plain_ms"] = baselineMs / runs;
    // Both sums cover the same number of runs, so their quotient equals the ratio of the averages;
    // a zero baseline reports 0 instead of dividing.
    state.counters["ratio"] = baselineMs > 0 ? tableMs / baselineMs : 0;
}
BENCHMARK(BM_TableRepaintPage)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
