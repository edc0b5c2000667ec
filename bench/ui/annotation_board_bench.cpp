// 2,000 strokes replayed on the annotation board versus the same paths painted straight onto a
// picture of the board's size with the same pen, both measured in the same run. Target: ratio
// <= 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "ui/common/drawing/annotation_board.h"

namespace {

// Generates one fixed set of wavy strokes, then times two ways of drawing them: through the board
// canvas's begin, move and end calls, and with QPainter on a bare image. Each timed function does
// its setup before starting the clock and returns milliseconds. The benchmark adds these up over
// its iterations and reports averages and their ratio as counters.
constexpr int kStrokes = 2000;
constexpr int kPointsPerStroke = 16;
constexpr int kBoard = 400;

using Path = std::vector<QPointF>;

std::vector<Path> boardStrokes() {
    std::vector<Path> strokes;
    strokes.reserve(kStrokes);
    for (int s = 0; s < kStrokes; ++s) {
        Path path;
        // Starts lie in 20..359 on both axes: stroke 10 begins at x 20 + 370 % 340 = 50. The last
        // point adds 15 * 2.5 = 37.5 to x and the sine at most 12 to y, so every point stays
        // inside the 400-pixel board.
        const double x0 = 20 + (s * 37) % 340, y0 = 20 + (s * 53) % 340;
        for (int i = 0; i < kPointsPerStroke; ++i)
            path.emplace_back(x0 + i * 2.5, y0 + 12 * std::sin(0.4 * i + s));
        strokes.push_back(std::move(path));
    }
    return strokes;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double replayOnBoard(const std::vector<Path>& strokes) {
    his::AppImagePainter board({}, kBoard);
    his::BoardCanvas* canvas = board.canvas();
    const auto start = std::chrono::steady_clock::now();
    for (const Path& path : strokes) {
        // The first point is sent twice, here and as the first move; paintDirectly likewise starts
        // its path there and adds a line to it.
        canvas->beginStroke(path.front());
        for (const QPointF& p : path) canvas->moveStroke(p);
        canvas->endStroke();
    }
    const double ms = msSince(start);
    benchmark::DoNotOptimize(canvas->contentCount());
    return ms;
}

double paintDirectly(const std::vector<Path>& strokes, const QPen& pen) {
    QImage image(kBoard, kBoard, QImage::Format_ARGB32_Premultiplied);
    // A QImage built from a size holds uninitialised pixels, so it is cleared before the clock
    // starts.
    image.fill(Qt::transparent);
    const auto start = std::chrono::steady_clock::now();
    for (const Path& path : strokes) {
        QPainterPath line(path.front());
        for (const QPointF& p : path) line.lineTo(p);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        painter.drawPath(line);
    }
    const double ms = msSince(start);
    benchmark::DoNotOptimize(image.constBits());
    return ms;
}

void BM_AnnotationBoardReplay(benchmark::State& state) {
    const std::vector<Path> strokes = boardStrokes();
    // The pen is returned by value, so it outlives the temporary board it was read from.
    const QPen pen = [] {
        his::AppImagePainter probe({}, kBoard);
        return probe.canvas()->pen();
    }();
    double boardMs = 0, directMs = 0;
    int runs = 0;
    for (auto _ : state) {
        directMs += paintDirectly(strokes, pen);
        boardMs += replayOnBoard(strokes);
        ++runs;
    }
    state.counters["board_ms"] = boardMs / runs;
    state.counters["direct_ms"] = directMs / runs;
    state.counters["ratio"] = directMs > 0 ? boardMs / directMs : 0;
}
BENCHMARK(BM_AnnotationBoardReplay)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
