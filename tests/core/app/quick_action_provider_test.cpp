// The command palette's holder: the action filter, the screen mode and the delayed general
// search against the stub.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QTest>

#include "core/app/app_provider.h"
#include "core/app/quick_action_provider.h"
#include "core/app/router.h"
#include "core/app/tab_controller.h"
#include "core/store/translator.h"
#include "core/base/delay_timer.h"
#include "core/orders/elastic_repo.h"
#include "core/orders/solr_response.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/shared_pref.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

// Stands in for the palette's window: it counts the closings and gives a preset answer to the
// clear-all question. The answer starts as a no, so nothing is cleared unless a test asks for it.
class PaletteView : public QuickActionView {
public:
    void closePalette() override { ++closed; }
    QCoro::Task<std::optional<bool>> confirmClearAll() override { co_return answer; }
    int closed = 0;
    std::optional<bool> answer = false;
};

// Sends the palette's search through the real repository to the stub server. A failed reply gives
// an empty optional, which the palette must tell apart from a successful search with no hits. The
// filter is taken by value, so it lives in the coroutine across the co_await. Absent fields of a
// hit become empty texts.
QCoro::Task<std::optional<std::vector<GeneralHit>>> searchStub(BaseFilter filter) {
    const auto reply = co_await ElasticRepoImpl::instance().searchGeneral(filter);
    if (!reply.isSuccess || !reply.result) co_return std::nullopt;
    std::vector<GeneralHit> hits;
    for (const auto& r : reply.result->data) hits.push_back({r.id.value_or(""), r.name.value_or(""), r.modelType.value_or("")});
    co_return hits;
}

class QuickActionProviderTest : public test::ServerFixture {
protected:
    // The view and the application state are fixture members and the palette keeps pointers to
    // them; as a local of the test it is gone before they are.
    std::unique_ptr<QuickActionDialogProvider> make(bool systemDark = false) {
        return std::make_unique<QuickActionDialogProvider>(&app, &view, searchStub, systemDark);
    }
    // Flattens the groups into one list, each group key marked by a trailing colon and followed by
    // its actions, so that one comparison covers grouping and order.
    static std::vector<std::string> titles(const std::vector<ActionGroup>& groups) {
        std::vector<std::string> out;
        for (const auto& g : groups) {
            out.push_back(g.titleKey + ":");
            for (const auto& a : g.actions) out.push_back(a.titleKey);
        }
        return out;
    }
    std::vector<test::RecordedRequest> searches() { return stub->requestsTo("POST", "/elastic/general/search-general"); }

    AppProvider app;
    PaletteView view;
    ManualTimers timers;  // the palette's search delay runs on stepped time
    // Taken from the palette's constant, so the stepped times below follow it if the delay
    // changes.
    static constexpr std::chrono::milliseconds kDelay{QuickActionDialogProvider::kSearchDelayMs};
};

TEST_F(QuickActionProviderTest, PlainTextKeepsTheActionsWhoseKeyHoldsIt) {
    auto palette = make();
    struct Case {
        const char* text;
        std::vector<std::string> shown;
    };
    // A group is shown with only its matching actions and disappears when none is left. "THEME"
    // finds Switch_to_dark_theme, so case does not count, and an empty text brings back the full
    // list.
    const std::vector<Case> cases{
        {"reg", {"Patient_registration:", "Full_registration"}},
        {"THEME", {"System:", "Switch_to_dark_theme"}},
        {"_", {"Patient_registration:", "Full_registration", "Enroll_patient:", "Day_service", "Physio_therapy",
               "System:", "Switch_to_dark_theme", "Change_language", "Log_out", "Clear_cache"}},
        {"nothing holds this", {}},
        {"", titles(palette->actionGroups())},
    };
    // One palette goes through all the texts, so each change must replace the previous filter and
    // not narrow it further.
    for (const auto& c : cases) {
        palette->setSearchText(QString::fromUtf8(c.text));
        EXPECT_EQ(palette->mode(), SearchType::action) << c.text;
        EXPECT_EQ(titles(palette->shownGroups()), c.shown) << c.text;
    }
    // The theme action offers the opposite of the current look: with a dark system it names the
    // light theme.
    EXPECT_EQ(make(true)->actionGroups()[2].actions[0].titleKey, "Switch_to_light_theme");
}

TEST_F(QuickActionProviderTest, SlashSearchesScreensOfWhichThereAreNone) {
    // This palette is made without a screen list, so a slash only switches the mode, and no
    // request may follow.
    auto palette = make();
    for (const char* text : {"/", "/lab"}) {
        palette->setSearchText(QString::fromLatin1(text));
        EXPECT_EQ(palette->mode(), SearchType::screen);
    }
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(searches().empty());
}

// "/" then text finds the screens by path and by title (key or translation); the one chosen opens
// in a tab as the menu opens it; a text nothing matches says so.
TEST_F(QuickActionProviderTest, SlashFindsScreensByPathAndTitleAndOpensTheChosenOneInATab) {
    // Only two keys get a translation. "Laboratory overview" shares no word with its key beyond
    // "Lab", which lets a case match through the translation alone.
    Translator::instance().install("en", {{"Visit_list", "Visit list"}, {"Lab_dashboard", "Laboratory overview"}});
    Translator::instance().setLanguage("en");
    const std::vector<ScreenLocation> screens{{"Visit_list", "/reception"},
                                              {"Visit_create", "/visit-create"},
                                              {"Lab_dashboard", "/lab/dashboard"},
                                              {"", "/textsamples"}};
    auto palette = std::make_unique<QuickActionDialogProvider>(&app, &view, searchStub, false, screens);
    struct Case {
        const char* text;
        std::vector<std::string> paths;
    };
    // The matches keep the order of the given list. "/VISIT L" holds a blank, which the key
    // Visit_list does not, so only the translated title can match it.
    const std::vector<Case> cases{
        {"/vis", {"/reception", "/visit-create"}},    // a title key, a path
        {"/VISIT L", {"/reception"}},                  // the translated title, any case
        {"/overview", {"/lab/dashboard"}},             // the translation only
        {"/lab/d", {"/lab/dashboard"}},                // the path's segments
        {"/", {"/reception", "/visit-create", "/lab/dashboard", "/textsamples"}},
        {"/nothing here", {}},
    };
    for (const Case& c : cases) {
        palette->setSearchText(QString::fromUtf8(c.text));
        EXPECT_EQ(palette->mode(), SearchType::screen) << c.text;
        std::vector<std::string> shown;
        for (const ScreenLocation& screen : palette->shownScreens()) shown.push_back(screen.path);
        EXPECT_EQ(shown, c.paths) << c.text;
        EXPECT_EQ(palette->nothingFound(), c.paths.empty()) << c.text;
    }
    // The same question is answered for plain text from the action groups, so it must follow the
    // mode and not only the screens.
    palette->setSearchText(QStringLiteral("no action holds this"));
    EXPECT_TRUE(palette->nothingFound());
    palette->setSearchText(QStringLiteral("reg"));
    EXPECT_FALSE(palette->nothingFound());

    TabController tabs;
    // Opening a screen names no controller, so the one that is to receive the tab must be made the
    // active one first.
    tabs.makeActive();
    palette->setSearchText(QStringLiteral("/vis"));
    // For "/vis" the second match is /visit-create, the screen found by its path.
    palette->open(palette->shownScreens()[1]);
    ASSERT_EQ(tabs.tabs().size(), 1u);
    EXPECT_EQ(tabs.tabs()[0].path, "/visit-create");
    EXPECT_EQ(tabs.tabs()[0].title, "Visit_create");  // a key, as the menu titles its tabs
    EXPECT_EQ(view.closed, 1);
    palette->open(screens[3]);
    EXPECT_EQ(tabs.tabs()[1].title, "/textsamples");  // no title: the path
}

// The screens "/" searches: every route of the table without a record's id in its path, the
// sign-in pages and the splash left out, titled by the screen's key, else by its menu entry.
TEST_F(QuickActionProviderTest, TheScreenListIsTheRouteTableTitledFromTheScreensAndTheMenu) {
    RouteConfig routes;
    // Only the paths matter here, so every node gets a builder that returns an empty page.
    const auto node = [](const char* path, std::vector<RouteNode> children = {}) {
        return RouteNode{QString::fromLatin1(path), [](const RouterState&) { return PageSpec{}; }, std::move(children)};
    };
    // Child paths are joined to their parent's, as in /lab and dashboard giving /lab/dashboard.
    // The :id route is there to be left out, and /reception stands both in a branch and among the
    // top routes to show that it is listed once.
    routes.branches = {ShellBranch{{node("/reception")}}, ShellBranch{{node("/lab", {node("dashboard"), node("visit")})}},
                       ShellBranch{{node("/patient-profile/:id")}}, ShellBranch{{node("/made-up")}}};
    routes.routes = {node("/auth", {node("sign_in")}), node("/splash"), node("/textsamples"), node("/reception")};
    std::vector<SideBarMenuModel> menu(2);
    menu[0].title = "Visit_list";
    menu[0].path = "/reception";
    menu[1].title = "Laboratory";
    menu[1].path = "/lab";
    menu[1].subMenu.resize(1);
    menu[1].subMenu[0].title = "Made_up_entry";
    menu[1].subMenu[0].path = "/made-up";
    // The branches come before the top routes. Lab_dashboard and Test_process have no menu entry
    // and are titled by their screens' keys, Made_up_entry comes from a submenu, and /textsamples
    // has neither and stays untitled.
    const std::vector<ScreenLocation> expected{{"Visit_list", "/reception"},  {"Laboratory", "/lab"},
                                               {"Lab_dashboard", "/lab/dashboard"}, {"Test_process", "/lab/visit"},
                                               {"Made_up_entry", "/made-up"}, {"", "/textsamples"}};
    EXPECT_EQ(QuickActionDialogProvider::screenLocations(routes, menu), expected);
}

TEST_F(QuickActionProviderTest, AtSearchesOnce500MsAfterTheLastChangeAndGroupsTheHitsByKind) {
    stub->on("POST", "/elastic/general/search-general", test::StubReply::json(R"({"data":[
        {"id":"p1","name":"БАТ","modelType":"PATIENT"},{"id":"o1","name":"clinic","modelType":"ORGANIZATION"},
        {"id":"p2","name":"болд","modelType":"PATIENT"},{"id":"x1","name":"x","modelType":"ROBOT"}],"totalCount":4})"));
    auto palette = make();
    // Four changes, 50 ms apart: each one must restart the delay, or several searches would be
    // sent for one typed word.
    for (const char* text : {"@", "@Б", "@Ба", "@Бат"}) {
        palette->setSearchText(QString::fromUtf8(text));
        timers.advance(std::chrono::milliseconds(50));
    }
    // The loop already stepped 50 ms past the last change, so this ends one millisecond short of
    // the delay: with 500 ms, 50 + 449 = 499.
    timers.advance(kDelay - std::chrono::milliseconds(51));
    // Lets queued work run, so that a search sent too early would reach the stub before the check.
    test::settle();
    EXPECT_TRUE(searches().empty());
    EXPECT_TRUE(palette->searchPending());
    timers.advance(std::chrono::milliseconds(1));
    // The delay runs on stepped time, but the request and its reply take real time and have to be
    // waited for.
    ASSERT_TRUE(his::test::waitFor([&] { return !palette->hits().empty(); }, 3000));
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    ASSERT_EQ(body["filter"].size(), 1u);
    ASSERT_EQ(body["filter"][0].size(), 1u);
    EXPECT_EQ(body["filter"][0][0]["key"], "name");
    EXPECT_EQ(body["filter"][0][0]["operation"], "LI");
    // The leading @ only chooses the mode and is not part of the searched name.
    EXPECT_EQ(body["filter"][0][0]["value"], "Бат");
    EXPECT_EQ(body["range"], Json::parse(R"({"count":30,"page":0})"));
    EXPECT_EQ(palette->mode(), SearchType::main);
    const auto& kinds = palette->hits();
    // The kinds stand in the order of their first hit: p2 joins p1 under PATIENT although o1 came
    // between them. The unknown kind ROBOT keeps a group of its own and merely has no icon.
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0].modelType, "PATIENT");
    ASSERT_EQ(kinds[0].hits.size(), 2u);
    EXPECT_EQ(kinds[0].hits[1].id, "p2");
    EXPECT_EQ(kinds[1].modelType, "ORGANIZATION");
    EXPECT_EQ(QuickActionDialogProvider::kindIcon("PATIENT"), "person");
    EXPECT_EQ(QuickActionDialogProvider::kindIcon("ROBOT"), "");
    EXPECT_EQ(QuickActionDialogProvider::capitalized(QStringLiteral("БАТ")), QStringLiteral("Бат"));

    // The next search replaces the hits; a failed one keeps them and says so.
    stub->on("POST", "/elastic/general/search-general",
             test::StubReply::json(R"({"data":[{"id":"l1","name":"Ward","modelType":"LOCATION"}],"totalCount":1})"));
    palette->setSearchText(QStringLiteral("@Wa"));
    timers.advance(kDelay);
    // The earlier search left three groups, so a count of one shows that the new reply replaced
    // them and was not added.
    ASSERT_TRUE(his::test::waitFor([&] { return palette->hits().size() == 1u; }, 3000));
    EXPECT_EQ(palette->hits()[0].modelType, "LOCATION");
    stub->on("POST", "/elastic/general/search-general", test::StubReply::json(R"({"message":"down"})", 500));
    palette->setSearchText(QStringLiteral("@Wb"));
    timers.advance(kDelay);
    ASSERT_TRUE(his::test::waitFor([&] { return palette->searchFailed(); }, 3000));
    EXPECT_EQ(palette->hits()[0].modelType, "LOCATION");
}

TEST_F(QuickActionProviderTest, LeavingTheAtTextCancelsTheWaitingSearchAndDropsTheRunningOnesReply) {
    auto palette = make();
    palette->setSearchText(QStringLiteral("@Бат"));
    // The text loses its @ before any time has passed, so the search is still only waiting and
    // must be cancelled.
    palette->setSearchText(QStringLiteral("Бат"));
    EXPECT_FALSE(palette->searchPending());
    // Steps well past the delay: a timer that was left running would send its search now.
    timers.advance(kDelay + std::chrono::milliseconds(200));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(searches().empty());

    stub->on("POST", "/elastic/general/search-general", [](const test::RecordedRequest&) {
        auto reply = test::StubReply::json(R"({"data":[{"id":"p1","name":"Бат","modelType":"PATIENT"}],"totalCount":1})");
        // The slow reply leaves time to change the text while the request is on its way.
        reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    palette->setSearchText(QStringLiteral("@Бат"));
    timers.advance(kDelay);
    // Only when the stub holds the request is the search truly running; changing the text earlier
    // would just cancel the timer again.
    ASSERT_TRUE(his::test::waitFor([&] { return searches().size() == 1u; }, 3000));
    palette->setSearchText(QStringLiteral("re"));
    ASSERT_TRUE(waitForReplies());
    // The reply has come by now; this lets the waiting coroutine resume, so that hits wrongly kept
    // would show.
    test::settle();
    EXPECT_TRUE(palette->hits().empty());
    EXPECT_EQ(palette->mode(), SearchType::action);
}

TEST_F(QuickActionProviderTest, ThemeActionTogglesTheApplicationsThemeAndKeepsThePaletteOpen) {
    auto palette = make();
    // The theme toggles between two states: the first run leaves light for dark, the second
    // returns.
    QCoro::waitFor(palette->run(QuickActionId::switchTheme));
    EXPECT_EQ(app.themeMode(), EThemeMode::dark);
    QCoro::waitFor(palette->run(QuickActionId::switchTheme));
    EXPECT_EQ(app.themeMode(), EThemeMode::light);
    QCoro::waitFor(palette->run(QuickActionId::preventive));
    EXPECT_EQ(view.closed, 0);
}

TEST_F(QuickActionProviderTest, ClearAllAsksAndOnlyAYesClearsTheStoresAndLeaves) {
    auto palette = make();
    // The token and the stored record stand for the two stores that clearing must empty, the
    // preferences and the local record store.
    prefs().setToken("tok-1");
    HiveQorImpl::setData("patients", Json{{"id", "p1"}});
    // A no and a question closed without an answer must both leave everything as it was.
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        view.answer = answer;
        QCoro::waitFor(palette->run(QuickActionId::clearCache));
        EXPECT_TRUE(prefs().getToken());
        EXPECT_TRUE(HiveQorImpl::getData("patients", "p1"));
        EXPECT_EQ(view.closed, 0);
    }
    // The same palette is used again, so an earlier refusal must not block a later yes.
    view.answer = true;
    QCoro::waitFor(palette->run(QuickActionId::clearCache));
    EXPECT_FALSE(prefs().getToken());
    EXPECT_FALSE(HiveQorImpl::getData("patients", "p1"));
    EXPECT_EQ(view.closed, 1);
    // With the token gone the user is signed out, so the application has to end on the welcome
    // page.
    EXPECT_EQ(app.router().state().uri, "/auth/welcome_screen");
}

} // namespace
} // namespace his
