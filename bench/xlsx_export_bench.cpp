// A table export of 10,000 rows × 20 columns (texts, whole numbers, decimals, flags, a nested
// map), against libxlsxwriter writing the same cells directly, and the read-back of the written
// file against the write. Target: the export at most 1.5× the direct write.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <QTemporaryDir>

#include <xlsxwriter.h>

#include "core/app/table/table_export.h"

namespace {

// Three benchmarks share one set of rows and one list of chosen fields, both built on first use
// and kept until the process ends. The first exports through the field provider; the second takes
// the sheet that provider builds and writes its cells straight into libxlsxwriter; the third
// exports once and then times reading the file. Each has its own temporary folder, so they can run
// alone or in any order. The ratio to the target comes from comparing the reported times.
constexpr int kExportRows = 10000;
// Two named columns, "id" and "patient/fullName", plus the 18 generated ones f0 to f17; this is
// why the loops below stop at kExportColumns - 2.
constexpr int kExportColumns = 20;

const his::TableRows& exportRows() {
    static const his::TableRows rows = [] {
        his::TableRows out;
        out.reserve(kExportRows);
        for (int i = 0; i < kExportRows; ++i) {
            his::Json row = his::Json::object();
            row["id"] = "row-" + std::to_string(i);
            row["patient"] = {{"fullName", "Patient " + std::to_string(i)}, {"phone", "9911" + std::to_string(i % 10000)}};
            for (int c = 0; c < kExportColumns - 2; ++c) {
                const std::string key = "f" + std::to_string(c);
                // The column number picks the cell kind, so a column keeps one kind all the way
                // down. Row 3 gets f0 = "text 0", f1 = 3, f2 = 2.75 and f3 = true.
                switch (c % 4) {
                case 0: row[key] = "text " + std::to_string(i * c); break;
                case 1: row[key] = i * c; break;
                case 2: row[key] = i * 0.25 + c; break;
                default: row[key] = (i + c) % 2 == 0; break;
                }
            }
            out.emplace_back(std::move(row));
        }
        return out;
    }();
    return rows;
}

his::AppTableExportConfigFieldProvider& chosenFields() {
    static his::AppTableExportConfigFieldProvider* fields = [] {
        // Held by a pointer that is not deleted, so no destructor runs for it at exit, when the
        // static rows are destroyed.
        auto* made = new his::AppTableExportConfigFieldProvider(exportRows());
        made->addField("id");
        made->addField("patient/fullName");
        for (int c = 0; c < kExportColumns - 2; ++c) made->addField("f" + std::to_string(c));
        return made;
    }();
    return *fields;
}

QString target(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("bench.xlsx")); }

void BM_TableExport(benchmark::State& state) {
    QTemporaryDir dir;
    // Fetched before the loop, so making the rows and fields is not timed.
    auto& fields = chosenFields();
    for (auto _ : state) benchmark::DoNotOptimize(fields.exportTo(target(dir)));
    state.SetItemsProcessed(state.iterations() * kExportRows);
}
BENCHMARK(BM_TableExport)->Unit(benchmark::kMillisecond);

// The baseline: the same sheet's cells written straight into libxlsxwriter.
void BM_DirectLibxlsxwriter(benchmark::State& state) {
    QTemporaryDir dir;
    // Built outside the loop: the baseline times the writing of ready cells, while the export also
    // has to turn rows into cells.
    const his::XlsxSheet sheet = chosenFields().buildSheet();
    const QByteArray path = target(dir).toLocal8Bit();
    for (auto _ : state) {
        lxw_workbook* workbook = workbook_new(path.constData());
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, nullptr);
        for (std::size_t r = 0; r < sheet.rows.size(); ++r)
            for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
                // The first kind that matches is written; a cell of none of the four is skipped.
                // Whole numbers go through double, the type worksheet_write_number takes.
                const his::XlsxCell& cell = sheet.rows[r][c];
                if (const auto* text = cell.text()) worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c), text->c_str(), nullptr);
                else if (const auto* integer = cell.integer()) worksheet_write_number(worksheet, lxw_row_t(r), lxw_col_t(c), double(*integer), nullptr);
                else if (const auto* decimal = cell.decimal()) worksheet_write_number(worksheet, lxw_row_t(r), lxw_col_t(c), *decimal, nullptr);
                else if (const auto* flag = cell.flag()) worksheet_write_boolean(worksheet, lxw_row_t(r), lxw_col_t(c), *flag, nullptr);
            }
        // workbook_close writes the file and frees the workbook, so it belongs inside the timed
        // loop.
        benchmark::DoNotOptimize(workbook_close(workbook));
    }
    state.SetItemsProcessed(state.iterations() * kExportRows);
}
BENCHMARK(BM_DirectLibxlsxwriter)->Unit(benchmark::kMillisecond);

void BM_XlsxReadBack(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = target(dir);
    (void)chosenFields().exportTo(path);
    for (auto _ : state) benchmark::DoNotOptimize(his::readXlsx(path));
    state.SetItemsProcessed(state.iterations() * kExportRows);
}
BENCHMARK(BM_XlsxReadBack)->Unit(benchmark::kMillisecond);

} // namespace
