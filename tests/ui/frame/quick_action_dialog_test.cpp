// The command palette against the stub: the "@" search typed into the real field and the hits
// shown by kind.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/route_table.h"
#include "core/app/quick_action_provider.h"
#include "core/app/tab_controller.h"
#include "core/store/translator.h"
#include "core/base/delay_timer.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_glyph.h"
#include "ui/frame/quick_action_dialog.h"

namespace his {
namespace {

// Opens the command palette as a modal over a plain window and feeds its search field. Text after
// "@" is sent to the stub's search endpoint once a delay has passed, while text after "/" is
// matched against the route table without a request. The resulting rows are found by object names
// that end in the hit's id or the screen's path. The value returned by showModal() is kept to the
// end, where its being ready shows that the palette has closed.
class QuickActionDialogTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        window_ = std::make_unique<QWidget>();
        window_->resize(1200, 900);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        // The palette is a child of this window and goes with it; the providers are released only
        // after the remaining events have run.
        window_.reset();
        test::settle();
        providers_.reset();
        ServerFixture::TearDown();
    }
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<QWidget> window_;
};

TEST_F(QuickActionDialogTest, AtTextSearchesTheServerAndShowsTheHitsByKind) {
    stub->on("POST", "/elastic/general/search-general", test::StubReply::json(R"({"data":[
        {"id":"p1","name":"БАТ","modelType":"PATIENT"},{"id":"r1","name":"robot","modelType":"ROBOT"}],"totalCount":2})"));
    ManualTimers timers;  // the palette's search delay runs on stepped time
    const std::chrono::milliseconds delay(QuickActionDialogProvider::kSearchDelayMs);
    auto* palette = new QuickActionDialog(window_.get());
    auto shown = showModal(palette);
    test::settle();
    // The palette itself covers the whole 1200 x 900 window; only its inner panel has the fixed
    // 600 x 600 size.
    EXPECT_EQ(palette->geometry().size(), window_->size());
    EXPECT_EQ(palette->panel()->size(), QSize(600, 600));
    // Typed letter by letter (QTest types Latin keys only).
    for (const QString& text : {QStringLiteral("@"), QStringLiteral("@Б"), QStringLiteral("@Ба"), QStringLiteral("@Бат")})
        palette->searchField()->setText(text);
    // One millisecond short of the delay, so the next check catches a search sent too early; the
    // single millisecond stepped after it completes the delay.
    timers.advance(delay - std::chrono::milliseconds(1));
    test::settle();
    EXPECT_TRUE(stub->requestsTo("POST", "/elastic/general/search-general").empty());  // not before the delay
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(his::test::waitFor([&] { return palette->findChild<QAbstractButton*>("paletteHit_p1") != nullptr; }, 5000));
    const auto sent = stub->requestsTo("POST", "/elastic/general/search-general");
    // Four texts were set with no time stepped between them, yet one request is expected: each
    // change starts the wait again and only the last text is sent.
    ASSERT_EQ(sent.size(), 1u);
    // The leading "@" selects the kind of search and is not part of the value sent.
    EXPECT_EQ(Json::parse(sent[0].body)["filter"][0][0]["value"], "Бат");
    EXPECT_EQ(palette->findChild<QLabel*>("paletteKind_PATIENT")->text(), "Patient");
    auto* hit = palette->findChild<QAbstractButton*>("paletteHit_p1");
    // The server's name is "БАТ" in capitals; the row shows it as "Бат".
    EXPECT_EQ(hit->findChild<QLabel*>("menuRowText")->text(), "Бат");
    EXPECT_TRUE(hit->findChild<AppGlyph*>("paletteIcon"));
    // A kind without an icon, such as ROBOT here, is still listed, just without the glyph.
    EXPECT_FALSE(palette->findChild<QAbstractButton*>("paletteHit_r1")->findChild<AppGlyph*>("paletteIcon"));
    EXPECT_FALSE(palette->findChild<QLabel*>("paletteSearchFailed")->isVisible());

    // Takes the place of the earlier reply for the same method and path, so the next search fails
    // with status 500.
    stub->on("POST", "/elastic/general/search-general", test::StubReply::json(R"({"message":"down"})", 500));
    // The text has to differ from the last one, since QLineEdit signals no change when it is set
    // to the same text.
    palette->searchField()->setText(QStringLiteral("@Бо"));
    timers.advance(delay);
    ASSERT_TRUE(his::test::waitFor([&] { return palette->findChild<QLabel*>("paletteSearchFailed")->isVisible(); }, 5000));
    EXPECT_EQ(palette->findChild<QLabel*>("paletteSearchFailed")->text(), "The search failed");
    palette->leave();
    test::settle();
    EXPECT_TRUE(shown.isReady());
}

// "/vis" typed into the field lists the visit list (by its menu title) and the visit creation (by
// its path) among the route table's screens; a tap opens the screen's tab and closes the palette;
// a text nothing matches shows the "nothing found" line.
TEST_F(QuickActionDialogTest, SlashTextListsTheScreensAndOpensTheChosenOneInATab) {
    // The program's route table, as the main window registers it.
    AppProvider::setRouteFactory([](const AppProvider& app) { return routes::appRoutes(app); });
    // SetUp built its providers before the route factory was set, so a new set is needed to pick
    // up the routes. The assignment builds the new set before it destroys the old one, and
    // makeCurrent() follows both.
    providers_ = std::make_unique<AppProviders>();
    providers_->makeCurrent();
    TabController tabs;
    // The chosen screen opens in the active controller, which is how its tab ends up in this local
    // one.
    tabs.makeActive();
    auto* palette = new QuickActionDialog(window_.get());
    auto shown = showModal(palette);
    test::settle();
    auto* nothing = palette->findChild<QLabel*>("paletteNothingFound");
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(nothing->isVisible());
    QTest::keyClicks(palette->searchField(), QStringLiteral("/vis"));
    test::settle();
    auto* visits = palette->findChild<QAbstractButton*>("paletteScreen_/reception");
    ASSERT_TRUE(visits);
    // The row's text is the translated menu title, two spaces and the path. "/reception" does not
    // contain "vis", so this row can only have matched by its title.
    EXPECT_EQ(visits->findChild<QLabel*>("menuRowText")->text(), translate("Visit_list") + "  /reception");
    auto* create = palette->findChild<QAbstractButton*>("paletteScreen_/visit-create");
    ASSERT_TRUE(create);
    EXPECT_FALSE(palette->findChild<QAbstractButton*>("paletteScreen_/lab/dashboard"));
    EXPECT_FALSE(nothing->isVisible());

    // Key clicks add to what is there, so the field now holds "/viszzz".
    QTest::keyClicks(palette->searchField(), QStringLiteral("zzz"));
    test::settle();
    EXPECT_FALSE(palette->findChild<QAbstractButton*>("paletteScreen_/reception"));
    EXPECT_TRUE(nothing->isVisible());
    EXPECT_EQ(nothing->text(), "Nothing found");

    palette->searchField()->setText(QStringLiteral("/visit-c"));
    test::settle();
    // Looked up again because the rows follow the text: the "zzz" search had emptied the list, and
    // the earlier pointer may be stale.
    create = palette->findChild<QAbstractButton*>("paletteScreen_/visit-create");
    ASSERT_TRUE(create);
    QTest::mouseClick(create, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(shown.isReady());
    // An ASSERT, since the lines below index the first tab.
    ASSERT_EQ(tabs.tabs().size(), 1u);
    EXPECT_EQ(tabs.tabs()[0].path, "/visit-create");
    EXPECT_EQ(tabs.tabs()[0].titleKey(), "Visit_create");
}

} // namespace
} // namespace his
