// How much of a widget shows through its scroll area's viewport, as scrolling and hiding change
// it, and the one departure told per time it leaves the view: scrolled out of either of two nested
// scroll areas, folded away, behind another tab, with its dialog closed or with its page deleted.
#include <functional>
#include <memory>

#include <QDialog>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ui/common/custom_expansion_panel.h"
#include "ui/common/visibility_watch.h"
#include "support/settle.h"

namespace his {
namespace {

// The watched box is the top 100 rows of a 400 high body seen through a 100 high viewport, so the
// fraction is simply the rows not yet scrolled off, divided by 100.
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

    // The departures are a running total. Scrolling to 100 hides the box and counts 1; going on to
    // 200 adds nothing, as it is already out. At 75 a quarter shows again, which arms the next
    // departure, so 150 counts 2.
    struct Step {
        int scroll;
        double fraction;
        int departures;
    } steps[] = {
        {0, 1.0, 0}, {50, 0.5, 0}, {100, 0, 1}, {200, 0, 1}, {75, 0.25, 1}, {150, 0, 2}, {0, 1.0, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scroll);
        // No settling follows the scroll, so both the fraction and the signal have to be right as
        // soon as setValue returns.
        area.verticalScrollBar()->setValue(step.scroll);
        EXPECT_DOUBLE_EQ(watch.visibleFraction(), step.fraction);
        EXPECT_EQ(left, step.departures);
    }
    // The last step left the box in full view, so hiding the area is a third departure.
    area.hide();
    EXPECT_EQ(watch.visibleFraction(), 0);
    EXPECT_EQ(left, 3);
}

namespace HIS_LOCAL {

// A fixed-height box; `filler` more below it.
QWidget* column(QWidget* first, int filler) {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(first);
    auto* rest = new QWidget;
    // The fixed height raises the layout's minimum, so a resizable scroll area has to scroll the
    // body instead of squeezing it.
    rest->setFixedHeight(filler);
    layout->addWidget(rest);
    return body;
}

// Takes over the body through setWidget; the caller owns the returned area until it is put in a
// parent. The hidden bars take no room from the viewport, yet their values still scroll the
// content.
QScrollArea* scrolling(QWidget* body, int height) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedHeight(height);
    area->setWidget(body);
    return area;
}

QWidget* box(int height) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

// Counts the departures of one widget. The lambda holds this, so a Counted must stay where it was
// built. The QPointer turns null if the watch is destroyed elsewhere, for instance together with
// the page.
struct Counted {
    explicit Counted(QWidget* watched) : watch(new VisibilityWatch(watched)) {
        QObject::connect(watch, &VisibilityWatch::leftView, [this] { ++left; });
    }
    QPointer<VisibilityWatch> watch;
    int left = 0;
};

} // namespace HIS_LOCAL

TEST(VisibilityWatch, EitherOfTwoNestedScrollAreasClipsTheWidget) {
    // outer (100 high) > [inner (100 high) > [watched 50, 300 more], 300 more]
    auto* watched = HIS_LOCAL::box(50);
    QScrollArea* inner = HIS_LOCAL::scrolling(HIS_LOCAL::column(watched, 300), 100);
    QScrollArea* outer = HIS_LOCAL::scrolling(HIS_LOCAL::column(inner, 300), 100);
    outer->resize(200, 100);
    // Frees the outer area and, through Qt's parent ownership, everything nested in it.
    std::unique_ptr<QScrollArea> owner(outer);
    HIS_LOCAL::Counted seen(watched);
    outer->show();
    test::settle();
    EXPECT_DOUBLE_EQ(seen.watch->visibleFraction(), 1.0);

    // The steps build on each other, since each moves one area and leaves the other where it was.
    // With inner at 20, 30 of 50 rows show, which is 0.6; outer at 20 cuts 20 more, leaving 10
    // rows or 0.2. Moving inner to 30 then leaves none, though neither offset alone would hide the
    // box.
    struct Step {
        QScrollArea* area;
        int scroll;
        double fraction;
        int departures;
    } steps[] = {
        {inner, 25, 0.5, 0}, {inner, 50, 0, 1}, {inner, 0, 1.0, 1},
        {outer, 25, 0.5, 1}, {outer, 50, 0, 2}, {outer, 0, 1.0, 2},
        {inner, 20, 0.6, 2},
        {outer, 20, 0.2, 2},  // both clip: 10 of its 50 rows show
        {inner, 30, 0, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.area == inner ? "inner " : "outer ") << step.scroll);
        step.area->verticalScrollBar()->setValue(step.scroll);
        EXPECT_DOUBLE_EQ(seen.watch->visibleFraction(), step.fraction);
        EXPECT_EQ(seen.left, step.departures);
    }
}

TEST(VisibilityWatch, FoldingATabSwitchAClosedDialogAndADeletedPageEachLeaveOnce) {
    // Each case is one way out of view, run on a fresh dialog. Closing only hides the dialog,
    // while deleteLater merely posts the deletion, so the count is read after settling.
    struct Case {
        const char* name;
        std::function<void(QWidget* top, QWidget* page)> leave;
    } cases[] = {
        {"fold",
         [](QWidget* top, QWidget*) {
             auto* panel = top->findChild<CustomExpansionPanel*>();
             panel->toggle();
             // Jumps the folding animation to its end, so the test need not wait for it in real
             // time.
             panel->animation()->setCurrentTime(int(CustomExpansionPanel::kDuration.count()));
         }},
        {"tab", [](QWidget* top, QWidget*) { top->findChild<QTabWidget*>()->setCurrentIndex(1); }},
        {"dialog closed", [](QWidget* top, QWidget*) { static_cast<QDialog*>(top)->reject(); }},
        {"page deleted", [](QWidget*, QWidget* page) { page->deleteLater(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = std::make_unique<QDialog>();
        dialog->resize(300, 300);
        auto* tabs = new QTabWidget(dialog.get());
        (new QVBoxLayout(dialog.get()))->addWidget(tabs);
        auto* watched = HIS_LOCAL::box(40);
        auto* page = new QWidget;
        auto* pageColumn = new QVBoxLayout(page);
        pageColumn->addWidget(new CustomExpansionPanel({QStringLiteral("Panel"), watched, true}, nullptr, {}, page));
        tabs->addTab(page, QStringLiteral("a"));
        tabs->addTab(new QWidget, QStringLiteral("b"));
        dialog->show();
        test::settle();
        HIS_LOCAL::Counted seen(watched);
        // Only a widget that was in view can leave it, so a case that starts hidden would prove
        // nothing.
        ASSERT_GT(seen.watch->visibleFraction(), 0);
        bool aliveWhenTold = false;
        // The signal must come while the page still exists and sits inside its parent. The
        // QPointer makes a page already deleted read as null instead of dangling, and the flag
        // starts false, so a signal that never comes fails too.
        QObject::connect(seen.watch, &VisibilityWatch::leftView, [&, page = QPointer<QWidget>(page)] {
            aliveWhenTold = page && page->isWindow() == false;
        });
        c.leave(dialog.get(), page);
        test::settle();
        EXPECT_EQ(seen.left, 1);
        EXPECT_TRUE(aliveWhenTold);
        // Done while the counter still exists, so nothing set off by the dialog's teardown can
        // reach its lambda. Deleting is harmless if the watch went with the page, as the pointer
        // is then null.
        delete seen.watch.data();
    }
}

// A dialog over a parent window is measured within the dialog alone.
TEST(VisibilityWatch, AWidgetInADialogOverItsParentWindowShowsWhole) {
    QWidget parent;
    parent.resize(300, 300);
    parent.show();
    // The dialog is owned by the parent but is a window of its own, so the parent's area must not
    // clip what is inside it.
    auto* dialog = new QDialog(&parent);
    dialog->resize(200, 200);
    auto* watched = new QWidget(dialog);
    watched->setGeometry(10, 10, 50, 50);
    VisibilityWatch watch(watched);
    dialog->show();
    test::settle();
    EXPECT_EQ(watch.visibleFraction(), 1.0);
}

} // namespace
} // namespace his
