// The record's episodes against the loopback stub: the card's text and colour, the episode
// table's starting filter and failed search, "Apply" (only the visit ids, old ones first), the
// create body, and the menu of an episode's visits.
#include <memory>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/base/clock.h"
#include "core/directory/practitioner.h"
#include "core/emr/episode_list_state.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "support/filter_line.h"
#include "support/language_pref.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

constexpr const char* kEpisodeSearch = "/main/episode/search";
// One episode has two visits and the other an empty list, and the counts match the rows, so the
// table has a single page.
constexpr const char* kTwoEpisodes =
    R"({"data":[{"id":"e1","title":"Knee","status":"ACTIVE","visits":[{"id":"v1"},{"id":"v2"}]},)"
    R"({"id":"e2","title":"Back","status":"PLANNED","visits":[]}],"totalCount":2,"totalPage":1})";

Episode episodeOf(const char* json) { return Episode::fromJson(Json::parse(json)); }

// The visit is v9, an id none of the sample episodes contains, so it stands out when it is added
// to a list. Without an argument the visit belongs to no episode, the case in which a choice is
// offered.
EpisodeListInputs visitInputs(std::optional<std::string> episodeId = std::nullopt) {
    EpisodeListInputs in;
    in.visitId = "v9";
    in.patientId = "p1";
    in.locationId = "l1";
    in.episodeId = std::move(episodeId);
    in.emd = true;
    return in;
}

class EpisodeListStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();  // the keys themselves are shown
    }
    void TearDown() override {
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    // The table of the state's description, loaded.
    std::unique_ptr<AppTableProvider> loadedTable(std::shared_ptr<AppTableMeta> meta) {
        auto table = std::make_unique<AppTableProvider>(std::move(meta));
        // The provider starts loading when it is built, so the helper waits for that to end and
        // then for the outstanding replies. Tests can then read the rows, requests and popups
        // without a race.
        EXPECT_TRUE(his::test::waitFor([&] { return !table->isLoading(); }, 5000));
        EXPECT_TRUE(waitForReplies());
        return table;
    }

    // Collects popups instead of showing them. The fixture is new for each test, so the list
    // starts empty.
    test::RecordingPopupPort popups;
};

TEST_F(EpisodeListStateTest, TheCardShowsThePlannedDatesAndTheVisitCount) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    // SetUp emptied the translator, but this test compares real sentences and so loads the
    // languages again.
    ASSERT_TRUE(UtilsLocalization::initLanguages());
    // Both languages are copied out once, before the loop switches between them.
    const QHash<QString, QHash<QString, QString>> tables{{"en", Translator::instance().table("en")},
                                                        {"mn", Translator::instance().table("mn")}};
    struct Case {
        const char* language;
        const char* json;  // nullptr: no episode
        const char* text;
    } cases[] = {
        {"en", R"({"id":"e1","plannedStartDate":"2026-03-04T09:00:00","plannedEndDate":"2026-04-03T09:00:00",)"
         R"("visits":[{"id":"v1"},{"id":"v2"}]})",
         "March 04, 2026 - April 03, 2026 (2 encounters)"},
        {"en", R"({"id":"e1","plannedStartDate":"2026-12-01T00:00:00","plannedEndDate":"2027-01-09T00:00:00","visits":[]})",
         "December 01, 2026 - January 09, 2027 (0 encounters)"},
        {"en", R"({"id":"e1","plannedStartDate":"2026-12-01T00:00:00","plannedEndDate":"2027-01-09T00:00:00",)"
         R"("visits":[{"id":"v1"}]})",
         "December 01, 2026 - January 09, 2027 (1 encounter)"},
        {"en", nullptr, "Add to an episode"},
        {"en", R"({"id":"e1","visits":[{"id":"v1"}]})", "Add to an episode"},
        {"en", R"({"id":"e1","plannedStartDate":"2026-03-04T09:00:00"})", "Add to an episode"},
        {"mn", R"({"id":"e1","plannedStartDate":"2026-03-04T09:00:00","plannedEndDate":"2026-04-03T09:00:00",)"
         R"("visits":[{"id":"v1"},{"id":"v2"}]})",
         "2026 оны 03-р сарын 04 - 2026 оны 04-р сарын 03 (2 үзлэг)"},
        {"mn", nullptr, "Эмчилгээний үе шатад оруулах"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + (c.json ? c.json : "none"));
        // Lasts for one pass of the loop, so a case cannot inherit the language of the one before.
        test::ScopedLanguage language(c.language, tables);
        const auto episode = c.json ? std::optional<Episode>(episodeOf(c.json)) : std::nullopt;
        EXPECT_EQ(episodeCardText(episode), QString::fromUtf8(c.text));
    }
    // The status is upper-cased before the lookup, so "active" finds the colour of "ACTIVE".
    EXPECT_EQ(episodeCardColor(episodeOf(R"({"id":"e1","status":"active"})")),
              colorOfUppered(episodeStatusColor(), QStringLiteral("ACTIVE")));
    // Without this line the comparison above would also hold if both sides had found no colour.
    EXPECT_TRUE(episodeCardColor(episodeOf(R"({"id":"e1","status":"active"})")).has_value());
    // An unknown status, a missing one and no episode all give no colour rather than a default.
    EXPECT_EQ(episodeCardColor(episodeOf(R"({"id":"e1","status":"NOT_A_STATUS"})")), std::nullopt);
    EXPECT_EQ(episodeCardColor(episodeOf(R"({"id":"e1"})")), std::nullopt);
    EXPECT_EQ(episodeCardColor(std::nullopt), std::nullopt);
}

TEST_F(EpisodeListStateTest, TheTableStartsWithThePatientsEpisodesTenAPage) {
    stub->on("POST", kEpisodeSearch, StubReply::json(kTwoEpisodes));
    EpisodeListState state(visitInputs());
    const auto meta = state.tableMeta();
    EXPECT_EQ(meta->rowHeight, 34);
    EXPECT_TRUE(meta->showSearch);
    EXPECT_TRUE(meta->showPagination);
    // Column 1 is the tick box column, which has nothing to search by.
    const AppTableColumnMeta* check = findColumn(meta->columns, 1);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->label, "#");
    EXPECT_EQ(check->width, 40);
    EXPECT_TRUE(check->disableSearch);
    // The column must use the key Episode writes, "endDateTime", not the "plannedEndDate" it is
    // read from.
    EXPECT_EQ(findColumnByKey(meta->columns, "endDateTime")->label, "Planned_end_time");

    const auto table = loadedTable(meta);
    const auto sent = stub->requestsTo("POST", kEpisodeSearch);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    // The first request already carries the patient and a page size of 10, and pages count from 0.
    EXPECT_EQ(test::filterLine(body), "patientId EQ p1 #10");
    EXPECT_EQ(body["range"]["page"], 0);
    ASSERT_EQ(table->rows().size(), 2u);
    EXPECT_EQ(tableCellValue(table->rows()[0], meta->columns, "title"), "Knee");
    EXPECT_TRUE(popups.shown.empty());

    // Each key builds a new description over a filter of its own.
    state.reloadTable();
    // The key starts at 0 and one reload makes it 1.
    EXPECT_EQ(state.tableKey(), 1);
    // The filter pointers must differ; with a shared filter, changes made in the old table would
    // carry over into the new one.
    EXPECT_NE(state.tableMeta()->filter, meta->filter);
}

TEST_F(EpisodeListStateTest, AFailedSearchLeavesTheTableEmptyWithTheErrorPopup) {
    stub->on("POST", kEpisodeSearch, StubReply::json(R"({"message":"Episodes are down"})", 500));
    EpisodeListState state(visitInputs());
    const auto table = loadedTable(state.tableMeta());
    EXPECT_TRUE(table->rows().empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    // The search failure is reported once, with the message from the reply; the table just stays
    // empty.
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Episodes are down");
}

// Only "visitIds" crosses the wire: the chosen episode's visits, then this visit.
TEST_F(EpisodeListStateTest, ApplySendsOnlyTheVisitIdsOldOnesFirst) {
    stub->on("PUT", "/main/episode/e1", StubReply::json(R"({"id":"e1"})"));
    EpisodeListState state(visitInputs());
    int changes = 0;
    QObject::connect(&state, &EpisodeListState::changed, [&] { ++changes; });
    // Title, status, date and comment are filled in so the test can show that none of them is sent
    // back. A stale copy would otherwise overwrite what is stored.
    const Episode chosen =
        episodeOf(R"({"id":"e1","title":"Knee","status":"ACTIVE","plannedStartDate":"2026-03-04T09:00:00",)"
                  R"("comment":"stale","visits":[{"id":"v1"},{"id":"v2"}]})");
    EXPECT_FALSE(state.canApply());
    state.setChecked(chosen, true);
    EXPECT_TRUE(state.canApply());
    EXPECT_TRUE(state.isSelected(chosen));
    QCoro::waitFor(state.updateEncounterEpisode());
    const auto sent = stub->requestsTo("PUT", "/main/episode/e1");
    ASSERT_EQ(sent.size(), 1u);
    // The list is sent whole, so the episode's own v1 and v2 have to be in it beside the new v9.
    EXPECT_EQ(Json::parse(sent[0].body).dump(), R"({"visitIds":["v1","v2","v9"]})");
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_EQ(changes, 2);  // the choice, then the rebuild after the update
    // A successful update keeps the choice and does not reload the table, so the key stays at 0.
    EXPECT_TRUE(state.canApply());
    EXPECT_EQ(state.tableKey(), 0);

    // Unticking clears the choice.
    state.setChecked(chosen, false);
    EXPECT_FALSE(state.canApply());
}

TEST_F(EpisodeListStateTest, ApplyWithoutAChoiceOrWithAFailureShowsTheErrorPopup) {
    EpisodeListState state(visitInputs());
    // With nothing chosen the state reports the problem itself, and the request count below shows
    // that nothing was sent.
    QCoro::waitFor(state.updateEncounterEpisode());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Please select an episode");
    EXPECT_EQ(stub->requestCount(), 0u);

    popups.shown.clear();
    stub->on("PUT", "/main/episode/e2", StubReply::json(R"({"message":"Episode is closed"})", 400));
    state.setChecked(episodeOf(R"({"id":"e2","visits":[]})"), true);
    QCoro::waitFor(state.updateEncounterEpisode());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Episode is closed");
    // The choice survives a refusal, so the user can try again without ticking the row once more.
    EXPECT_TRUE(state.canApply());
}

TEST_F(EpisodeListStateTest, AVisitWithAnEpisodeOffersNoChoice) {
    EpisodeListState state(visitInputs("e1"));
    EXPECT_FALSE(state.offersChoice());
    // Ticking is ignored when the visit already has an episode; hiding the choice is not the only
    // guard.
    state.setChecked(episodeOf(R"({"id":"e2"})"), true);
    EXPECT_FALSE(state.canApply());
    // An empty episode id counts as no episode, the same as a missing one.
    EXPECT_TRUE(EpisodeListState(visitInputs("")).offersChoice());
}

// The form's values, then the patient, the one visit, the location, the flag and the signed-in
// practitioner; no speciality.
TEST_F(EpisodeListStateTest, CreateSendsTheFormWithTheVisitAndThePractitioner) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    stub->on("POST", "/main/episode/", StubReply::json(R"({"id":"e7","title":"Knee"})"));
    auto doctor = std::make_shared<Practitioner>();
    doctor->id = "d1";
    // The inputs are the patient, the visit, the location and the "emd" flag, in that order. The
    // practitioner comes through a function, so the state does not have to hold one itself.
    EpisodeCreateState state({"p1", "v9", std::string("l1"), true},
                             [doctor] { return std::shared_ptr<const Practitioner>(doctor); });
    std::vector<Episode> created;
    QObject::connect(&state, &EpisodeCreateState::created, [&](const Episode& e) { created.push_back(e); });
    FormValues values;
    // A local time, sent as 10:15 with no zone mark and no shift to UTC.
    values.set("plannedStartDate", DateTime::local(2026, 3, 4, 10, 15));
    values.set("title", "Knee");
    values.set("comment", "Left knee");
    QCoro::waitFor(state.create(values));
    const auto sent = stub->requestsTo("POST", "/main/episode/");
    ASSERT_EQ(sent.size(), 1u);
    // The dump fixes the key order as well as the values. The single visit goes out as a list of
    // one.
    EXPECT_EQ(Json::parse(sent[0].body).dump(),
              R"({"plannedStartDate":"2026-03-04T10:15:00.000","comment":"Left knee","title":"Knee","emd":true,)"
              R"("patientId":"p1","locationId":"l1","practitionerId":"d1","visitIds":["v9"]})");
    ASSERT_EQ(created.size(), 1u);
    // The signal carries the episode from the reply, since the id e7 does not exist before the
    // server answers.
    EXPECT_EQ(created[0].id, "e7");
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, "Success");

    // A failure keeps the form: the server's message, nothing created.
    created.clear();
    popups.shown.clear();
    stub->on("POST", "/main/episode/", StubReply::json(R"({"message":"Title is required"})", 400));
    // An empty form is sent all the same: the refusal comes from the server, and its message is
    // what the popup shows.
    QCoro::waitFor(state.create(FormValues()));
    EXPECT_TRUE(created.empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Title is required");
}

TEST_F(EpisodeListStateTest, WithoutAVisitOrAPractitionerTheBodyCarriesNeither) {
    // An empty visit id must give an empty list, not a list holding "". The flag differs: false is
    // a value and stays in the body.
    const CreateBodyEpisode body = episodeCreateBody(FormValues(), {"p1", "", std::nullopt, false}, std::nullopt);
    EXPECT_TRUE(body.visitIds.empty());
    EXPECT_FALSE(body.practitionerId);
    EXPECT_FALSE(body.specialityId);
    EXPECT_EQ(body.emd, false);
    EXPECT_EQ(body.patientId, "p1");
}

// The visits of the episode by their ids; "Cancel" only for a visit that is not complete.
TEST_F(EpisodeListStateTest, TheEncounterListSearchesTheEpisodesVisits) {
    // The four rows cover the spellings COMPLETE and COMPLETED, a visit in progress and one
    // without a status. The reply may hold more visits than the three asked for, and the table
    // shows them all.
    stub->on("POST", "/main/visit/search",
             StubReply::json(R"({"data":[{"id":"v1","status":"COMPLETE","serviceName":"Consultation",)"
                             R"("practitioner":{"id":"d1","firstName":"Bat","lastName":"Dorj"}},)"
                             R"({"id":"v2","status":"COMPLETED"},{"id":"v3","status":"IN_PROGRESS"},{"id":"v4"}],)"
                             R"("totalCount":4,"totalPage":1})"));
    const auto meta = encounterListTable(episodeOf(R"({"id":"e1","visits":[{"id":"v1"},{"id":"v2"},{"id":"v3"}]})"));
    EXPECT_TRUE(meta->showSummary);
    EXPECT_EQ(findColumn(meta->columns, 0)->width, 200);
    EXPECT_EQ(findColumn(meta->columns, 5)->width, 200);
    const auto table = loadedTable(meta);
    const auto sent = stub->requestsTo("POST", "/main/visit/search");
    ASSERT_EQ(sent.size(), 1u);
    // The visits' ids go into one condition as a list, so a single request fetches them.
    EXPECT_EQ(test::filterLine(Json::parse(sent[0].body)), "id EQ [v1, v2, v3] #10");
    ASSERT_EQ(table->rows().size(), 4u);
    EXPECT_EQ(tableCellValue(table->rows()[0], meta->columns, "serviceName"), "Consultation");

    // Builds the labels of one row's menu in the order shown. An action without a label would
    // appear as an empty text and fail the comparison.
    const auto menu = [&](std::size_t row) {
        std::vector<std::string> labels;
        for (const auto& action : meta->rowActions(table->rows()[row])) labels.push_back(action.label.value_or(""));
        return labels;
    };
    using Labels = std::vector<std::string>;
    EXPECT_EQ(menu(0), (Labels{"Open"}));
    // COMPLETED must close a visit just as COMPLETE does.
    EXPECT_EQ(menu(1), (Labels{"Open"}));
    EXPECT_EQ(menu(2), (Labels{"Cancel", "Open"}));
    // A missing status counts as not complete, so "Cancel" is still offered.
    EXPECT_EQ(menu(3), (Labels{"Cancel", "Open"}));
}

} // namespace
} // namespace his
