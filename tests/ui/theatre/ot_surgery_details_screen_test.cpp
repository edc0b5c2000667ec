// The surgery page offscreen against the stub: the buttons step by step through the surgery's
// times, the time dialog's proposal, refused ends, corrections asked first, and the counters.
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/theatre/ot_surgery_list_provider.h"
#include "core/store/translator.h"
#include "core/theatre/surgery_details_steps.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_counter.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/theatre/ot_surgery_details_screen.h"

using namespace his;
using his::test::StubReply;

namespace ot_surgery_details_screen_test {

using A = SurgeryDetailsAction;

// The one surgery has no times yet, which is where the button sequence begins. Its 90 planned
// minutes feed the proposed end: a start at 09:00 gives 10:30.
constexpr const char* kList = R"({"data":[{"id":"s1","status":"CONFIRMED","patientId":"p1","durationMin":90,
    "patient":{"id":"p1","firstName":"Anu","lastName":"Bat"},"operationTheatre":{"id":"t1","name":"OR 1"}}],
    "totalCount":1,"totalPage":1})";

class OtSurgeryDetailsScreenTest : public test::DialogWindowFixture {
protected:
    // The replies are registered before the provider exists, so that they are in place when its
    // list request goes out. The screen is given the very Surgery the provider lists, so a test
    // can write its times through `surgery` and emit changed() to have the page follow.
    void SetUp() override {
        test::DialogWindowFixture::SetUp();
        stub->on("GET", "/ot/enums/all", StubReply::json(R"({"surgeryPriority":["ROUTINE"]})"));
        stub->on("POST", "/ot/surgery/search", StubReply::json(kList));
        stub->on("PUT", "/ot/surgery/s1", StubReply::json(R"({"id":"s1"})"));
        stub->on("PUT", "/ot/surgery/start", StubReply::json("{}"));
        stub->on("PUT", "/ot/operation-theatre/t1/status", StubReply::json(R"({"id":"t1"})"));
        showWindow({1280, 800});
        BaseFilter filter;
        filter.setRange(100, 0);
        holder = std::make_unique<OTSurgeryListProvider>(filter);
        // Waiting here keeps front() off an empty list. If the wait runs out, the assertion leaves
        // SetUp early and gtest skips the test body, but TearDown still runs.
        ASSERT_TRUE(test::waitFor([this] { return !holder->isLoading() && !holder->surgeries().empty(); }, 5000));
        surgery = holder->surgeries().front();
        screen = new OtSurgeryDetailsScreen(surgery, *holder, window_.get());
        screen->resize(1200, 700);
        screen->show();
        test::settle();
    }
    void TearDown() override {
        // The screen was built on a reference to the provider, so it goes first. After a SetUp
        // that stopped early the pointer is still null and the delete does nothing.
        delete screen;
        holder.reset();
        test::DialogWindowFixture::TearDown();
    }
    // The result follows the order of the list below, not the layout, so the expected vectors must
    // be written in that order. A button counts once it exists, even when it is disabled.
    std::vector<A> shown() const {
        std::vector<A> out;
        for (A a : {A::transferWard, A::startAnesthesia, A::startSurgery, A::endAnesthesia, A::endSurgery, A::changePlan,
                    A::history})
            if (screen->actionButton(a)) out.push_back(a);
        return out;
    }
    std::size_t sentTimes() const { return stub->requestsTo("PUT", "/ot/surgery/s1").size(); }

    // Members are built in the order they stand, so the zone is set before the clock's local 09:30
    // is worked out.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 4, 9, 30)};
    test::RecordingPopupPort popups;
    std::unique_ptr<OTSurgeryListProvider> holder;
    std::shared_ptr<Surgery> surgery;
    OtSurgeryDetailsScreen* screen = nullptr;
};

TEST_F(OtSurgeryDetailsScreenTest, TheButtonsLeadThroughTheStepsAndTheCountersStart) {
    EXPECT_EQ(shown(), (std::vector<A>{A::startAnesthesia, A::changePlan, A::history}));
    EXPECT_EQ(screen->surgeryCounter(), nullptr);
    EXPECT_FALSE(screen->timePicker("anesthesiaStart")->isEnabled());

    // The first flag marks an end and the second the anaesthesia: {false, true} is the
    // anaesthesia's start, {false, false} the surgery's own start and {true, true} the
    // anaesthesia's end. The stub answers with the id alone, so the time shown afterwards is the
    // one entered here.
    QCoro::waitFor(screen->saveTime({false, true}, DateTime::local(2025, 3, 4, 9, 0)));
    test::settle();
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/ot/surgery/s1").back().body)["anesthesiaStartDateTime"],
              "2025-03-04T09:00:00.000");
    EXPECT_EQ(shown(), (std::vector<A>{A::startSurgery, A::changePlan, A::history}));
    ASSERT_NE(screen->anesthesiaCounter(), nullptr);
    // The clock stands at 09:30 and the anaesthesia began at 09:00, so 1800 seconds have passed.
    EXPECT_EQ(screen->anesthesiaCounter()->elapsedSeconds(), 30 * 60);
    EXPECT_TRUE(screen->anesthesiaCounter()->running());
    EXPECT_TRUE(screen->timePicker("anesthesiaStart")->isEnabled());

    QCoro::waitFor(screen->saveTime({false, false}, DateTime::local(2025, 3, 4, 9, 10)));
    test::settle();
    EXPECT_EQ(shown(), (std::vector<A>{A::endAnesthesia, A::history}));
    ASSERT_NE(screen->surgeryCounter(), nullptr);
    EXPECT_EQ(screen->surgeryCounter()->elapsedSeconds(), 20 * 60);
}

TEST_F(OtSurgeryDetailsScreenTest, TheEndDialogProposesTheStartPlusThePlannedMinutes) {
    surgery->anesthesiaStartDateTime = DateTime::local(2025, 3, 4, 8, 50);
    surgery->actualStartDateTime = DateTime::local(2025, 3, 4, 9, 0);
    emit holder->changed();
    // The task is kept rather than waited for, since it stays open as long as the dialog does;
    // waiting here would block before save() could be reached.
    auto shownDialog = screen->enterTime({true, true});
    test::settle();
    auto* dialog = window_->findChild<OtTimeInputDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The proposal adds the 90 minutes to the surgery's start, 09:00, although the anaesthesia's
    // end is being entered; from the anaesthesia's start at 08:50 it would be 10:20.
    EXPECT_EQ(dialog->choice(), DateTime::local(2025, 3, 4, 10, 30));
    EXPECT_EQ(dialog->title(), translate("Surgery_end_time"));
    dialog->save();
    QCoro::waitFor(std::move(shownDialog));
    ASSERT_TRUE(test::waitFor([this] { return surgery->anesthesiaEndDateTime.has_value(); }, 5000));
    test::settle();
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/ot/surgery/s1").back().body)["anesthesiaEndDateTime"],
              "2025-03-04T10:30:00.000");
    EXPECT_EQ(shown(), (std::vector<A>{A::endSurgery, A::history}));
}

TEST_F(OtSurgeryDetailsScreenTest, ARefusedStepShowsTheServersMessageAndKeepsTheButton) {
    stub->on("PUT", "/ot/surgery/s1", StubReply::json(R"({"message":"Theatre busy"})", 400));
    QCoro::waitFor(screen->saveTime({false, true}, DateTime::local(2025, 3, 4, 9, 0)));
    test::settle();
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, "Theatre busy");
    EXPECT_EQ(shown(), (std::vector<A>{A::startAnesthesia, A::changePlan, A::history}));
    // A refused time must not stay on the shared surgery, or the page would move on to the next
    // step's button.
    EXPECT_FALSE(surgery->anesthesiaStartDateTime);
}

TEST_F(OtSurgeryDetailsScreenTest, CorrectionsAreAskedFirstAndAnEndBeforeItsStartIsNotSent) {
    surgery->status = "COMPLETED";
    surgery->anesthesiaStartDateTime = DateTime::local(2025, 3, 4, 8, 50);
    surgery->actualStartDateTime = DateTime::local(2025, 3, 4, 9, 0);
    surgery->anesthesiaEndDateTime = DateTime::local(2025, 3, 4, 10, 20);
    surgery->actualEndDateTime = DateTime::local(2025, 3, 4, 10, 30);
    emit holder->changed();
    test::settle();
    EXPECT_EQ(shown(), (std::vector<A>{A::transferWard, A::history}));
    EXPECT_FALSE(screen->actionButton(A::transferWard)->isEnabled());
    EXPECT_FALSE(screen->surgeryCounter()->running());
    const std::size_t before = sentTimes();

    // "No": nothing is sent.
    popups.answers = {false};
    QCoro::waitFor(screen->correctTime("actualEnd", DateTime::local(2025, 3, 4, 11, 0)));
    EXPECT_EQ(sentTimes(), before);
    // An end before its start: refused here.
    popups.answers = {true};
    QCoro::waitFor(screen->correctTime("actualEnd", DateTime::local(2025, 3, 4, 8, 0)));
    // 08:00 lies before the start at 09:00. The question was answered with yes, so it is the order
    // of the times that stops the request, and the stored 10:30 stays.
    EXPECT_EQ(sentTimes(), before);
    EXPECT_EQ(popups.shown.back().text, "End_time_cannot_be_before_start_time");
    EXPECT_EQ(surgery->actualEndDateTime, DateTime::local(2025, 3, 4, 10, 30));
    // A start after the end is sent.
    popups.answers = {true};
    QCoro::waitFor(screen->correctTime("actualStart", DateTime::local(2025, 3, 4, 11, 0)));
    EXPECT_EQ(sentTimes(), before + 1);
    EXPECT_EQ(popups.shown.back().kind, "info");
    EXPECT_EQ(surgery->actualStartDateTime, DateTime::local(2025, 3, 4, 11, 0));
    // An end entered before its start sends nothing either.
    QCoro::waitFor(screen->saveTime({true, false}, DateTime::local(2025, 3, 4, 7, 0)));
    // 07:00 is before the start, which the correction above moved to 11:00. A surgery's end goes
    // to the complete path, which sentTimes() does not count, so that path is looked at directly.
    EXPECT_TRUE(stub->requestsTo("PUT", "/ot/surgery/complete").empty());
}

} // namespace ot_surgery_details_screen_test
