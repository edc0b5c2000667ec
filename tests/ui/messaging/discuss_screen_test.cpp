// The messaging screen over the stub relay: the lists, the chosen channel's messages and tiles,
// the pictures from the ERP's own address, the input's keys and files, and bodies that must load
// and run nothing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include "core/base/clock.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/safe_html_view.h"
#include "ui/messaging/discuss_screen.h"
#include "ui/messaging/msg_input.h"
#include "ui/messaging/msg_list_tile.h"
#include "ui/theme/messaging_palette.h"
#include "support/chatter_relay.h"
#include "support/recording_notifier.h"
#include "support/scripted_file_picker.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

namespace his {
namespace {

// Drives the messaging screen with mouse and key events while two local stub servers answer it:
// one takes the relayed record calls, the other, erp, serves the author's picture. SetUp scripts
// the default replies, mount() builds the screen and waits for its two channels, and opened() goes
// on to click the first one and wait for its messages and attachments. Building the screen already
// starts its requests, so a test that needs other replies, another file picker or another user
// puts them in place before calling these helpers. The picture made here serves twice, decoded as
// the avatar's body and as base64 inside an attachment record.
std::string discussPng() {
    QImage image(8, 6, QImage::Format_RGB32);
    // A new QImage starts with uninitialised pixels, so the fill is what gives the picture defined
    // content.
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data().toBase64().toStdString();
}

class DiscussScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The path joins channel 12 and author 5 from the records below. The stub's body is raw
        // bytes, hence the decoding of the base64 text.
        erp->on("GET", "/mail/channel/12/partner/5/avatar_128",
                test::StubReply{200, QByteArray::fromBase64(QByteArray::fromStdString(discussPng())).toStdString(),
                                "image/png"});
        // The two addresses lead to different servers, so a test can tell by the server that got a
        // request which address the screen used.
        Env::loadFromText("BASE_URL=" + stub->baseUrl().toStdString() + "\nERP_URL=" + erp->baseUrl().toStdString() + "\n");
        Translator::instance().clear();
        // Three keys are installed after the clear. The file-limit test leans on this: its toast
        // is expected to show the bare key, which has no entry here.
        Translator::instance().install("en", {{"Channels", "Channels"}, {"Chat", "Chat"}, {"Send", "Send"}});
        Translator::instance().setLanguage("en");
        relay = std::make_unique<test::ChatterRelay>(*stub);
        // User 3 is the id the linked tests write into their settings. The partner's name, Bold,
        // comes back as @Bold in the description of message 5, and that is the message whose
        // bubble must carry the mention mark.
        relay->answer("res.users", "read", R"([{"id":3,"partner_id":[7,"Bold"]}])");
        relay->records("mail.channel", "[]");
        relay->answer("mail.channel", "web_search_read", R"({"records":[
            {"id":12,"name":"Ward 3","description":"third floor","channel_type":"channel","message_ids":[5,4,3]},
            {"id":13,"name":"Night shift","channel_type":"channel","message_ids":[]}],"length":2})");
        // The reply runs newest first, 5, 4, 3, while the tiles are expected oldest first, so tile
        // 0 is message 3 and tile 2 is message 5. Attachments 9 and 10 both belong to message 5.
        relay->records("mail.message", R"([
            {"id":5,"author_id":[5,"Saran"],"display_name":"Saran","body":"<p>Third</p>","message_type":"comment",
             "description":"to @Bold","create_date":"2024-03-05 02:00:00","attachment_ids":[9,10]},
            {"id":4,"author_id":[6,"Nomin"],"display_name":"Nomin","body":"<p>joined</p>","message_type":"notification"},
            {"id":3,"author_id":[5,"Saran"],"display_name":"Saran","body":"<p>First</p>","message_type":"comment",
             "create_date":"2024-03-05 01:00:00"}])");
        // Record 9 has a width and height of 8 by 6 and must appear as a picture. Record 10 has
        // zeros for both and must appear as a named file.
        relay->records("ir.attachment",
                       R"([{"id":9,"name":"x.png","datas":")" + discussPng() +
                           R"(","file_size":1,"image_width":8,"image_height":6},
                           {"id":10,"name":"a.txt","datas":"aGVsbG8=","file_size":5,"image_width":0,"image_height":0}])");
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 800);
        // Qt reports a child as visible only when its ancestors are shown, so the isVisible()
        // checks need the window on display.
        window->show();
    }
    void TearDown() override {
        // The window owns the screen, so the screen goes first, while the servers it asks are
        // still there. Clearing the translator or stopping the stub earlier would pull them from
        // under live widgets.
        window.reset();
        test::settle();
        Translator::instance().clear();
        ServerFixture::TearDown();
    }

    // Returns a screen owned by the window; the pointer is good until TearDown resets the window.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value, so
    // after a timeout the helper still runs on.
    DiscussScreen* mount() {
        auto* screen = new DiscussScreen(window.get());
        window->setCentralWidget(screen);
        EXPECT_TRUE(test::waitFor([&] { return screen->channelRows().size() == 2; }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return screen;
    }
    // The counts waited for, three tiles and two attachments, fit the default replies. A test that
    // scripts other messages has to call mount() and click the channel itself.
    DiscussScreen* opened() {
        auto* screen = mount();
        QTest::mouseClick(screen->channelRows().at(0), Qt::LeftButton);
        EXPECT_TRUE(test::waitFor([&] { return screen->tiles().size() == 3; }, 5000));
        EXPECT_TRUE(test::waitFor([&] { return screen->provider().attachments().size() == 2; }, 5000));
        test::settle();
        return screen;
    }

    // Made with the fixture object, so its address already exists when SetUp writes it into the
    // environment text.
    std::unique_ptr<test::StubServer> erp = std::make_unique<test::StubServer>();
    std::unique_ptr<test::ChatterRelay> relay;
    std::unique_ptr<QMainWindow> window;
    test::RecordingNotifier toasts;
};

TEST_F(DiscussScreenTest, TheListsAndTheChosenChannelsMessagesLastFirst) {
    // The ERP user must be set before mount(), because the screen decides from it whether to ask
    // for anything.
    test::SettingsFileWithErpUser settings(3);
    auto* screen = mount();
    EXPECT_EQ(screen->chatRows().size(), 2);
    // The right pane stays hidden until a channel is chosen; the click below is what brings it up.
    EXPECT_FALSE(screen->rightPane()->isVisible());
    EXPECT_EQ(qobject_cast<QLabel*>(screen->channelRows().at(0))->text(), "Ward 3");
    EXPECT_EQ(screen->toggles().size(), 2);
    // The left pane is a fifth of the width and the window does not grow.
    EXPECT_EQ(window->size(), QSize(1280, 800));

    QTest::mouseClick(screen->channelRows().at(0), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return screen->tiles().size() == 3; }, 5000));
    EXPECT_TRUE(screen->rightPane()->isVisible());
    EXPECT_EQ(screen->activeName()->text(), "Ward 3");
    EXPECT_EQ(screen->activeDescription()->text(), "third floor");
    const auto tiles = screen->tiles();
    EXPECT_FALSE(tiles[0]->isNotification());
    EXPECT_TRUE(tiles[1]->isNotification());
    ASSERT_NE(tiles[0]->bubble(), nullptr);
    ASSERT_NE(tiles[2]->bubble(), nullptr);
    // Message 3 has no description, so nothing in it names the user; message 5 says "to @Bold" and
    // is marked.
    EXPECT_FALSE(tiles[0]->bubble()->property("mention").toBool());
    EXPECT_TRUE(tiles[2]->bubble()->property("mention").toBool());
    EXPECT_EQ(tiles[2]->bubble()->findChild<SafeHtmlView*>("msgBody")->toPlainText(), "Third");
    EXPECT_EQ(tiles[1]->findChild<SafeHtmlView*>("msgNotificationBody")->toPlainText(), "joined");
}

TEST_F(DiscussScreenTest, AttachmentsAndTheAuthorsPictureFromTheErpsOwnAddress) {
    test::SettingsFileWithErpUser settings(3);
    auto* screen = opened();
    const auto last = screen->tiles().at(2);
    const auto attachments = last->findChildren<MessageAttachmentTile*>();
    ASSERT_EQ(attachments.size(), 2);
    ASSERT_TRUE(test::waitFor([&] { return attachments[0]->showsPicture(); }, 5000));
    // The window is 800 high, which allows the picture at most 160 pixels.
    EXPECT_LE(attachments[0]->picture().height(), window->height() / 5);
    // What is no picture is shown as a file, never opened.
    EXPECT_FALSE(attachments[1]->showsPicture());
    EXPECT_EQ(attachments[1]->findChild<QLabel*>("msgAttachmentName")->text(), "a.txt");

    ASSERT_NE(last->avatar(), nullptr);
    // The address is built from the open channel, 12, and the author of the last message, 5, on
    // the ERP's base address.
    EXPECT_EQ(last->avatar()->url().toString(), erp->baseUrl() + "/mail/channel/12/partner/5/avatar_128");
    ASSERT_TRUE(test::waitFor([&] { return last->avatar()->hasPicture(); }, 5000));
    const auto asked = erp->requestsTo("GET", "/mail/channel/12/partner/5/avatar_128");
    ASSERT_FALSE(asked.empty());
    // The picture comes from another server than the API, so the session's authorization and
    // tenant headers must not travel with the request.
    EXPECT_EQ(asked[0].headers.count("authorization"), 0u);
    EXPECT_EQ(asked[0].headers.count("x-tenant-id"), 0u);
}

TEST_F(DiscussScreenTest, TheToggleShowsTwoNameFieldsSharingOneTextAndEmptiesItWhenDone) {
    test::SettingsFileWithErpUser settings(3);
    auto* screen = mount();
    // The second toggle opens the name fields and the first one closes them further down, which
    // shows that both work on one shared state.
    QTest::mouseClick(screen->toggles().at(1), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return screen->nameFields().size() == 2; }, 2000));
    // The text is set on the provider and not typed into a field, so both fields have to follow
    // the shared value.
    screen->provider().setChannelName("Night");
    test::settle();
    for (auto* field : screen->nameFields()) EXPECT_EQ(field->text(), "Night");
    QTest::mouseClick(screen->toggles().at(0), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return screen->nameFields().isEmpty(); }, 2000));
    EXPECT_EQ(screen->provider().channelName(), "");
}

TEST_F(DiscussScreenTest, ReturnSendsOncePerPressAndShiftReturnBreaksTheLine) {
    test::SettingsFileWithErpUser settings(3);
    test::StubReply slow = test::StubReply::json(R"({"id":40})");
    // The reply is held back for 300 ms, so the checks below run while the send is still under
    // way.
    slow.delay = std::chrono::milliseconds(300);
    stub->on("POST", "/odoo/odoo/mail-message/", slow);
    auto* screen = opened();
    MsgInput* input = screen->input();
    input->field()->setPlainText("Hello");
    input->field()->setFocus();
    // setPlainText leaves the cursor at the start; without this move the line break would land
    // before "Hello".
    input->field()->moveCursor(QTextCursor::End);
    QKeyEvent shiftReturn(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, "\r");
    QApplication::sendEvent(input->field(), &shiftReturn);
    EXPECT_EQ(input->field()->toPlainText(), "Hello\n");
    input->field()->setPlainText("Hello");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    // The last argument marks the event as an auto-repeat, as a held key produces it.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
    // sendEvent delivers at once and does not take the event over, so the same press can be sent
    // again later.
    QApplication::sendEvent(input->field(), &press);
    QApplication::sendEvent(input->field(), &repeat);
    // The text stays until the reply arrives. A repeat taken as an ordinary Return would show up
    // here as an added line break.
    EXPECT_EQ(input->field()->toPlainText(), "Hello");
    EXPECT_TRUE(input->state().isSending());
    EXPECT_TRUE(input->sendButton()->isButtonDisabled());
    // This is a fresh press and not a repeat, so here it is the running send that has to hold it
    // back. The count of one request below covers both cases.
    QApplication::sendEvent(input->field(), &press);
    ASSERT_TRUE(test::waitFor([&] { return !input->state().isSending(); }, 5000));
    EXPECT_EQ(stub->requestsTo("POST", "/odoo/odoo/mail-message/").size(), 1u);
    EXPECT_EQ(input->field()->toPlainText(), "");
}

TEST_F(DiscussScreenTest, TheTextBoxGrowsWithItsLinesUpToItsMostHeight) {
    test::SettingsFileWithErpUser settings(3);
    auto* screen = opened();
    MsgInput* input = screen->input();
    test::settle();
    // The height of the empty box is the measure for the growth that follows.
    const int oneLine = input->box()->height();
    input->field()->setPlainText("one\ntwo\nthree");
    EXPECT_TRUE(test::waitFor([&] { return input->box()->height() > oneLine; }, 2000));
    const int threeLines = input->box()->height();
    // Thirty line ends make 31 lines, enough to pass the three-line height and run into the upper
    // bound.
    input->field()->setPlainText(QString("line\n").repeated(30));
    EXPECT_TRUE(test::waitFor([&] { return input->box()->height() > threeLines; }, 2000));
    EXPECT_LE(input->box()->height(), MsgInput::kMaxBoxHeight);
    // The box must take its extra height from inside the screen; the window itself keeps its size.
    EXPECT_EQ(window->size(), QSize(1280, 800));
}

TEST_F(DiscussScreenTest, TheAttachButtonChoosesFilesRefusesThoseOverTheLimitAndListsTheRest) {
    test::SettingsFileWithErpUser settings(3);
    auto picker = std::make_unique<test::ScriptedFilePicker>();
    // The fixture keeps a plain pointer because the picker itself is moved into setFilePicker.
    // Picks are used in order, one for each click on the attach button.
    auto* script = picker.get();
    FilePick pick;
    // The last file has 2097153 bytes, one more than 2 * 1024 * 1024. It makes the whole pick
    // fail: the two small files beside it are not kept either.
    pick.files = {PickedFile{"/tmp/a.png", "a.png", 10}, PickedFile{"/tmp/b.pdf", "b.pdf", 20},
                  PickedFile{"/tmp/c.png", "c.png", 2097153}};
    script->picks.push_back(pick);
    FilePick fits;
    // 2097152 bytes is exactly the limit and still passes. The second file has its ending in
    // capitals for the icon check below.
    fits.files = {PickedFile{"/tmp/r.pdf", "r.pdf", 2097152}, PickedFile{"/tmp/R.PDF", "Report.PDF", 10}};
    script->picks.push_back(fits);
    setFilePicker(std::move(picker));
    auto* screen = opened();
    MsgInput* input = screen->input();
    ASSERT_TRUE(input->attachButton()->isEnabled());
    QTest::mouseClick(input->attachButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !toasts.entries.empty(); }, 2000));
    EXPECT_TRUE(input->state().files().empty());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "File_size_must_be_less_than_2MB");
    QTest::mouseClick(input->attachButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return input->findChildren<ChosenFileChip*>().size() == 2; }, 2000));
    const auto chips = input->findChildren<ChosenFileChip*>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_TRUE(chips[0]->showsPdfIcon());
    // "Report.PDF" gets no PDF icon, so the ending is compared with its case.
    EXPECT_FALSE(chips[1]->showsPdfIcon());
    QTest::mouseClick(chips[0]->closeButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(input->state().files().size(), 1u);
    // The picker is shared beyond this test, so the scripted one is taken out again before the
    // next test runs.
    setFilePicker(nullptr);
}

TEST_F(DiscussScreenTest, TheAuthorLineAndBodiesThatLoadAndRunNothing) {
    // The zone is eight hours ahead of UTC. A create_date read as local time would put the message
    // hours away from the clock and not one minute.
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // The clock stands 90 seconds after the message's 02:00:00 UTC; 90 / 60 gives 1 with the rest
    // dropped, hence "1 minutes ago".
    ScopedClock clock(DateTime::utc(2024, 3, 5, 2, 1, 30));
    test::SettingsFileWithErpUser settings(3);
    // The image address points at the stub, so a load would be recorded there and show in the
    // request check below.
    const std::string remote = stub->baseUrl().toStdString() + "/remote.png";
    Json message = Json::object();
    message["id"] = 5;
    message["author_id"] = Json::array({5, "Saran"});
    message["create_date"] = "2024-03-05 02:00:00";
    message["body"] = "<p>See</p><img src=\"" + remote + "\"><script>document.title = 'ran';</script>";
    // A message with nothing but an id tests the missing fields: its time reads "null" and it gets
    // no bubble.
    Json none = Json::object();
    none["id"] = 3;
    relay->records("mail.message", Json::array({message, none}).dump());
    auto* screen = mount();
    QTest::mouseClick(screen->channelRows().at(0), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return screen->tiles().size() == 2; }, 5000));
    test::settle();
    const auto tiles = screen->tiles();
    EXPECT_EQ(tiles[1]->findChild<QLabel*>("msgTime")->text(), "- 1 minutes ago");
    // The record has an author_id with a name but no display_name, and the author line follows the
    // latter.
    EXPECT_EQ(tiles[1]->findChild<QLabel*>("msgAuthor")->text(), "null");
    EXPECT_EQ(tiles[0]->findChild<QLabel*>("msgTime")->text(), "- null");
    EXPECT_EQ(tiles[0]->bubble(), nullptr);
    auto* body = tiles[1]->bubble()->findChild<SafeHtmlView*>("msgBody");
    EXPECT_FALSE(body->toPlainText().contains("document.title"));
    EXPECT_TRUE(stub->requestsTo("GET", "/remote.png").empty());
    // A script that ran would have tried to set a title; the window's title must still be empty.
    EXPECT_EQ(window->windowTitle(), QString());
}

TEST_F(DiscussScreenTest, WithoutAnErpUserTheScreenSaysSoAndAsksNothing) {
    test::SettingsFileWithErpUser settings(std::nullopt);
    Translator::instance().install("en", {{"ERP_account_not_linked_for_messages",
                                           "Your account is not linked to an ERP user, so messages cannot be read or sent"}});
    // Built directly because mount() waits for two channel rows, which do not come without an ERP
    // user.
    auto* screen = new DiscussScreen(window.get());
    window->setCentralWidget(screen);
    test::settle();
    EXPECT_TRUE(screen->notLinkedNote()->isVisible());
    // In a narrow window the note wraps and every line of it shows.
    window->resize(480, 600);
    test::settle();
    QLabel* note = screen->notLinkedNote();
    EXPECT_TRUE(note->wordWrap());
    // heightForWidth gives the height the wrapped text needs at this width; a lower label would
    // cut off its last lines.
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    // One and a half line heights separate one line from two. Without this check a text that fits
    // on one line would pass the height test and prove nothing about wrapping.
    EXPECT_GT(note->heightForWidth(note->width()), note->fontMetrics().height() * 3 / 2) << "more than one line";
    EXPECT_TRUE(relay->bodies().empty());
    for (auto* toggle : screen->toggles()) EXPECT_FALSE(toggle->isEnabled());
}

} // namespace
} // namespace his
