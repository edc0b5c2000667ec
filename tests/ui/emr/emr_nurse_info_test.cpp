// The record header's nurse block over the loopback stub: the label and its hover card, the
// search opened by the button, the close icon and a refused save.
#include <chrono>
#include <memory>

#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/delay_timer.h"
#include "core/emr/emr_provider.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_hover.h"
#include "ui/emr/emr_nurse_info.h"

namespace his {
namespace {

using test::StubReply;
using namespace std::chrono_literals;

namespace HIS_LOCAL {
// The same JSON serves as the nurse inside a visit and as the value of a search item.
constexpr const char* kNurse = R"({"id":"n-5","fullName":"B. Saran","code":"NR-5"})";
constexpr const char* kOtherNurse = R"({"id":"n-6","fullName":"D. Oyun"})";

std::string visitWithNurse() {
    return std::string(R"({"id":"v2","status":"IN_PROGRESS","nurseId":"n-5","nurse":)") + HIS_LOCAL::kNurse + "}";
}
} // namespace HIS_LOCAL

// Builds the nurse block over a loaded record. The record's own requests are answered in SetUp and
// open(), and cleared afterwards, so a test sees just the requests that the block sends.
class EmrNurseInfoTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1"})"));
        stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(R"({"data":[],"totalCount":0})"));
        window_ = std::make_unique<QWidget>();
        window_->resize(600, 200);
        window_->show();
    }
    void TearDown() override {
        // The block is a child of the window and is deleted with it. The window goes before the
        // record because the block was built on a reference to that record.
        block_ = nullptr;
        window_.reset();
        record_.reset();
        ServerFixture::TearDown();
    }
    // Takes the visit as raw JSON. A failed ASSERT leaves just this function, so callers wrap it
    // in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void open(const std::string& visit) {
        stub->on("GET", "/main/visit/v2", StubReply::json(visit));
        EmrRecordArgs args;
        args.patientId = "p1";
        args.visitId = "v2";
        record_ = std::make_unique<EmrProvider>(args);
        // The block is built after the record has loaded, so that it starts from the visit's
        // nurse.
        ASSERT_TRUE(his::test::waitFor([&] { return !record_->isLoading(); }, 20000));
        ASSERT_TRUE(waitForReplies());
        block_ = new EmrNurseInfo(*record_, window_.get());
        block_->move(10, 10);
        block_->show();
        test::settle();
        stub->clearRequests();
    }
    // Switches from the label to the search by pressing the button; the settle lets the block
    // exchange its widgets before the search is looked up.
    void edit() {
        ASSERT_NE(block_->button(), nullptr);
        block_->button()->press();
        test::settle();
        ASSERT_NE(block_->search(), nullptr);
    }

    // Time for the hover delay moves when a test calls advance(), so no test has to wait for it.
    ManualTimers timers_;
    test::RecordingPopupPort popups;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<EmrProvider> record_;
    EmrNurseInfo* block_ = nullptr;
};

// Without a nurse there is no hover widget, and entering the button brings no card even after 200
// ms, about twice the delay of the nurse's card.
TEST_F(EmrNurseInfoTest, AVisitWithoutANurseOffersTheAssignmentWithoutAHoverCard) {
    ASSERT_NO_FATAL_FAILURE(open(R"({"id":"v2","status":"IN_PROGRESS"})"));
    ASSERT_NE(block_->button(), nullptr);
    EXPECT_EQ(block_->button()->text(), "Assign nurse");
    EXPECT_EQ(block_->button()->accessibleName(), "Assign nurse");
    EXPECT_EQ(block_->hover(), nullptr);
    EXPECT_EQ(block_->size(), QSize(EmrNurseInfo::kWidth, EmrNurseInfo::kHeight));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(block_->button(), &enter);
    timers_.advance(200ms);
    EXPECT_EQ(window_->findChild<PractitionerHover*>(), nullptr);
}

// After 99 ms there is no popup and after 109 ms there is one, so the delay ends between the two.
TEST_F(EmrNurseInfoTest, TheNursesCardShowsAfterTheMouseRests) {
    ASSERT_NO_FATAL_FAILURE(open(HIS_LOCAL::visitWithNurse()));
    EXPECT_EQ(block_->button()->accessibleName(), "Assigned nurse: B. Saran");
    AppHover* hover = block_->hover();
    ASSERT_NE(hover, nullptr);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(hover, &enter);
    timers_.advance(99ms);
    EXPECT_EQ(hover->popup(), nullptr);
    timers_.advance(10ms);
    ASSERT_NE(hover->popup(), nullptr);
    auto* card = hover->popup()->findChild<PractitionerHover*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->lines().join(' ').contains("B. Saran"));
}

TEST_F(EmrNurseInfoTest, TheCloseIconKeepsTheNurseAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(open(HIS_LOCAL::visitWithNurse()));
    edit();
    EXPECT_EQ(block_->size(), QSize(EmrNurseInfo::kEditingWidth, EmrNurseInfo::kHeight));
    EXPECT_EQ(block_->search()->width(), EmrNurseInfo::kSearchWidth);
    EXPECT_EQ(block_->search()->input()->text(), "B. Saran");
    // The item has the name to show and the nurse as JSON, from which the block takes the id n-6.
    block_->search()->choose(AutocompleteItem{QStringLiteral("D. Oyun"), QString::fromUtf8(HIS_LOCAL::kOtherNurse)});
    // The choice is held in the block's state before any save; closing then drops it and the label
    // shows the visit's nurse again.
    EXPECT_EQ(block_->state().nurseId(), "n-6");
    block_->closeButton()->click();
    test::settle();
    ASSERT_NE(block_->button(), nullptr);
    EXPECT_EQ(block_->button()->accessibleName(), "Assigned nurse: B. Saran");
    EXPECT_TRUE(stub->requestsTo("PUT", "/main/visit/v2").empty());
}

// The same choice is saved twice: the first attempt is refused, the second accepted without
// choosing again.
TEST_F(EmrNurseInfoTest, ARefusedChangeKeepsTheSearchOpenAndASavedOneShowsTheNewNurse) {
    ASSERT_NO_FATAL_FAILURE(open(HIS_LOCAL::visitWithNurse()));
    edit();
    block_->search()->choose(AutocompleteItem{QStringLiteral("D. Oyun"), QString::fromUtf8(HIS_LOCAL::kOtherNurse)});
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"message":"Not on duty"})", 400));
    block_->saveButton()->click();
    ASSERT_TRUE(his::test::waitFor([&] { return !popups.shown.empty(); }, 3000));
    test::settle();
    EXPECT_EQ(popups.shown[0].text, "Not on duty");
    ASSERT_NE(block_->search(), nullptr);
    EXPECT_TRUE(block_->search()->isVisible());
    // The refused save keeps the pending choice, which the next press sends again.
    EXPECT_EQ(block_->state().nurseId(), "n-6");

    // Replaces the refusal. The nurse in this reply is the one that the label must show
    // afterwards.
    stub->on("PUT", "/main/visit/v2",
             StubReply::json(std::string(R"({"id":"v2","status":"IN_PROGRESS","nurseId":"n-6","nurse":)") + HIS_LOCAL::kOtherNurse + "}"));
    block_->saveButton()->click();
    // The button exists again once the search has closed, so it marks the end of a successful
    // save.
    ASSERT_TRUE(his::test::waitFor([&] { return block_->button() != nullptr; }, 3000));
    test::settle();
    EXPECT_EQ(block_->button()->accessibleName(), "Assigned nurse: D. Oyun");
    // One request for the refused attempt and one for the saved one.
    EXPECT_EQ(stub->requestsTo("PUT", "/main/visit/v2").size(), 2u);
}

} // namespace
} // namespace his
