// The tab strip of kept-alive pages: a page is made on its first showing, keeps what was typed in
// it while other tabs are shown, and goes with the strip.
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include "support/widget_fixture.h"
#include "ui/common/tabs_widget.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A page holding one line edit named after the tab; counts how often it was made.
TabPage editPage(const char* title, int& made) {
    return {QString::fromLatin1(title), [&made, title](QWidget* parent) {
                ++made;
                auto* page = new QWidget(parent);
                auto* edit = new QLineEdit(page);
                edit->setObjectName(QString::fromLatin1(title));
                return page;
            }};
}

} // namespace HIS_LOCAL
} // namespace

class TabsWidgetTest : public test::WidgetFixture {};

TEST_F(TabsWidgetTest, TypedTextSurvivesASwitchToAnotherTabAndBack) {
    int firstMade = 0, secondMade = 0;
    auto* tabs = new TabsWidget({HIS_LOCAL::editPage("first", firstMade), HIS_LOCAL::editPage("second", secondMade)});
    window_->setCentralWidget(tabs);
    test::settle();
    EXPECT_EQ(firstMade, 1);
    EXPECT_EQ(secondMade, 0);  // not shown yet, not made yet
    EXPECT_EQ(tabs->page(1), nullptr);

    auto* first = tabs->findChild<QLineEdit*>("first");
    ASSERT_NE(first, nullptr);
    first->setFocus();
    QTest::keyClicks(first, "typed text");

    tabs->tabBar()->setCurrentIndex(1);
    test::settle();
    EXPECT_EQ(secondMade, 1);
    EXPECT_FALSE(first->isVisible());
    ASSERT_NE(tabs->findChild<QLineEdit*>("second"), nullptr);
    EXPECT_TRUE(tabs->findChild<QLineEdit*>("second")->isVisible());

    tabs->tabBar()->setCurrentIndex(0);
    test::settle();
    EXPECT_EQ(tabs->findChild<QLineEdit*>("first"), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->text(), "typed text");
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(firstMade, 1);
    EXPECT_EQ(secondMade, 1);
}

TEST_F(TabsWidgetTest, NoTitlesGiveAnEmptyStripAndNoPage) {
    auto* tabs = new TabsWidget(std::vector<TabPage>{});
    window_->setCentralWidget(tabs);
    test::settle();
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_EQ(tabs->tabBar()->count(), 0);
    EXPECT_EQ(tabs->currentIndex(), -1);
    EXPECT_EQ(tabs->page(0), nullptr);
    EXPECT_EQ(tabs->item(0), nullptr);
    EXPECT_FALSE(tabs->findChild<QStackedWidget*>("tabsWidgetPages")->isVisible());
    tabs->setCurrentIndex(0);  // nothing to show
    EXPECT_EQ(tabs->currentIndex(), -1);
}

TEST_F(TabsWidgetTest, TitlesGoThroughTheTranslatorAndTextsThatAreNoKeysShowAsWritten) {
    Translator::instance().install("en", {{"Patient_log", "Patient log"}});
    int made = 0;
    auto* tabs = new TabsWidget({HIS_LOCAL::editPage("Patient_log", made), {QStringLiteral("Өвчтөн"), {}}});
    window_->setCentralWidget(tabs);
    test::settle();
    EXPECT_EQ(tabs->tabBar()->tabText(0), "Patient log");
    EXPECT_EQ(tabs->tabBar()->tabText(1), QStringLiteral("Өвчтөн"));
    EXPECT_EQ(tabs->tabBar()->objectName(), "tabsWidgetBar");

    // A tab without a page maker shows an empty holder.
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(tabs->item(1)->isMade());
    EXPECT_EQ(tabs->page(1), nullptr);
}

TEST_F(TabsWidgetTest, PagesGoWithTheTabsWidget) {
    int made = 0;
    auto* tabs = new TabsWidget({HIS_LOCAL::editPage("first", made)});
    window_->setCentralWidget(tabs);
    test::settle();
    const QPointer<QWidget> page = tabs->page(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(tabs->currentIndex(), 0);
    delete tabs;
    EXPECT_TRUE(page.isNull());
}

} // namespace his
