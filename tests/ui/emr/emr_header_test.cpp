// The record header over the loopback stub: the controls it shows by the visit's status, kind and
// claim line, the status chip, the encounter counter on stepped timers, and the endoscopy program.
#include <chrono>
#include <memory>

#include <QCoroTask>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/programs/companion_programs.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/emr/emr_provider.h"
#include "core/store/asset_root.h"
#include "core/store/color_tables.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/recording_program.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/picture_language.h"
#include "ui/common/app_buttons.h"
#include "ui/common/profile/info_header.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/emr/emr_header.h"
#include "ui/emr/emr_nurse_info.h"
#include "ui/emr/emr_screen.h"
#include "ui/emr/record_explorer.h"
#include "ui/theme/theme.h"

namespace his {
namespace {

using test::StubReply;
using namespace std::chrono_literals;

// Opens the real record screen over replies chosen by each test and reads its header. The popup,
// tab and dialog ports are recorders, so a test can queue the answer to a question and see which
// tabs were closed.
class EmrHeaderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1","firstName":"Anu"})"));
        // The episode holds two visits, v1 and v2. The seal case below depends on it, as it
        // expects the seal buttons on an episode with more than one visit.
        stub->on("GET", "/main/episode/e1", StubReply::json(R"({"id":"e1","visits":[{"id":"v1"},{"id":"v2"}]})"));
        stub->on("PUT", "/encounter/encounter/v2/duration", StubReply::json(R"({"id":"enc"})"));
        // No claim lines by default. A test that needs some calls claimLines() again before
        // open(), because the screen asks for them while it loads.
        claimLines(R"({"data":[],"totalCount":0})");
    }
    void claimLines(const char* reply) { stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(reply)); }
    // The record screen over `visit`, loaded.
    std::unique_ptr<EmrScreen> open(const std::string& visit, EMRType kind = EMRType::outpatient, bool orderTable = false) {
        // The reply is set before the screen is built, which starts loading at once. The id in
        // `visit` has to be "v2", as the inputs and the routes here are fixed to it.
        stub->on("GET", "/main/visit/v2", StubReply::json(visit));
        EmrScreenInputs inputs;
        inputs.visitId = "v2";
        inputs.patientId = "p1";
        inputs.emrType = kind;
        inputs.showOrderTable = orderTable;
        auto screen = std::make_unique<EmrScreen>(inputs);
        screen->resize(1400, 700);
        screen->show();
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that gives back a screen. After a failure here the checks that follow may fail
        // as well.
        EXPECT_TRUE(his::test::waitFor([&] { return !screen->record().isLoading(); }, 5000));
        // The record can be loaded while other requests, such as the claim lines, are still under
        // way. The header is final only when those are answered too.
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return screen;
    }
    // Counts the stored durations. Tests use it to show when the counter has written its time and
    // when it hasn't.
    std::size_t durationPuts() const { return stub->requestsTo("PUT", "/encounter/encounter/v2/duration").size(); }

    // As members the ports outlive the screen, which is local to each test, so whatever the screen
    // calls while it closes still reaches them.
    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
    test::ScriptedDialogPort dialogs;
};

// shownControls() gives object names, so the lists of the cases are turned into names before they
// are compared.
QStringList names(std::initializer_list<EmrHeaderControl> controls) {
    QStringList out;
    for (EmrHeaderControl c : controls) out << objectNameOf(c);
    return out;
}

TEST_F(EmrHeaderTest, ShowsTheControlsOfTheVisitsStatusKindAndClaimLine) {
    using C = EmrHeaderControl;
    struct Case {
        const char* name;
        std::string visit;
        EMRType kind;
        const char* claimLines;
        QStringList present, absent;
    };
    // Shared by the seal, emergency and intensive care cases, so only the kind and the claim lines
    // differ between them. It carries the episode id, which the first two cases lack.
    const std::string running = R"({"id":"v2","status":"IN_PROGRESS","episodeId":"e1"})";
    // The seal follows the claim line's parentServiceNumber: "SN-1" brings the buttons to cancel
    // and close it, while "SN-1_CANCEL" counts as already cancelled and brings neither. The form
    // and endoscope buttons are absent from the scheduled case because their settings aren't on.
    const Case cases[] = {
        {"scheduled", R"({"id":"v2","status":"SCHEDULED"})", EMRType::outpatient, R"({"data":[]})",
         names({C::start, C::hold, C::admitToIpd, C::sickLeave, C::healthSummary}),
         names({C::resume, C::admitToIcu, C::cancelSeal, C::healthSummaryForm, C::openEndoscope})},
        {"held", R"({"id":"v2","status":"ON_HOLD"})", EMRType::outpatient, R"({"data":[]})", names({C::resume}),
         names({C::start, C::hold})},
        {"seal on a two-visit episode", running, EMRType::outpatient,
         R"({"data":[{"id":"d1","parentServiceNumber":"SN-1"}]})", names({C::cancelSeal, C::closeSeal}), {}},
        {"cancelled seal", running, EMRType::outpatient,
         R"({"data":[{"id":"d1","parentServiceNumber":"SN-1_CANCEL"}]})", {}, names({C::cancelSeal, C::closeSeal})},
        {"emergency", running, EMRType::emergency, R"({"data":[]})", names({C::admitToIpd, C::admitToIcu}),
         names({C::sickLeave})},
        {"intensive care", running, EMRType::icu, R"({"data":[]})", {}, names({C::admitToIpd, C::admitToIcu})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        claimLines(c.claimLines);
        auto screen = open(c.visit, c.kind);
        EmrHeader* header = screen->header();
        ASSERT_NE(header, nullptr);
        const QStringList shown = header->shownControls();
        // The header lays out exactly the table's controls, the status chip between the two rows.
        const EmrHeaderFacts facts = EmrHeaderFacts::of(screen->record(), c.kind);
        // The expected order is built from the same tables that decide the controls, so a wrong
        // rule in them would pass this comparison. The hand-written present and absent lists are
        // what check the rules themselves.
        QStringList expected;
        for (EmrHeaderControl a : actionControls(facts)) expected << objectNameOf(a);
        expected << QStringLiteral("emrHeaderStatus");
        for (EmrHeaderControl v : visitControls(facts)) expected << objectNameOf(v);
        EXPECT_EQ(shown, expected);
        for (const QString& n : c.present) EXPECT_TRUE(shown.contains(n)) << n.toStdString();
        for (const QString& n : c.absent) EXPECT_FALSE(shown.contains(n)) << n.toStdString();
        for (const QString& n : shown) {
            QWidget* w = header->findChild<QWidget*>(n);
            ASSERT_NE(w, nullptr) << n.toStdString();
            EXPECT_TRUE(w->isVisible()) << n.toStdString();
            // The controls share a height of 24 so that their rows line up; the chip is left out
            // as it isn't a button.
            if (n != QLatin1String("emrHeaderStatus")) { EXPECT_EQ(w->height(), 24) << n.toStdString(); }
        }
    }
}

TEST_F(EmrHeaderTest, TheHealthSummaryFormButtonNeedsItsSetting) {
    auto screen = open(R"({"id":"v2","status":"IN_PROGRESS"})");
    EXPECT_FALSE(screen->header()->shownControls().contains(objectNameOf(EmrHeaderControl::healthSummaryForm)));
    // The address of the stub is given again together with the new setting, so that requests keep
    // going to the stub.
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nHEALTH_SUMMARY_ID=hs-1\n");
    // Nothing in the record has changed, so nothing causes a rebuild; the header is rendered by
    // hand to take up the setting.
    screen->header()->render();
    EXPECT_TRUE(screen->header()->shownControls().contains(objectNameOf(EmrHeaderControl::healthSummaryForm)));
}

TEST_F(EmrHeaderTest, TheStatusChipShowsTheTranslatedStatus) {
    auto screen = open(R"({"id":"v2","status":"IN_PROGRESS"})");
    auto* chip = screen->header()->findChild<QLabel*>(QStringLiteral("emrHeaderStatus"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), "In progress");
    // The color table is searched by the status in lower case. The result is dereferenced, so the
    // table must have an entry for "in_progress".
    EXPECT_TRUE(chip->styleSheet().contains(theme::css(QColor::fromRgba(*colorOfLowered(encounterStatusColor(), "in_progress")))));
}

TEST_F(EmrHeaderTest, AnUnknownStatusShowsAsItCameOnThePlainChip) {
    auto screen = open(R"({"id":"v2","status":"ARCHIVED"})");
    auto* chip = screen->header()->findChild<QLabel*>(QStringLiteral("emrHeaderStatus"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), "ARCHIVED");
    EXPECT_TRUE(chip->styleSheet().contains(theme::css(theme::current().primaryTone)));
    const QStringList shown = screen->header()->shownControls();
    // A status outside the known ones counts as neither scheduled nor held: the visit can be put
    // on hold, but neither started nor resumed.
    EXPECT_TRUE(shown.contains(objectNameOf(EmrHeaderControl::hold)));
    EXPECT_FALSE(shown.contains(objectNameOf(EmrHeaderControl::start)));
    EXPECT_FALSE(shown.contains(objectNameOf(EmrHeaderControl::resume)));
}

TEST_F(EmrHeaderTest, TheCounterShowsTheTimeSinceTheStartAndStoresItOnceWhenTheScreenCloses) {
    // The timers and the clock are set before the screen opens, so that the counter takes its
    // start and its ticks from them and not from real time.
    ManualTimers timers;
    ScopedClock clock(*DateTime::parseIso("2024-05-01T10:32:05Z"));
    auto screen = open(R"({"id":"v2","status":"IN_PROGRESS","actualStartDateTime":"2024-05-01T09:30:00Z"})");
    EmrCounter* counter = screen->header()->counter();
    ASSERT_NE(counter, nullptr);
    // From 09:30:00 to 10:32:05 is 1 h 2 min 5 s, or 3725 seconds.
    EXPECT_EQ(counter->text(), "01:02:05");
    // Two ticks move the count on to 3600 + 120 + 7 = 3727 seconds, which the record and later the
    // stored duration must both show.
    timers.advance(2s);
    EXPECT_EQ(counter->text(), "01:02:07");
    EXPECT_EQ(screen->record().durationSeconds(), 3727);
    // A rebuild keeps the same counter.
    screen->record().setEmdDescription("x");
    // The counter writes its time when it goes away, so replacing it on each rebuild would send a
    // request every time something in the record changes. The zero below confirms that none was
    // sent.
    EXPECT_EQ(screen->header()->counter(), counter);
    EXPECT_EQ(durationPuts(), 0u);
    // Closing the screen is what sends the duration, so the request has to be awaited after the
    // screen is already gone.
    screen.reset();
    ASSERT_TRUE(waitForReplies());
    const auto puts = stub->requestsTo("PUT", "/encounter/encounter/v2/duration");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(parseJsonLimited(puts[0].body).value["duration"], 3727);
}

TEST_F(EmrHeaderTest, AFinishedVisitHasNoNurseOrCounterAndAnInpatientRecordShowsNoCount) {
    ManualTimers timers;
    // Both spellings count as finished. The stored duration of 75 is in the reply, yet it brings
    // back no counter.
    for (const char* status : {"COMPLETE", "COMPLETED"}) {
        SCOPED_TRACE(status);
        auto finished = open(std::string(R"({"id":"v2","duration":75,"status":")") + status + R"("})");
        const QStringList shown = finished->header()->shownControls();
        EXPECT_FALSE(shown.contains(objectNameOf(EmrHeaderControl::nurse)));
        EXPECT_FALSE(shown.contains(objectNameOf(EmrHeaderControl::counter)));
        EXPECT_EQ(finished->header()->counter(), nullptr);
        EXPECT_TRUE(shown.contains(objectNameOf(EmrHeaderControl::endVisit)));
    }
    auto inpatient = open(R"({"id":"v2","status":"IN_PROGRESS","actualStartDateTime":"2024-05-01T09:30:00Z"})",
                          EMRType::ipd);
    // An inpatient record does have a counter object, but it shows an empty text, unlike a
    // finished visit, where counter() is null.
    EXPECT_EQ(inpatient->header()->counter()->text(), "");
    EXPECT_TRUE(inpatient->header()->shownControls().contains(objectNameOf(EmrHeaderControl::nurse)));
    ASSERT_TRUE(waitForReplies());
    // The two finished screens were closed at the end of their rounds and the inpatient one is
    // still open, so neither closing a finished visit nor opening an inpatient record stores a
    // duration.
    EXPECT_EQ(durationPuts(), 0u);
}

TEST_F(EmrHeaderTest, TheRedEndButtonEndsTheVisitClosesTheTabAndTheCounterGoes) {
    ManualTimers timers;
    stub->on("GET", "/main/system-date/", StubReply::json(R"("2026-03-04T05:06:07Z")"));
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"COMPLETE","duration":12})"));
    auto screen = open(R"({"id":"v2","status":"IN_PROGRESS","actualStartDateTime":"2024-05-01T09:30:00Z"})");
    // Lets the counter count something before the visit ends. No clock is set in this test, so
    // only the number of stored durations is checked and not the value.
    timers.advance(2s);
    auto* end = screen->header()->findChild<EmrEndVisitBtn*>(objectNameOf(EmrHeaderControl::endVisit));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->text(), "End visit");
    // The answer to the confirmation is queued before the press, because the question comes up
    // while press() is running.
    popups.answers = {true};
    QCoro::waitFor(end->press());
    ASSERT_TRUE(his::test::waitFor([&] { return tabs.removed == 1; }, 3000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(screen->record().visitStatusText(), "COMPLETE");
    EXPECT_EQ(screen->header()->counter(), nullptr);
    // The screen is still open here, so this request comes from the removal of the counter and not
    // from the closing of the screen.
    EXPECT_EQ(durationPuts(), 1u);  // the counter went and stored what it counted
    EXPECT_FALSE(screen->header()->shownControls().contains(objectNameOf(EmrHeaderControl::hold)));
}

TEST_F(EmrHeaderTest, TheStartButtonStartsTheExamination) {
    stub->on("GET", "/main/system-date/", StubReply::json(R"("2026-03-04T05:06:07Z")"));
    // The status in this reply becomes the status of the record, and with it the header drops the
    // start button.
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"IN_PROGRESS"})"));
    auto screen = open(R"({"id":"v2","status":"SCHEDULED"})");
    auto* start = screen->header()->findChild<AppSolidButton*>(objectNameOf(EmrHeaderControl::start));
    ASSERT_NE(start, nullptr);
    QCoro::waitFor(start->press());
    // The press has been awaited, but the new status is still given time to arrive before the
    // controls are read.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->record().visitStatusText() == "IN_PROGRESS"; }, 3000));
    test::settle();
    const auto puts = stub->requestsTo("PUT", "/main/visit/v2");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(parseJsonLimited(puts[0].body).value["status"], "IN_PROGRESS");
    EXPECT_FALSE(screen->header()->shownControls().contains(objectNameOf(EmrHeaderControl::start)));
}

TEST_F(EmrHeaderTest, AHeldVisitStartsAFreshCounter) {
    ManualTimers timers;
    auto screen = open(R"({"id":"v2","status":"IN_PROGRESS","actualStartDateTime":"2024-05-01T09:30:00Z"})");
    // A QPointer turns null when its object is deleted. A plain pointer would dangle, and a new
    // counter at the same address could pass for the old one.
    const QPointer<EmrCounter> first = screen->header()->counter();
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"ON_HOLD","duration":3725})"));
    popups.answers = {true};
    QCoro::waitFor(screen->header()->state().holdVisit());
    ASSERT_TRUE(waitForReplies());
    // Lets a deletion left to the event loop take place, so that the check for the released
    // counter doesn't run too early.
    test::settle();
    EXPECT_TRUE(first.isNull());  // the old counter is released
    ASSERT_NE(screen->header()->counter(), nullptr);
    // A held visit has a counter again, but one that stands still until the visit is resumed.
    EXPECT_FALSE(screen->header()->counter()->state().isRunning());
    EXPECT_TRUE(screen->header()->shownControls().contains(objectNameOf(EmrHeaderControl::resume)));
}

TEST_F(EmrHeaderTest, TheEndoscopyProgramsSuccessSelectsTheFilesTab) {
    QTemporaryDir assets;
    setAssetRoot(assets.path());
    test::RecordingProgram program;
    ASSERT_TRUE(test::RecordingProgram::installAt(Helper::endoscopyProgram()));
    // Has to come before open(), since the endoscope button is there only if the setting is on
    // when the header is built.
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nOPEN_ENDOSCOPE_EXE=true\n");
    auto screen = open(R"({"id":"v2","status":"IN_PROGRESS"})");
    auto* button = screen->header()->findChild<AppOutlinedButton*>(objectNameOf(EmrHeaderControl::openEndoscope));
    ASSERT_NE(button, nullptr);
    // Confirms that the explorer starts on its first tab, so that the later index of 2 must come
    // from the program's success.
    ASSERT_EQ(screen->explorer()->tabs()->currentIndex(), 0);
    button->press();
    // A longer limit than elsewhere, because a separate program has to start and finish before the
    // tab changes.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->explorer()->tabs()->currentIndex() == 2; }, 10000));
    // Only the first five characters are compared, so anything that follows the word in the tab's
    // title doesn't matter.
    EXPECT_EQ(screen->explorer()->tabs()->tabText(2).left(5), "Files");
    // The screen closes while the temporary folder is still the asset root; only then is the root
    // put back.
    screen.reset();
    setAssetRoot({});
}

// At the workstation's 1280 x 800 (the page beside the sidebar, under the frame's header and tabs)
// the patient card shows every label and value whole, inside the card.
TEST_F(EmrHeaderTest, AtTheSmallestWindowThePatientCardShowsEveryBlockWhole) {
    stub->on("GET", "/main/patient/p1",
             StubReply::json(R"({"id":"p1","firstName":"Номин","lastName":"Мөнхбат","gender":"FEMALE","code":"P-100001",)"
                             R"("nationalityId":"ШЛ57101234","phoneNumber":"95627688","age":"69"})"));
    auto screen = open(R"({"id":"v2","status":"IN_PROGRESS","episodeId":"e1"})", EMRType::outpatient, true);
    // 240 pixels go to the sidebar and 100 to the frame's header and tabs, which leaves 1040 x
    // 700. The order table is shown as well, so this is the tight case for the card.
    screen->resize(1280 - 240, 800 - 100);
    test::settle();
    SimpleProfileCard* card = screen->header()->profileCard();
    ASSERT_NE(card, nullptr);
    const QList<InfoHeader*> blocks = card->findChildren<InfoHeader*>();
    // Guards the loop: with no blocks found it would check nothing and still pass.
    ASSERT_GE(blocks.size(), 5);
    for (const InfoHeader* block : blocks) {
        if (!block->isVisibleTo(card)) continue;
        // A block narrower than its size hint would cut its label or value.
        EXPECT_GE(block->width(), block->sizeHint().width()) << block->labelText().toStdString() << " is cut";
        // The right edge is mapped into the card's coordinates, since a block may sit inside
        // nested widgets and its own x would not be relative to the card.
        EXPECT_LE(block->mapTo(card, QPoint(block->width(), 0)).x(), card->width()) << block->labelText().toStdString();
    }
}

TEST_F(EmrHeaderTest, APictureOfTheRecordScreen) {
    test::usePictureTexts();
    ManualTimers timers;
    ScopedClock clock(*DateTime::parseIso("2024-05-01T10:32:05Z"));
    stub->on("GET", "/main/patient/p1",
             StubReply::json(R"({"id":"p1","firstName":"Anu","lastName":"Bat","gender":"FEMALE","age":"34"})"));
    // An open claim line with a seal number, set before the screen loads, so that the picture
    // includes the seal buttons.
    claimLines(R"({"data":[{"id":"d1","parentServiceNumber":"SN-2041","isComplete":false}],"totalCount":1})");
    auto screen = open(R"({"id":"v2","status":"IN_PROGRESS","episodeId":"e1","actualStartDateTime":"2024-05-01T09:30:00Z",)"
                       R"("nurseId":"n-5","nurse":{"id":"n-5","fullName":"B. Saran"}})");
    screen->resize(1400, 800);
    test::settle();
    // The wired controls: the nurse block with the visit's nurse and the red end button.
    EmrNurseInfo* nurse = screen->header()->nurseInfo();
    ASSERT_NE(nurse, nullptr);
    ASSERT_NE(nurse->button(), nullptr);
    // Only the end is compared: the part before the colon is a caption that depends on the texts
    // in use, while the nurse's name comes from the visit.
    EXPECT_TRUE(nurse->button()->accessibleName().endsWith(QStringLiteral(": B. Saran")));
    EXPECT_NE(nurse->hover(), nullptr);
    EXPECT_NE(screen->header()->findChild<EmrEndVisitBtn*>(objectNameOf(EmrHeaderControl::endVisit)), nullptr);
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // The picture is written only when a folder is named; the checks above run either way.
    if (!dir.isEmpty()) { EXPECT_TRUE(screen->grab().save(dir + QStringLiteral("/record-header.png"))); }
}

} // namespace
} // namespace his
