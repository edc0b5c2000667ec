// The theatre plan calendar over a month of ten theatres and 400 surgeries, each against the
// single day of the same data in the same run: the layout (rows, the 7,440 free cells and the
// blocks) and the paint of the free cells over the whole grid. Targets: layout ratio <= 40 (the
// month has 31 times the day's cells), paint ratio <= 3 (the month's cells fill 48 of each day
// row's 60 sixtieths, on a grid a quarter taller than the day's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include <QImage>
#include <QPainter>

#include "core/app/calendar/calendar_layout_model.h"
#include "core/theatre/ot_calendar_model.h"
#include "ui/theatre/ot_plan_calendar_screen.h"

#include "gui_app.h"

namespace {

// Lays out and paints a theatre calendar for one day and for a whole month of the same data, and
// reports how much longer the month takes. The layout benchmark times rows, free cells and blocks
// together; the paint benchmark lays both spans out first and times only the drawing. Each
// iteration runs the day and then the month and adds to running sums, so a slow spell of the
// machine tends to touch both sides of the ratio.
struct OtMonth {
    std::vector<his::OperationTheatre> theatres;
    std::vector<std::shared_ptr<his::Surgery>> surgeries;
    his::DateTime first = his::DateTime::local(2025, 5, 1);
    his::DateTime last = his::DateTime::local(2025, 5, 31);
};

OtMonth otMonth() {
    OtMonth month;
    for (int t = 0; t < 10; ++t) {
        his::OperationTheatre theatre;
        theatre.id = "t" + std::to_string(t);
        theatre.name = "OR " + std::to_string(t);
        month.theatres.push_back(theatre);
    }
    for (int i = 0; i < 400; ++i) {
        auto surgery = std::make_shared<his::Surgery>();
        surgery->id = "s" + std::to_string(i);
        surgery->status = "PLANNED";
        surgery->operationTheatreId = "t" + std::to_string(i % 10);
        // Surgery 37 starts on 8 May at 11:00 in theatre t7 and lasts 105 minutes. Starts run from
        // 07:00 to 17:00 and lengths from 30 to 135 minutes, so none passes midnight. With i % 30,
        // 31 May stays empty. Some overlap: surgeries 0 and 330 share theatre, day and start.
        const his::DateTime start = month.first.addDays(i % 30).addSeconds((7 + i % 11) * 3600);
        surgery->plannedStartDateTime = start;
        surgery->plannedEndDateTime = start.addSeconds(60 * (30 + 15 * (i % 8)));
        month.surgeries.push_back(std::move(surgery));
    }
    return month;
}

template <class F> double timedMs(F&& work) {
    // The steady clock never steps back, so a change of system time cannot distort a measurement.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Laid {
    his::OtCalendarRows rows;
    std::vector<his::OtEmptyCell> cells;
    std::vector<his::OtSurgeryBlock> blocks;
};

Laid layOut(const OtMonth& data, const his::DateTime& start, const his::DateTime& end) {
    Laid laid;
    // The rows come first because the cells and the blocks are both computed from them. The end
    // day is included, so passing the same day twice lays out one day.
    laid.rows = his::OtCalendarModel::rows(start, end);
    laid.cells = his::OtCalendarModel::emptyCells(data.theatres, start, laid.rows);
    laid.blocks = his::OtCalendarModel::blocks(data.theatres, data.surgeries, laid.rows);
    return laid;
}

void BM_OtCalendarMonthLayout(benchmark::State& state) {
    const OtMonth data = otMonth();
    double dayMs = 0, monthMs = 0;
    int runs = 0;
    std::size_t cells = 0;
    for (auto _ : state) {
        dayMs += timedMs([&] { benchmark::DoNotOptimize(layOut(data, data.first, data.first)); });
        monthMs += timedMs([&] {
            Laid laid = layOut(data, data.first, data.last);
            // Carried out of the timed job for the counter: 10 theatres by 31 days by 24 hours is
            // 7,440.
            cells = laid.cells.size();
            benchmark::DoNotOptimize(laid);
        });
        ++runs;
    }
    state.counters["day_ms"] = dayMs / runs;
    state.counters["month_ms"] = monthMs / runs;
    state.counters["cells"] = static_cast<double>(cells);
    // Guards the division in case the day's sum is zero.
    state.counters["ratio"] = dayMs > 0 ? monthMs / dayMs : 0;
}
BENCHMARK(BM_OtCalendarMonthLayout)->Iterations(50)->Unit(benchmark::kMillisecond);

double paintMs(const Laid& laid, std::size_t theatres, QImage& image) {
    his::CalendarConfig config;
    // These sizes must match the 160 and 300 used for the images below, or the grid would not fit
    // the picture.
    config.cellHeight = 160;
    config.cellWidth = 300;
    return timedMs([&] {
        // The painter lives inside the timed job, so ending the painting is measured as well.
        QPainter painter(&image);
        his::paintOtEmptyCells(painter, image.rect(), config, laid.cells, laid.rows, theatres);
    });
}

void BM_OtCalendarMonthPaint(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    const OtMonth data = otMonth();
    const Laid day = layOut(data, data.first, data.first);
    const Laid month = layOut(data, data.first, data.last);
    const int width = 300 * static_cast<int>(data.theatres.size());
    // The height follows the number of row labels, so the month's picture grows with its rows
    // while the width stays 3,000 pixels for ten theatres.
    QImage dayImage(width, 160 * static_cast<int>(day.rows.labels.size()), QImage::Format_ARGB32_Premultiplied);
    QImage monthImage(width, 160 * static_cast<int>(month.rows.labels.size()), QImage::Format_ARGB32_Premultiplied);
    // One untimed paint of each image, its result dropped, keeps first-use costs such as touching
    // fresh image memory out of the sums.
    paintMs(day, data.theatres.size(), dayImage);
    paintMs(month, data.theatres.size(), monthImage);
    double dayMs = 0, monthMs = 0;
    int runs = 0;
    for (auto _ : state) {
        dayMs += paintMs(day, data.theatres.size(), dayImage);
        monthMs += paintMs(month, data.theatres.size(), monthImage);
        ++runs;
    }
    // The sums are divided by the runs for a mean per paint; the ratio can use the sums directly,
    // as both have the same number of runs.
    state.counters["day_ms"] = dayMs / runs;
    state.counters["month_ms"] = monthMs / runs;
    state.counters["ratio"] = dayMs > 0 ? monthMs / dayMs : 0;
}
BENCHMARK(BM_OtCalendarMonthPaint)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
