/*
 * Checks what a screen's route arguments do when they cannot be read into the type the screen is
 * registered with: an error page stands in for the screen and one line is logged. The first test
 * asks a registry of its own for pages directly; the second sends a probe screen through a router
 * and its view, which use the shared registry. The fixture adds the error text to the English
 * table and collects the matching log lines. It takes the sink and the probe away again
 * afterwards, because both are held outside the test.
 */
#include <string>
#include <string_view>
#include <vector>

#include <QMainWindow>

#include "core/app/route_args.h"
#include "core/app/router.h"
#include "core/app/screen_names.h"
#include "core/base/log.h"
#include "ui/common/app_loading.h"
#include "ui/frame/frame_screens.h"
#include "ui/frame/login_screen.h"
#include "ui/frame/router_view.h"
#include "ui/frame/screen_registry.h"
#include "support/test_screens.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

// A routed screen that keeps the id its route gives it.
class RouteArgsProbe : public QWidget, public RoutedWith<RecordIdArgs> {
public:
    // In id(std::move(id)) the outer name is the member and the inner one the parameter.
    RouteArgsProbe(QString id, QWidget* parent) : QWidget(parent), id(std::move(id)) {}
    QString id;
    // Counts only arguments given to a screen that already exists; the first ones come through the
    // constructor.
    int updates = 0;

protected:
    void updateArgs(const RecordIdArgs& args) override {
        id = args.id;
        ++updates;
    }
};

class RouteArgsScreensTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // A copy of the table: the added line takes effect only once install() puts the copy in
        // place.
        auto en = Translator::instance().table("en");
        en.insert("Page_could_not_be_opened", "This page could not be opened.");
        Translator::instance().install("en", en);
        // The route arguments' own lines: a request another test left running may still log its
        // failure here.
        diag::setSink([this](diag::Stream s, std::string_view line) {
            // Stores a string of its own, because the view need not outlive the call.
            if (s == diag::Stream::Error && line.starts_with("Route arguments")) lines.emplace_back(line);
        });
    }
    void TearDown() override {
        // The sink captures this test object, so it must be gone before the object is.
        diag::setSink({});
        ScreenRegistry::instance().remove(TestScreen::RouteArgsProbe);
        WidgetFixture::TearDown();
    }
    static void expectEmptyState(QWidget* page, const QString& screen) {
        auto* error = qobject_cast<RouteArgsErrorPage*>(page);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->screen(), screen);
        auto* notFound = error->findChild<AppNotfound*>();
        ASSERT_NE(notFound, nullptr);
        // isVisible() is true only when every parent is shown too, so the page must already sit in
        // the shown window.
        EXPECT_TRUE(notFound->isVisible());
        EXPECT_EQ(notFound->title(), "This page could not be opened.");
    }
    std::vector<std::string> lines;
};

TEST_F(RouteArgsScreensTest, ARegisteredScreenWithArgumentsThatDoNotReadShowsTheEmptyState) {
    // A local registry keeps the frame's screens out of the shared one.
    ScreenRegistry screens;
    registerFrameScreens(screens);
    struct Case {
        ScreenName screen;
        QVariantMap args;
        std::string line;
    } cases[] = {
        {Screen::LoginScreen, {{"labelText", 5}}, "Route arguments of LoginScreen: \"labelText\" should be text, not int"},
        {Screen::SplashScreen, {}, "Route arguments of SplashScreen: \"target\" is missing"},
        {Screen::CreateNewPassword, {{"code", true}}, "Route arguments of CreateNewPassword: \"code\" should be text, not bool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.toString().toStdString());
        // Emptied for each case, so the comparison below proves exactly one line per failed page.
        lines.clear();
        PageSpec spec;
        spec.screen = c.screen;
        spec.args = c.args;
        QWidget* page = screens.create(spec, RouterState{});
        // The main window takes ownership of the page and disposes of the one from the previous
        // case.
        window_->setCentralWidget(page);
        test::settle();
        expectEmptyState(page, c.screen.toString());
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
    // Arguments that read build the screen itself.
    PageSpec spec;
    spec.screen = Screen::LoginScreen;
    // Writes the arguments with the program's own helper, so this also checks that what it writes
    // can be read back.
    spec.args = writeRouteArgs(SignInArgs{"radiology"});
    std::unique_ptr<QWidget> login(screens.create(spec, RouterState{}));
    EXPECT_NE(qobject_cast<LoginScreen*>(login.get()), nullptr);
}

// A kept screen its route shows again with arguments that do not read becomes the empty state,
// and becomes the screen again once they read.
TEST_F(RouteArgsScreensTest, AKeptScreenGivenArgumentsThatDoNotReadIsBuiltAgain) {
    ScreenRegistry::instance().addRouted<RecordIdArgs>(
        TestScreen::RouteArgsProbe, [](const RecordIdArgs& args, QWidget* parent) { return new RouteArgsProbe(args.id, parent); });
    RouteConfig config;
    config.routes.push_back(RouteNode{"/probe", [](const RouterState& st) {
                                          PageSpec spec{TestScreen::RouteArgsProbe, {}, PageKind::standard, std::nullopt, false};
                                          // "bad" wins over "id" and puts a number where text is
                                          // expected; with neither in the query the argument is
                                          // missing altogether.
                                          if (st.queryValue("bad")) spec.args.insert("id", 7);
                                          else if (auto id = st.queryValue("id")) spec.args.insert("id", *id);
                                          return spec;
                                      }, {}});
    Router router(config, "/probe?id=a");
    auto* view = new RouterView(router);
    window_->setCentralWidget(view);
    test::settle();
    // The probe has no Q_OBJECT, so qobject_cast would not work for it; dynamic_cast does.
    auto* probe = dynamic_cast<RouteArgsProbe*>(view->currentPage());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->id, "a");

    router.go("/probe?id=b");
    test::settle();
    ASSERT_EQ(view->currentPage(), probe);
    EXPECT_EQ(probe->id, "b");
    // One update for "b"; the same widget was kept, and "a" had come through the constructor.
    EXPECT_EQ(probe->updates, 1);

    router.go("/probe?bad=1");
    test::settle();
    expectEmptyState(view->currentPage(), TestScreen::RouteArgsProbe.toString());
    // The error page replaced the probe rather than being stacked on top of it.
    EXPECT_EQ(view->rootStack()->depth(), 1);
    EXPECT_EQ(lines, std::vector<std::string>{"Route arguments of RouteArgsProbe: \"id\" should be text, not int"});

    router.go("/probe?id=c");
    test::settle();
    // The page was built anew after the error page, so the old pointer is no longer used.
    probe = dynamic_cast<RouteArgsProbe*>(view->currentPage());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->id, "c");
    // Still only the line from the bad arguments: reading "c" logged nothing.
    EXPECT_EQ(lines.size(), 1u);
}

} // namespace
} // namespace his
