// Laying out and writing a ten-page laboratory-result document, against drawing the same text
// runs straight onto a QPdfWriter at fixed places. Target: at most twice the straight drawing.
#include <algorithm>
#include <chrono>
#include <tuple>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "gui_app.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "core/lab/specimen.h"
#include "ui/lab/lab_result_print.h"
#include "ui/common/print/print_fonts.h"

namespace {

// Together with kLines this sizes both sides of the comparison: benchResult and straightTextRuns
// loop over the same two constants, so a change here alters the two workloads alike.
constexpr int kSpecimens = 4;
constexpr int kLines = 80;

// The texts are literals repeated in straightTextRuns, so an edit here needs the same edit there
// or the two sides no longer draw the same runs. The result 7.5 lies above the reference 3.9-6.1,
// which matches the H drawn there in the fifth column.
his::LabOrderResult benchResult() {
    his::Json r = his::Json::object();
    r["visit"] = his::Json{{"id", "v1"}, {"saleOrderName", "S00042"}, {"dateCreated", "2024-03-05T09:30:00"}};
    r["specimens"] = his::Json::array();
    for (int s = 0; s < kSpecimens; ++s) {
        his::Json sp = his::Json{{"id", "s" + std::to_string(s)}, {"type", his::Json{{"nameMn", "БИОХИМИ"}}},
                                 {"equipment", his::Json{{"name", "Cobas c311"}}}, {"sample", his::Json{{"nameMn", "Ийлдэс"}}}};
        sp["detail"] = his::Json::array();
        for (int l = 0; l < kLines; ++l)
            sp["detail"].push_back(his::Json{{"nameMn", "Глюкоз " + std::to_string(l)}, {"result", "7.5"},
                                             {"unit", "ммоль/л"}, {"reference", "3.9-6.1"}});
        // push_back stores a copy of sp, so its detail list has to be complete by now; rows added
        // to sp later would not reach r.
        r["specimens"].push_back(sp);
    }
    return his::LabOrderResult::fromJson(r);
}

QByteArray labResultDocument(const his::LabOrderResult& result, int* pages = nullptr) {
    auto out = his::print::labResultPdf(result, std::nullopt, {}, std::nullopt);
    if (pages) *pages = out.pages;
    // A member of a local is not moved implicitly on return, hence the explicit move; pages has to
    // be read from out before it.
    return std::move(out.bytes);
}

// The same texts of every result row, drawn where a fixed grid puts them, with the same fonts.
QByteArray straightTextRuns(const QFont& regular, const QFont& bold) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the grid numbers below are points,
    // measured from the inner corner of the margins.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(56.69, 56.69, 56.69, 56.69), QPageLayout::Point);
    QPainter painter(&writer);
    qreal y = 0;
    const auto line = [&](const QStringList& cells, const QFont& font) {
        // The check comes before drawing, so rows start at 0, 16, ... 688 and the next one, at
        // 704, opens a new page: 44 rows to a page.
        if (y > 700) {
            writer.newPage();
            y = 0;
        }
        painter.setFont(font);
        qreal x = 0;
        for (const QString& cell : cells) {
            // drawText at a point takes the baseline, not the top, so the text sits 12 points down
            // its 16-point row. Five cells start at 0, 90, 180, 270 and 360.
            painter.drawText(QPointF(x, y + 12), cell);
            x += 90;
        }
        y += 16;
    };
    for (int s = 0; s < kSpecimens; ++s) {
        line({QStringLiteral("БИОХИМИ")}, bold);
        line({QStringLiteral("Equipment:"), QStringLiteral("Cobas c311"), QStringLiteral("Sample:"), QStringLiteral("Ийлдэс")}, regular);
        line({QStringLiteral("Test"), QStringLiteral("Result"), QStringLiteral("Lab unit"), QStringLiteral("Reference"),
              QStringLiteral("Flag")},
             bold);
        for (int l = 0; l < kLines; ++l)
            line({QStringLiteral("Глюкоз %1").arg(l), QStringLiteral("7.5"), QStringLiteral("ммоль/л"),
                  QStringLiteral("3.9-6.1"), QStringLiteral("H")},
                 regular);
        // With these three rows a specimen takes 1 + 1 + 1 + 80 + 3 = 86 rows; four make 344,
        // which fill eight pages at 44 rows each.
        for (int u = 0; u < 3; ++u) line({QStringLiteral("Collected by: "), QStringLiteral("Date: ")}, regular);
    }
    // Ending the painter finishes the PDF, so bytes holds the complete document only after this
    // call.
    painter.end();
    return bytes;
}

struct BenchFonts {
    QFont regular;
    QFont bold;
};

// Fonts need a running QGuiApplication, so callers run ensureGuiApplication first. They also call
// this before their timing loop, which keeps font loading out of the straight drawing's time.
BenchFonts benchFonts() {
    const auto fonts = his::print::PrintFonts::load();
    return {fonts->regular(10).font(), fonts->bold(10).font()};
}

void BM_LabResultDocument(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    const his::LabOrderResult result = benchResult();
    int pages = 0;
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = labResultDocument(result, &pages);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["pages"] = pages;
    state.counters["bytes"] = double(size);
}

void BM_StraightTextRuns(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    const BenchFonts fonts = benchFonts();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = straightTextRuns(fonts.regular, fonts.bold);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(size);
}

// Both in one run, alternating, best of each: "documentOverStraight" is the figure (target ≤ 2).
void BM_LabResultRatio(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    const his::LabOrderResult result = benchResult();
    const BenchFonts fonts = benchFonts();
    double document = 0, straight = 0;
    for (auto _ : state) {
        // Both lambdas discard their document after the call, so writing and freeing it are part
        // of the time on either side.
        std::tie(document, straight) = his::bench::bestAlternating(
            [&] { benchmark::DoNotOptimize(labResultDocument(result).data()); },
            [&] { benchmark::DoNotOptimize(straightTextRuns(fonts.regular, fonts.bold).data()); }, 15);
    }
    // The times come back in seconds; 0.012 is reported as 12.
    state.counters["documentMs"] = document * 1000;
    state.counters["straightMs"] = straight * 1000;
    state.counters["documentOverStraight"] = document / straight;
}

} // namespace

BENCHMARK(BM_StraightTextRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabResultDocument)->Unit(benchmark::kMillisecond);
// One iteration is enough because bestAlternating does the repeating itself, and a further
// iteration would overwrite document and straight rather than add to them.
BENCHMARK(BM_LabResultRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
