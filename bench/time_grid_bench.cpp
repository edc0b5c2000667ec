// Painting a week of the time grid (seven columns, 0:00 to 23:00) with 500 items versus painting
// the same grid empty, on the offscreen platform: the whole grid surface rendered into an image,
// and the calendar as a 1400 x 900 window shows it. Target: ratio <= 2.5 (the items' side is
// mostly the cards' own fill and text).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "ui/common/calendar/calendar_layout.h"
#include "ui/theme/theme.h"

#include "gui_app.h"

namespace {

// What a screen lays in a slot: a painted card with a name.
class BenchCard : public QWidget {
public:
    explicit BenchCard(int index, QWidget* parent) : QWidget(parent), text_(QStringLiteral("Patient %1").arg(index)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& t = his::theme::current();
        QPainter p(this);
        p.setPen(Qt::NoPen);
        p.setBrush(t.rowHighlight);
        p.drawRect(rect().adjusted(1, 1, -1, -1));
        p.setPen(t.primaryTone);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

his::CalendarLayoutData weekGrid(int items) {
    his::CalendarLayoutData data;
    data.startHour = 0;
    data.endHour = 23;
    for (int day = 0; day < 7; ++day) data.headers.push_back({QStringLiteral("Day %1").arg(day), {}});
    data.style.cellHeight = 250;
    data.style.cellWidth = 300;
    // Spread over the 168 cells: up to three 20-minute items per hour, side by side.
    for (int i = 0; i < items; ++i) {
        his::CalendarSlot slot;
        const int cell = i % 168;
        const int lane = i / 168;
        slot.position = {cell % 7, cell / 7, lane * 20};
        slot.duration = 20;
        slot.width = 100;
        slot.offset = lane * 100.0;
        slot.child = [i](QWidget* parent) { return new BenchCard(i, parent); };
        data.items.push_back(std::move(slot));
    }
    return data;
}

QWidget* painted(his::CalendarLayout& calendar, bool wholeGrid) {
    return wholeGrid ? static_cast<QWidget*>(calendar.surface()) : &calendar;
}

double paintMs(QWidget* widget, QImage& image) {
    const auto start = std::chrono::steady_clock::now();
    QPainter painter(&image);
    widget->render(&painter);
    painter.end();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Argument 1: the whole grid surface; 0: the calendar on screen.
void BM_TimeGridWeekPaint(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    const bool wholeGrid = state.range(0) == 1;
    his::CalendarLayout emptyCalendar(weekGrid(0));
    his::CalendarLayout fullCalendar(weekGrid(500));
    for (his::CalendarLayout* c : {&emptyCalendar, &fullCalendar}) {
        c->resize(1400, 900);
        c->show();
    }
    QApplication::processEvents();
    QWidget* empty = painted(emptyCalendar, wholeGrid);
    QWidget* full = painted(fullCalendar, wholeGrid);
    QImage emptyImage(empty->size(), QImage::Format_ARGB32_Premultiplied);
    QImage fullImage(full->size(), QImage::Format_ARGB32_Premultiplied);
    // The first paint of each lays out and polishes; it is not counted.
    paintMs(empty, emptyImage);
    paintMs(full, fullImage);
    double emptyMs = 0, fullMs = 0;
    int runs = 0;
    for (auto _ : state) {
        emptyMs += paintMs(empty, emptyImage);
        fullMs += paintMs(full, fullImage);
        ++runs;
    }
    state.counters["empty_ms"] = emptyMs / runs;
    state.counters["items_ms"] = fullMs / runs;
    state.counters["ratio"] = emptyMs > 0 ? fullMs / emptyMs : 0;
}
BENCHMARK(BM_TimeGridWeekPaint)->Arg(1)->Arg(0)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
