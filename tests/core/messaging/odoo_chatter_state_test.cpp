// The chatter's state against the stub relay: what it asks for, how it files the messages, the
// follow calls, and which replies may still change it.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

#include "core/messaging/odoo_chatter_state.h"
#include "support/chatter_relay.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

// Drives OdooChatterState against a relay that answers by ERP model and method, and compares both
// the bodies sent and the state kept. start() searches the messages and the followers, reads the
// stored user's partner if there is a user, and then searches the field changes the messages name.
// Following and unfollowing need a partner, and each call is followed by a new search of the
// followers. A test that wants other replies or a stored user must set them before started(),
// because the state sends its searches from there.
class OdooChatterStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        relay = std::make_unique<test::ChatterRelay>(*stub);
        // These defaults let each test override only the reply it is about. The user read links
        // user 7 to partner 44, the number the follow tests look for.
        relay->answer("res.users", "read", R"([{"id":7,"partner_id":[44,"Bold"]}])");
        relay->records("mail.message", "[]");
        relay->records("mail.tracking.value", "[]");
        relay->records("mail.followers", "[]");
        relay->answer("sale.order", "message_subscribe", "true");
        relay->answer("sale.order", "message_unsubscribe", "true");
    }

    // A started state once every start search has been answered.
    std::unique_ptr<OdooChatterState> started(std::vector<std::int64_t> messageIds = {905, 901}) {
        // The arguments are follower ids, message ids, the model and the record's id. The
        // followers search is expected with just the model and 41, so the 301 does not show up in
        // it.
        auto state = std::make_unique<OdooChatterState>(std::vector<std::int64_t>{301}, std::move(messageIds),
                                                        "sale.order", 41);
        state->start();
        EXPECT_TRUE(test::waitFor([&] { return !state->isLoading(); }, 5000));
        // Loading can end while other replies are still on their way, such as the partner's or the
        // followers', so these are waited for as well.
        EXPECT_TRUE(waitForReplies());
        return state;
    }
    static std::vector<std::string> dayKeys(const OdooChatterState& state) {
        std::vector<std::string> keys;
        for (const auto& day : state.messagesByDay()) keys.push_back(day.key);
        return keys;
    }
    // Messages without a body come out as empty strings, which keeps the positions in line with
    // the day's list.
    static std::vector<std::string> bodiesOfDay(const OdooChatterState::Day& day) {
        std::vector<std::string> out;
        for (const auto& m : day.messages) out.push_back(m.body().value_or(""));
        return out;
    }

    std::unique_ptr<test::ChatterRelay> relay;
    test::RecordingNotifier toasts;
};

TEST_F(OdooChatterStateTest, TheThreeFirstRequests) {
    // Stores ERP user 7 and has to exist before the state starts, since the user decides whether a
    // partner is read at all.
    test::SettingsFileWithErpUser settings(7);
    const auto state = started();
    std::vector<std::string> sent;
    for (const auto& body : relay->bodies()) sent.push_back(body.dump());
    // The requests have no agreed order among themselves, so both sides are sorted as text before
    // they are compared.
    std::sort(sent.begin(), sent.end());
    std::vector<std::string> expected{
        test::erpBody("res.users", "read", Json::parse(R"([[7],["partner_id"]])")).dump(),
        test::erpSearch("mail.message", test::chatterIds({905, 901}), true).dump(),
        test::erpSearch("mail.followers", test::chatterFollowers("sale.order", 41)).dump()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(state->userId(), 7);
    EXPECT_EQ(state->partnerId(), 44);
}

TEST_F(OdooChatterStateTest, NoMessagesSearchesAnEmptyListAndNoFieldChanges) {
    // With no message ids the search is still sent, with an empty id list, and its empty answer is
    // what ends the loading.
    const auto state = started({});
    EXPECT_EQ(relay->bodiesOf("mail.message").at(0).dump(),
              test::erpSearch("mail.message", test::chatterIds({}), true).dump());
    EXPECT_TRUE(relay->bodiesOf("mail.tracking.value").empty());
    EXPECT_TRUE(state->messagesByDay().empty());
    EXPECT_FALSE(state->isLoading());
    // No stored ERP user: no partner is asked for.
    EXPECT_TRUE(relay->bodiesOf("res.users").empty());
    EXPECT_EQ(state->partnerId(), std::nullopt);
}

TEST_F(OdooChatterStateTest, MessagesAreFiledByTheDayTheirLineShows) {
    // The records are deliberately out of time order: "d" is the earliest but comes fourth. The
    // first has an empty list of field changes, the others have none, and the last has no date.
    relay->records("mail.message", R"([
        {"id":1,"body":"a","create_date":"2024-03-05 02:00:00","tracking_value_ids":[]},
        {"id":2,"body":"b","create_date":"2024-03-06 01:00:00"},
        {"id":3,"body":"c","create_date":"2024-03-05 09:00:00"},
        {"id":4,"body":"d","create_date":"2024-03-04 17:30:00"},
        {"id":5,"body":"e","create_date":false}])");
    const auto state = started();
    // Shifted by 8 hours: 17:30 on the 4th is shown as 01:30 on the 5th, under the 5th.
    EXPECT_EQ(dayKeys(*state), (std::vector<std::string>{"2024-03-05", "2024-03-06", ""}));
    // Within a day the reply's order is kept too, so "d", shown at 01:30, stays behind "a" and
    // "c", shown at 10:00 and 17:00.
    EXPECT_EQ(bodiesOfDay(state->messagesByDay()[0]), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(bodiesOfDay(state->messagesByDay()[2]), (std::vector<std::string>{"e"}));
    EXPECT_EQ(state->messagesByDay()[0].messages[2].shownTime(), DateTime::local(2024, 3, 5, 1, 30));
    // Neither an empty list of field changes nor a missing one causes a search for them.
    EXPECT_TRUE(relay->bodiesOf("mail.tracking.value").empty());
}

TEST_F(OdooChatterStateTest, TheFieldChangesOfTheMessagesAreSearchedAfterThem) {
    relay->records("mail.message", R"([
        {"id":1,"create_date":"2024-03-05 02:00:00","tracking_value_ids":[12,11]},
        {"id":2,"create_date":"2024-03-05 03:00:00","tracking_value_ids":[13]},
        {"id":3,"create_date":"2024-03-05 04:00:00"}])");
    relay->records("mail.tracking.value", R"([{"id":11},{"id":12},{"id":13}])");
    const auto state = started();
    // The field changes are asked for only after the messages have arrived, so the end of loading
    // does not promise that they are here yet.
    ASSERT_TRUE(test::waitFor([&] { return state->trackings().size() == 3; }, 5000));
    // One search covers all messages. The ids go out message by message, each in its own order: 12
    // and 11 from the first, then 13 from the second.
    EXPECT_EQ(relay->bodiesOf("mail.tracking.value").at(0).dump(),
              test::erpSearch("mail.tracking.value", test::chatterIds({12, 11, 13}), true).dump());
    const auto& messages = state->messagesByDay().at(0).messages;
    const auto ids = [&](const MailMessage& m) {
        std::vector<std::string> out;
        for (const auto& t : state->trackingsOf(m)) out.push_back(t.id());
        return out;
    };
    // The first message names 12 before 11, but its changes come out as 11, 12, the order in which
    // the search reply holds them.
    EXPECT_EQ(ids(messages[0]), (std::vector<std::string>{"11", "12"}));
    EXPECT_EQ(ids(messages[1]), (std::vector<std::string>{"13"}));
    EXPECT_TRUE(ids(messages[2]).empty());
}

TEST_F(OdooChatterStateTest, FollowSubscribesThenReadsTheFollowersAgain) {
    test::SettingsFileWithErpUser settings(7);
    // The only follower is partner 9, while the stored user's partner is 44, so the state starts
    // as not following.
    relay->records("mail.followers", R"([{"id":301,"name":"Nurse","partner_id":[9,"Nurse"]}])");
    const auto state = started();
    EXPECT_FALSE(state->isFollow());
    // The second list must be in place before follow(), because the state learns that it follows
    // from the new search and not from the subscribe reply.
    relay->records("mail.followers",
                   R"([{"id":301,"name":"Nurse","partner_id":[9,"Nurse"]},{"id":302,"name":"Bold","partner_id":[44,"Bold"]}])");
    // Drops the requests of the start, so the two bodies counted below belong to follow() alone.
    stub->clearRequests();
    QCoro::waitFor(state->follow());
    const auto sent = relay->bodies();
    ASSERT_EQ(sent.size(), 2u);
    // The record goes in the positional arguments as [[41]] and the partner as the keyword
    // argument partner_ids.
    EXPECT_EQ(sent[0].dump(), test::erpBody("sale.order", "message_subscribe", Json::parse("[[41]]"), false,
                                            Json::parse(R"({"partner_ids":[44]})"))
                                  .dump());
    EXPECT_EQ(sent[1].dump(), test::erpSearch("mail.followers", test::chatterFollowers("sale.order", 41)).dump());
    EXPECT_TRUE(state->isFollow());
    EXPECT_EQ(state->followers().size(), 2u);
    EXPECT_TRUE(printed("Followed"));
}

TEST_F(OdooChatterStateTest, RemovingTheLastFollowerEmptiesTheList) {
    relay->records("mail.followers", R"([{"id":301,"name":"Nurse","partner_id":[9,"Nurse"]}])");
    const auto state = started();
    ASSERT_EQ(state->followers().size(), 1u);
    relay->records("mail.followers", "[]");
    stub->clearRequests();
    // Any follower can be removed, not just the user: the partner passed is the follower's own,
    // here 9.
    QCoro::waitFor(state->unFollow(state->followers()[0].partner()));
    const auto sent = relay->bodies();
    ASSERT_EQ(sent.size(), 2u);
    // Unlike the subscribe call, this one passes the partner by position, after the record:
    // [[41],[9]].
    EXPECT_EQ(sent[0].dump(), test::erpBody("sale.order", "message_unsubscribe", Json::parse("[[41],[9]]")).dump());
    // An empty answer to this search clears the list. It counts as a valid result, unlike a failed
    // search, which keeps the old followers.
    EXPECT_TRUE(state->followers().empty());
}

TEST_F(OdooChatterStateTest, WithoutAPartnerNothingIsSent) {
    relay->records("mail.followers", R"([{"id":301,"name":"Nobody","partner_id":false}])");
    const auto state = started();  // no stored ERP user
    stub->clearRequests();
    QCoro::waitFor(state->follow());
    // An absent partner is a permitted argument and makes the call return without a request; the
    // same holds below for a follower whose partner_id is false.
    QCoro::waitFor(state->unFollow(state->partnerId()));
    ASSERT_EQ(state->followers().size(), 1u);
    EXPECT_EQ(state->followers()[0].partner(), std::nullopt);
    QCoro::waitFor(state->unFollow(state->followers()[0].partner()));
    EXPECT_TRUE(relay->bodies().empty());
}

// A stored ERP user whom the ERP links to no partner, or whose read fails, has no partner:
// following sends nothing (never "partner_ids": [0]).
TEST_F(OdooChatterStateTest, AUserTheErpLinksToNoPartnerFollowsNothing) {
    test::SettingsFileWithErpUser settings(7);
    // An empty list is a successful read that finds no user, and the 500 is a failed one. Both
    // must end with no partner.
    const std::pair<const char*, test::StubReply> cases[] = {
        {"no such user", test::StubReply::json("[]")},
        {"the read fails", test::StubReply::json(R"({"message":"x arguments=[Denied] y"})", 500)},
    };
    for (const auto& [what, reply] : cases) {
        SCOPED_TRACE(what);
        relay->answer("res.users", "read", reply);
        const auto state = started();
        // Makes sure that the partner was really asked for; otherwise its absence would prove
        // nothing about the reply.
        ASSERT_TRUE(test::waitFor([&] { return !relay->bodiesOf("res.users").empty(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(state->partnerId(), std::nullopt);
        stub->clearRequests();
        QCoro::waitFor(state->follow());
        EXPECT_TRUE(waitForReplies());
        EXPECT_TRUE(relay->bodiesOf("sale.order").empty());
        // The next round waits for a res.users body, so none may be left over from this one.
        stub->clearRequests();
    }
}

TEST_F(OdooChatterStateTest, AFailedOrUndecodableSearchShowsTheErrorAndKeepsWhatIsShown) {
    relay->records("mail.followers", R"([{"id":301,"name":"Nurse","partner_id":[9,"Nurse"]}])");
    relay->answer("mail.message", "web_search_read", test::StubReply::json(R"({"message":"x arguments=[Denied] y"})", 500));
    const auto state = started();
    EXPECT_FALSE(state->isLoading());
    EXPECT_TRUE(state->messagesByDay().empty());
    // Of the searches at the start just the message search fails, which gives one toast; the
    // follower list still loads and is used below.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, "Denied");

    // A follower that does not decode: the error toast, and the list stays.
    relay->records("mail.followers", R"([{"id":302,"name":5}])");
    QCoro::waitFor(state->searchMailFollowers());
    EXPECT_EQ(state->followers().size(), 1u);
    EXPECT_EQ(toasts.entries.size(), 2u);

    relay->records("mail.followers", "[]");
    // Here the body is an object instead of text. The message search then fails while decoding,
    // and loading must end all the same.
    relay->records("mail.message", R"([{"id":1,"body":{"html":"x"}}])");
    const auto second = started();
    EXPECT_FALSE(second->isLoading());
    EXPECT_TRUE(second->messagesByDay().empty());
    EXPECT_EQ(toasts.entries.size(), 3u);
}

TEST_F(OdooChatterStateTest, AReplyToAClosedStateChangesNothing) {
    test::SettingsFileWithErpUser settings(7);
    // The delay keeps each reply back long enough for the state to be destroyed first.
    auto slow = [](const char* json) {
        auto reply = test::StubReply::json(json);
        reply.delay = std::chrono::milliseconds(150);
        return reply;
    };
    relay->answer("res.users", "read", slow(R"([{"id":7,"partner_id":[44,"Bold"]}])"));
    relay->answer("mail.message", "web_search_read", slow(R"({"records":[{"id":1}],"length":1})"));
    relay->answer("mail.followers", "web_search_read", slow(R"({"records":[{"id":1}],"length":1})"));
    auto state = std::make_unique<OdooChatterState>(std::vector<std::int64_t>{}, std::vector<std::int64_t>{1},
                                                    "sale.order", 41);
    QSignalSpy changed(state.get(), &OdooChatterState::changed);
    state->start();
    // All three requests must have reached the stub before the state goes; if not, there might be
    // no late reply to test.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestCount() == 3; }, 5000));
    state.reset();
    EXPECT_TRUE(waitForReplies());
    // The spy was attached before start(), so zero also shows that starting emits nothing by
    // itself.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(toasts.entries.empty());
}

} // namespace
} // namespace his
