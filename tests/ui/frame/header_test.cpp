// The header against the stub: the notification search, the chat channels, the offline-queue
// counter, the panels' focus behaviour and the mark-as-read taps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/base/request_type.h"
#include "core/net/failed_request.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/tab_controller.h"
#include "core/patient/patient.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "core/base/clock.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/translator.h"
#include "core/store/shared_pref.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/floating_panel.h"
#include "ui/common/app_patient_field.h"
#include "ui/frame/header.h"
#include "ui/frame/header_panel.h"
#include "ui/frame/messenger_list.h"
#include "ui/frame/notification_list.h"
#include "ui/frame/main_layout.h"
#include "ui/theme/theme.h"

namespace his {

// Each test mounts a real MainLayout over replies registered with the inherited stub, taps or
// types through QTest, then checks the recorded requests, the widgets' text and geometry, and the
// toasts. Building the layout is what starts the header's searches, so a test that needs another
// reply registers it for the same route before calling mount(). The usual order is stub->on(),
// mount(), waitForSearches(), checks.
class HeaderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // The base goes first because the stub used below is inherited from it.
        ServerFixture::SetUp();
        Translator::instance().clear();
        // Fixed texts under the keys, so the label checks don't depend on the shipped
        // translations. The .one entry is the singular form and %n takes the number, which gives
        // "1 hour ago" in the first test.
        Translator::instance().install("en", {{"No_notifications_available", "No notifications available"},
                                              {"Notifications", "Notifications"},
                                              {"Failed_request", "Failed requests"},
                                              {"Main_Chat", "Chats"},
                                              {"Hours_ago.one", "%n hour ago"}});
        Translator::instance().setLanguage("en");
        // The expiry is in Unix seconds and falls at the start of 2100, so the session does not
        // run out under a test. The id p-17 comes back in the practitioner's path and in the
        // userId filter of the notification search.
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        stub->on("GET", "/main/practitioner/p-17/full", test::StubReply::json(R"({"id":"p-17","code":"DR7"})"));
        // n-1 has no readAt and counts as unread, n-2 has one and counts as read. The tap test
        // relies on this difference and on the order, which gives tiles 0 and 1.
        stub->on("POST", "/notification/notification/search",
                 test::StubReply::json(R"({"data":[
                     {"id":"n-1","title":"Хэвтэх хүсэлт","status":"SENT","dateCreated":"2024-05-01T09:00:00"},
                     {"id":"n-2","title":"Шинжилгээний хариу","status":"SENT","dateCreated":"2024-04-30T08:00:00",
                      "readAt":"2024-04-30T09:00:00"}],"totalCount":2})"));
        stub->on("PUT", "/notification/notification/n-1/read", test::StubReply::json("{}"));
        // The second record carries false where a name and a date would be, which is how Odoo
        // sends empty fields. It checks that such a channel still gets a tile.
        stub->on("POST", "/odoo/jsonrpc",
                 test::StubReply::json(R"({"records":[{"id":3,"name":"Б.Сараа","write_date":"2024-05-01 09:07:33"},
                                                      {"id":4,"name":false,"write_date":false}],"length":2})"));
        // Created after the user is stored and the replies are registered, so nothing it starts
        // can run ahead of them.
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
    }
    void TearDown() override {
        // The widgets go first and the event loop settles while the providers and the server still
        // exist. The providers follow, and the base closes last.
        layout_.reset();
        test::settle();
        providers_.reset();
        ServerFixture::TearDown();
    }

    // The frame's layout over an empty content, shown and active.
    MainLayout& mount() {
        // The assignment would build the new layout before destroying the old one, so tests that
        // mount twice reset layout_ in between.
        layout_ = std::make_unique<MainLayout>(new QWidget);
        // The positions expected in the tests are worked out from this size of 1200 by 800.
        layout_->resize(1200, 800);
        layout_->show();
        layout_->activateWindow();
        // Focus changes are only delivered normally in an active window, and the panels open and
        // close by focus. This is an EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(layout_.get()));
        return *layout_;
    }
    Header& header() { return *layout_->header(); }
    NotificationListWidget& notifications() { return *header().notifications(); }
    MessengerListWidget& messenger() { return *header().messenger(); }
    // Waits until both searches of the header are answered.
    void waitForSearches() {
        // The wait looks at the widgets' own flags and not at the number of requests, so it also
        // ends where no search is sent, as in the test without a practitioner.
        EXPECT_TRUE(
            his::test::waitFor([&] { return !notifications().isLoading() && !messenger().isSearching(); }, 5000));
        test::settle();
    }
    // Finds a descendant of the layout by object name and type. The result is null when there is
    // none, which the tests use to show that a tile or button was not built.
    template <class T> T* child(const char* name) { return layout_->findChild<T*>(QString::fromLatin1(name)); }
    // The outer panel() belongs to the list widget; the inner one is the widget that is shown,
    // hidden and positioned.
    QWidget* notificationPanel() { return notifications().panel()->panel(); }
    void click(QWidget* w) {
        // A failed ASSERT leaves only this helper and not the calling test, which goes on with its
        // next line.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    // Builds a queue entry in its stored JSON form. The type is given twice, by name in the body
    // and as the argument of create().
    static Json failedRequest(RequestType type) {
        const Json body = Json{{"requestType", requestTypeName(type)}};
        return FailedRequest::create("POST", QUrl("http://h/main/patient"), body, type).toJson();
    }

    // Declared before the providers and the layout, so it is destroyed after them and can still
    // record what they report while closing.
    test::RecordingNotifier toasts;
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<MainLayout> layout_;
};

TEST_F(HeaderTest, SearchesTheLoggedPractitionersSentNotificationsAndTheChats) {
    // One hour after the dateCreated of n-1, 09:00 to 10:00, so the tile has to read "1 hour ago".
    ScopedClock clock(DateTime::local(2024, 5, 1, 10, 0));
    mount();
    waitForSearches();

    const auto searches = stub->requestsTo("POST", "/notification/notification/search");
    ASSERT_EQ(searches.size(), 1u);
    const Json body = Json::parse(searches[0].body);
    // The filter is a list of groups. One group with two conditions is expected: the user's id and
    // the status SENT.
    ASSERT_EQ(body["filter"].size(), 1u);
    const Json& group = body["filter"][0];
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0]["key"], "userId");
    EXPECT_EQ(group[0]["operation"], "EQ");
    EXPECT_EQ(group[0]["value"], "p-17");
    EXPECT_EQ(group[1]["key"], "status");
    EXPECT_EQ(group[1]["operation"], "EQ");
    EXPECT_EQ(group[1]["value"], "SENT");
    EXPECT_EQ(body["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
    // The first page of 20, with the newest first by the sort above.
    EXPECT_EQ(body["range"], Json::parse(R"({"count":20,"page":0})"));

    ASSERT_EQ(notifications().notifications().size(), 2u);
    auto* first = child<QWidget>("notificationTile_0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->findChild<QLabel*>("notificationTileTitle")->text(), "Хэвтэх хүсэлт");
    EXPECT_EQ(first->findChild<QLabel*>("notificationTileAgo")->text(), "1 hour ago");
    // The panel is still closed, so isVisible() would be false whatever the label's state.
    // isVisibleTo() asks whether the label would show if the panel were open.
    EXPECT_FALSE(child<QLabel>("notificationEmpty")->isVisibleTo(notificationPanel()));

    // One search of the direct chats, the first 20, and a tile per channel.
    const auto erp = stub->requestsTo("POST", "/odoo/jsonrpc");
    ASSERT_EQ(erp.size(), 1u);
    const Json call = Json::parse(erp[0].body);
    EXPECT_EQ(call["model"], "mail.channel");
    EXPECT_EQ(call["method"], "web_search_read");
    EXPECT_EQ(call["params"][0], Json::parse(R"([["channel_type","=","chat"]])"));
    // The third and fourth parameters are the offset and the limit.
    EXPECT_EQ(call["params"][2], 0);
    EXPECT_EQ(call["params"][3], 20);
    ASSERT_EQ(messenger().channels().size(), 2u);
    auto* chat = child<QWidget>("chatTile_0");
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->findChild<QLabel*>("messengerTileName")->text(), "Б.Сараа");
    // Hour and minute are taken from write_date and the seconds dropped: 2024-05-01 09:07:33 gives
    // 09:07.
    EXPECT_EQ(chat->findChild<QLabel*>("messengerTileTime")->text(), "09:07");
    EXPECT_EQ(chat->size(), QSize(324, 64));
    auto* nameless = child<QWidget>("chatTile_1");
    ASSERT_TRUE(nameless);
    // The false values must give empty labels, not the word false or a made-up time.
    EXPECT_EQ(nameless->findChild<QLabel*>("messengerTileName")->text(), "");
    EXPECT_EQ(nameless->findChild<QLabel*>("messengerTileTime")->text(), "");
    EXPECT_TRUE(toasts.entries.empty()) << (toasts.entries.empty() ? std::string() : toasts.entries[0].description.toStdString());

    // Nothing polls: once every reply is in, no further search has started.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("POST", "/notification/notification/search").size(), 1u);
    EXPECT_EQ(stub->requestsTo("POST", "/odoo/jsonrpc").size(), 1u);
}

TEST_F(HeaderTest, FailedRequestButtonOnlyWithQueuedRequestsAndItOpensTheirTab) {
    mount();
    // With an empty queue the button is not built at all, rather than built and hidden.
    EXPECT_FALSE(child<QWidget>("failedRequestButton"));
    EXPECT_EQ(header().failedRequestCount(), 0);
    // The first header is closed before the queue is filled, so the count checked below belongs to
    // a header built with the entries already in place.
    layout_.reset();

    for (RequestType type : {RequestType::patientCreate, RequestType::admissionQueueCreate, RequestType::bedUpdate})
        HiveQorImpl::setData(HiveQorImpl::kFailedRequests, failedRequest(type));
    // An entry that does not read as a request is not counted.
    const Json unreadable = {{"id", "1"}, {"method", "POST"}, {"body", {{"requestType", "x"}}}};
    HiveQorImpl::setData(HiveQorImpl::kFailedRequests, unreadable);
    // All four entries are stored, so the count of 3 below comes from the header leaving out the
    // unreadable one and not from the store refusing it.
    ASSERT_EQ(HiveQorImpl::getListData(HiveQorImpl::kFailedRequests).size(), 4u);

    TabController tabs;
    // Made active before the tap, so the tab that the button opens lands in this controller and
    // can be inspected.
    tabs.makeActive();
    mount();
    EXPECT_EQ(header().failedRequestCount(), 3);
    auto* button = child<AppIconButton>("failedRequestButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), "Failed requests");
    auto* badge = button->findChild<QLabel*>("failedRequestBadge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "3");
    // QRect::right() is x + width - 1, so equality with width() - 1 means that the badge ends
    // flush with the button's right edge.
    EXPECT_EQ(badge->geometry().right(), button->width() - 1);
    EXPECT_EQ(badge->geometry().top(), 0);

    click(button);
    ASSERT_EQ(tabs.tabs().size(), 1u);
    EXPECT_EQ(tabs.tabs()[0].path, "/failed-request");
    EXPECT_EQ(tabs.tabs()[0].title, "Failed requests");
}

TEST_F(HeaderTest, UnreadTileSendsMarkAsReadOnEveryTapAndTheReadOneNothing) {
    mount();
    waitForSearches();
    // The tiles lie in the panel, so it has to be open before they can be tapped.
    click(child<QWidget>("notificationButton"));
    ASSERT_TRUE(notificationPanel()->isVisible());

    // Counts the mark-as-read requests the stub has received for one notification.
    const auto reads = [&](const char* id) {
        return stub->requestsTo("PUT", std::string("/notification/notification/") + id + "/read").size();
    };
    click(child<QWidget>("notificationTile_0"));
    // The first request is awaited before the second tap, so the count of 2 below can only come
    // from that second tap. The tile doesn't turn read locally after the first one.
    EXPECT_TRUE(his::test::waitFor([&] { return reads("n-1") == 1u; }, 5000));
    click(child<QWidget>("notificationTile_0"));
    EXPECT_TRUE(his::test::waitFor([&] { return reads("n-1") == 2u; }, 5000));
    click(child<QWidget>("notificationTile_1"));
    // There is no event to wait for when nothing should be sent. The outstanding replies are
    // drained first, and only then is the count of 0 for n-2 meaningful.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(reads("n-2"), 0u);
    EXPECT_EQ(reads("n-1"), 2u);
    // The tiles stay as they were and the taps keep the panel open.
    EXPECT_EQ(notifications().notifications().size(), 2u);
    EXPECT_TRUE(notificationPanel()->isVisible());
}

TEST_F(HeaderTest, PanelOpensOnTapAndClosesOnFocusLossOrASecondTap) {
    mount();
    waitForSearches();
    QWidget* button = child<QWidget>("notificationButton");
    QWidget* panel = notificationPanel();
    EXPECT_FALSE(panel->isVisible());

    click(button);
    ASSERT_TRUE(panel->isVisible());
    // The focus stays on the button, not on the panel. Losing it is what closes the panel in the
    // next step.
    EXPECT_TRUE(button->hasFocus());
    // Laid over the window: 60 px from the top, 9 % of the width from the right edge.
    EXPECT_EQ(panel->parentWidget(), layout_.get());
    // 9 % of 1200 is 108, so the left edge of the 400 px panel is at 1200 - 108 - 400 = 692.
    EXPECT_EQ(panel->geometry(), QRect(1200 - 108 - 400, 60, 400, 400));
    EXPECT_EQ(child<QWidget>("notificationHeading")->property("text").toString(), "Notifications");

    // Another control takes the focus: the panel closes.
    header().patientField()->input()->setFocus(Qt::MouseFocusReason);
    test::settle();
    EXPECT_FALSE(panel->isVisible());

    click(button);
    EXPECT_TRUE(panel->isVisible());
    // The button already has the focus here, so this close comes from the tap itself and not from
    // a focus change.
    click(button);
    EXPECT_FALSE(panel->isVisible());

    // Opening the chat list takes the focus from the notification button.
    click(button);
    click(child<QWidget>("chatButton"));
    EXPECT_FALSE(panel->isVisible());
    QWidget* chats = messenger().panel()->panel();
    ASSERT_TRUE(chats->isVisible());
    // The chat panel sits 13 % from the right edge: 156 px of 1200, which puts its left edge at
    // 644.
    EXPECT_EQ(chats->geometry(), QRect(1200 - 156 - 400, 60, 400, 332));
    // The panel follows the window's width.
    layout_->resize(1000, 800);
    test::settle();
    // The offset is worked out again from the new width: 13 % of 1000 is 130, so the left edge
    // moves to 470.
    EXPECT_EQ(chats->geometry().topLeft(), QPoint(1000 - 130 - 400, 60));
}

TEST_F(HeaderTest, FailedSearchOrNoPractitionerShowsTheEmptyText) {
    // Replaces the fixture's reply for this route, and has to come before mount(), which starts
    // the search.
    stub->on("POST", "/notification/notification/search", test::StubReply::json(R"({"message":"down"})", 500));
    mount();
    waitForSearches();
    // A refused search is not repeated.
    EXPECT_EQ(stub->requestsTo("POST", "/notification/notification/search").size(), 1u);
    click(child<QWidget>("notificationButton"));
    auto* empty = child<QLabel>("notificationEmpty");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "No notifications available");
    EXPECT_FALSE(child<QWidget>("notificationTile_0"));
    // The loading indicator exists but must be hidden after a failure, otherwise it would stand
    // beside the empty text.
    EXPECT_FALSE(child<QWidget>("notificationLoading")->isVisible());
    layout_.reset();

    // Without a practitioner nothing is searched.
    stub->clearRequests();
    // Drops the practitioner already held, so the new header has to ask the server again, and the
    // 404 below leaves it without one.
    providers_->app().clearLoggedPractitioner();
    stub->on("GET", "/main/practitioner/p-17/full", test::StubReply::json(R"({"message":"gone"})", 404));
    mount();
    waitForSearches();
    // The notification list and the profile menu each ask for the practitioner.
    EXPECT_TRUE(his::test::waitFor([&] { return stub->requestsTo("GET", "/main/practitioner/p-17/full").size() >= 2u; }, 5000));
    // The wait above ends at two or more; this check then rejects a third request that has already
    // come in.
    EXPECT_EQ(stub->requestsTo("GET", "/main/practitioner/p-17/full").size(), 2u);
    EXPECT_EQ(stub->requestsTo("POST", "/notification/notification/search").size(), 0u);
    EXPECT_TRUE(notifications().notifications().empty());
}

TEST_F(HeaderTest, FailedChannelSearchShowsTheErpErrorAndAnEmptyList) {
    // The toast shows only the text between the brackets after arguments=, so this message gives
    // "Access denied".
    stub->on("POST", "/odoo/jsonrpc", test::StubReply::json(R"({"message":"x arguments=[Access denied] y"})", 500));
    mount();
    waitForSearches();
    EXPECT_TRUE(messenger().channels().empty());
    EXPECT_FALSE(child<QWidget>("chatTile_0"));
    // Exactly one toast: the notification search succeeds here and adds none.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "Access denied");
}

TEST_F(HeaderTest, MainLayoutStacksHeaderEmptySubHeaderShadowAndContent) {
    MainLayout& layout = mount();
    test::settle();
    // The bar takes rows 0 to 55 and the shadow one more, so the content starts at 57 and is 743
    // high. The empty sub-header takes no space.
    EXPECT_EQ(layout.header()->geometry(), QRect(0, 0, 1200, 56));
    EXPECT_EQ(layout.subHeader()->height(), 0);
    EXPECT_FALSE(layout.subHeader()->isVisible());
    EXPECT_EQ(layout.content()->geometry(), QRect(0, 57, 1200, 800 - 57));
    // The search input is 240 wide, 16 px from the left and 13 px from the top; the patient-list
    // button follows it.
    EXPECT_EQ(header().patientField()->pos(), QPoint(16, 13));
    // Mapped into the header's coordinates, the input starts at the same point as the field around
    // it, so the field adds no margin of its own.
    EXPECT_EQ(header().patientField()->search()->mapTo(&header(), QPoint(0, 0)), QPoint(16, 13));
    EXPECT_EQ(header().patientField()->search()->width(), 240);
    // The profile menu's place is the rightmost, 16 px from the edge.
    EXPECT_EQ(child<QWidget>("profileMenuSlot")->geometry().right() + 1, 1200 - 16);

    auto* inner = new QLabel("Тасаг");
    inner->setFixedHeight(40);
    SubHeader withContent(inner);
    // The label's 40 px plus 8, 1 and 8 make 57.
    EXPECT_EQ(withContent.sizeHint().height(), 8 + 40 + 1 + 8);
}

// The patient field keeps the height it needs inside the 56 px bar, centred 13 px from the top,
// with the application's stylesheet of either theme; the window does not grow for it.
TEST_F(HeaderTest, ThePatientFieldFitsTheBarUnsqueezedInBothThemes) {
    for (const EThemeMode mode : {EThemeMode::light, EThemeMode::dark}) {
        // Applied before mount(), so the widgets are built and measured under this theme's
        // stylesheet.
        theme::apply(*qApp, mode);
        MainLayout& layout = mount();
        test::settle();
        AppPatientField* field = header().patientField();
        EXPECT_EQ(header().height(), 56);
        EXPECT_EQ(layout.size(), QSize(1200, 800));
        EXPECT_EQ(field->pos().y(), 13);
        // 13 px above and below leave 56 - 26 = 30 px for the field.
        EXPECT_LE(field->minimumSizeHint().height(), 56 - 2 * 13) << int(mode);
        const QList<QWidget*> parts = field->findChildren<QWidget*>() << field;
        for (QWidget* part : parts) {
            // Only visible parts count, and among them only line edits and widgets with a layout
            // of their own. A part lower than its minimum size hint has been squeezed.
            if (!part->isVisible() || (!part->layout() && !qobject_cast<QLineEdit*>(part))) continue;
            EXPECT_GE(part->height(), part->minimumSizeHint().height()) << int(mode) << " " << qPrintable(part->objectName());
        }
        EXPECT_LE(field->mapTo(&header(), QPoint(0, field->height())).y(), 56);
        layout_.reset();
        test::settle();
    }
    // Back to the light tokens without the stylesheet, as the other tests run.
    theme::apply(*qApp, theme::lightTokens());
    qApp->setStyleSheet(QString());
}

TEST_F(HeaderTest, ClosedHeaderIsLeftAloneByLateReplies) {
    auto slow = [](const char* body) {
        auto reply = test::StubReply::json(body);
        // Long enough for the header to be closed while both replies are still on their way.
        reply.delay = std::chrono::milliseconds(150);
        return reply;
    };
    stub->on("POST", "/notification/notification/search", slow(R"({"data":[{"id":"n-9"}],"totalCount":1})"));
    stub->on("POST", "/odoo/jsonrpc", slow(R"({"records":[{"name":"x"}],"length":1})"));
    mount();
    // Both requests must have reached the stub before the header goes. Otherwise it could be
    // closed before sending, and no late reply would exist to test.
    EXPECT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", "/odoo/jsonrpc").size() == 1u; }, 5000));
    EXPECT_TRUE(his::test::waitFor(
        [&] { return stub->requestsTo("POST", "/notification/notification/search").size() == 1u; }, 5000));
    layout_.reset();
    ASSERT_TRUE(waitForReplies());  // both replies arrive after the header is gone
    test::settle();
    EXPECT_TRUE(toasts.entries.empty()) << (toasts.entries.empty() ? std::string() : toasts.entries[0].description.toStdString());
}

} // namespace his

namespace his {

TEST_F(HeaderTest, ThePatientFieldSearchesAndMakesTheChoiceTheCurrentPatient) {
    stub->on("POST", "/main/patient/search",
             test::StubReply::json(R"({"data":[{"id":"p-9","firstName":"Нараа","lastName":"Ган","code":"P9"}],"totalCount":1})"));
    mount();
    waitForSearches();
    AppPatientField* field = header().patientField();
    QApplication::setActiveWindow(layout_.get());
    // The field has to hold the focus before the keys are typed, as it would for a user.
    field->input()->setFocus(Qt::MouseFocusReason);
    test::settle();
    QTest::keyClicks(field->input(), "P9");
    ASSERT_TRUE(his::test::waitFor([&] { return field->search()->suggestions().size() == 1 && !field->search()->isLoading(); }, 5000));
    // Typing may start more than one search, so the last one is read.
    const Json body = Json::parse(stub->requestsTo("POST", "/main/patient/search").back().body);
    // The text is sent in lower case between two wildcards: P9 becomes %p9%.
    EXPECT_EQ(body["filter"][1][0]["value"], "%p9%");
    field->search()->choose(field->search()->suggestions()[0]);  // what a tap on the suggestion does
    test::settle();
    // The choice ends in the application's patient list, and the input is emptied for the next
    // search.
    ASSERT_EQ(providers_->app().patients().size(), 1u);
    EXPECT_EQ(providers_->app().patients()[0].id, "p-9");
    EXPECT_EQ(field->input()->text(), "");
}

} // namespace his
