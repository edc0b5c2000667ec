// The confirmation detail dialog on the stub: the grouped lines and their boxes, the status
// changes with what they send and reload, the SMS question and its request, refusals, and the
// advice popup.
#include <atomic>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/narrow_frame.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/status_card.h"
#include "ui/common/text_controller.h"
#include "ui/lab/lab_confirm_detail_dialog.h"

using namespace his;
using his::test::StubReply;

namespace lab_confirm_detail_dialog_test {

constexpr const char* kLines = "/laboratory/visits/analyzes/lv1";
constexpr const char* kConfirm = "/laboratory/specimen/confirm-result";
constexpr const char* kRetest = "/laboratory/specimen/retest-result";
// Ends in the visitId "v1", while the lines are loaded by the visit's own id "lv1". The two values
// differ so that a mix-up of the ids would miss the stubbed path.
constexpr const char* kSms = "/laboratory/specimen/tosms/v1";

// Two lines of specimen s1 and one of s2, in the given status.
std::string threeLines(const char* status) {
    // Only the status id is a placeholder; the status names stay different on the three lines. The
    // types come in capitals and in small letters, which the heading checks rely on. Line a2 has
    // neither result nor flag.
    std::string lines = R"({"data":[
        {"id":"a1","nameMn":"Гемоглобин","type":"ЦУСНЫ ЕРӨНХИЙ","specimenId":"s1","result":"170","flag":"H","reference":"120-160",
         "barcode":"B1","specimen":"Цус","deviceName":"XN","status":{"id":"STATUS","nameMn":"баталгаажсан"}},
        {"id":"a2","nameMn":"Лейкоцит","type":"ЦУСНЫ ЕРӨНХИЙ","specimenId":"s1","status":{"id":"STATUS","nameMn":"хийсэн"}},
        {"id":"a3","nameMn":"Глюкоз","type":"биохими","specimenId":"s2","result":"5","flag":"N","status":{"id":"STATUS","nameMn":"шинэ"}}]})";
    // Each search starts again from the beginning, and 6 is the length of the placeholder. The
    // given status must not contain "STATUS" itself, or the loop would never end.
    for (auto at = lines.find("STATUS"); at != std::string::npos; at = lines.find("STATUS")) lines.replace(at, 6, status);
    return lines;
}

// Clicks a tick box on its indicator.
void tick(QCheckBox* box) {
    // The style is asked where the indicator lies, so the click lands on it however wide the
    // layout has stretched the box.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// Opens the dialog over an empty window and records the messages it shows. A test calls open()
// first, because dialog is null until then. The replies for the status changes and the SMS can be
// registered later, as long as they are in place before the button is pressed. Requests are
// counted from the start of the test, so the load made on opening is number one and each reload
// adds one.
class LabConfirmDetailDialogTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;
    LabConfirmDetailDialog* dialog = nullptr;
    // Holds the task of the open dialog so that the test can go on while it is shown; nothing
    // awaits it. Empty until open() has run.
    std::unique_ptr<QCoro::Task<void>> opened;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1400, 900));
    }
    // The first load answers `first`, every later one `later`.
    void open(const std::string& first, const std::string& later, bool withVisitId = true) {
        // The counter is shared with the handler, which is still called after this function has
        // returned; a plain local would be gone by then. Call 1 gives `first`, calls 2, 3 and so
        // on give `later`.
        auto calls = std::make_shared<std::atomic<int>>(0);
        stub->on("GET", kLines, [first, later, calls](const test::RecordedRequest&) {
            return StubReply::json(++*calls == 1 ? first : later);
        });
        LabVisit visit;
        visit.id = "lv1";
        if (withVisitId) visit.visitId = "v1";
        visit.patient.emplace();
        visit.patient->firstName = "Saraa";
        opened = std::make_unique<QCoro::Task<void>>(LabConfirmDetailDialog::open(window_.get(), visit));
        test::settle();
        // The task hands out no pointer to the dialog, so it is looked up among the visible
        // top-level windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<LabConfirmDetailDialog*>(w); d && d->isVisible()) dialog = d;
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(loads(1));
    }
    // Waits for exactly this many loads since the test began, then for their replies and the
    // layout. One load too many makes the comparison fail until the time runs out, so an unwanted
    // reload is noticed as well. The comma expression only lets settle() run inside the condition.
    bool loads(std::size_t count) {
        return test::waitFor([&] { return stub->requestsTo("GET", kLines).size() == count; }, 5000) && waitForReplies() &&
               (test::settle(), true);
    }
    // Does not settle or wait after the click, so the caller has to wait for the effect it
    // expects. A missing button ends this helper only, not the test.
    void press(const char* button) {
        auto* b = dialog->findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The index counts the requests to this path alone, the oldest being 0. With too few requests
    // at() throws, which fails the test instead of reading past the end.
    Json sent(const char* path, std::size_t at = 0) const { return Json::parse(stub->requestsTo("POST", path).at(at).body); }
    // Joins kind and text, as in "error:Failed", so that one comparison checks the messages, their
    // order and that there are no others.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& s : popups.shown) out.push_back(s.kind + ":" + s.text.toStdString());
        return out;
    }
};

TEST_F(LabConfirmDetailDialogTest, LinesShowInTypeGroupsWithTheirBoxesAndStatus) {
    open(threeLines("$analyzed"), threeLines("$analyzed"));
    EXPECT_EQ(dialog->title().trimmed(), "Saraa");
    // The window is 1400 wide, and 80 % of that is 1120.
    EXPECT_EQ(dialog->bodyWidth(), 1120) << "80 % of the window";
    const auto bands = dialog->findChildren<QFrame*>("labConfirmBand");
    // Lines a1 and a2 share a type and a3 has its own, which makes two bands in the order of the
    // answer. The headings start each word with a capital whether the type came in capitals or in
    // small letters.
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0]->findChild<QLabel*>("labGroupName")->text(), "Цусны Ерөнхий");
    EXPECT_EQ(bands[1]->findChild<QLabel*>("labGroupName")->text(), "Биохими");
    const auto boxes = dialog->findChildren<QLabel*>("labConfirmResult");
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0]->text(), "170");
    EXPECT_NE(boxes[0]->palette().color(QPalette::Window).alpha(), 0) << "a high result is coloured";
    // White text belongs to the filled box. The line without a result keeps a transparent box,
    // where white would not be readable, and so has a dark text colour.
    EXPECT_EQ(boxes[0]->palette().color(QPalette::WindowText), QColor(Qt::GlobalColor::white));
    EXPECT_EQ(boxes[1]->palette().color(QPalette::Window).alpha(), 0) << "no result: clear";
    EXPECT_EQ(boxes[1]->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF2B4399));
    const auto chips = dialog->findChildren<StatusCard*>("labOrderStatus");
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->text(), "Баталгаажсан");
    // All three lines have the same status id here, yet the first and third chips differ in
    // colour: the colour follows the status name, not the id.
    EXPECT_EQ(chips[0]->color(), QColor::fromRgba(0xFF00C70D));
    EXPECT_EQ(chips[2]->color(), QColor::fromRgba(0xFF163194)) << "a name the colours do not know";
    // The buttons are matched by their translated tooltips, in no particular order.
    for (const char* tip : {"Add_description", "Confirming_begin", "Confirm", "Retest", "Send_sms"}) {
        bool found = false;
        for (auto* b : dialog->findChildren<QAbstractButton*>())
            if (b->toolTip() == translate(tip)) found = true;
        EXPECT_TRUE(found) << tip;
    }
}

// Lines that arrive after the dialog has opened get the room they need (up to what the window
// leaves), not the height of the empty dialog.
TEST_F(LabConfirmDetailDialogTest, TheLinesGetTheirRoomOnceTheyArrive) {
    // The window is made small before the dialog opens, so the dialog has to grow inside the
    // tightest room it may get.
    window_->resize(test::kSmallestWindow);
    test::settle();
    open(threeLines("$analyzed"), threeLines("$analyzed"));
    test::settleLayout(dialog);
    QScrollArea* body = dialog->scrollArea();
    // The size hint of the scrolled widget is the height all lines need. A viewport at least that
    // high needs no scrolling, and the panel's height is still bounded by the window.
    const int lines = body->widget()->sizeHint().height();
    EXPECT_GE(body->viewport()->height(), lines) << "every line shows without scrolling";
    EXPECT_LE(dialog->panel()->height(), window_->height());
}

TEST_F(LabConfirmDetailDialogTest, ConfirmSendsTheTickedLinesReloadsAndOffersTheSms) {
    open(threeLines("$analyzed"), threeLines("$confirmed"));
    tick(dialog->lineBox(0, 0));
    // The first line was ticked on its box, this one by a click near the corner of its row, away
    // from the box. Together they complete group 0. The select-all box is ticked too, although a3
    // is not: it shows that something is ticked, not that everything is.
    QTest::mouseClick(dialog->lineRow(0, 1), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialog->groupBox(0)->isChecked()) << "a tap on the row ticks it";
    EXPECT_TRUE(dialog->selectAllBox()->isChecked());
    stub->on("POST", kConfirm, StubReply::json(R"({"message":"ok"})"));
    stub->on("GET", kSms, StubReply::json(R"({"message":"sent"})"));
    // The one answer is for the SMS question, which comes after the reload; without a yes no SMS
    // request would follow.
    popups.answers = {true};
    press("labConfirmConfirm");
    // The SMS request is the last step of the chain of status change, reload, question and SMS, so
    // waiting for it covers the earlier ones.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("GET", kSms).size() == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // The two lists run in parallel, one specimen for each line, which is why "s1" stands there
    // twice for a1 and a2.
    EXPECT_EQ(sent(kConfirm), Json::parse(R"({"analyzeIds":["a1","a2"],"specimenIds":["s1","s1"],"statusId":"$confirmed"})"));
    EXPECT_EQ(stub->requestsTo("GET", kLines).size(), 2u);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"success:Successful", "confirmation:Send_sms", "success:Sms_sent"}));
    // The reload brought new data with the same line ids, and the ticks carried over to it.
    EXPECT_TRUE(dialog->lineBox(0, 0)->isChecked()) << "the ticks stay for the next status";
    EXPECT_FALSE(dialog->lineBox(1, 0)->isChecked());
}

TEST_F(LabConfirmDetailDialogTest, BeginAndRetestNeverAskAndAQuestionNeedsLines) {
    open(threeLines("$analyzed"), threeLines("$confirmed"));
    // Group 1 holds a3 alone, so its box stands for that single line in both requests below.
    tick(dialog->groupBox(1));
    stub->on("POST", kConfirm, StubReply::json("{}"));
    stub->on("POST", kRetest, StubReply::json("{}"));
    press("labConfirmBegin");
    // The reload has to be over before the next button is pressed. It returns confirmed lines, and
    // still no question follows: only the confirm button asks, whatever status comes back.
    ASSERT_TRUE(loads(2));
    press("labConfirmRetest");
    ASSERT_TRUE(loads(3));
    EXPECT_EQ(sent(kConfirm), Json::parse(R"({"analyzeIds":["a3"],"specimenIds":["s2"],"statusId":"$confirmbegin"})"));
    EXPECT_EQ(sent(kRetest), Json::parse(R"({"analyzeIds":["a3"],"specimenIds":["s2"],"statusId":"$retested"})"));
    EXPECT_EQ(kinds(), (std::vector<std::string>{"success:Successful", "success:Successful"}));

    // A confirmed reload without lines asks nothing.
    stub->on("GET", kLines, StubReply::json(R"({"data":[]})"));
    // The tick on a3 is still there from before, so the request goes out; it is the reload that
    // comes back empty.
    press("labConfirmConfirm");
    ASSERT_TRUE(loads(4));
    // Two messages from before and one more success make 3. A question would have made it 4.
    EXPECT_EQ(popups.shown.size(), 3u);
    EXPECT_TRUE(dialog->findChildren<QFrame*>("labConfirmRow").empty());
    EXPECT_TRUE(stub->requestsTo("GET", kSms).empty());
}

TEST_F(LabConfirmDetailDialogTest, TicksByGroupAndTableSendEachLineOnceAndNothingTickedSendsNothing) {
    open(threeLines("$analyzed"), threeLines("$analyzed"));
    press("labConfirmConfirm");
    test::settle();
    EXPECT_TRUE(stub->requestsTo("POST", kConfirm).empty());
    EXPECT_EQ(kinds(), (std::vector<std::string>{"error:Please_choose_analysis"}));

    // With a2 ticked and a1 not, the group box below fills the group up instead of clearing it.
    // Line a2 is then ticked in two ways but must be sent once.
    tick(dialog->lineBox(0, 1));
    tick(dialog->groupBox(0));
    EXPECT_TRUE(dialog->groupBox(0)->isChecked());
    tick(dialog->lineBox(1, 0));
    tick(dialog->selectAllBox());
    EXPECT_FALSE(dialog->lineBox(0, 0)->isChecked()) << "the header box clears every tick when something is ticked";
    tick(dialog->selectAllBox());
    EXPECT_TRUE(dialog->lineBox(1, 0)->isChecked()) << "and ticks every line when nothing is";
    // Takes a1 out of the full selection, leaving a2 and a3. The group is no longer complete, so
    // its box goes off, while the select-all box stays on because two ticks remain.
    tick(dialog->lineBox(0, 0));
    EXPECT_FALSE(dialog->groupBox(0)->isChecked());
    EXPECT_TRUE(dialog->selectAllBox()->isChecked());
    stub->on("POST", kConfirm, StubReply::json("{}"));
    press("labConfirmConfirm");
    ASSERT_TRUE(loads(2));
    EXPECT_EQ(sent(kConfirm), Json::parse(R"({"analyzeIds":["a2","a3"],"specimenIds":["s1","s2"],"statusId":"$confirmed"})"));
}

TEST_F(LabConfirmDetailDialogTest, RefusalsShowTheServersWordsAndKeepTheTicks) {
    open(threeLines("$analyzed"), threeLines("$analyzed"));
    tick(dialog->lineBox(0, 0));
    stub->on("POST", kConfirm, StubReply::json(R"({"message":"Not your specimen"})", 403));
    press("labConfirmConfirm");
    // Each press waits for its own message before the next one, which fixes the order compared at
    // the end.
    ASSERT_TRUE(test::waitFor([&] { return !popups.shown.empty(); }, 5000));
    stub->on("POST", kRetest, StubReply::json("{}", 500));
    press("labConfirmRetest");
    ASSERT_TRUE(test::waitFor([&] { return popups.shown.size() == 2; }, 5000));
    stub->on("GET", kSms, StubReply::json(R"({"message":"No phone"})", 400));
    press("labConfirmSms");
    ASSERT_TRUE(test::waitFor([&] { return popups.shown.size() == 3; }, 5000));
    // Takes the place of the reply set for this path above, so the second press meets a refusal
    // without a message and shows the dialog's own text.
    stub->on("GET", kSms, StubReply::json("{}", 500));
    press("labConfirmSms");
    ASSERT_TRUE(test::waitFor([&] { return popups.shown.size() == 4; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // A reply without a message of its own shows the dialog's own text, never its status text.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"error:Not your specimen", "error:Failed", "error:No phone",
                                                 "error:Failed_to_send_sms"}));
    EXPECT_EQ(stub->requestsTo("GET", kLines).size(), 1u) << "no reload after a refusal";
    EXPECT_TRUE(dialog->lineBox(0, 0)->isChecked());
}

TEST_F(LabConfirmDetailDialogTest, AVisitWithoutVisitIdIgnoresTheSmsAndAFailedLoadShowsNoLines) {
    stub->on("GET", kSms, StubReply::json("{}"));
    // The answer has no "data", which counts as a failed load, and the visit is given without its
    // visitId.
    open(R"({"message":"down"})", "{}", false);
    EXPECT_TRUE(dialog->findChildren<QFrame*>("labConfirmRow").empty());
    EXPECT_TRUE(popups.shown.empty()) << "a failed load says nothing";
    press("labConfirmSms");
    test::settle();
    // With no visitId the path would end at the slash, so that is the address checked here.
    EXPECT_TRUE(stub->requestsTo("GET", "/laboratory/specimen/tosms/").empty());
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(LabConfirmDetailDialogTest, TheAdvicePopupKeepsItsTextAndOffersNoContinue) {
    open(threeLines("$analyzed"), threeLines("$analyzed"));
    // The cast gives the last return the same type as the pointer returned in the loop; a lambda
    // without a declared return type needs them to agree.
    const auto shownPopup = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<CustomSmallPopUp*>(w); p && p->isVisible()) return p;
        return static_cast<CustomSmallPopUp*>(nullptr);
    };
    press("labConfirmAdvice");
    test::settle();
    CustomSmallPopUp* popup = shownPopup();
    ASSERT_NE(popup, nullptr);
    auto* confirm = popup->findChild<QAbstractButton*>("popupConfirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_EQ(confirm->toolTip(), translate("Not_available"));
    auto* text = popup->findChild<AppInputField*>("labAdviceText");
    ASSERT_NE(text, nullptr);
    // Written through the dialog's controller, not typed into the popup. The controller belongs to
    // the dialog and outlives the popup, so the popup opened next shows the same text.
    dialog->advice()->setText("Drink water");
    QTest::mouseClick(popup->findChild<QAbstractButton*>("popupCancel"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(shownPopup(), nullptr);
    press("labConfirmAdvice");
    test::settle();
    popup = shownPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->findChild<AppInputField*>("labAdviceText")->text(), "Drink water");
    // The single request is the load of the lines on opening.
    EXPECT_EQ(stub->requests().size(), 1u) << "the advice goes nowhere";
}

} // namespace lab_confirm_detail_dialog_test
