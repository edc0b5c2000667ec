// The sidebar driven offscreen over a holder fed by the loopback stub.
#include <memory>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include "core/app/side_bar_provider.h"
#include "core/app/tab_controller.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "core/store/translator.h"
#include "core/app/url_opener.h"
#include "ui/frame/menu_tiles.h"
#include "ui/frame/side_bar.h"
#include "ui/theme/theme.h"
#include "ui/frame/switcher.h"

using namespace his;
using his::test::StubReply;

namespace {

// Three top-level entries, the second a group of two. "Unlisted" gets no translation in SetUp and
// "Mystery" gets one that differs from its title, so the tests can tell the raw title from the
// shown text.
constexpr const char* kSideBarViewMenu =
    R"({"item":[{"title":"Dashboard","path":"/dashboard"},)"
    R"({"title":"Laboratory","path":"/lab","subMenu":[{"title":"Lab_exam","path":"/lab/exam"},)"
    R"({"title":"Unlisted","path":"/lab/unlisted"}]},)"
    R"({"title":"Mystery","path":"/mystery"}]})";

class SideBarViewTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The application's stylesheet, as the program has it (the menu's scroll area is clear).
        theme::apply(*qApp, EThemeMode::light);
        Translator::instance().clear();
        Translator::instance().install("en", {{"Dashboard", "Dashboard"}, {"Laboratory", "Laboratory"},
                                              {"Lab_exam", "Lab tests"}, {"Queue", "Queue"},
                                              {"Ot_queue", "Theatre queue"}, {"Mystery", "Mystery room"}});
        Translator::instance().install("mn", {{"Dashboard", "Хянах самбар"}});
        Translator::instance().setLanguage("en");
        // Ownership moves into setUrlOpener(), so the raw pointer is kept beforehand; the tests
        // read the recorded URLs through it.
        auto opener = std::make_unique<RecordingUrlOpener>();
        opener_ = opener.get();
        setUrlOpener(std::move(opener));
        tabs_.makeActive();

        // The reply has to be registered before the provider is made: nothing here asks for the
        // menu, the constructor alone sets the loading going.
        stub->on("POST", "/main/practitioner-user-role-menu/get", StubReply::json(kSideBarViewMenu));
        holder_ = std::make_unique<SideBarProvider>();
        // The spy is attached after construction and so counts on the answer arriving through the
        // event loop. If no change comes within 5 seconds, the fatal failure skips the test body,
        // while TearDown still runs.
        QSignalSpy loaded(holder_.get(), &SideBarProvider::changed);
        ASSERT_TRUE(loaded.wait(5000));
        host_ = std::make_unique<QWidget>();
        host_->resize(900, 700);
        auto* row = new QHBoxLayout(host_.get());
        row->setContentsMargins(0, 0, 0, 0);
        bar_ = new Sidebar(*holder_, host_.get());
        row->addWidget(bar_);
        // The stretch takes up the rest of the 900 pixels, so the bar's measured width is its own
        // and not the host's.
        row->addStretch(1);
        host_->show();
        test::settle();
    }
    void TearDown() override {
        // The widgets go first: the sidebar is a child of the host and was built on a reference to
        // the holder, so the holder has to outlive it.
        host_.reset();
        holder_.reset();
        test::settle();
        setUrlOpener(nullptr);
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    // Finds a tile by the path of its entry, entries inside the group included, or gives nullptr.
    // Tests look a tile up again after a menu or language change, since a pointer from before may
    // belong to a tile that is gone.
    MenuListItemTile* tile(const char* path) {
        for (MenuListItemTile* t : bar_->tiles())
            if (t->entry().path == path) return t;
        return nullptr;
    }
    // The group is the second item, matching menu()[1] of the holder. value() gives null when the
    // list is shorter, and the cast passes null on, so callers check the result.
    SubMenuWidget* group() { return qobject_cast<SubMenuWidget*>(bar_->items().value(1)); }
    void tap(QWidget* w) {
        // A fatal assertion in a helper leaves only the helper: on a null widget the failure is
        // recorded, nothing is clicked and the calling test goes on.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        test::settle();
    }

    TabController tabs_;
    // Not owned: the object belongs to whoever holds the installed opener, and TearDown replaces
    // that.
    RecordingUrlOpener* opener_ = nullptr;
    std::unique_ptr<SideBarProvider> holder_;
    std::unique_ptr<QWidget> host_;
    // Owned by host_ through the Qt parent, so it dangles once TearDown has reset the host.
    Sidebar* bar_ = nullptr;
};

TEST_F(SideBarViewTest, TilesFollowTheMenuAndATapSelectsAndOpensTheTab) {
    // The reply has three top-level entries, yet five items are expected: the other two are
    // /reception-queue-list and /ot-queue, which the tests find although the stub doesn't send
    // them.
    ASSERT_EQ(bar_->items().size(), 5);
    EXPECT_EQ(bar_->width(), Sidebar::kOpenWidth);
    EXPECT_TRUE(qobject_cast<SubMenuWidget*>(bar_->items()[1]));
    struct Icon {
        const char* path;
        const char* asset;
        const char* tooltip;
    };
    // Title and tooltip are both the translated text; "Unlisted" has no translation and shows as
    // it stands. The /lab row is the header of the group, which counts as a tile too.
    for (const Icon& c : {Icon{"/dashboard", "assets/svg/appointments/dash-OPT.svg", "Dashboard"},
                          Icon{"/lab", "assets/svg/lab_active.svg", "Laboratory"},
                          Icon{"/lab/exam", "assets/svg/lab-exam.svg", "Lab tests"},
                          Icon{"/lab/unlisted", "", "Unlisted"},  // an entry of a group without icon shows none
                          Icon{"/mystery", "assets/svg/appointments/calendar-appointment.svg", "Mystery room"},
                          Icon{"/ot-queue", "assets/svg/appointments/calendar-appointment.svg", "Theatre queue"}}) {
        MenuListItemTile* t = tile(c.path);
        ASSERT_TRUE(t) << c.path;
        EXPECT_EQ(t->icon()->asset(), c.asset) << c.path;
        EXPECT_EQ(t->icon()->toolTip(), c.tooltip) << c.path;
        EXPECT_EQ(t->title()->text(), c.tooltip) << c.path;
    }
    // Nothing has been tapped yet, so the dashboard is the selection the holder starts with. Its
    // title is white, while an unselected one has the paler tone.
    EXPECT_TRUE(tile("/dashboard")->isSelected());
    EXPECT_EQ(tile("/dashboard")->title()->color(), QColor(Qt::white));
    EXPECT_EQ(tile("/mystery")->title()->color(), QColor::fromRgba(0xFFE5F6FB));

    // The holder's colour fills the column; the right border is its own colour.
    const QImage shot = bar_->grab().toImage();
    // Near the bottom edge, one sample in the middle gives the fill and one in the last column, at
    // width - 1, gives the border.
    EXPECT_EQ(shot.pixelColor(bar_->width() / 2, bar_->height() - 4), QColor::fromRgba(holder_->color()));
    EXPECT_EQ(shot.pixelColor(bar_->width() - 1, bar_->height() - 4), QColor::fromRgba(0xFFDEE4F8));

    MenuListItemTile* mystery = tile("/mystery");
    tap(mystery);
    EXPECT_EQ(holder_->selectedPath(), "/mystery");
    ASSERT_EQ(tabs_.tabs().size(), 1u);
    EXPECT_EQ(tabs_.tabs()[0].path, "/mystery");
    // The tab gets the raw title "Mystery", although the tile shows "Mystery room": the
    // translation belongs to the display and not to the tab's data.
    EXPECT_EQ(tabs_.tabs()[0].title, "Mystery");
    // The same pointer must come back. Were the tiles rebuilt on a selection, the checks through
    // mystery below would read a deleted widget.
    EXPECT_EQ(tile("/mystery"), mystery);  // updated in place
    EXPECT_TRUE(mystery->isSelected());
    EXPECT_FALSE(tile("/dashboard")->isSelected());
    EXPECT_TRUE(opener_->asked().isEmpty());

    // A queue entry does two things: it goes to the URL opener and also adds a tab, so the count
    // rises from one to two. The tap on /mystery left the opener unasked.
    tap(tile("/reception-queue-list"));
    EXPECT_EQ(holder_->selectedPath(), "/reception-queue-list");
    ASSERT_EQ(opener_->opened().size(), 1);
    EXPECT_EQ(opener_->opened()[0], QUrl(url("/#/reception-queue-list")));
    EXPECT_EQ(tabs_.tabs().size(), 2u);

    // The group opens on a tap of its header; the choice is recorded while the sidebar is open.
    SubMenuWidget* lab = group();
    ASSERT_TRUE(lab);
    EXPECT_FALSE(tile("/lab/exam")->isVisible());
    EXPECT_FALSE(lab->arrow()->isOpen());
    EXPECT_TRUE(lab->arrow()->isVisible());
    EXPECT_FALSE(lab->arrow()->visibleRegion().isEmpty());
    tap(lab->header());
    EXPECT_TRUE(lab->isExpanded());
    EXPECT_TRUE(holder_->menu()[1].expanded);
    EXPECT_TRUE(lab->arrow()->isOpen());
    // isOpen() changes with the tap, but the angle is reached by an animation, so the test polls
    // for the full quarter turn.
    EXPECT_TRUE(his::test::waitFor([&] { return lab->arrow()->angle() == 90.0; }, 2000));
    ASSERT_TRUE(tile("/lab/exam")->isVisible());
    tap(tile("/lab/exam"));
    EXPECT_EQ(holder_->selectedPath(), "/lab/exam");
    EXPECT_EQ(tabs_.tabs().back().path, "/lab/exam");
    // Still the one URL from the queue entry: an entry inside a group opens as a tab only.
    EXPECT_EQ(opener_->opened().size(), 1);
    EXPECT_TRUE(tile("/lab/exam")->isSelected());
}

TEST_F(SideBarViewTest, CollapsedShowsIconsWithTooltipsAndKeepsGroupFlags) {
    tap(bar_->toggleButton());
    EXPECT_FALSE(holder_->isOpen());
    // targetWidth() holds the new width straight after the tap, while width() is still moving
    // towards it, hence the polling on the next line.
    EXPECT_EQ(bar_->targetWidth(), Sidebar::kClosedWidth);
    EXPECT_TRUE(his::test::waitFor([&] { return bar_->width() == Sidebar::kClosedWidth; }, 2000));
    EXPECT_TRUE(his::test::waitFor([&] { return !bar_->logoSwitcher()->isVisible(); }, 2000));
    const QList<MenuListItemTile*> tiles = bar_->tiles();
    // Five items plus the two entries inside the closed group: tiles() also returns those that
    // can't be seen.
    ASSERT_EQ(tiles.size(), 7);
    for (MenuListItemTile* t : tiles) {
        EXPECT_FALSE(t->titleSwitcher()->isOn());
        // isHidden() and not !isVisible(): tiles in the closed group are invisible through their
        // parent anyway, so only the switcher's own hidden state shows that the title was put
        // away.
        EXPECT_TRUE(his::test::waitFor([&] { return t->titleSwitcher()->isHidden(); }, 2000)) << t->entry().path;
        EXPECT_TRUE(his::test::waitFor([&] { return t->icon()->leftInset() == 8.0; }, 2000)) << t->entry().path;
        EXPECT_FALSE(t->icon()->toolTip().isEmpty());
    }
    EXPECT_EQ(tile("/dashboard")->icon()->toolTip(), "Dashboard");
    SubMenuWidget* lab = group();
    EXPECT_TRUE(his::test::waitFor([&] { return lab->arrowSwitcher()->isHidden(); }, 2000));

    // Opening the group while collapsed shows its entries but records nothing.
    tap(lab->header());
    EXPECT_TRUE(lab->isExpanded());
    EXPECT_TRUE(tile("/lab/exam")->isVisible());
    // In the open sidebar the same tap sets this flag. Here the group's widget and the holder
    // disagree on purpose, so expanding while collapsed leaves the stored choice alone.
    EXPECT_FALSE(holder_->menu()[1].expanded);

    tap(bar_->toggleButton());
    EXPECT_TRUE(holder_->isOpen());
    EXPECT_TRUE(his::test::waitFor([&] { return bar_->width() == Sidebar::kOpenWidth; }, 2000));
    EXPECT_TRUE(bar_->logoSwitcher()->isVisible());
    EXPECT_TRUE(tile("/dashboard")->title()->isVisible());
    // lab was fetched before the sidebar opened again, so this also relies on the toggle keeping
    // the group's widget.
    EXPECT_TRUE(lab->arrowSwitcher()->isVisible());
    EXPECT_EQ(tile("/dashboard")->icon()->leftInset() <= 8.0, true);
}

TEST_F(SideBarViewTest, AReloadedMenuAndAnotherLanguageRebuildTheTiles) {
    stub->on("POST", "/main/practitioner-user-role-menu/get",
             StubReply::json(R"({"item":[{"title":"Dashboard","path":"/dashboard"}]})"));
    QCoro::waitFor(holder_->getMenu());
    test::settle();
    // One entry from the new reply plus the two queue entries that the stub doesn't send.
    EXPECT_EQ(bar_->items().size(), 3);

    // An empty answer tells no one: the tiles stay until the next change.
    stub->on("POST", "/main/practitioner-user-role-menu/get", StubReply::json(R"({"item":[]})"));
    QCoro::waitFor(holder_->getMenu());
    test::settle();
    EXPECT_EQ(bar_->items().size(), 3);
    // A route change makes the holder signal, and only then does the bar read the menu that has
    // been empty since the last answer. Not even the two queue entries remain, but the toggle
    // button does.
    holder_->onChangeRoute(QStringLiteral("/elsewhere"));
    test::settle();
    EXPECT_TRUE(bar_->items().isEmpty());
    EXPECT_TRUE(bar_->toggleButton()->isVisible());

    stub->on("POST", "/main/practitioner-user-role-menu/get",
             StubReply::json(R"({"item":[{"title":"Dashboard","path":"/dashboard"}]})"));
    QCoro::waitFor(holder_->getMenu());
    test::settle();
    Translator::instance().setLanguage("mn");
    // The event is sent straight to the bar and handled before sendEvent() returns, so a local
    // object will do. The tile is looked up only after this, as it may be a new one.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(bar_, &change);
    test::settle();
    ASSERT_TRUE(tile("/dashboard"));
    EXPECT_EQ(tile("/dashboard")->title()->text(), "Хянах самбар");
    EXPECT_EQ(tile("/dashboard")->icon()->toolTip(), "Хянах самбар");
}

TEST_F(SideBarViewTest, LongTitlesTakeAtMostTwoLines) {
    Translator::instance().install(
        "en", {{"Mystery", "A very long menu title that certainly does not fit into two lines of the sidebar"}});
    QEvent change(QEvent::LanguageChange);
    holder_->onChangeRoute(QStringLiteral("/dashboard"));
    // The bar goes through two language changes, and the lines are read after the second, so the
    // title is the long English one installed above.
    Translator::instance().setLanguage("mn");
    QApplication::sendEvent(bar_, &change);
    Translator::instance().setLanguage("en");
    QApplication::sendEvent(bar_, &change);
    test::settle();
    const QStringList lines = tile("/mystery")->title()->shownLines();
    ASSERT_EQ(lines.size(), 2);
    // U+2026 is the ellipsis character: the second line must show that the text was cut, and not
    // just stop.
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
}

} // namespace
