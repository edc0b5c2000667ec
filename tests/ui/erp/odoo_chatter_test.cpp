// The chatter panel over the stub relay: what it shows of its state, the follower menu and the
// follow control (disabled without an ERP partner), the loading layer, and message bodies that
// must load and run nothing.
#include <optional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include "core/app/url_opener.h"
#include "core/base/clock.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/safe_html_view.h"
#include "ui/erp/odoo_chatter.h"
#include "ui/erp/odoo_chatter_line.h"
#include "ui/theme/chatter_palette.h"
#include "ui/theme/theme.h"
#include "support/chatter_relay.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

// Mounts the chatter panel in a real window against a relay that plays the ERP, then checks its
// widgets and the calls it sends. The fixture registers default replies for messages, followers,
// tracking values and the user's partner, and a test replaces those it needs before mounting or
// clicking. Most tests mount through a helper that waits for loading to finish, while those about
// loading or deletion build the panel themselves. Requests are cleared just before an action, so
// the first recorded body is the one that action caused.
class OdooChatterTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The translator is a shared instance, so it is emptied before the two texts are installed
        // and again in TearDown, keeping texts from crossing between tests.
        Translator::instance().clear();
        Translator::instance().install("en", {{"Edit_subscription", "Edit subscription"},
                                              {"Remove_this_follower", "Remove this follower"}});
        Translator::instance().setLanguage("en");
        relay = std::make_unique<test::ChatterRelay>(*stub);
        relay->answer("res.users", "read", R"([{"id":7,"partner_id":[44,"Bold"]}])");
        // Ids 905 and 901 fall on one day with 904 between them, so grouping by day has to reorder
        // them. 904 has an empty body and 901 has false instead of an author.
        relay->records("mail.message", R"([
            {"id":905,"author_id":[3,"Saran"],"body":"<p>Paid in <b>cash</b></p>","create_date":"2024-03-05 02:00:00"},
            {"id":904,"author_id":[4,"Bold"],"body":"","create_date":"2024-03-06 01:00:00"},
            {"id":901,"author_id":false,"body":"<p>Created</p>","create_date":"2024-03-05 01:00:00"}])");
        relay->records("mail.tracking.value", "[]");
        relay->records("mail.followers", R"([{"id":301,"name":"Nurse","partner_id":[9,"Nurse"]}])");
        relay->answer("sale.order", "message_subscribe", "true");
        relay->answer("sale.order", "message_unsubscribe", "true");
        window_ = std::make_unique<QMainWindow>();
        window_->resize(900, 700);
        window_->show();
    }
    void TearDown() override {
        // The window goes first and takes its panel along; pending events then run while the
        // server and translator still exist.
        window_.reset();
        test::settle();
        Translator::instance().clear();
        ServerFixture::TearDown();
    }

    // The arguments are follower ids, message ids, the model and the record id. The record id, 41,
    // comes back in the subscribe and unsubscribe calls.
    OdooChatter* mount(std::vector<std::int64_t> messageIds = {905, 904, 901}) {
        auto* panel = new OdooChatter({301}, std::move(messageIds), "sale.order", 41, window_.get());
        window_->setCentralWidget(panel);
        // The end of loading does not mean that the other requests were answered, so the helper
        // also waits for outstanding replies before it lets events settle.
        EXPECT_TRUE(test::waitFor([&] { return !panel->state().isLoading(); }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return panel;
    }
    template <class T> static T* child(QWidget* panel, const char* name) {
        return panel->findChild<T*>(QString::fromLatin1(name));
    }
    static QStringList texts(QWidget* panel, const char* name) {
        QStringList out;
        for (auto* label : panel->findChildren<QLabel*>(QString::fromLatin1(name))) out << label->text();
        return out;
    }
    // The follower menu is expected to consist of widget actions; an action of another type would
    // appear here as a null entry.
    static QList<QWidgetAction*> rows(QWidget* panel) {
        QList<QWidgetAction*> out;
        for (auto* action : child<QToolButton>(panel, "chatterFollowers")->menu()->actions())
            out << qobject_cast<QWidgetAction*>(action);
        return out;
    }

    std::unique_ptr<test::ChatterRelay> relay;
    std::unique_ptr<QMainWindow> window_;
    test::RecordingNotifier toasts;
};

TEST_F(OdooChatterTest, ShowsTheDaysTheFollowersAndTheFollowControl) {
    // A stored ERP user, 7, is what lets the panel look up partner 44 through the "res.users"
    // reply.
    test::SettingsFileWithErpUser settings(7);
    // The clock stands at 03:00 UTC on 6 March. Messages 905 and 901 are then 25 and 26 hours old,
    // both shown as 1 day, and 904 is 2 hours old.
    ScopedClock clock(DateTime::utc(2024, 3, 6, 3, 0));
    auto* panel = mount();
    EXPECT_EQ(child<QWidget>(panel, "chatterLoading"), nullptr);
    // The days in the order they first occur, centred between two rules.
    EXPECT_EQ(texts(panel, "chatterDayKey"), (QStringList{"2024-03-05", "2024-03-06"}));
    EXPECT_TRUE(child<QLabel>(panel, "chatterDayKey")->alignment().testFlag(Qt::AlignHCenter));
    // The order is by day group, not by id list: 905 and 901 under 5 March, then 904. The missing
    // author gives an empty label, not a missing one.
    EXPECT_EQ(texts(panel, "chatterAuthor"), (QStringList{"Saran", "", "Bold"}));
    // The ERP's universal time shown in local time (here UTC+8), as time ago.
    EXPECT_EQ(texts(panel, "chatterTime"), (QStringList{"- 1 days ago", "- 1 days ago", "- 2 hours ago"}));
    // 02:00 UTC plus eight hours is 10:00 on the same day.
    EXPECT_EQ(child<QLabel>(panel, "chatterTime")->toolTip(), "2024-03-05 10:00:00.000");
    // The empty body shows no view.
    const auto bodies = panel->findChildren<SafeHtmlView*>(QStringLiteral("chatterBody"));
    // Three messages but two views, and the markup of the first is rendered away.
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0]->toPlainText(), "Paid in cash");

    auto* followers = child<QToolButton>(panel, "chatterFollowers");
    EXPECT_EQ(followers->text(), "1");
    const auto entries = rows(panel);
    ASSERT_EQ(entries.size(), 1);
    // The action carries the follower record's id, 301, which is a different number from the
    // partner id, 9.
    EXPECT_EQ(entries[0]->data().toLongLong(), 301);
    auto* entry = entries[0]->defaultWidget();
    EXPECT_EQ(child<QLabel>(entry, "chatterFollowerName")->text(), "Nurse");
    EXPECT_EQ(child<AppIconButton>(entry, "chatterFollowerEdit")->toolTip(), "Edit subscription");
    EXPECT_EQ(child<AppIconButton>(entry, "chatterFollowerRemove")->toolTip(), "Remove this follower");

    auto* follow = child<AppTextButton>(panel, "chatterFollow");
    EXPECT_EQ(follow->text(), "Follow");
    EXPECT_FALSE(child<AppGlyph>(panel, "chatterFollowCheck")->isVisible());
    // The partner lookup must have finished before the click, because following needs partner 44.
    ASSERT_TRUE(test::waitFor([&] { return panel->state().partnerId() == 44; }, 5000));

    // The new follower list is put in place before the click, so the read that follows the
    // subscription finds two followers.
    relay->records("mail.followers",
                   R"([{"id":301,"name":"Nurse","partner_id":[9,"Nurse"]},{"id":302,"name":"Bold","partner_id":[44,"Bold"]}])");
    stub->clearRequests();
    QTest::mouseClick(follow, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return follow->text() == "Following"; }, 5000));
    // After the clear, the first recorded call is the subscription itself; the reload of followers
    // comes later.
    EXPECT_EQ(relay->bodies().at(0).value("method", ""), "message_subscribe");
    EXPECT_TRUE(child<AppGlyph>(panel, "chatterFollowCheck")->isVisible());
    EXPECT_EQ(followers->text(), "2");

    // "Following" unfollows the user's partner.
    relay->records("mail.followers", R"([{"id":301,"name":"Nurse","partner_id":[9,"Nurse"]}])");
    stub->clearRequests();
    QTest::mouseClick(follow, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return follow->text() == "Follow"; }, 5000));
    // The arguments are record 41 and partner 44. The follower record's id, 302, plays no part in
    // unfollowing.
    EXPECT_EQ(relay->bodies().at(0).dump(),
              test::erpBody("sale.order", "message_unsubscribe", Json::parse("[[41],[44]]")).dump());
}

TEST_F(OdooChatterTest, ARowsDeleteUnfollowsItsPartnerAndTheLastOneGoes) {
    auto* panel = mount();
    // The relay does not work out the removal itself, so the emptied list has to be scripted ahead
    // of the click.
    relay->records("mail.followers", "[]");
    stub->clearRequests();
    child<AppIconButton>(rows(panel).at(0)->defaultWidget(), "chatterFollowerRemove")->click();
    ASSERT_TRUE(test::waitFor([&] { return child<QToolButton>(panel, "chatterFollowers")->text() == "0"; }, 5000));
    // Partner 9 is sent, taken from the row's "partner_id", not the follower id 301.
    EXPECT_EQ(relay->bodies().at(0).dump(),
              test::erpBody("sale.order", "message_unsubscribe", Json::parse("[[41],[9]]")).dump());
    EXPECT_TRUE(rows(panel).isEmpty());

    // No stored ERP user: "Follow" sends nothing.
    ASSERT_TRUE(waitForReplies());
    stub->clearRequests();
    QTest::mouseClick(child<AppTextButton>(panel, "chatterFollow"), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(waitForReplies());
    EXPECT_TRUE(relay->bodies().empty());
}

// "Follow" is offered only with the user's ERP partner: without one it is disabled and says why,
// and a press sends nothing.
TEST_F(OdooChatterTest, FollowIsDisabledWithoutAnErpPartner) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> user;
        const char* read;
        bool linked;
    } cases[] = {
        {"a linked user", 7, R"([{"id":7,"partner_id":[44,"Bold"]}])", true},
        {"no stored ERP user", std::nullopt, "[]", false},
        {"a user the ERP does not know", 7, "[]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings object lives for one pass of the loop, so each case starts with its own
        // stored user, or none.
        test::SettingsFileWithErpUser settings(c.user);
        relay->answer("res.users", "read", c.read);
        auto* panel = mount();
        // A lookup is expected only when a user is stored; waiting for one in the second case
        // would just run into the timeout.
        if (c.user) {
            ASSERT_TRUE(test::waitFor([&] { return !relay->bodiesOf("res.users").empty(); }, 5000));
        }
        ASSERT_TRUE(waitForReplies());
        test::settle();
        auto* follow = child<AppTextButton>(panel, "chatterFollow");
        EXPECT_EQ(follow->isEnabled(), c.linked);
        // The tooltip is empty for a linked user, so the explanation is tied to the disabled
        // state.
        EXPECT_EQ(follow->toolTip(), c.linked ? QString() : translate("ERP_account_not_linked"));
        if (!c.linked) {
            stub->clearRequests();
            QTest::mouseClick(follow, Qt::LeftButton);
            test::settle();
            EXPECT_TRUE(waitForReplies());
            EXPECT_TRUE(relay->bodiesOf("sale.order").empty());
        }
        // Without this clear, the lookup recorded in the first case would satisfy the wait in the
        // third before its own request was sent.
        stub->clearRequests();
    }
}

TEST_F(OdooChatterTest, TheLoadingLayerStaysUntilTheMessagesAreReadEvenWhenTheyFail) {
    // A failing reply, held back 100 ms so that the layer can be seen first. The toast later shows
    // just "Denied", the part between the brackets after "arguments=".
    auto reply = test::StubReply::json(R"({"message":"x arguments=[Denied] y"})", 500);
    reply.delay = std::chrono::milliseconds(100);
    relay->answer("mail.message", "web_search_read", reply);
    // The mount helper is not used here because it returns only after loading, when the layer is
    // already gone.
    auto* panel = new OdooChatter({}, {905}, "sale.order", 41, window_.get());
    window_->setCentralWidget(panel);
    auto* layer = child<QWidget>(panel, "chatterLoading");
    ASSERT_NE(layer, nullptr);
    // The layer is looked up afresh on every poll: it is removed from the panel, so the pointer
    // taken above must not be used again.
    ASSERT_TRUE(test::waitFor([&] { return child<QWidget>(panel, "chatterLoading") == nullptr; }, 5000));
    EXPECT_TRUE(texts(panel, "chatterDayKey").isEmpty());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, "Denied");
}

TEST_F(OdooChatterTest, AReplyAfterThePanelWasDeletedChangesNothing) {
    auto reply = test::StubReply::json(R"({"records":[{"id":1,"body":"late"}],"length":1})");
    reply.delay = std::chrono::milliseconds(150);
    // The 150 ms delay keeps the message reply outstanding while the panel is deleted.
    relay->answer("mail.message", "web_search_read", reply);
    QPointer<OdooChatter> panel = new OdooChatter({}, {1}, "sale.order", 41, window_.get());
    // Waiting for two requests makes sure that the panel has really asked before it goes; deleting
    // it earlier would leave no late reply to test.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestCount() >= 2; }, 5000));
    delete panel.data();
    // The late reply has to arrive and its events have to run before the checks mean anything.
    EXPECT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(toasts.entries.empty());
    EXPECT_TRUE(err.empty());
}

TEST_F(OdooChatterTest, ABodyLoadsNothingRunsNothingAndOpensOnlyWebLinksOnClick) {
    // The image points at the stub itself, so an attempt to load it would show up as a recorded
    // request.
    const std::string image = stub->baseUrl().toStdString() + "/remote.png";
    Json records = Json::array();
    Json message = Json::object();
    message["id"] = 1;
    message["create_date"] = "2024-03-05 02:00:00";
    // The body mixes a web link, a remote image, a script that would set a title and an image from
    // the local disk. The checks below cover the remote request, the script's text and the window
    // title.
    message["body"] = "<p>See <a href=\"https://erp.example/doc\">it</a></p><img src=\"" + image +
                      "\"><script>document.title = 'ran';</script><img src=\"file:///etc/hostname\">";
    records.push_back(message);
    relay->records("mail.message", records.dump());
    auto recorder = std::make_unique<RecordingUrlOpener>();
    // The raw pointer is taken before ownership moves into the installed opener, and it is read
    // only while that opener is still installed.
    auto* opener = recorder.get();
    setUrlOpener(std::move(recorder));
    auto* panel = mount({1});
    auto* body = child<SafeHtmlView>(panel, "chatterBody");
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(stub->requestsTo("GET", "/remote.png").empty());
    EXPECT_FALSE(body->toPlainText().contains("document.title"));
    EXPECT_EQ(window_->windowTitle(), QString());
    EXPECT_FALSE(body->textInteractionFlags().testFlag(Qt::LinksAccessibleByKeyboard));

    // The signal is emitted directly, so the rule for links is tested without finding text
    // positions to click. Of the three schemes, only the https link reaches the opener.
    for (const char* link : {"https://erp.example/doc", "file:///etc/hostname", "javascript:alert(1)"})
        emit body->anchorClicked(QUrl(QString::fromLatin1(link)));
    EXPECT_EQ(opener->opened(), (QList<QUrl>{QUrl("https://erp.example/doc")}));
    setUrlOpener(nullptr);
}

TEST_F(OdooChatterTest, AMessageShowsItsFieldChangesInThePanelsOrderAndABubbleOnlyForABody) {
    ScopedClock clock(DateTime::utc(2024, 3, 5, 4, 0));
    // The first message names its changes as 12, 11 while the reply below lists 11, 12; the
    // different orders show which one the panel follows. The second message has false for a body.
    relay->records("mail.message", R"([
        {"id":905,"author_id":[3,"Saran"],"body":"<p>Paid</p>","create_date":"2024-03-05 02:00:00","tracking_value_ids":[12,11]},
        {"id":904,"author_id":[4,"Bold"],"body":false,"create_date":"2024-03-05 01:00:00","tracking_value_ids":[]}])");
    relay->records("mail.tracking.value", R"([
        {"id":11,"field_desc":"Status","field_type":"char","old_value_char":"Pending","new_value_char":"Done"},
        {"id":12,"field_desc":"Total","field_type":"monetary","old_value_monetary":12500,"new_value_monetary":15000}])");
    auto* panel = mount({905, 904});
    // The changes are a separate read from the messages, so the test waits until their lines
    // exist.
    ASSERT_TRUE(test::waitFor([&] { return !panel->findChildren<TrackingLine*>().isEmpty(); }, 5000));
    const auto lines = panel->findChildren<OdooChatterLine*>();
    ASSERT_EQ(lines.size(), 2);
    // Two changes in the order the panel holds them, between the header and the body.
    const auto tracked = lines[0]->trackingLines();
    // Status, id 11, comes first: the order of the tracking reply wins over the message's own id
    // list.
    ASSERT_EQ(tracked.size(), 2);
    EXPECT_EQ(tracked[0]->oldValueLabel()->text(), "Pending");
    EXPECT_EQ(tracked[0]->newValueLabel()->text(), "Done");
    EXPECT_EQ(tracked[0]->fieldLabel()->text(), "  (Status)");
    EXPECT_TRUE(tracked[0]->newValueLabel()->styleSheet().contains(theme::css(QColor::fromRgba(theme::chatter::newValue))));
    // A monetary change is read from the monetary fields and formatted with thousands separators
    // and the currency sign, so 12500 becomes 12,500₮.
    EXPECT_EQ(tracked[1]->oldValueLabel()->text(), QString::fromUtf8("12,500₮"));
    EXPECT_EQ(tracked[1]->newValueLabel()->text(), QString::fromUtf8("15,000₮"));
    ASSERT_NE(lines[0]->bubble(), nullptr);
    // The bubble starts below the bottom of the last change, which puts the body after both of
    // them.
    EXPECT_GT(lines[0]->bubble()->geometry().top(), tracked[1]->geometry().bottom());
    // An empty body: the header and no bubble.
    EXPECT_EQ(lines[1]->bubble(), nullptr);
    EXPECT_TRUE(lines[1]->trackingLines().isEmpty());
    const auto times = texts(panel, "chatterTime");
    // At 04:00 UTC the messages from 02:00 and 01:00 are 2 and 3 hours old.
    EXPECT_EQ(times, (QStringList{"- 2 hours ago", "- 3 hours ago"}));
    EXPECT_EQ(lines[0]->findChild<QLabel*>(QStringLiteral("chatterTime"))->toolTip(), "2024-03-05 10:00:00.000");
}

} // namespace
} // namespace his
