/*
 * Clicks the close button of a drawer title in three settings. Without an action, the click ends
 * the modal task of the surrounding surface, or hides a drawer that stands alone. With an action,
 * only that action runs and the modal stays open until the test ends it.
 */
#include <QLabel>

#include "ui/common/app_widgets.h"
#include "ui/common/app_buttons.h"
#include "ui/common/modal_surface.h"
#include "ui/frame/title_drawer.h"
#include "support/widget_fixture.h"

namespace his {

class TitleDrawerTest : public test::WidgetFixture {};

TEST_F(TitleDrawerTest, CloseWithoutActionClosesTheDrawerItSitsIn) {
    auto* surface = new ModalSurface(window());
    surface->panelLayout()->addWidget(new AppDrawer(new TitleDrawer("Цаг захиалга")));
    auto task = showModal(surface);
    test::settle();
    // The task must still be pending here, otherwise its later completion could not be put down to
    // the click.
    ASSERT_FALSE(task.isReady());
    auto* title = surface->findChild<TitleDrawer*>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->findChild<QLabel*>("titleDrawerTitle")->text(), "Цаг захиалга");
    EXPECT_EQ(title->closeButton()->size(), QSize(40, 40));
    QTest::mouseClick(title->closeButton(), Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(task.isReady());
    // Closing with the button finishes the modal without a value.
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::nullopt);

    // A drawer panel shown on its own is hidden.
    auto* drawer = new AppDrawer(new TitleDrawer("Бүртгэл"), std::nullopt, 300, window());
    drawer->show();
    QTest::mouseClick(drawer->findChild<TitleDrawer*>()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(drawer->isVisible());
}

TEST_F(TitleDrawerTest, CloseActionRunsInsteadOfClosing) {
    int closed = 0;
    auto* surface = new ModalSurface(window());
    surface->panelLayout()->addWidget(new AppDrawer(new TitleDrawer("Жагсаалт", [&] { ++closed; })));
    auto task = showModal(surface);
    test::settle();
    QTest::mouseClick(surface->findChild<TitleDrawer*>()->closeButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(task.isReady());
    // The action replaced the closing, so the surface is told to leave here and the task can
    // finish before the test ends.
    surface->leave();
    test::settle();
    EXPECT_TRUE(task.isReady());
}

} // namespace his
