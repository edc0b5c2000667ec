// The chart plugin is found beside the program (here the build folder) and loaded at the first
// chart drawn, as in the program; without it a pane says that the chart is unavailable.
#include <QApplication>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>

#include "support/chart_probe.h"
#include "support/widget_fixture.h"
#include "ui/common/chart/chart_backend.h"
#include "ui/common/chart/chart_pane.h"

namespace his {
namespace chart_pane_test {

namespace {
// The plain look with a legend on top is shared by both tests; only the slices differ. They are
// moved into the description, which then owns them.
chart::Description pieOf(std::vector<chart::Slice> slices) {
    return {.kind = chart::Kind::pie, .look = chart::Look::plain, .legend = chart::LegendSide::top,
            .pies = {chart::PieSeries{.slices = std::move(slices)}}};
}
} // namespace

class ChartPaneTest : public test::WidgetFixture {};

TEST_F(ChartPaneTest, DrawsThroughThePluginLoadedOnceAndRedrawsInPlace) {
    QString error;
    // The message is printed if loading fails, and the assertion ends the test there, since
    // nothing below works without a backend.
    chart::Backend* backend = chart::chartBackend(&error);
    ASSERT_NE(backend, nullptr) << "libhis_chart.so beside the build: " << error.toStdString();
    // A second call gives the same pointer, so the plugin is not loaded again.
    EXPECT_EQ(chart::chartBackend(), backend);

    auto* pane = new ChartPane(window_.get());
    // The window takes ownership of the pane, so the test does not delete it.
    window_->setCentralWidget(pane);
    pane->draw(pieOf({{.label = "5", .legendText = "Blood", .value = 5}, {.label = "3", .legendText = "Urine", .value = 3}}));
    ASSERT_NE(pane->drawing(), nullptr);
    EXPECT_EQ(test::chartViewOf(pane), pane->view());
    QPieSeries* pie = test::pieOf(pane);
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 2);
    // The text on a slice and its legend text are separate fields: the slice reads 5 while the
    // legend reads Blood.
    EXPECT_EQ(pie->slices()[0]->label(), "5");
    EXPECT_TRUE(pie->slices()[0]->isLabelVisible());
    const std::vector<chart::LegendEntry> legend = pane->drawing()->legendEntries();
    ASSERT_EQ(legend.size(), 2u);
    EXPECT_EQ(legend[1].text, "Urine");
    EXPECT_TRUE(pane->drawing()->legendVisible());
    EXPECT_TRUE(pane->drawing()->hoverTexts().isEmpty()) << "the plain look has no hover box";

    // A new description takes the old chart's place.
    pane->draw(pieOf({{.label = "1", .legendText = "Serum", .value = 1}}));
    QApplication::processEvents();
    // Exactly one view may remain; two would mean that the second chart was added beside the
    // first.
    EXPECT_EQ(pane->findChildren<QChartView*>().size(), 1);
    ASSERT_NE(test::pieOf(pane), nullptr);
    EXPECT_EQ(test::pieOf(pane)->count(), 1);
}

TEST_F(ChartPaneTest, WithoutThePluginSaysTheChartIsUnavailableAndDrawsNothing) {
    Translator::instance().install("en", {{"Chart_unavailable", "Chart unavailable"}});
    // A null backend stands for the absent plugin, so the test needs no change to the build
    // folder.
    auto* pane = new ChartPane(window_.get(), nullptr);
    window_->setCentralWidget(pane);
    pane->draw(pieOf({{.label = "5", .legendText = "Blood", .value = 5}}));
    QApplication::processEvents();
    EXPECT_EQ(pane->drawing(), nullptr);
    // The pane's view is now a label in place of a chart view. The cast gives null for any other
    // widget, which the assertion catches.
    auto* text = qobject_cast<QLabel*>(pane->view());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->objectName(), "chartUnavailable");
    EXPECT_EQ(text->text(), "Chart unavailable");
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(test::chartViewOf(pane), nullptr);
}

} // namespace chart_pane_test
} // namespace his
