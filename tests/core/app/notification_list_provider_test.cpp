// The header's notification holder against the stub: what it searches, and which replies may
// still change it.
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include "core/app/app_provider.h"
#include "core/app/notification_list_provider.h"
#include "core/store/shared_pref.h"
#include "support/delayed_replies.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

constexpr const char* kNotificationSearch = "/notification/notification/search";

class NotificationListProviderTest : public test::ServerFixture {
protected:
    // The logged-in user and the practitioner reply are set before AppProvider is built, so both
    // are there from its first use. The id p-17 is the one the search filter must carry later.
    void SetUp() override {
        ServerFixture::SetUp();
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        stub->on("GET", "/main/practitioner/p-17/full", test::StubReply::json(R"({"id":"p-17"})"));
        app = std::make_unique<AppProvider>();
    }
    // The application state goes before the base fixture is taken down, so it never outlives what
    // that fixture set up.
    void TearDown() override {
        app.reset();
        ServerFixture::TearDown();
    }
    // Flattens the held list for comparison in order; a notification without a title counts as an
    // empty text.
    static std::vector<std::string> titles(const NotificationListProvider& holder) {
        std::vector<std::string> out;
        for (const auto& item : holder.notifications()) out.push_back(item.title.value_or(""));
        return out;
    }
    std::unique_ptr<AppProvider> app;
};

TEST_F(NotificationListProviderTest, SearchesThePractitionersSentNotificationsAndKeepsThemOnFailure) {
    stub->on("POST", kNotificationSearch,
             test::StubReply::json(R"({"data":[{"id":"n-1","title":"A"},{"id":"n-2","title":"B"}],"totalCount":2})"));
    NotificationListProvider holder(app.get());
    QSignalSpy changed(&holder, &NotificationListProvider::changed);
    // The task is kept instead of awaited at once, so that the loading state can be seen before
    // the reply is handled.
    auto search = holder.search();
    EXPECT_TRUE(holder.isLoading());
    QCoro::waitFor(std::move(search));
    EXPECT_FALSE(holder.isLoading());
    EXPECT_EQ(titles(holder), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(changed.count(), 2);  // loading, then loaded
    const auto sent = stub->requestsTo("POST", kNotificationSearch);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body)["filter"][0][0]["value"], "p-17");

    // The same holder now gets a 500: the two earlier items must stay and loading must still end.
    stub->on("POST", kNotificationSearch, test::StubReply::json(R"({"message":"down"})", 500));
    QCoro::waitFor(holder.search());
    EXPECT_EQ(titles(holder), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(holder.isLoading());

    // Without the application state there is no practitioner and nothing is sent.
    stub->clearRequests();
    NotificationListProvider alone(nullptr);
    QCoro::waitFor(alone.search());
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_TRUE(alone.notifications().empty());
    EXPECT_FALSE(alone.isLoading());
}

TEST_F(NotificationListProviderTest, AnOlderReplyOvertakenByANewerOneChangesNothing) {
    // The stub's reply handler counts the requests while the test polls the number, hence a shared
    // and atomic counter.
    const auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kNotificationSearch,
             test::slowFirstReply(R"({"data":[{"title":"Old"}]})", R"({"data":[{"title":"New"}]})", calls));
    NotificationListProvider holder(app.get());
    auto older = holder.search();
    // The second search may start only once the stub has the first, or the slow reply could go to
    // the newer search and the order under test would be lost.
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }, 5000));
    QCoro::waitFor(holder.search());
    ASSERT_EQ(titles(holder), (std::vector<std::string>{"New"}));
    // The spy starts after the newer reply was applied, so a count of 0 speaks for the older reply
    // alone: it changes neither the list nor the loading state.
    QSignalSpy changed(&holder, &NotificationListProvider::changed);
    QCoro::waitFor(std::move(older));
    EXPECT_EQ(titles(holder), (std::vector<std::string>{"New"}));
    EXPECT_FALSE(holder.isLoading());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(NotificationListProviderTest, ALateReplyToAClosedHolderChangesNothing) {
    const auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kNotificationSearch,
             test::slowFirstReply(R"({"data":[{"title":"Late"}]})", R"({"data":[]})", calls, std::chrono::milliseconds(150)));
    auto holder = std::make_unique<NotificationListProvider>(app.get());
    QSignalSpy changed(holder.get(), &NotificationListProvider::changed);
    auto search = holder->search();
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }, 5000));
    // Starting the search may already have signalled, so the later count is compared with this one
    // and not with zero.
    const int before = changed.count();
    // The holder dies while its request is still running. The task lives on and is awaited below,
    // so it must finish without touching the holder.
    holder.reset();
    QCoro::waitFor(std::move(search));  // the reply arrived and was dropped
    EXPECT_EQ(changed.count(), before);
    EXPECT_TRUE(err.empty());
}

TEST_F(NotificationListProviderTest, MarkReadSendsOnlyForAnUnreadNotificationWithAnId) {
    stub->on("PUT", "/notification/notification/n-1/read", test::StubReply::json("{}"));
    NotificationListProvider holder(app.get());
    NotificationItem unread;
    unread.id = "n-1";
    NotificationItem read = unread;
    read.readAt = DateTime::local(2024, 5, 1, 9, 0);
    NotificationItem nameless;
    nameless.id = "";
    // Four calls give two requests: the read and the empty-id items are skipped, while the unread
    // one is sent both times, as markRead leaves the caller's item unread.
    for (const NotificationItem* item : {&unread, &read, &nameless, &unread}) holder.markRead(*item);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("PUT", "/notification/notification/n-1/read").size(), 2u);
    // The total equals the count for n-1, so the skipped items sent nothing to another path
    // either.
    EXPECT_EQ(stub->requestCount(), 2u);
}

} // namespace
} // namespace his
