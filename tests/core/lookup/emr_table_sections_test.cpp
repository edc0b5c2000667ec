// The order table's sections against the loopback stub: each section's search body term for
// term, the sections that never load, rows from the replies (a prescription's drug lines under
// it, follow-up consultations under one group row), and what a failed reply leaves.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/emr/encounter.h"
#include "core/lab/lab_records.h"
#include "core/lookup/emr_table_sections.h"
#include "support/filter_line.h"
#include "support/recording_ports.h"
#include "support/time_zone.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;

constexpr const char* kSectionAppointmentSearch = "/appointment/appointment/search";
constexpr const char* kSectionQueueSearch = "/queue/queue-entry/search";
constexpr const char* kSectionLabSearch = "/laboratory/main_order/search";
constexpr const char* kSectionNone = R"({"data":[],"totalCount":0})";

// visitIds holds only the further visits. The searches that use it are expected to put the table's
// own visit in front: [v2, v0, v9].
OrderTableContext tableOf(std::string type = "OUTPATIENT") {
    OrderTableContext t;
    t.visitId = "v2";
    t.patientId = "p1";
    t.type = std::move(type);
    t.visitIds = {"v0", "v9"};
    return t;
}

// Fills in nothing but the visit ids, which is all the consultation search takes from an episode
// here.
Episode episodeWith(const std::vector<std::string>& visitIds) {
    Episode episode;
    for (const auto& id : visitIds) episode.visits.push_back(Visit::fromJson(Json{{"id", id}}));
    return episode;
}

std::vector<std::string> titles(const EmrTableState& state) {
    std::vector<std::string> out;
    for (auto* s : state.sections()) out.push_back(s->title());
    return out;
}

std::vector<std::string> rowTexts(const std::vector<EmrTableModelRowLocal>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.text());
    return out;
}

class EmrTableSectionsTest : public test::ServerFixture {
protected:
    // Both consultation sources get an empty reply by default. A test that needs records registers
    // the same route again, and the later reply is the one used.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kSectionAppointmentSearch, StubReply::json(kSectionNone));
        stub->on("POST", kSectionQueueSearch, StubReply::json(kSectionNone));
    }
    // Drives one section's search to its end. A failed ASSERT leaves only this helper, so the
    // calling test still runs its own checks.
    void run(EmrTableSectionState& section) {
        QCoro::waitFor(section.search());
        ASSERT_TRUE(waitForReplies());
    }
    // Gives one line for each request to the path, oldest first. The line holds the terms joined
    // by AND, then the range's count after "#", then the sort if there is one.
    std::vector<std::string> lines(const char* path) const {
        std::vector<std::string> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(test::filterLine(Json::parse(r.body)));
        return out;
    }
};

TEST_F(EmrTableSectionsTest, TheSectionsOfEachRecordKindInOrderKeyOrder) {
    EmrTableState outpatient(tableOf());
    // Nutrition is missing from the outpatient table and Treatment does not appear either,
    // although both have a refresh key further down.
    EXPECT_EQ(titles(outpatient), (std::vector<std::string>{"Medication", "Laboratory", "Radiology", "Immunization",
                                                            "Physio_therapy", "Consultation", "Care_plan", "Products",
                                                            "Notes"}));
    EmrTableState inpatient(tableOf("IPD"));
    // section() can give a null pointer for a title the table does not have, so this check has to
    // stop the test before the next line uses the result.
    ASSERT_NE(inpatient.section("Nutrition"), nullptr);
    EXPECT_EQ(inpatient.section("Nutrition")->orderKey(), 600);
    std::vector<int> keys;
    for (auto* s : inpatient.sections()) keys.push_back(s->orderKey());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

// Every section that loads, its address and its body as one line.
TEST_F(EmrTableSectionsTest, EachSectionSendsItsTermsInOrder) {
    struct Case {
        const char* title;
        const char* path;
        std::string line;
    };
    // The table's own visit comes first, then its further visits in their given order.
    const std::string generic = "patientId EQ p1 AND visitId EQ [v2, v0, v9]";
    // Medication is the exception: it asks for the table's own visit only and sends no sort.
    const std::vector<Case> cases = {
        {"Medication", "/pharmacy/prescription/search", "patientId EQ p1 AND visitId EQ v2 #100"},
        {"Laboratory", kSectionLabSearch, generic + " #100 sort dateCreated desc"},
        {"Radiology", "/radiology/order/search", generic + " #100 sort dateCreated desc"},
        {"Nutrition", "/diet/nutrition_plans/search", generic + " #100 sort dateCreated desc"},
        {"Care_plan", "/main/careplan/search", generic + " #100 sort dateCreated desc"},
        {"Products", "/main/order-detail/search",
         generic + " AND productType EQ product @appointmentService #100 sort dateCreated desc"},
    };
    // An inpatient table, because Nutrition is among the cases and an outpatient table has no such
    // section.
    EmrTableState state(tableOf("IPD"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        stub->on("POST", c.path, StubReply::json(kSectionNone));
        auto* section = state.section(c.title);
        ASSERT_NE(section, nullptr);
        EXPECT_TRUE(section->loads());
        run(*section);
        // Comparing the whole list also proves that each section sent exactly one request to its
        // address.
        ASSERT_EQ(lines(c.path), std::vector<std::string>{c.line});
        const Json body = Json::parse(stub->requestsTo("POST", c.path).front().body);
        // The line shows only the count, so the page is checked on the body itself.
        EXPECT_EQ(body["range"], Json::parse(R"({"count":100,"page":0})"));
    }
}

TEST_F(EmrTableSectionsTest, ImmunizationAndPhysiotherapyNeverSendARequest) {
    EmrTableState state(tableOf());
    for (const char* title : {"Immunization", "Physio_therapy"}) {
        auto* section = state.section(title);
        ASSERT_NE(section, nullptr);
        EXPECT_FALSE(section->loads());
        // Searching is still allowed for these sections; it simply ends without a request, without
        // rows and with the loading flag off.
        run(*section);
        EXPECT_TRUE(section->rows().empty());
        EXPECT_FALSE(section->loading());
    }
    // Counted from the start of the test, so building the table state sends nothing by itself
    // either.
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(EmrTableSectionsTest, LaboratoryOrdersOfTheVisitAndItsFurtherVisitsComeTogetherNewestFirst) {
    // The three orders belong to three different visits, and the last has neither id nor service.
    // Newest first is only asked for in the body; the rows keep the order of the reply.
    stub->on("POST", kSectionLabSearch, StubReply::json(R"({"data":[
        {"id":"o3","visitId":"v9","urgent":true,"service":{"code":"L3","name":"Glucose"}},
        {"id":"o1","visitId":"v2","service":{"code":"L1","nameEn":"Blood count"},
         "specimen":{"status":{"nameMn":"хүлээн авсан"}}},
        {"visitId":"v0"}],"totalCount":3})"));
    EmrTableState state(tableOf());
    auto* lab = state.section("Laboratory");
    run(*lab);
    ASSERT_EQ(lines(kSectionLabSearch), std::vector<std::string>{"patientId EQ p1 AND visitId EQ [v2, v0, v9] #100 sort dateCreated desc"});
    // The order without an id still gets a row, so the number of rows matches the number of
    // records.
    ASSERT_EQ(lab->rows().size(), 3u);
    EXPECT_EQ(lab->rows()[0].id, "o3");
    EXPECT_EQ(lab->rows()[1].id, "o1");
    EXPECT_EQ(lab->rows()[2].id, "");  // a record without an id
    EXPECT_EQ(lab->rows()[0].cells.size(), 7u);
    EXPECT_EQ(lab->rows()[0].cells[0].text, "Urgent");
    // The urgent order's first cell has a colour besides its text.
    EXPECT_TRUE(lab->rows()[0].cells[0].color.has_value());
    // This service has nameEn and no name, while the first order's has only name.
    EXPECT_EQ(lab->rows()[1].cells[2].text, "Blood count");
    // The status arrives in lower case and is shown with each word capitalised.
    EXPECT_EQ(lab->rows()[1].cells[3].text, "Хүлээн Авсан");
    EXPECT_TRUE(lab->rows()[1].children.empty());
    // The records themselves are reachable only through the typed section. The check for null
    // guards against the section being built for another record type.
    auto* typed = dynamic_cast<EmrTableRecordSection<LabMainOrder>*>(lab);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->items().size(), 3u);
    EXPECT_FALSE(lab->loading());
}

TEST_F(EmrTableSectionsTest, APrescriptionWithThreeDrugLinesGivesOneRowWithThreeUnderIt) {
    // The three lines are filled unevenly: the first has dose and route, the second only an
    // instruction, the third nothing but its id. Each must still give a complete row.
    stub->on("POST", "/pharmacy/prescription/search", StubReply::json(R"({"data":[{"id":"rx1",
        "dateCreated":"2025-03-04T09:00:00","prescriptionType":"PRESCRIPTION",
        "details":[{"id":"d1","dose":"500mg","routeOfAdministration":"Oral","duration":7},
                   {"id":"d2","specialInstruction":"after meals"},{"id":"d3"}]}],"totalCount":1})"));
    EmrTableState state(tableOf());
    auto* medication = state.section("Medication");
    run(*medication);
    ASSERT_EQ(medication->rows().size(), 1u);
    const auto& row = medication->rows()[0];
    EXPECT_EQ(row.id, "rx1");
    ASSERT_EQ(row.cells.size(), 4u);
    EXPECT_EQ(row.cells[0].text, "Mar 04 2025");
    // The count comes from the number of details in the reply. The leading space is part of the
    // expected text.
    EXPECT_EQ(row.cells[3].text, " (3 items)");
    ASSERT_EQ(row.children.size(), 3u);
    for (const auto& line : row.children) {
        // The details have the ids d1 to d3, but their rows carry none; only the prescription's
        // own row has an id.
        EXPECT_FALSE(line.id.has_value());
        EXPECT_TRUE(line.children.empty());
        // Six cells for every line whatever it contains, against four in the prescription's row,
        // so the lines do not share the columns of the row above them.
        ASSERT_EQ(line.cells.size(), 6u);
        EXPECT_EQ(line.cells[0].flex, 3);
        EXPECT_EQ(line.cells[2].flex, 2);
    }
    EXPECT_EQ(row.children[0].cells[1].text, "500mg (dose)");
    // The second line has no dose, so its instruction being in the last cell shows that missing
    // values do not shift the others to the left.
    EXPECT_EQ(row.children[1].cells[5].text, "after meals");
}

TEST_F(EmrTableSectionsTest, AFailedReplyKeepsTheRowsAndItemsAndEndsTheLoading) {
    // A good reply first, so the failures below have a row and a record to lose.
    stub->on("POST", kSectionLabSearch, StubReply::json(R"({"data":[{"id":"o1"}],"totalCount":1})"));
    EmrTableState state(tableOf());
    auto* lab = state.section("Laboratory");
    run(*lab);
    ASSERT_EQ(lab->rows().size(), 1u);
    // Two kinds of failure: an error status, and a body that cannot be parsed.
    for (const auto& failure : {StubReply::json(R"({"message":"down"})", 500), StubReply::json("not json")}) {
        stub->on("POST", kSectionLabSearch, failure);
        run(*lab);
        EXPECT_FALSE(lab->loading());
        ASSERT_EQ(lab->rows().size(), 1u);
        EXPECT_EQ(lab->rows()[0].id, "o1");
        // The records are checked as well as the rows, since a section that emptied one and kept
        // the other would contradict itself.
        EXPECT_EQ(dynamic_cast<EmrTableRecordSection<LabMainOrder>*>(lab)->items().size(), 1u);
    }
}

TEST_F(EmrTableSectionsTest, AVisitWithoutAnEpisodeSendsNoConsultationSearch) {
    EmrTableState state(tableOf());
    auto* consultation = state.consultation();
    // Without an episode the search ends before either source is asked, even though the table has
    // a visit and further visits of its own.
    run(*consultation);
    EXPECT_TRUE(stub->requestsTo("POST", kSectionAppointmentSearch).empty());
    EXPECT_TRUE(stub->requestsTo("POST", kSectionQueueSearch).empty());
    EXPECT_TRUE(consultation->rows().empty());
    EXPECT_FALSE(consultation->loading());
    // An episode without visits changes nothing.
    auto table = tableOf();
    table.episode = episodeWith({});
    // False means that nothing relevant changed: going from no episode to one without visits
    // leaves no visits to search.
    EXPECT_FALSE(state.setTable(table));
}

TEST_F(EmrTableSectionsTest, AnEpisodeWithOtherVisitsSearchesBothSourcesForThem) {
    auto table = tableOf();
    // None of these ids but v2 is in the table's own visit list, so the terms below show which
    // list was used.
    table.episode = episodeWith({"v1", "v2"});
    EmrTableState state(table);
    EXPECT_FALSE(state.setTable(table));  // the same number of visits
    run(*state.consultation());
    // The consultation search takes the visits of the episode and leaves out v0 and v9, the
    // table's further visits. Both sources get the same terms.
    const std::string line = "patientId EQ p1 AND visitId EQ [v1, v2] #100";
    EXPECT_EQ(lines(kSectionAppointmentSearch), std::vector<std::string>{line});
    EXPECT_EQ(lines(kSectionQueueSearch), std::vector<std::string>{line});
    EXPECT_TRUE(Json::parse(stub->requestsTo("POST", kSectionQueueSearch).front().body)["sort"].empty());

    table.episode = episodeWith({"v1", "v2", "v3"});
    // The number of visits is what counts as a change: two to three gives true, while handing over
    // the same two before gave false.
    EXPECT_TRUE(state.setTable(table));
    run(*state.consultation());
    // The list still holds the request of the earlier run, so only its last line belongs to the
    // enlarged episode.
    EXPECT_EQ(lines(kSectionQueueSearch).back(), "patientId EQ p1 AND visitId EQ [v1, v2, v3] #100");
}

TEST_F(EmrTableSectionsTest, AFollowUpGoesUnderTheAdditionalConsultationRow) {
    // The second appointment names the first in basedOnId and is therefore a follow-up; the first
    // has no such field.
    stub->on("POST", kSectionAppointmentSearch, StubReply::json(R"({"data":[
        {"id":"a1","status":"BOOKED","service":{"code":"S1","name":"Cardiology"}},
        {"id":"a2","basedOnId":"a1","status":"BOOKED"}],"totalCount":2})"));
    stub->on("POST", kSectionQueueSearch, StubReply::json(R"({"data":[{"id":"q1","basedOnId":"","priority":4}],"totalCount":1})"));
    auto table = tableOf();
    // At least one visit is needed here, or neither source would be searched.
    table.episode = episodeWith({"v2"});
    EmrTableState state(table);
    auto* consultation = state.consultation();
    run(*consultation);
    const auto& rows = consultation->rows();
    // Three records give three top rows: the appointment, the queue entry and the group row. The
    // follow-up is not counted here because it sits under the group.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, "a1");
    EXPECT_EQ(rows[0].cells.size(), 6u);
    EXPECT_EQ(rows[0].cells[1].text, " Cardiology");
    EXPECT_EQ(rows[1].id, "q1");  // an empty "basedOnId" is no follow-up
    EXPECT_EQ(rows[1].cells.back().text, " 4");
    // The group row stands for no record and has the fixed id "basedOn". Code that collects ids
    // from rows has to expect it.
    EXPECT_EQ(rows[2].id, "basedOn");
    EXPECT_EQ(rows[2].style, EmrTableRowStyle::title);
    EXPECT_EQ(rowTexts({rows[2]}), std::vector<std::string>{"Additional consultation"});
    ASSERT_EQ(rows[2].children.size(), 1u);
    EXPECT_EQ(rows[2].children[0].id, "a2");
    EXPECT_EQ(consultation->items().size(), 2u);
}

TEST_F(EmrTableSectionsTest, AFailedQueueSearchLeavesTheAppointments) {
    // The first run succeeds for both sources, so the later failures start from one row of each.
    stub->on("POST", kSectionAppointmentSearch, StubReply::json(R"({"data":[{"id":"a1"}],"totalCount":1})"));
    stub->on("POST", kSectionQueueSearch, StubReply::json(R"({"data":[{"id":"q1"}],"totalCount":1})"));
    auto table = tableOf();
    table.episode = episodeWith({"v2"});
    EmrTableState state(table);
    auto* consultation = state.consultation();
    run(*consultation);
    ASSERT_EQ(rowTexts(consultation->rows()).size(), 2u);

    stub->on("POST", kSectionQueueSearch, StubReply::json(R"({"message":"down"})", 500));
    // The two sources behave differently when they fail. A failed queue search drops the queue
    // rows of the run before, so q1 disappears, while the appointment from this run's reply stays.
    run(*consultation);
    ASSERT_EQ(consultation->rows().size(), 1u);
    EXPECT_EQ(consultation->rows()[0].id, "a1");

    // A failed appointment search keeps the appointments found before.
    stub->on("POST", kSectionAppointmentSearch, StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", kSectionQueueSearch, StubReply::json(R"({"data":[{"id":"q2"}],"totalCount":1})"));
    run(*consultation);
    ASSERT_EQ(consultation->rows().size(), 2u);
    // This appointment is left over from the run before, since the search for it has just failed.
    // The queue row after it is new.
    EXPECT_EQ(consultation->rows()[0].id, "a1");
    EXPECT_EQ(consultation->rows()[1].id, "q2");
    EXPECT_FALSE(consultation->loading());
}

TEST_F(EmrTableSectionsTest, TheVisitIsReadOnceForThePrint) {
    stub->on("GET", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"IN_PROGRESS"})"));
    EmrTableState state(tableOf());
    QCoro::waitFor(state.getVisit());
    ASSERT_TRUE(state.visit().has_value());
    EXPECT_EQ(state.visit()->status, "IN_PROGRESS");
    // The only request is the one getVisit sent, so building the state does not read the visit
    // beforehand.
    EXPECT_EQ(stub->requestsTo("GET", "/main/visit/v2").size(), 1u);
}

TEST_F(EmrTableSectionsTest, ElevenRefreshKeysRiseByOneAndTellOnce) {
    EmrTableState state(tableOf());
    // The comparator has to be std::less<> here as well: maps with different comparators are
    // different types and could not be compared with refreshKeys().
    const std::map<std::string, int, std::less<>> keys{
        {"Medication", 100}, {"Laboratory", 200}, {"Radiology", 300}, {"Immunization", 400},  {"Physio_therapy", 500},
        {"Nutrition", 600},  {"Treatment", 700},  {"Consultation", 800}, {"Care_plan", 900}, {"Products", 1000},
        {"Notes", 1100}};
    // Each key starts at its section's order key. All eleven are present even though this
    // outpatient table has neither Nutrition nor Treatment.
    EXPECT_EQ(state.refreshKeys(), keys);
    int told = 0;
    QObject::connect(&state, &EmrTableState::refreshed, [&] { ++told; });
    state.refresh({"Laboratory", "Radiology", "Consultation"});
    state.refresh({"Medication"});
    state.refresh({"Medication"});
    // One signal for each call and not for each title: the call with three titles counts once, the
    // two with one title once each.
    EXPECT_EQ(told, 3);
    // Refreshed twice, so 100 becomes 102, while a title named once rises by one and one never
    // named keeps its start value.
    EXPECT_EQ(state.refreshKey("Medication"), 102);
    EXPECT_EQ(state.refreshKey("Laboratory"), 201);
    EXPECT_EQ(state.refreshKey("Consultation"), 801);
    EXPECT_EQ(state.refreshKey("Products"), 1000);
}

TEST_F(EmrTableSectionsTest, TheNotesComeFromTheVisitsAuditOneRowPerTimeStamp) {
    // Two notes of one time stamp (the later text in the first place), one without notes, one
    // without data, and a second stamp.
    stub->on("GET", "/main/visit-audit/entity/audit/v2", StubReply::json(R"({"data":[
        [{"notes":"first"},{"id":1,"timestamp":1714557600000},"ADD"],
        [{"status":"OPEN"},{"id":2,"timestamp":1714557700000},"MOD"],
        [null,{"id":3,"timestamp":1714557800000},"MOD"],
        [{"notes":"second"},{"id":4,"timestamp":1714644000000},"MOD"],
        [{"notes":"later"},{"id":5,"timestamp":1714557600000},"MOD"]]})"));
    // The stamps become calendar days, so the zone has to be fixed: 1714557600000 is 10:00 on 1
    // May 2024 in UTC, but already midnight of 2 May fourteen hours further east.
    test::ScopedTimeZone zone("UTC");
    EmrTableState state(tableOf());
    auto* notes = state.section("Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->loads());
    run(*notes);
    ASSERT_EQ(stub->requestsTo("GET", "/main/visit-audit/entity/audit/v2").size(), 1u);
    const auto rows = notes->rows();
    ASSERT_EQ(rows.size(), 2u);
    // The first and last entries share a stamp. The last one's text replaces "first", but the row
    // stays where the stamp was first met, before 2 May.
    EXPECT_EQ(rows[0].text(), "May 01 2024 - later");
    EXPECT_EQ(rows[1].text(), "May 02 2024 - second");
    EXPECT_FALSE(rows[0].id.has_value());
    EXPECT_EQ(rows[0].cells[0].flex, 1);
    // All five entries are kept as items, including the two that give no row and the one whose
    // text was replaced, so items and rows must not be matched by index.
    EXPECT_EQ(static_cast<EmrTableNoteSection*>(notes)->items().size(), 5u);
    EXPECT_FALSE(notes->loading());

    // A failed read keeps the rows.
    stub->on("GET", "/main/visit-audit/entity/audit/v2", StubReply::json(R"({"message":"down"})", 500));
    run(*notes);
    EXPECT_EQ(notes->rows().size(), 2u);
    EXPECT_FALSE(notes->loading());
}

TEST_F(EmrTableSectionsTest, ADeletionSendsTheSelectedIdsOnceAndAFailureKeepsThem) {
    // Created before the first deletion and never handed to the selection, so popups reach it
    // without being wired up here.
    test::RecordingPopupPort popups;
    EmrTableSelection selection;
    // Nothing selected: nothing sent.
    EXPECT_FALSE(QCoro::waitFor(selection.deleteMany("v2")));
    selection.toggle("o1");
    // The second toggle takes the id out again, but selecting stays on. An empty selection and a
    // selection mode that is off are therefore two different states.
    selection.toggle("o1");
    EXPECT_TRUE(selection.selecting());
    // With the mode on but no id chosen, the call still gives false and sends nothing.
    EXPECT_FALSE(QCoro::waitFor(selection.deleteMany("v2")));
    EXPECT_TRUE(stub->requestsTo("DELETE", "/main/order-detail/many").empty());

    stub->on("DELETE", "/main/order-detail/many", StubReply::json(R"({"message":"Already paid"})", 400));
    selection.toggle("o1");
    EXPECT_FALSE(QCoro::waitFor(selection.deleteMany("v2")));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    // The message in the server's reply is what the user sees, shown once as an error.
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Already paid"));
    // After a failure the ids and the mode both stay, so the same deletion can be tried again
    // without choosing anew.
    EXPECT_TRUE(selection.isSelected("o1"));
    EXPECT_TRUE(selection.selecting());

    stub->on("DELETE", "/main/order-detail/many", StubReply::json("{}"));
    // No toggle in between: this call works with the selection the failure left behind.
    EXPECT_TRUE(QCoro::waitFor(selection.deleteMany("v2")));
    const auto sent = stub->requestsTo("DELETE", "/main/order-detail/many");
    // The refused attempt and the successful one. The earlier calls with nothing selected are not
    // among them.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Json::parse(sent[1].body), Json::parse(R"({"visitId":"v2","details":["o1"]})"));
    // Only success clears the ids and ends the mode, so a second call could not send the same ids
    // again.
    EXPECT_TRUE(selection.selectedIds().empty());
    EXPECT_FALSE(selection.selecting());
}

} // namespace
} // namespace his
