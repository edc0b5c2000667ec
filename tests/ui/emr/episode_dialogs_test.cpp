// The record's episodes through their widgets against the loopback stub: the header's episode
// card, the episode list's check boxes, "Apply" and the reload after the create form, the
// visits of an episode and their row menu, and the encounter summary.
#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/emr/emr_header_controls.h"
#include "core/emr/emr_provider.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/dialog_window_fixture.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/emr/emr_screen.h"
#include "ui/emr/episode_dialogs.h"
#include "ui/emr/record_dialogs.h"

namespace his {
namespace {

using test::StubReply;

// Besides scripting the reply, this path is used to count the searches: one request means the list
// was not loaded again, two mean one reload.
constexpr const char* kEpisodeSearch = "/main/episode/search";
// Row 0 has to stay e1 with the visits v1 and v2. The tests tick, double tap and save that row and
// expect exactly these ids in the request bodies, and waitForTable() is called for the two rows
// given here.
constexpr const char* kTwoEpisodes =
    R"({"data":[{"id":"e1","title":"Knee","status":"ACTIVE","visits":[{"id":"v1"},{"id":"v2"}]},)"
    R"({"id":"e2","title":"Back","status":"PLANNED","visits":[]}],"totalCount":2,"totalPage":1})";

class EpisodeDialogsTest : public test::DialogWindowFixture {
protected:
    // The search reply is scripted before a test body runs, so every list a test opens gets the
    // same two episodes. With the translator emptied, titles can be compared with keys such as
    // "Episode_list".
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();  // the keys themselves are shown
        showWindow(QSize(1400, 800));
        stub->on("POST", kEpisodeSearch, StubReply::json(kTwoEpisodes));
        test::settle();
    }
    // The translator is a single shared instance, so it is emptied again once the window fixture
    // is down and no text is left for the next test.
    void TearDown() override {
        DialogWindowFixture::TearDown();
        Translator::instance().clear();
    }
    template <class T> static T* shown(const char* name) { return test::shownTopLevel<T>(QLatin1String(name)); }
    static void click(QWidget* button) {
        // A null button ends only this helper: a gtest ASSERT returns from the function it stands
        // in, and the calling test goes on with its failure recorded.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        test::settle();
    }
    // The record screen of visit v2, loaded.
    std::unique_ptr<EmrScreen> openRecord(const char* visit) {
        // The argument is the JSON body of the visit's reply, not an id; the id is v2 for every
        // caller. The replies are scripted before the screen is made, because it loads while it is
        // shown.
        stub->on("GET", "/main/visit/v2", StubReply::json(visit));
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1","firstName":"Anu"})"));
        stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(R"({"data":[],"totalCount":0})"));
        stub->on("PUT", "/encounter/encounter/v2/duration", StubReply::json(R"({"id":"enc"})"));
        EmrScreenInputs inputs;
        inputs.visitId = "v2";
        inputs.patientId = "p1";
        inputs.showOrderTable = false;
        auto screen = std::make_unique<EmrScreen>(inputs);
        screen->resize(1400, 700);
        screen->show();
        // EXPECT is used because gtest's ASSERT macros need a function that returns void. After a
        // timeout the caller therefore still gets the screen, with the failure recorded.
        EXPECT_TRUE(his::test::waitFor([&] { return !screen->record().isLoading(); }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return screen;
    }
    // The episode list over the visit, its table loaded and drawn.
    EpisodeListDialog* openList(std::optional<std::string> episodeId) {
        EpisodeListInputs inputs;
        // v9 belongs to neither scripted episode, so "Apply" has a new id to add to the visits v1
        // and v2 of e1.
        inputs.visitId = "v9";
        inputs.patientId = "p1";
        // This value decides what the list offers: without an episode id the rows carry check
        // boxes, with one they have none.
        inputs.episodeId = std::move(episodeId);
        (void)EpisodeListDialog::open(window_.get(), inputs);
        test::settle();
        auto* dialog = shown<EpisodeListDialog>("episodeListDialog");
        EXPECT_NE(dialog, nullptr);
        // The failed EXPECT above does not stop the helper, so the null goes back to the caller,
        // which has to check it before using the dialog.
        if (!dialog) return nullptr;
        waitForTable(dialog->table(), 2);
        return dialog;
    }
    void waitForTable(AppTable* table, std::size_t rows) {
        ASSERT_NE(table, nullptr);
        // Row count and loading flag are tested together, so neither an idle table that is still
        // empty nor one that is still loading passes.
        ASSERT_TRUE(his::test::waitFor([&] { return table->holder().rows().size() == rows && !table->holder().isLoading(); },
                                       5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // The boxes are found by object name across the whole table. An empty result is how the tests
    // see that no episode can be chosen.
    static QList<AppCheckbox*> checks(EpisodeListDialog* dialog) {
        return dialog->table()->findChildren<AppCheckbox*>(QStringLiteral("episodeCheck"));
    }

    // As a member it exists before SetUp() runs and until after TearDown(), so it outlasts the
    // windows a test opens.
    test::RecordingPopupPort popups;
};

// In the header: the planned dates and the two visits, the border in the status colour; a tap
// opens the patient's episode list.
TEST_F(EpisodeDialogsTest, TheCardOfAnEpisodeWithTwoVisits) {
    // The zone is fixed so the expected dates do not depend on the machine. At 09:00 the day is
    // the same whether the time is read as local or as UTC, which would be 17:00 there.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    stub->on("GET", "/main/episode/e1",
             StubReply::json(R"({"id":"e1","status":"ACTIVE","plannedStartDate":"2026-03-04T09:00:00",)"
                             R"("plannedEndDate":"2026-04-03T09:00:00","visits":[{"id":"v1"},{"id":"v2"}]})"));
    auto screen = openRecord(R"({"id":"v2","status":"IN_PROGRESS","episodeId":"e1"})");
    auto* card = screen->findChild<EmrEpisodeCard*>(objectNameOf(EmrHeaderControl::episode));
    ASSERT_NE(card, nullptr);
    // The expected count text comes from translatePlural() itself, since the translator is empty;
    // the 2 stands for v1 and v2 in the episode's reply.
    EXPECT_EQ(card->text(), "March 04, 2026 - April 03, 2026 (" + translatePlural("Encounter_count", 2) + ")");
    EXPECT_EQ(card->borderColor(), QColor::fromRgba(*colorOfUppered(episodeStatusColor(), QStringLiteral("ACTIVE"))));

    click(card);
    auto* list = shown<EpisodeListDialog>("episodeListDialog");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "Episode_list");
    waitForTable(list->table(), 2);
    // The record's episode id travels with the tap into the list, and because it is set the rows
    // below have no check boxes.
    EXPECT_EQ(list->state().inputs().episodeId, "e1");
    EXPECT_TRUE(checks(list).isEmpty());
}

// The visit's reply has no episodeId, so the card falls back to a prompt and the theme's primary
// tone in place of dates and a status colour.
TEST_F(EpisodeDialogsTest, AVisitWithoutAnEpisodeShowsPutToEpisode) {
    auto screen = openRecord(R"({"id":"v2","status":"IN_PROGRESS"})");
    auto* card = screen->findChild<EmrEpisodeCard*>(objectNameOf(EmrHeaderControl::episode));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(), "Put_to_episode");
    EXPECT_EQ(card->borderColor(), theme::current().primaryTone);
}

// Once the visit has an episode nothing can be chosen, so "Apply" never shows.
TEST_F(EpisodeDialogsTest, NoCheckBoxesOnceTheVisitHasAnEpisode) {
    EpisodeListDialog* dialog = openList(std::string("e1"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(checks(dialog).isEmpty());
    EXPECT_FALSE(dialog->applyButton()->isVisible());
}

// Ticking a row chooses its episode (one at a time) and shows "Apply", which sends the visit ids
// and keeps the dialog open.
TEST_F(EpisodeDialogsTest, TickingAnEpisodeOffersApply) {
    stub->on("PUT", "/main/episode/e1", StubReply::json(R"({"id":"e1"})"));
    EpisodeListDialog* dialog = openList(std::nullopt);
    ASSERT_NE(dialog, nullptr);
    QList<AppCheckbox*> boxes = checks(dialog);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_FALSE(dialog->applyButton()->isVisible());
    // The second row is ticked first on purpose: only then does the click on the first row show
    // that a new choice clears the earlier one.
    click(boxes[1]);
    click(boxes[0]);
    EXPECT_TRUE(boxes[0]->value());
    EXPECT_FALSE(boxes[1]->value());
    ASSERT_TRUE(dialog->state().selected());
    EXPECT_EQ(dialog->state().selected()->id, "e1");
    EXPECT_TRUE(dialog->applyButton()->isVisible());

    click(dialog->applyButton());
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("PUT", "/main/episode/e1").size() == 1; }, 5000));
    // The body holds the episode's own visits followed by the dialog's visit, v1 and v2 and then
    // v9. Comparing the dumped text checks the order as well as the ids.
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/main/episode/e1")[0].body).dump(), R"({"visitIds":["v1","v2","v9"]})");
    // The reply to the PUT has to be handled before the next checks; otherwise a close or a reload
    // caused by it would come too late to be noticed.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(shown<EpisodeListDialog>("episodeListDialog"), dialog);
    EXPECT_EQ(stub->requestsTo("POST", kEpisodeSearch).size(), 1u);
}

TEST_F(EpisodeDialogsTest, ClosingTheCreateFormWithoutCreatingReloadsTheTableOnce) {
    EpisodeListDialog* dialog = openList(std::nullopt);
    ASSERT_NE(dialog, nullptr);
    // A QPointer turns null when its object is destroyed, which lets the test see below that the
    // reload replaced the table instead of refilling it.
    const QPointer<AppTable> first = dialog->table();
    click(dialog->findChild<QWidget*>("episodeListCreate"));
    auto* create = shown<EpisodeCreateDialog>("episodeCreateDialog");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->title(), "Create");
    EXPECT_EQ(create->inputs().visitId, "v9");
    EXPECT_EQ(create->inputs().patientId, "p1");
    // Opening the create form sends no search, so the second request counted later can only come
    // from leaving the form.
    EXPECT_EQ(stub->requestsTo("POST", kEpisodeSearch).size(), 1u);
    create->leave();
    test::settle();
    // The table is asked for again because the one held before the form was left no longer exists.
    waitForTable(dialog->table(), 2);
    EXPECT_EQ(dialog->state().tableKey(), 1);
    EXPECT_EQ(stub->requestsTo("POST", kEpisodeSearch).size(), 2u);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(stub->requestsTo("POST", "/main/episode/").size(), 0u);
}

// A double tap opens the episode's visits; a "COMPLETE" visit offers only "Open".
TEST_F(EpisodeDialogsTest, ACompleteVisitOffersOnlyOpen) {
    stub->on("POST", "/main/visit/search",
             StubReply::json(R"({"data":[{"id":"v1","status":"COMPLETE"},{"id":"v2","status":"IN_PROGRESS"}],)"
                             R"("totalCount":2,"totalPage":1})"));
    EpisodeListDialog* dialog = openList(std::nullopt);
    ASSERT_NE(dialog, nullptr);
    // The handler is called directly with the first row, e1, so no mouse events or row positions
    // are involved.
    dialog->table()->holder().meta().onDoubleTap(dialog->table()->holder().rows()[0]);
    test::settle();
    auto* visits = shown<EncounterListDialog>("encounterListDialog");
    ASSERT_NE(visits, nullptr);
    EXPECT_EQ(visits->title(), "Encounter_list");
    EXPECT_EQ(visits->patientId(), "p1");
    waitForTable(visits->table(), 2);
    const auto sent = stub->requestsTo("POST", "/main/visit/search");
    ASSERT_EQ(sent.size(), 1u);
    // The visits are searched by the ids listed in the episode, sent as the value of the first
    // filter condition.
    EXPECT_EQ(Json::parse(sent[0].body)["filter"][0][0]["value"].dump(), R"(["v1","v2"])");
    const auto entries = [&](int row) {
        QStringList values;
        for (const DropdownItem& item : visits->table()->rowMenuItems(row)) values << item.value.value_or(QString());
        return values;
    };
    // The menu takes a row number of the table's model, so the holder's row is first translated
    // with indexOf().
    EXPECT_EQ(entries(visits->table()->model().indexOf(visits->table()->holder().rows()[0])), QStringList{"Open"});
    EXPECT_EQ(entries(visits->table()->model().indexOf(visits->table()->holder().rows()[1])),
              (QStringList{"Cancel", "Open"}));
}

// The white progress box while the encounter loads, then its seven lines; a failed load keeps
// the progress box.
TEST_F(EpisodeDialogsTest, TheSummaryOfAnEncounterOf3900Seconds) {
    stub->on("GET", "/encounter/encounter/e1",
             StubReply::json(R"({"id":"e1","voided":false,"purpose":"Check","outcome":"Better","status":"FINISHED",)"
                             R"("duration":3900,"practitioner":{"id":"d1","firstName":"Bat","lastName":"Dorj"},)"
                             R"("location":{"id":"l1","name":"Ward 3"},"episode":{"id":"ep1","title":"Knee"}})"));
    stub->on("GET", "/encounter/encounter/e2", StubReply::json(R"({"message":"gone"})", 404));
    auto* info = new EncounterSmallInfo("e1", window_.get());
    auto* failed = new EncounterSmallInfo("e2", window_.get());
    info->show();
    failed->show();
    // Checked before the test waits for any reply, so this is the state while loading: progress
    // box shown and no lines yet.
    EXPECT_TRUE(info->progress()->isVisible());
    EXPECT_EQ(info->progress()->size(), QSize(100, 150));
    EXPECT_TRUE(info->lines().isEmpty());
    ASSERT_TRUE(his::test::waitFor([&] { return info->state().encounter().has_value(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_FALSE(info->progress()->isVisible());
    const QString doctor = QString::fromStdString(info->state().encounter()->practitioner->fullName());
    // 3900 seconds are one hour of 3600 and 300 more, hence "1h 5m". The list comparison also
    // fixes the order of the lines.
    EXPECT_EQ(info->lines(), (QStringList{"Practitioner: " + doctor, "Purpose: Check", "Duration: 1h 5m",
                                          "Outcome: Better", "Status: Finished", "Location: Ward 3", "Episode: Knee"}));
    // The 404 has been answered by now, since waitForReplies() ran above, so this is the lasting
    // state after a failure and not a load still under way.
    EXPECT_TRUE(failed->progress()->isVisible());
    EXPECT_TRUE(failed->lines().isEmpty());
}

} // namespace
} // namespace his
