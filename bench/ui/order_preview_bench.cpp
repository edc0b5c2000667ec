// Building and painting the order-collection preview grid for 300 prescription lines (300 rows,
// 303 columns, the patient names painted turned in the header) against a plain QTableView over
// a QStandardItemModel of the same 300 rows and three text columns, both of the same size, in
// the same run. Target: ratio <= 3 (no widget per cell).
#include <benchmark/benchmark.h>

#include <string>

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include "../bench_timing.h"
#include "core/base/json.h"
#include "core/pharmacy/order_collection_draft.h"
#include "core/pharmacy/pharmacy_records.h"
#include "ui/pharmacy/order_preview_grid.h"

namespace {
namespace HIS_LOCAL {

// Builds one made-up collection reply, then times making, painting and destroying two views of it:
// the preview grid fed through a draft, and a plain table filled item by item. Both go through the
// same off-screen paint helper, so image allocation costs each side the same. The column counts
// they return are added to a sink that keeps the work observable.
constexpr int kLines = 300;
const QSize kSize(1000, 420);

his::PharmacyOrderCollectionResponse preview() {
    his::Json detail = his::Json::array();
    his::Json sums = his::Json::object();
    for (int i = 0; i < kLines; ++i) {
        his::Json line = his::Json::object();
        line["patientId"] = "P" + std::to_string(i % 40);
        line["serviceId"] = "S" + std::to_string(i % 25);
        line["odooId"] = i % 25;
        line["quantity"] = 1 + i % 4;
        detail.push_back(line);
        // Later lines of a service write the same value to the same key, so 300 lines leave 25
        // entries.
        sums["S" + std::to_string(i % 25)] = 12;
    }
    his::Json reply = his::Json::object();
    reply["detail"] = detail;
    reply["quantitySumByDrug"] = sums;
    return his::PharmacyOrderCollectionResponse::fromJson(reply);
}

void paint(QWidget& view) {
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
}

long long buildAndPaintPreview(const his::PharmacyOrderCollectionResponse& lines) {
    // The grid is built over this draft, which is declared first and so is destroyed after it. The
    // preview is loaded before the grid is made, so the grid starts with its lines.
    his::OrderCollectionDraft draft(std::nullopt, std::nullopt);
    draft.showPreview(lines);
    his::OrderPreviewGrid grid(draft);
    grid.setFixedSize(kSize);
    paint(grid);
    return grid.model()->columnCount();
}

long long buildAndPaintPlain() {
    // The model takes ownership of the items set below. Being declared before the view, it also
    // outlives the view that points to it.
    QStandardItemModel model(kLines, 3);
    for (int r = 0; r < kLines; ++r) {
        model.setItem(r, 0, new QStandardItem(QString::number(r + 1)));
        model.setItem(r, 1, new QStandardItem(QStringLiteral("Drug %1").arg(r % 25)));
        model.setItem(r, 2, new QStandardItem(QStringLiteral("12.0")));
    }
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(38);
    view.setFixedSize(kSize);
    paint(view);
    return model.columnCount();
}

void BM_OrderPreviewGrid(benchmark::State& state) {
    const his::PharmacyOrderCollectionResponse lines = preview();
    long long sink = 0;
    double grid = 0, plain = 0;
    for (auto _ : state) {
        // The result order follows the argument order: grid first, plain second. Each pass of the
        // loop overwrites the stored pair, so the counters show the last one.
        const auto [g, p] = his::bench::bestAlternating([&] { sink += buildAndPaintPreview(lines); },
                                                        [&] { sink += buildAndPaintPlain(); }, 5);
        grid = g;
        plain = p;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["grid_ms"] = grid * 1e3;
    state.counters["plain_ms"] = plain * 1e3;
    state.counters["ratio"] = plain > 0 ? grid / plain : 0;
}
BENCHMARK(BM_OrderPreviewGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace HIS_LOCAL
} // namespace
