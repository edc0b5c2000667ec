// The described form: 200 descriptions in 4 columns built whole, against 200 bare text fields in
// one grid layout (target: ratio <= 3), and a rebuild after one value change against the first
// build (target: <= 0.25).
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QGridLayout>

#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"

#include "gui_app.h"

namespace {

// Times three ways of getting 200 text fields on screen: placed by hand in a grid, generated from
// descriptions, and regenerated after one label changes. Each is a separate benchmark without a
// counter for the ratios, so the targets are checked by comparing their reported times. All three
// use the same window size and field count, which must stay equal for that comparison to hold.
constexpr int kFields = 200;

his::FormDescriptions twoHundredFields() {
    his::FormDescriptions fields;
    for (int i = 0; i < kFields; ++i)
        fields.push_back(his::FormDescription::make({{"id", i + 1},
                                                     {"type", QStringLiteral("text")},
                                                     {"label", QStringLiteral("Field %1").arg(i)},
                                                     {"hint", QStringLiteral("Type here")}}));
    return fields;
}

void BM_BareFieldsInAGrid(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    for (auto _ : state) {
        QWidget host;
        auto* grid = new QGridLayout(&host);
        // Four to a row fills 50 rows: field 7 lands in row 1, column 3. The host owns the layout
        // and the fields, so their destruction falls inside the timed iteration too.
        for (int i = 0; i < kFields; ++i)
            grid->addWidget(new his::AppFormField({.label = QStringLiteral("Field %1").arg(i), .hintText = "Type here"}),
                            i / 4, i % 4);
        host.resize(1400, 900);
        host.show();
        // Showing only queues part of the layout and paint work; handling the events here brings
        // it into the measured time.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareFieldsInAGrid)->Unit(benchmark::kMillisecond);

void BM_DescribedFormFirstBuild(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    const his::FormDescriptions fields = twoHundredFields();
    for (auto _ : state) {
        his::AppFormGenerator form(fields, {.columnCount = 4});
        form.resize(1400, 900);
        form.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DescribedFormFirstBuild)->Unit(benchmark::kMillisecond);

void BM_DescribedFormRebuildAfterOneChange(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    const his::FormDescriptions fields = twoHundredFields();
    // Built and shown before the loop, so the first build stays out of the rebuild time.
    his::AppFormGenerator form(fields, {.columnCount = 4});
    form.resize(1400, 900);
    form.show();
    QApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        // The counter makes a new label on every pass, so no rebuild meets an unchanged
        // description.
        fields[100]->set("label", QStringLiteral("Changed %1").arg(++round));
        form.rebuild();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DescribedFormRebuildAfterOneChange)->Unit(benchmark::kMillisecond);

} // namespace
