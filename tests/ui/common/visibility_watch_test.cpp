// How much of a widget shows through its scroll area's viewport, as scrolling and hiding change
// it, and the one departure told per time it leaves the view.
#include <memory>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ui/common/visibility_watch.h"
#include "support/settle.h"

namespace his {
namespace {

TEST(VisibilityWatch, TheFractionFollowsScrollingAndHidingAndEachDepartureIsToldOnce) {
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(200, 100);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* watched = new QWidget;
    watched->setFixedHeight(100);
    column->addWidget(watched);
    auto* filler = new QWidget;
    filler->setFixedHeight(300);
    column->addWidget(filler);
    area.setWidget(body);
    VisibilityWatch watch(watched);
    int left = 0;
    QObject::connect(&watch, &VisibilityWatch::leftView, [&] { ++left; });
    EXPECT_EQ(watch.visibleFraction(), 0);  // not shown yet
    area.show();
    test::settle();

    struct Step {
        int scroll;
        double fraction;
        int departures;
    } steps[] = {
        {0, 1.0, 0}, {50, 0.5, 0}, {100, 0, 1}, {200, 0, 1}, {75, 0.25, 1}, {150, 0, 2}, {0, 1.0, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scroll);
        area.verticalScrollBar()->setValue(step.scroll);
        EXPECT_DOUBLE_EQ(watch.visibleFraction(), step.fraction);
        EXPECT_EQ(left, step.departures);
    }
    area.hide();
    EXPECT_EQ(watch.visibleFraction(), 0);
    EXPECT_EQ(left, 3);
}

} // namespace
} // namespace his
