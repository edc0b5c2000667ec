// Laying out and writing a filled 600-leaf template through the templates' printed walk, against
// drawing the same label and answer runs straight onto a QPdfWriter at fixed places, both on one
// page tall enough for the whole template. Target: at most twice the straight drawing.
#include <tuple>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "gui_app.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "core/base/json.h"
#include "ui/common/print/pdf_document.h"
#include "ui/common/print/print_fonts.h"
#include "ui/templates/template_print.h"

namespace {
namespace HIS_LOCAL {

// 150 clusters of four leaves give the 600 leaves; benchTemplate and straightTextRuns both loop
// over these constants, so the two sides grow together.
constexpr int kClusters = 150;
constexpr int kLeavesPerCluster = 4;  // 600 leaves
// 2000 mm is about 5669 points, or 5556 inside the margins. The straight grid needs 150 * (19 +
// 15) = 5100, so more clusters or taller rows can run off the page: nothing there starts a new
// one.
constexpr qreal kPageHeightMm = 2000;

// Three parallel parts of one form: childs is the element tree, values holds the answers by path,
// and inputs holds names by cluster abv. The initialisers fix the JSON kind, so an empty template
// still has an array and two objects.
struct FilledTemplate {
    his::Json childs = his::Json::array();
    his::Json values = his::Json::object();
    his::Json inputs = his::Json::object();
};

// Leaf codes e0 to e3 repeat in each cluster, so an answer is keyed by the path through its
// cluster. For c = 2 and l = 1 the key is "/c2/e1" and the answer ends in 2 * 4 + 1 = 9, the
// number straightTextRuns draws in the same place.
FilledTemplate benchTemplate() {
    FilledTemplate t;
    for (int c = 0; c < kClusters; ++c) {
        const std::string abv = "c" + std::to_string(c);
        his::Json cluster{{"abv", abv}, {"name", abv}, {"localizedName", "Бүлэг " + std::to_string(c)},
                          {"type", "CLUSTER"}, {"collectionType", "row"}, {"childs", his::Json::array()}};
        t.inputs[abv] = his::Json{{"localizedNames", his::Json::array({his::Json{{"id", "en"}, {"value", "Бүлэг " + std::to_string(c)}}})}};
        for (int l = 0; l < kLeavesPerCluster; ++l) {
            const std::string leaf = "e" + std::to_string(l);
            cluster["childs"].push_back(his::Json{{"abv", leaf}, {"name", leaf},
                                                  {"localizedName", "Үзүүлэлт " + std::to_string(l)}, {"type", "DV_TEXT"}});
            t.values["/" + abv + "/" + leaf] = "Хэвийн хэмжээнд " + std::to_string(c * kLeavesPerCluster + l);
        }
        // The cluster is moved, not copied, so its leaves must be in place before this line and it
        // must not be used after it.
        t.childs.push_back(std::move(cluster));
    }
    return t;
}

// Same page as in straightTextRuns, which gives 210 by kPageHeightMm as millimetres and 56.69 as
// points; keep the two in step.
his::print::PageFormat tallPage() { return {QSizeF(210, kPageHeightMm), QMarginsF(56.69, 56.69, 56.69, 56.69)}; }

// Layout, writing and saving all happen inside one call, so they are all timed; the template's
// JSON is built beforehand by the caller and is not.
QByteArray walkedDocument(const FilledTemplate& t, const his::print::TextStyle& font) {
    his::print::PdfDocument document(QStringLiteral("Form"));
    document.addPage(tallPage(), his::tmplprint::printTemplateChildren(t.childs, t.inputs, t.values, font));
    return document.save().bytes;
}

// The same band labels and label and answer runs, drawn where a fixed grid puts them.
QByteArray straightTextRuns(const QFont& font) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One painter unit becomes one point, the unit the fixed offsets below are written in.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(210, kPageHeightMm), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(56.69, 56.69, 56.69, 56.69), QPageLayout::Point);
    QPainter painter(&writer);
    painter.setFont(font);
    qreal y = 0;
    for (int c = 0; c < kClusters; ++c) {
        painter.drawText(QPointF(4, y + 12), QStringLiteral("Бүлэг %1").arg(c));
        y += 19;
        for (int l = 0; l < kLeavesPerCluster; ++l) {
            // The four leaves stand side by side at 0, 120, 240 and 360, with the label 2 points
            // and the answer 60 points into the column. A long label would run into its answer,
            // since nothing is measured here.
            const qreal x = l * 120;
            painter.drawText(QPointF(x + 2, y + 10), QStringLiteral("Үзүүлэлт %1 : ").arg(l));
            painter.drawText(QPointF(x + 60, y + 10), QStringLiteral("Хэвийн хэмжээнд %1").arg(c * kLeavesPerCluster + l));
        }
        // y moves once per row of leaves, after the inner loop; with the 19 for the band, a
        // cluster takes 34 points.
        y += 15;
    }
    // The PDF is completed when the painter ends, so this must precede the return of bytes.
    painter.end();
    return bytes;
}

// Call ensureGuiApplication first, as the benchmarks below do: fonts need the application object.
his::print::TextStyle benchFont() { return his::print::PrintFonts::load()->regular(10); }

} // namespace HIS_LOCAL

using namespace HIS_LOCAL;

void BM_TemplatePrintDocument(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    const FilledTemplate t = benchTemplate();
    const his::print::TextStyle font = benchFont();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = walkedDocument(t, font);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(size);
}

void BM_TemplateStraightTextRuns(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    his::print::TextStyle style = benchFont();
    // The straight runs use size 8 with 0.1 letter spacing, while walkedDocument is handed the
    // size 10 style. BM_TemplatePrintRatio repeats these two values, so change them in both
    // places.
    style.size = 8;
    style.letterSpacing = 0.1;
    const QFont font = style.font();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = straightTextRuns(font);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(size);
}

// Both in one run, alternating, best of each: "documentOverStraight" is the figure (target ≤ 2).
void BM_TemplatePrintRatio(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    const FilledTemplate t = benchTemplate();
    const his::print::TextStyle font = benchFont();
    // A copy, so that font stays at size 10 for the walk. The QFont is taken after both edits, as
    // later changes to runs would not reach it.
    his::print::TextStyle runs = font;
    runs.size = 8;
    runs.letterSpacing = 0.1;
    const QFont straightFont = runs.font();
    double document = 0, straight = 0;
    for (auto _ : state) {
        std::tie(document, straight) = his::bench::bestAlternating(
            [&] { benchmark::DoNotOptimize(walkedDocument(t, font).data()); },
            [&] { benchmark::DoNotOptimize(straightTextRuns(straightFont).data()); }, 15);
    }
    // Seconds to milliseconds; the ratio below needs no conversion as both times share a unit.
    state.counters["documentMs"] = document * 1000;
    state.counters["straightMs"] = straight * 1000;
    state.counters["documentOverStraight"] = document / straight;
}

} // namespace

BENCHMARK(BM_TemplateStraightTextRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplatePrintDocument)->Unit(benchmark::kMillisecond);
// A single iteration, since the repeats happen inside bestAlternating and each pass of the loop
// replaces the previous pair of times.
BENCHMARK(BM_TemplatePrintRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
