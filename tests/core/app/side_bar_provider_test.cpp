// The sidebar holder against the loopback stub: the menu, the colour and the choice of an entry.
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include "core/app/side_bar_provider.h"
#include "core/app/tab_controller.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"
#include "core/store/env.h"
#include "core/app/url_opener.h"
#include "core/store/shared_pref.h"

using namespace his;
using his::test::StubReply;

namespace {

// Drives SideBarProvider through real requests to a stub server and checks its menu, its colour
// and what choosing an entry sets off. Constructing a holder already sends a menu request, so the
// reply, the token and the colour settings are put in place beforehand. settledHolder then awaits
// a second load, which gives later steps a finished menu to start from. A chosen entry is watched
// on two sides: the active TabController receives the tab, and a RecordingUrlOpener installed
// through setUrlOpener notes what would go to the browser.
constexpr const char* kSideBarMenuPath = "/main/practitioner-user-role-menu/get";
// Three top-level entries, one of them with a sub-entry. With the two queues appended, a loaded
// menu has 3 + 2 = 5 entries.
constexpr const char* kSideBarThreeEntries =
    R"({"item":[{"title":"Dashboard","path":"/dashboard"},)"
    R"({"title":"Laboratory","path":"/lab","subMenu":[{"title":"Lab_exam","path":"/lab/exam"}]},)"
    R"({"title":"Pharmacy","path":"/pharmacy"}]})";

class SideBarProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        auto opener = std::make_unique<RecordingUrlOpener>();
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. It
        // dangles as soon as another opener replaces this one.
        opener_ = opener.get();
        setUrlOpener(std::move(opener));
    }
    void TearDown() override {
        setUrlOpener(nullptr);
        ServerFixture::TearDown();
    }
    // A holder with its menu loaded: an awaited load overtakes the one of the creation.
    std::unique_ptr<SideBarProvider> settledHolder() {
        auto holder = std::make_unique<SideBarProvider>();
        // The wait runs the event loop until the task ends, so the reply is already applied when
        // the holder is returned.
        QCoro::waitFor(holder->getMenu());
        return holder;
    }
    RecordingUrlOpener* opener_ = nullptr;
};

// Lists the top level alone; a sub-entry such as Lab_exam does not appear in the result.
std::vector<std::string> sideBarTitles(const SideBarProvider& holder) {
    std::vector<std::string> out;
    for (const auto& entry : holder.menu()) out.push_back(entry.title);
    return out;
}

TEST_F(SideBarProviderTest, CreationLoadsTheMenuAndAppendsTheTwoQueues) {
    // The token has to be stored before the holder exists, because the constructor's own request
    // carries it.
    prefs().setToken("token-1");
    stub->on("POST", kSideBarMenuPath, StubReply::json(kSideBarThreeEntries));
    SideBarProvider holder;
    // Attaching the spy after construction is early enough: the reply is handled in the event
    // loop, which first runs inside wait.
    QSignalSpy changed(&holder, &SideBarProvider::changed);
    ASSERT_TRUE(changed.wait(5000));

    EXPECT_EQ(sideBarTitles(holder),
              (std::vector<std::string>{"Dashboard", "Laboratory", "Pharmacy", "Queue", "Ot_queue"}));
    EXPECT_EQ(holder.menu()[3].path, "/reception-queue-list");
    EXPECT_EQ(holder.menu()[4].path, "/ot-queue");
    // The server sent indexes 0 to 2, so 3 and 4 are the appended queues.
    for (std::size_t i : {3u, 4u}) {
        EXPECT_TRUE(holder.menu()[i].subMenu.empty());
        EXPECT_FALSE(holder.menu()[i].expanded);
    }
    EXPECT_EQ(holder.menu()[1].subMenu.size(), 1u);
    const auto sent = stub->requestsTo("POST", kSideBarMenuPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "{}");
    EXPECT_EQ(sent[0].header("authorization"), "Bearer token-1");
    EXPECT_EQ(changed.count(), 1);
    // Start values.
    EXPECT_TRUE(holder.isOpen());
    EXPECT_EQ(holder.selectedPath(), "/dashboard");
}

// The queues are appended only to a menu that has entries: an empty list takes the size from 5 to
// 0, not to 2.
TEST_F(SideBarProviderTest, AnEmptyOrFailedAnswerEmptiesTheMenuWithoutNotifying) {
    struct Case {
        const char* body;
        int status;
    };
    for (const Case& c : {Case{R"({"item":[]})", 200}, Case{R"({"message":"down"})", 500},
                          Case{R"({"other":[]})", 200}, Case{"not json", 200}}) {
        // The previous pass left the stub giving a bad answer, so the full menu is registered
        // again before the next holder loads.
        stub->on("POST", kSideBarMenuPath, StubReply::json(kSideBarThreeEntries));
        auto holder = settledHolder();
        ASSERT_EQ(holder->menu().size(), 5u) << c.body;
        stub->on("POST", kSideBarMenuPath, StubReply::json(c.body, c.status));
        // Created after the first load, so it counts just the reload with the bad answer.
        QSignalSpy changed(holder.get(), &SideBarProvider::changed);
        QCoro::waitFor(holder->getMenu());
        EXPECT_TRUE(holder->menu().empty()) << c.body;
        EXPECT_EQ(changed.count(), 0) << c.body;
    }
    // No server at all: the holder starts with an empty menu.
    stopServer();
    auto holder = std::make_unique<SideBarProvider>();
    QCoro::waitFor(holder->getMenu());
    EXPECT_TRUE(holder->menu().empty());
}

TEST_F(SideBarProviderTest, OnlyTheNewestMenuRequestFillsTheMenu) {
    stub->on("POST", kSideBarMenuPath, StubReply::json(R"({"item":[]})"));
    auto holder = settledHolder();
    int calls = 0;
    // The first request gets "Old" after 300 ms and the second gets "New" at once, so the replies
    // arrive in reverse order.
    stub->on("POST", kSideBarMenuPath, [&calls](const test::RecordedRequest&) {
        StubReply reply = StubReply::json(++calls == 1 ? R"({"item":[{"title":"Old","path":"/old"}]})"
                                                       : R"({"item":[{"title":"New","path":"/new"}]})");
        if (calls == 1) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    auto older = holder->getMenu();
    // The older request must have reached the stub before the newer one is sent; otherwise the
    // delay could fall on the wrong one.
    ASSERT_TRUE(his::test::waitFor([&] { return calls == 1; }, 5000));
    QCoro::waitFor(holder->getMenu());
    // Waiting for the older task as well makes sure its late reply has come in before the menu is
    // checked.
    QCoro::waitFor(std::move(older));
    EXPECT_EQ(sideBarTitles(*holder), (std::vector<std::string>{"New", "Queue", "Ot_queue"}));
}

TEST_F(SideBarProviderTest, AHolderGoneBeforeTheAnswerIsLeftAlone) {
    StubReply slow = StubReply::json(kSideBarThreeEntries);
    // The delay leaves time to destroy the holder between the arrival of the request and its
    // reply.
    slow.delay = std::chrono::milliseconds(150);
    stub->on("POST", kSideBarMenuPath, slow);
    auto holder = std::make_unique<SideBarProvider>();
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("POST", kSideBarMenuPath).empty(); }, 5000));
    holder.reset();
    ASSERT_TRUE(waitForReplies());  // the answer arrives after the holder went
    EXPECT_TRUE(err.empty());
}

// A brand colour that is present but unreadable does not fall through to the workstation setting:
// "blue" with "#AA5500" gives the default 0xFF2B4399, and so does an empty value. Decimal
// 4279383126 equals 0xFF123456. A six-digit setting gets the alpha FF, while eight digits such as
// 80AA5500 bring their own.
TEST_F(SideBarProviderTest, ColourComesFromBrandColourThenTheWorkstationThenStays) {
    struct Case {
        const char* brand;    // nullptr: absent
        const char* setting;  // SIDEBAR_COLOR as stored; nullptr: absent
        std::uint32_t colour;
        bool taken;
    };
    const Case cases[] = {
        {"4279383126", "#AA5500", 0xFF123456, true},   // decimal
        {"0xFF112233", "#AA5500", 0xFF112233, true},   // hexadecimal
        {"0X80FFFFFF", nullptr, 0x80FFFFFF, true},
        {" 0xFF010203 ", nullptr, 0xFF010203, true},
        {"blue", "#AA5500", 0xFF2B4399, false},         // not an integer: unchanged
        {"", "#AA5500", 0xFF2B4399, false},
        {"0x1FFFFFFFF", nullptr, 0xFF2B4399, false},   // beyond 32 bits
        {"-5", nullptr, 0xFF2B4399, false},
        {nullptr, "#AA5500", 0xFFAA5500, true},         // the workstation setting
        {nullptr, "80AA5500", 0x80AA5500, true},
        {nullptr, nullptr, 0xFF2B4399, false},          // the default
    };
    stub->on("POST", kSideBarMenuPath, StubReply::json(R"({"item":[]})"));
    for (const Case& c : cases) {
        // BASE_URL is written again in each pass because the holder's menu request still has to
        // reach the stub. Cases without a brand rely on the new text dropping the previous
        // BRAND_COLOR.
        std::string env = "BASE_URL=" + url("").toStdString() + "\n";
        if (c.brand) env += std::string("BRAND_COLOR=") + c.brand + "\n";
        Env::loadFromText(env);
        prefs().setUserLocalConfig(c.setting ? Json{{"SIDEBAR_COLOR", c.setting}, {"FONT_SIZE", 2}} : Json::object());
        SideBarProvider holder;
        // The colour is read before any explicit call, so it is the one the constructor applied.
        EXPECT_EQ(holder.color(), c.colour) << (c.brand ? c.brand : "-") << " " << (c.setting ? c.setting : "-");
        QSignalSpy changed(&holder, &SideBarProvider::changed);
        holder.getSideBarColor();
        // A readable value notifies even though the constructor had already set the same colour;
        // an unreadable or absent one stays silent.
        EXPECT_EQ(changed.count(), c.taken ? 1 : 0) << (c.brand ? c.brand : "-");
    }
}

TEST_F(SideBarProviderTest, AllRoutesAreDepthFirst) {
    const auto menu = std::vector<SideBarMenuModel>{
        SideBarMenuModel::fromJson(Json::parse(
            R"({"title":"A","path":"/a","subMenu":[{"title":"A1","path":"/a1"},{"title":"A2","path":"/a2"}]})")),
        SideBarMenuModel::fromJson(Json::parse(R"({"title":"B","path":"/b"})")),
    };
    // A parent's own path comes before those of its sub-entries, and a whole group is finished
    // before the next entry starts.
    EXPECT_EQ(SideBarProvider::getAllRoutes(menu), (QStringList{"/a", "/a1", "/a2", "/b"}));
}

TEST_F(SideBarProviderTest, ChoosingAnEntrySelectsItOpensItsTabAndQueuesAlsoInTheBrowser) {
    struct Case {
        const char* title;
        const char* path;
        bool inGroup;
        bool openable;
        const char* browser;  // the address opened, nullptr: none
        // Tells whether the opener was consulted at all. It differs from browser in the third
        // case, where the opener is asked, refuses, and nothing is opened.
        bool asked;
    };
    const Case cases[] = {
        {"Queue", "/reception-queue-list", false, true, "/#/reception-queue-list", true},
        {"Ot_queue", "/ot-queue", false, true, "/#/ot-queue", true},
        {"Queue", "/reception-queue-list", false, false, nullptr, true},  // cannot open: tab only
        {"Queue", "/reception-queue-list", true, true, nullptr, false},   // inside a group: no browser
        {"Pharmacy", "/pharmacy", false, true, nullptr, false},
    };
    stub->on("POST", kSideBarMenuPath, StubReply::json(R"({"item":[]})"));
    for (const Case& c : cases) {
        // The menu is empty here, so choosing works from the entry passed in and does not need to
        // find it in the menu.
        auto holder = settledHolder();
        TabController tabs;
        // The holder is given no reference to this controller; making it the active one is what
        // lets the chosen entry reach it.
        tabs.makeActive();
        // A new opener per case starts with empty records and its own answer on whether it can
        // open. opener_ is pointed at it before the old one is replaced.
        auto fresh = std::make_unique<RecordingUrlOpener>(c.openable);
        opener_ = fresh.get();
        setUrlOpener(std::move(fresh));

        SideBarMenuModel entry;
        entry.title = c.title;
        entry.path = c.path;
        QSignalSpy changed(holder.get(), &SideBarProvider::changed);
        // Both calls select the path and open the tab; the group variant leaves the browser out
        // even for a queue path.
        if (c.inGroup) holder->chooseGroupEntry(entry);
        else holder->chooseEntry(entry);

        EXPECT_EQ(holder->selectedPath(), c.path);
        EXPECT_GE(changed.count(), 1);
        ASSERT_EQ(tabs.tabs().size(), 1u) << c.title;
        EXPECT_EQ(tabs.tabs()[0].title, c.title);
        EXPECT_EQ(tabs.tabs()[0].path, c.path);
        EXPECT_EQ(!opener_->asked().isEmpty(), c.asked) << c.title << c.openable;
        if (c.browser) {
            ASSERT_EQ(opener_->opened().size(), 1) << c.title;
            EXPECT_EQ(opener_->opened()[0], QUrl(url(c.browser)));
        } else {
            EXPECT_TRUE(opener_->opened().isEmpty()) << c.title << c.openable;
        }
    }
}

} // namespace
