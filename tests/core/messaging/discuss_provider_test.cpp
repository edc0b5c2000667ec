// The messaging state against the stub relay: the partner, the channel and chat searches with
// their pages, the messages of the chosen channel, the attachments, the send, and the replies of
// a channel left.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>

#include "core/messaging/discuss_provider.h"
#include "core/messaging/msg_input_state.h"
#include "support/chatter_relay.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

// Runs the messaging state and its input box against a scripted ERP relay. Starting reads the
// partner of the stored user, then searches that partner's channels and chats page by page;
// choosing a channel searches its messages, and those name the attachments to fetch. A send posts
// the text and then searches for the id it got back. Since replies arrive later through the event
// loop, tests script the answer before the step that asks for it and wait before checking, and a
// late reply must not touch a channel chosen since.
Json discussIds(const std::vector<std::int64_t>& ids) {
    Json list = Json::array();
    for (auto id : ids) list.push_back(id);
    return list;
}

// Builds the search the provider is expected to send for one page. The 7 is the partner id that
// SetUp has the relay give for user 3, so the two must be changed together.
BaseOdooFilter discussChannelFilter(const std::string& type, int page) {
    BaseOdooFilter filter;
    filter.setFilterAnd("channel_type", "=", Json(type));
    filter.setFilterAnd("channel_partner_ids", "in", discussIds({7}));
    filter.page = page;
    return filter;
}

// Keeps the provider's own order, so comparing with a list also checks how the messages are
// sorted.
std::vector<std::string> discussMessageIds(const DiscussProvider& discuss) {
    std::vector<std::string> out;
    for (const auto& m : discuss.messages()) out.push_back(m.idText());
    return out;
}

MailChannel discussChannel(const char* json) { return MailChannel::fromJson(Json::parse(json)); }

class DiscussProviderTest : public test::ServerFixture {
protected:
    // The base SetUp has to run first, because the relay is built on the stub it provides. The
    // answers set here are defaults that a test may replace before its own request.
    void SetUp() override {
        ServerFixture::SetUp();
        relay = std::make_unique<test::ChatterRelay>(*stub);
        relay->answer("res.users", "read", R"([{"id":3,"partner_id":[7,"Bold"]}])");
        relay->records("mail.channel", R"([{"id":12,"name":"Ward 3","channel_type":"channel","message_ids":[5,4,3]}])");
        relay->records("mail.message", "[]");
        relay->records("ir.attachment", "[]");
    }

    // Returns a provider whose first replies are in. The settings with the stored user must exist
    // before this call, since starting looks the user up, and a test that needs other start
    // answers must script them earlier.
    std::unique_ptr<DiscussProvider> started() {
        auto discuss = std::make_unique<DiscussProvider>();
        QCoro::waitFor(discuss->start());
        EXPECT_TRUE(waitForReplies());
        return discuss;
    }

    // Held by pointer because it can be built only once SetUp has the stub.
    std::unique_ptr<test::ChatterRelay> relay;
    test::RecordingNotifier toasts;
};

TEST_F(DiscussProviderTest, ThePartnerOfTheStoredUserThenItsChannelsAndChatsPageByPage) {
    test::SettingsFileWithErpUser settings(3);
    // A length of 45 with pages of 20 needs three pages, 0 to 2, although each reply holds a
    // single record. Paging therefore has to follow the reported length and not the number of
    // records received.
    relay->answer("mail.channel", "web_search_read", R"({"records":[{"id":12,"name":"Ward 3"}],"length":45})");
    const auto discuss = started();
    EXPECT_EQ(discuss->currentPartnerId(), 7);
    EXPECT_EQ(discuss->account(), DiscussProvider::Account::linked);
    EXPECT_EQ(relay->bodiesOf("res.users").at(0).dump(),
              test::erpBody("res.users", "read", Json::parse(R"([[3],["partner_id"]])")).dump());
    std::vector<std::string> sent, expected;
    for (const auto& body : relay->bodiesOf("mail.channel")) sent.push_back(body.dump());
    for (const char* type : {"channel", "chat"})
        for (int page = 0; page < 3; ++page)
            expected.push_back(test::erpSearch("mail.channel", discussChannelFilter(type, page)).dump());
    // Both lists are sorted because only the set of requests matters: channels and chats, three
    // pages each, in whatever order they were sent.
    std::sort(sent.begin(), sent.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sent, expected);
    // The first page as asked: [conditions, [], 0, 20, false].
    EXPECT_EQ(discussChannelFilter("channel", 0).toJsonRpc().dump(),
              R"([[["channel_type","=","channel"],["channel_partner_ids","in",[7]]],[],0,20,false])");
    // One record from each of three pages. It is the same id 12 every time, so this also shows
    // that repeats are not merged.
    EXPECT_EQ(discuss->channels().size(), 3u);
    EXPECT_EQ(discuss->chats().size(), 3u);
}

// Two ways to have no partner: no stored user, so nothing is read at all, or a user whose
// partner_id comes back as false, after one read. Both end as notLinked, without a channel search.
TEST_F(DiscussProviderTest, WithoutALinkedAccountNothingIsSearched) {
    for (const bool storedUser : {false, true}) {
        // The stub outlives both rounds, and the request counts below are meant for one round
        // only.
        stub->clearRequests();
        std::optional<std::int64_t> user;
        if (storedUser) user = 3;
        test::SettingsFileWithErpUser settings(user);
        relay->answer("res.users", "read", R"([{"id":3,"partner_id":false}])");
        const auto discuss = started();
        EXPECT_EQ(discuss->account(), DiscussProvider::Account::notLinked) << storedUser;
        EXPECT_FALSE(discuss->currentPartnerId());
        EXPECT_TRUE(relay->bodiesOf("mail.channel").empty()) << storedUser;
        EXPECT_EQ(relay->bodiesOf("res.users").size(), storedUser ? 1u : 0u);
        MsgInputState input(discuss.get());
        input.setText("Hello");
        // The text is there, so it is the missing partner and channel that block the send.
        EXPECT_FALSE(input.canSend());
    }
}

TEST_F(DiscussProviderTest, AChosenChannelShowsItsMessagesLastFirstAndAsksForAllAttachments) {
    test::SettingsFileWithErpUser settings(3);
    const auto discuss = started();
    // The relay answers 5, 4, 3 and the provider holds 3, 4, 5. Attachment ids are collected from
    // the held order: message 3 gives 9 and 8, message 4 none, message 5 gives 9, hence the search
    // for 9, 8, 9.
    relay->records("mail.message", R"([{"id":5,"attachment_ids":[9]},{"id":4},{"id":3,"attachment_ids":[9,8]}])");
    relay->records("ir.attachment", R"([{"id":9,"datas":"aGk=","file_size":2,"image_width":0,"image_height":0},
                                        {"id":8,"file_size":0,"image_width":0,"image_height":0}])");
    discuss->setActiveChannelId(discussChannel(R"({"id":12,"message_ids":[5,4,3]})"));
    ASSERT_TRUE(discuss->activeChannel());
    // The channel is active at once, but its messages come with a reply that cannot be handled
    // before the event loop runs again.
    EXPECT_TRUE(discuss->messages().empty());
    // The attachments come last in the chain, so once both are held the messages are in as well.
    ASSERT_TRUE(test::waitFor([&] { return discuss->attachments().size() == 2; }, 5000));
    EXPECT_EQ(relay->bodiesOf("mail.message").at(0).dump(),
              test::erpSearch("mail.message", test::chatterIds({5, 4, 3})).dump());
    EXPECT_EQ(discussMessageIds(*discuss), (std::vector<std::string>{"3", "4", "5"}));
    // Message by message in list order, repeats kept.
    EXPECT_EQ(relay->bodiesOf("ir.attachment").at(0).dump(),
              test::erpSearch("ir.attachment", test::chatterIds({9, 8, 9})).dump());
    ASSERT_TRUE(discuss->attachment(9));
    EXPECT_EQ(discuss->attachment(9)->datas(), "aGk=");

    // A failed search keeps what was held, with the relay's toast.
    relay->answer("mail.message", "web_search_read", test::StubReply::json("arguments=['No access']", 500));
    (void)discuss->searchMessage({6});
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(discussMessageIds(*discuss), (std::vector<std::string>{"3", "4", "5"}));
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
}

TEST_F(DiscussProviderTest, SendingPostsAsThePartnerAndAppendsTheNewMessage) {
    test::SettingsFileWithErpUser settings(3);
    stub->on("POST", "/odoo/odoo/mail-message/", test::StubReply::json(R"({"id":40})"));
    const auto discuss = started();
    discuss->setActiveChannelId(discussChannel(R"({"id":12,"message_ids":[]})"));
    // The search made for the empty channel has to be answered before the next line changes the
    // reply, or it could bring in message 40 before anything was sent.
    EXPECT_TRUE(waitForReplies());
    relay->records("mail.message", R"([{"id":40,"body":"Hello"}])");
    MsgInputState input(discuss.get());
    input.setText("Hello");
    // A QCoro task runs at once up to its first suspension, so the sending flag is already set
    // before the task is waited for, and a second send is barred.
    const auto sending = input.sendMessage();
    EXPECT_TRUE(input.isSending());
    EXPECT_FALSE(input.canSend());
    // Typed while the post is under way. On success only the sent "Hello" and the line break after
    // it are taken off, which leaves "more".
    input.setText("Hello\nmore");
    QCoro::waitFor(sending);
    const auto posts = stub->requestsTo("POST", "/odoo/odoo/mail-message/");
    ASSERT_EQ(posts.size(), 1u);
    // The author is the partner 7, not the stored user 3, and res_id is the active channel.
    EXPECT_EQ(Json::parse(posts[0].body),
              Json::parse(R"({"author_id":7,"body":"Hello","message_type":"comment","res_id":12,
                              "email_add_signature":true,"model":"mail.channel"})"));
    // Only the sent text goes.
    EXPECT_EQ(input.text(), "more");
    ASSERT_TRUE(test::waitFor([&] { return discuss->messages().size() == 1; }, 5000));
    // Only the new id is searched and its message appended; the channel's list is not loaded
    // again.
    EXPECT_EQ(relay->bodiesOf("mail.message").back().dump(),
              test::erpSearch("mail.message", test::chatterIds({40})).dump());

    // Blanks alone are not posted; a failed send keeps the text.
    input.setText("  \n ");
    QCoro::waitFor(input.sendMessage());
    // Still the one post from before: text made of blanks and line breaks ends without a request.
    EXPECT_EQ(stub->requestsTo("POST", "/odoo/odoo/mail-message/").size(), 1u);
    stub->on("POST", "/odoo/odoo/mail-message/", test::StubReply::json(R"({"message":"down"})", 500));
    input.setText("Again");
    QCoro::waitFor(input.sendMessage());
    EXPECT_EQ(input.text(), "Again");
    // The flag must fall after a failure too, or the kept text could not be sent again.
    EXPECT_FALSE(input.isSending());
}

TEST_F(DiscussProviderTest, RepliesForAChannelLeftChangeNothing) {
    test::SettingsFileWithErpUser settings(3);
    const auto discuss = started();
    test::StubReply slow = test::StubReply::json(R"({"records":[{"id":5}],"length":1})");
    // Long enough for the channel to be changed while this reply is still on its way.
    slow.delay = std::chrono::milliseconds(400);
    relay->answer("mail.message", "web_search_read", slow);
    discuss->setActiveChannelId(discussChannel(R"({"id":12,"message_ids":[5]})"));
    // The first search must have reached the stub before the quick answer replaces the slow one,
    // otherwise both channels would get the quick one and nothing would arrive late.
    ASSERT_TRUE(test::waitFor([&] { return relay->bodiesOf("mail.message").size() == 1; }, 5000));
    relay->records("mail.message", R"([{"id":8}])");
    discuss->setActiveChannelId(discussChannel(R"({"id":13,"message_ids":[8]})"));
    EXPECT_TRUE(waitForReplies());
    ASSERT_TRUE(test::waitFor([&] { return discuss->messages().size() == 1; }, 5000));
    // Longer than the 400 ms delay, so the reply for channel 12 has had time to arrive and be
    // dropped before the check.
    QTest::qWait(600);
    EXPECT_EQ(discussMessageIds(*discuss), (std::vector<std::string>{"8"}));

    // A send whose reply comes after another channel was chosen appends nothing there.
    test::StubReply slowPost = test::StubReply::json(R"({"id":41})");
    slowPost.delay = std::chrono::milliseconds(400);
    stub->on("POST", "/odoo/odoo/mail-message/", slowPost);
    relay->records("mail.message", "[]");
    MsgInputState input(discuss.get());
    input.setText("Hello");
    const auto sending = input.sendMessage();
    // The post has to be out before the channel changes; this makes it a post for channel 13
    // answered while 14 is active.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", "/odoo/odoo/mail-message/").size() == 1; }, 5000));
    const std::size_t searches = relay->bodiesOf("mail.message").size();
    discuss->setActiveChannelId(discussChannel(R"({"id":14,"message_ids":[]})"));
    // Choosing channel 14 sends a search even with an empty id list. It is waited for here so that
    // one more search is expected, and a further one could only come from the send.
    ASSERT_TRUE(test::waitFor([&] { return relay->bodiesOf("mail.message").size() == searches + 1; }, 5000));
    // Were the finished send to look up its message after all, it would now find 41 and the list
    // would not stay empty.
    relay->records("mail.message", R"([{"id":41}])");
    QCoro::waitFor(sending);
    EXPECT_TRUE(waitForReplies());
    QTest::qWait(200);
    EXPECT_TRUE(discuss->messages().empty());
    EXPECT_EQ(relay->bodiesOf("mail.message").size(), searches + 1);
    // The sent text goes all the same.
    EXPECT_EQ(input.text(), "");
}

// The first toggle opens the name field; the second closes it and empties the name. The unchanged
// request count shows that closing creates no channel on the server.
TEST_F(DiscussProviderTest, TheToggleOnlyEmptiesTheName) {
    test::SettingsFileWithErpUser settings(3);
    const auto discuss = started();
    const std::size_t requests = stub->requestCount();
    discuss->toggleCreateChannelButton();
    EXPECT_TRUE(discuss->showCreateChannel());
    discuss->setChannelName("Night shift");
    discuss->toggleCreateChannelButton();
    EXPECT_FALSE(discuss->showCreateChannel());
    EXPECT_EQ(discuss->channelName(), "");
    EXPECT_EQ(stub->requestCount(), requests);
}

// Needs neither server nor provider: choosing and removing files works on the input state alone,
// so a null provider will do.
TEST(MsgInputStateTest, TooLargeFilesAreRefusedAllTogether) {
    test::RecordingNotifier toasts;
    MsgInputState input(nullptr);
    // The limit is 2 * 1024 * 1024 = 2097152 bytes, and the last file is one byte over. It refuses
    // the two small ones with it, with a single toast for the whole pick.
    const std::vector<PickedFile> picked{{"/a", "a.png", 10}, {"/b", "b.pdf", 20}, {"/c", "c.png", 2097153}};
    EXPECT_FALSE(input.chooseFile(picked));
    EXPECT_TRUE(input.files().empty());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    // Exactly 2 MiB passes; the same file twice is listed twice and removed once.
    const std::vector<PickedFile> fits{{"/a", "a.png", 2097152}, {"/a", "a.png", 2097152}};
    EXPECT_TRUE(input.chooseFile(fits));
    EXPECT_EQ(input.files().size(), 2u);
    // Removal goes by position, not by path, so the second entry of the same file stays.
    input.removeFile(0);
    EXPECT_EQ(input.files().size(), 1u);
    // An id sent as the text "12.0" is read as the number 12, and a reply without an id gives 0.
    EXPECT_EQ(MsgInputState::postedId(R"({"id":"12.0"})"), 12);
    EXPECT_EQ(MsgInputState::postedId(R"({})"), 0);
}

} // namespace
} // namespace his
