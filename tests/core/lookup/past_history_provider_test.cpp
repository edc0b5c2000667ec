// The past history against the loopback stub: the searches on the wire, the tree a small
// fixture gives, failed steps leaving only their groups empty, a date changed while the first
// fetch is slow, the pane's limits, the table columns and the "View" tab.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/lookup/past_history_provider.h"
#include "core/store/env.h"
#include "support/delayed_replies.h"
#include "support/filter_line.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// These paths serve twice: to script the stub's replies and to pick out the recorded requests, so
// both sides always mean the same endpoint.
constexpr const char* kVisits = "/main/visit/search";
constexpr const char* kResults = "/laboratory/visits/result-by-date";
constexpr const char* kStudies = "/radiology/study/search";
constexpr const char* kAdmissions = "/ipd/admission/search";
constexpr const char* kAppointments = "/appointment/appointment/search";
constexpr const char* kEntityMap = "/main/app/entity-map";

// Two outpatient visits (the second without a speciality).
constexpr const char* kOutpatient = R"({"data":[
    {"id":"v1","visitDate":"2025-05-30T09:15:00","speciality":{"id":"sp1","name":"Heart"},
     "patient":{"id":"p1","firstName":"Bold","lastName":"Dorj"}},
    {"id":"v2","visitDate":"2025-05-29T14:00:00"}],"totalCount":2})";
// This reply is a bare array, while the searches wrap their rows in "data". lv1 gives only a
// speciality id, whose name has to come from the entity map; lv2 gives none.
constexpr const char* kLabResults = R"([
    {"visit":{"id":"lv1","dateCreated":"2025-05-28T08:00:00","specialityId":"sp1"},"specimens":[]},
    {"visit":{"id":"lv2","dateCreated":"2025-05-27T08:00:00"},"specimens":[]}])";
// The speciality is read from the study's order. sp3 occurs in no visit or result, so this study
// alone brings in the Eye group.
constexpr const char* kRadiology = R"({"data":[
    {"id":"st1","dateCreated":"2025-05-26T10:30:00",
     "order":{"id":"o1","speciality":{"id":"sp3","name":"Eye"},"service":{"id":"sv1","name":"X-ray"}}}]})";
// ad1 has a patient and a ward for its title; ad2 has neither, which shows how a title looks with
// those parts empty.
constexpr const char* kTwoAdmissions = R"({"data":[
    {"id":"ad1","voided":false,"visitId":"av1","admissionDate":"2025-05-25T11:00:00","patient":{"id":"p1","firstName":"Bold","lastName":"Dorj"},
     "location":{"id":"w1","name":"Ward 3"}},
    {"id":"ad2","voided":false,"visitId":"av2","admissionDate":"2025-05-20T11:00:00"}]})";

// Gives the titles of one level only; nested groups need a call of their own.
std::vector<std::string> titles(const std::vector<PastHistoryGroup>& groups) {
    std::vector<std::string> out;
    for (const auto& g : groups) out.push_back(g.title);
    return out;
}

std::vector<std::string> itemTitles(const PastHistoryGroup& group) {
    std::vector<std::string> out;
    for (const auto& item : group.items) out.push_back(item.title);
    return out;
}

// Scripts a full set of replies before each test and runs the provider against them. A test may
// replace single replies first, then calls open() to build the provider and wait, and reads the
// tree through opd() and ipd(). Replies must be in place before open(), because building the
// provider already sends the searches.
class PastHistoryProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // The base goes first: the stub and its url, used in the next two steps, come from it.
        ServerFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        scriptFixture();
    }
    // Registers the standard replies again, so a test that loops over cases can call it to undo
    // the override of the case before.
    void scriptFixture() {
        stub->on("POST", kEntityMap, StubReply::json(R"({"specialities":{"sp1":{"name":"Heart"}}})"));
        stub->on("POST", kResults, StubReply::json(kLabResults));
        stub->on("POST", kStudies, StubReply::json(kRadiology));
        stub->on("POST", kAdmissions, StubReply::json(kTwoAdmissions));
        visitsBy(outpatient, admissionVisits);
    }
    void TearDown() override {
        // The provider goes before the base tears down the server side, so it does not outlive the
        // stub it talks to.
        holder.reset();
        ServerFixture::TearDown();
    }
    // The visit search answers by its terms: the outpatient search, or an admission's visits by
    // the admission's visit id (404 for one not listed).
    void visitsBy(StubReply forOutpatient, std::map<std::string, StubReply> byParent) {
        // The handler holds copies of both arguments. Changing outpatient or admissionVisits
        // afterwards has no effect until visitsBy is called again.
        stub->on("POST", kVisits, [forOutpatient, byParent](const test::RecordedRequest& r) {
            const Json body = Json::parse(r.body);
            // filter[0] is the list of terms joined by AND. A parentId term marks an admission's
            // visit search; without one the request is taken as the outpatient search.
            for (const Json& term : body["filter"][0]) {
                if (term["key"] == "parentId") {
                    const auto found = byParent.find(term["value"].get<std::string>());
                    return found == byParent.end() ? StubReply::json("{}", 404) : found->second;
                }
            }
            return forOutpatient;
        });
    }
    void open() {
        // No explicit fetch is needed: construction starts the first one.
        holder = std::make_unique<PastHistoryProvider>("p1");
        settle();
    }
    // A failed ASSERT in a helper returns from the helper only, so the test body goes on and
    // reports its own failures too.
    void settle() { ASSERT_TRUE(waitForReplies()); }
    // Parses the recorded POST bodies for one path in the order the stub lists them, which lets
    // tests tell the first search from later ones by index.
    std::vector<Json> bodies(const char* path) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(Json::parse(r.body));
        return out;
    }
    // The two top groups have fixed places, OPD at 0 and IPD at 1, and exist even when nothing was
    // found.
    const PastHistoryGroup& opd() const { return holder->histories()[0]; }
    const PastHistoryGroup& ipd() const { return holder->histories()[1]; }

    // Holds "now" at 31 May 2025, 10:00, from which the default window of seven days is derived.
    // As a member it is set before SetUp runs, and so before a provider exists.
    ScopedClock clock_{DateTime::local(2025, 5, 31, 10, 0)};
    StubReply outpatient = StubReply::json(kOutpatient);
    // Keyed by the admission's visit id, not the admission's id: av1 has one further visit, av2
    // has none.
    std::map<std::string, StubReply> admissionVisits{
        {"av1", StubReply::json(R"({"data":[{"id":"v9","dateCreated":"2025-05-26T08:30:00"}]})")},
        {"av2", StubReply::json(R"({"data":[]})")}};
    std::unique_ptr<PastHistoryProvider> holder;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::PastHistoryProviderTest;

TEST_F(PastHistoryProviderTest, TheSearchesCrossTheWireWithTheWindow) {
    open();
    // Now less seven days is 24 May, 10:00. For these searches the window is widened to whole
    // days, from 00:00:00 of the first to 23:59:59 of the last.
    const std::string window = "dateCreated BET 2025-05-24 00:00:00 - 2025-05-31 23:59:59";
    const auto visits = bodies(HIS_LOCAL::kVisits);
    ASSERT_EQ(visits.size(), 3u);  // the outpatient search, then one per admission
    EXPECT_EQ(test::filterLine(visits[0]), "patientId EQ p1 AND " + window + " AND baseType EQ OUTPATIENT #100 sort dateCreated desc");
    EXPECT_EQ(visits[0]["range"]["page"], 0);
    // An admission's visits are searched by parent alone, without the window or the patient.
    EXPECT_EQ(test::filterLine(visits[1]), "parentId EQ av1 #100 sort dateCreated desc");
    EXPECT_EQ(test::filterLine(visits[2]), "parentId EQ av2 #100 sort dateCreated desc");
    for (const char* path : {HIS_LOCAL::kStudies, HIS_LOCAL::kAdmissions}) {
        const auto sent = bodies(path);
        ASSERT_EQ(sent.size(), 1u) << path;
        EXPECT_EQ(test::filterLine(sent[0]), "patientId EQ p1 AND " + window + " #100 sort dateCreated desc") << path;
    }
    // The laboratory takes the window's two moments as they are, time of day included.
    const auto lab = bodies(HIS_LOCAL::kResults);
    ASSERT_EQ(lab.size(), 1u);
    EXPECT_EQ(lab[0]["start"], "2025-05-24T10:00:00.000");
    EXPECT_EQ(lab[0]["end"], "2025-05-31T10:00:00.000");
    EXPECT_EQ(lab[0]["patientId"], "p1");
    // The status key is sent as null while confirmed is true, so the laboratory request restricts
    // by confirmation and not by status.
    EXPECT_TRUE(lab[0]["status"].is_null());
    EXPECT_EQ(lab[0]["confirmed"], true);
}

TEST_F(PastHistoryProviderTest, ASmallFixtureGivesTheTree) {
    open();
    EXPECT_EQ(HIS_LOCAL::titles(holder->histories()), (std::vector<std::string>{"OPD", "IPD"}));
    EXPECT_TRUE(opd().isExpanded);
    EXPECT_FALSE(ipd().isExpanded);
    // Specialities in the order first met; what names none goes under "".
    EXPECT_EQ(HIS_LOCAL::titles(opd().groups), (std::vector<std::string>{"Heart", "", "Eye"}));
    // Each speciality and each admission has these four groups in this order, even when they are
    // empty; the indexes 0 to 3 used below rely on that.
    const std::vector<std::string> four{"Doctor_notes", "Doctor_orders", "Laboratory_results", "Diagnostic_imaging_results"};
    for (const auto& speciality : opd().groups) {
        EXPECT_FALSE(speciality.isExpanded);
        EXPECT_TRUE(speciality.items.empty());
        EXPECT_EQ(HIS_LOCAL::titles(speciality.groups), four);
    }
    // One visit under notes and under orders of its speciality.
    const auto& heart = opd().groups[0];
    // The same visit is listed twice, once to open its notes and once to open its orders, and both
    // items carry the visitDate as title.
    EXPECT_EQ(HIS_LOCAL::itemTitles(heart.groups[0]), (std::vector<std::string>{"2025/05/30 09:15"}));
    EXPECT_EQ(HIS_LOCAL::itemTitles(heart.groups[1]), (std::vector<std::string>{"2025/05/30 09:15"}));
    const PastHistoryItem& notes = heart.groups[0].items[0];
    const PastHistoryItem& orders = heart.groups[1].items[0];
    EXPECT_EQ(notes.content.kind, PastHistoryKind::notes);
    EXPECT_EQ(notes.content.visitId, "v1");
    EXPECT_EQ(notes.id, "v1");
    EXPECT_EQ(notes.summaryVisitId, "v1");
    EXPECT_EQ(orders.content.kind, PastHistoryKind::orders);
    EXPECT_EQ(orders.content.visitId, "v1");
    EXPECT_EQ(orders.content.patientId, "p1");
    // Only the notes item carries an id and a summary visit; the orders item leaves both unset and
    // adds the patient id to its content instead.
    EXPECT_FALSE(orders.id);
    EXPECT_FALSE(orders.summaryVisitId);
    // Both items stand for visit v1, so the visit id alone could not tell them apart; the keys
    // must.
    EXPECT_NE(notes.key, orders.key);
    // The result of sp1 is named by the entity map; the other has no speciality.
    ASSERT_EQ(heart.groups[2].items.size(), 1u);
    // lv1 joins the group that visit v1 opened because both have speciality sp1, although only the
    // visit spelled out the name.
    EXPECT_EQ(heart.groups[2].items[0].title, "2025/05/28 08:00");
    EXPECT_EQ(heart.groups[2].items[0].content.visitId, "lv1");
    ASSERT_TRUE(heart.groups[2].items[0].content.result);
    const auto& none = opd().groups[1];
    EXPECT_EQ(HIS_LOCAL::itemTitles(none.groups[0]), (std::vector<std::string>{"2025/05/29 14:00"}));
    EXPECT_EQ(HIS_LOCAL::itemTitles(none.groups[2]), (std::vector<std::string>{"2025/05/27 08:00"}));
    const auto& eye = opd().groups[2];
    EXPECT_TRUE(eye.groups[0].items.empty());
    ASSERT_EQ(eye.groups[3].items.size(), 1u);
    // An imaging title adds the service name to the date, unlike the titles of visits and results.
    EXPECT_EQ(eye.groups[3].items[0].title, "2025/05/26 10:30 X-ray");
    EXPECT_EQ(eye.groups[3].items[0].content.kind, PastHistoryKind::radiology);

    // Each admission with its own visit first, then the visits of its search.
    ASSERT_EQ(ipd().groups.size(), 2u);
    const auto& stay = ipd().groups[0];
    ASSERT_TRUE(holder->patient());
    // The title is built from the admission day, the patient's name, "~", " - " and the location.
    // The name is read from the provider so the test does not fix how fullName joins its parts.
    EXPECT_EQ(stay.title, "2025-05-25 " + holder->patient()->fullName() + "~ - Ward 3");
    EXPECT_FALSE(stay.isExpanded);
    EXPECT_EQ(HIS_LOCAL::titles(stay.groups), four);
    // The admission's own visit av1 takes the admission date as its title; v9, found by the
    // search, has no visitDate and takes its dateCreated.
    EXPECT_EQ(HIS_LOCAL::itemTitles(stay.groups[0]), (std::vector<std::string>{"2025/05/25 11:00", "2025/05/26 08:30"}));
    EXPECT_EQ(stay.groups[0].items[0].content.visitId, "av1");
    EXPECT_EQ(stay.groups[1].items[1].content.visitId, "v9");
    EXPECT_TRUE(stay.groups[2].items.empty());
    EXPECT_TRUE(stay.groups[3].items.empty());
    // Without patient and location the separators stay, leaving "~ - " after the day.
    EXPECT_EQ(ipd().groups[1].title, "2025-05-20 ~ - ");
    // The visit search for av2 found nothing, so only the admission's own visit remains.
    EXPECT_EQ(ipd().groups[1].groups[0].items.size(), 1u);

    ASSERT_TRUE(holder->patient());
    EXPECT_EQ(holder->patient()->id, "p1");
    // Loading the history selects nothing by itself.
    EXPECT_FALSE(holder->selectedItem());
}

TEST_F(PastHistoryProviderTest, AFailedStepLeavesOnlyItsGroupsEmpty) {
    // The counts are totals over the speciality groups. visits is checked against both notes and
    // orders, since each visit appears once in each; admissions counts the groups under IPD.
    struct Case {
        const char* name;
        const char* path;
        StubReply reply;
        std::vector<std::string> specialities;
        std::size_t visits, results, studies, admissions;
    };
    // In the first row the admissions vanish as well, because their visits are searched on the
    // same failing path. The three specialities survive there, since results name Heart and "" and
    // the study names Eye. When the studies fail, Eye has no other source and disappears.
    const std::vector<Case> cases = {
        {"visits fail", HIS_LOCAL::kVisits, StubReply::json("{}", 500), {"Heart", "", "Eye"}, 0, 2, 1, 0},
        {"results unreadable", HIS_LOCAL::kResults, StubReply::json(R"([{"specimens":5}])"), {"Heart", "", "Eye"}, 2, 0, 1, 2},
        {"results fail", HIS_LOCAL::kResults, StubReply::json("{}", 500), {"Heart", "", "Eye"}, 2, 0, 1, 2},
        {"studies fail", HIS_LOCAL::kStudies, StubReply::json("{}", 500), {"Heart", ""}, 2, 2, 0, 2},
        {"studies unreadable", HIS_LOCAL::kStudies, StubReply::json(R"({"data":[{"order":7}]})"), {"Heart", ""}, 2, 2, 0, 2},
        {"admissions fail", HIS_LOCAL::kAdmissions, StubReply::json("{}", 500), {"Heart", "", "Eye"}, 2, 2, 1, 0},
        {"admissions unreadable", HIS_LOCAL::kAdmissions, StubReply::json(R"({"data":[{"id":"ad9","voided":false,"visitId":3}]})"), {"Heart", "", "Eye"}, 2, 2, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the replies the previous row replaced; only then is this row's failure put in.
        scriptFixture();
        // The visit path needs its own branch because its reply depends on the request. With the
        // empty map each admission's visit search gets a 404.
        if (std::string(c.path) == HIS_LOCAL::kVisits) visitsBy(c.reply, {});
        else stub->on("POST", c.path, c.reply);
        open();
        EXPECT_EQ(HIS_LOCAL::titles(opd().groups), c.specialities);
        std::size_t counts[4] = {0, 0, 0, 0};
        for (const auto& speciality : opd().groups)
            for (std::size_t i = 0; i < 4; ++i) counts[i] += speciality.groups[i].items.size();
        EXPECT_EQ(counts[0], c.visits);
        EXPECT_EQ(counts[1], c.visits);
        EXPECT_EQ(counts[2], c.results);
        EXPECT_EQ(counts[3], c.studies);
        EXPECT_EQ(ipd().groups.size(), c.admissions);
        // Ends this row's provider before the next row changes the replies.
        holder.reset();
    }
}

TEST_F(PastHistoryProviderTest, AFailedAdmissionVisitSearchSkipsThatAdmissionOnly) {
    admissionVisits["av1"] = StubReply::json("{}", 500);
    // The stub still answers from the copy made in SetUp, so the changed map has to be registered
    // again.
    visitsBy(outpatient, admissionVisits);
    open();
    ASSERT_EQ(ipd().groups.size(), 1u);
    EXPECT_EQ(ipd().groups[0].title, "2025-05-20 ~ - ");
    // Three searches show that the failure for av1 did not stop the one for av2.
    EXPECT_EQ(bodies(HIS_LOCAL::kVisits).size(), 3u);
}

// The first fetch is overtaken while its outpatient search, then (another time) while its
// admission search, is slow: only the new window's groups show, each once.
TEST_F(PastHistoryProviderTest, ADateChangedDuringASlowFetchShowsOnlyTheNewWindow) {
    // Results and studies are silenced, so a speciality group can come only from the outpatient
    // search and a stale one is easy to spot.
    stub->on("POST", HIS_LOCAL::kResults, StubReply::json("[]"));
    stub->on("POST", HIS_LOCAL::kStudies, StubReply::json(R"({"data":[]})"));
    const auto admission = [](const char* id, const char* day) {
        return std::string(R"({"data":[{"id":")") + id + R"(","voided":false,"visitId":"v-)" + id + R"(","admissionDate":")" + day +
               R"(T11:00:00"}]})";
    };
    for (const bool slowAdmissions : {false, true}) {
        SCOPED_TRACE(slowAdmissions ? "slow admissions" : "slow visits");
        // Shared ownership, because the handlers stay registered in the stub after this round's
        // locals are gone.
        auto visitCalls = std::make_shared<std::atomic<int>>(0);
        auto admissionCalls = std::make_shared<std::atomic<int>>(0);
        // The first call gets the old visit and later calls the new one. In the slow-admissions
        // round there is no delay here, so the old visit reaches the first fetch at once and still
        // must not show at the end.
        const auto outpatientReplies = test::slowFirstReply(
            R"({"data":[{"id":"old","visitDate":"2025-05-30T09:00:00","speciality":{"id":"s-old","name":"Old"}}]})",
            R"({"data":[{"id":"new","visitDate":"2025-05-22T09:00:00","speciality":{"id":"s-new","name":"New"}}]})", visitCalls,
            std::chrono::milliseconds(slowAdmissions ? 0 : 300));
        // The admissions' visit searches use the same path. They are answered before the counted
        // handler, so they neither raise visitCalls nor use up the first reply.
        stub->on("POST", HIS_LOCAL::kVisits, [outpatientReplies](const test::RecordedRequest& r) {
            if (Json::parse(r.body)["filter"][0][0]["key"] == "parentId") return StubReply::json(R"({"data":[]})");
            return outpatientReplies(r);
        });
        // In the slow-visits round the first admission search may already belong to the second
        // fetch, so the first reply has to hold the new admission too.
        stub->on("POST", HIS_LOCAL::kAdmissions,
                 test::slowFirstReply(admission(slowAdmissions ? "old" : "new", slowAdmissions ? "2025-05-30" : "2025-05-21"),
                                      admission("new", "2025-05-21"), admissionCalls,
                                      std::chrono::milliseconds(slowAdmissions ? 300 : 0)));
        holder = std::make_unique<PastHistoryProvider>("p1");
        // The slow reply must go to the first fetch: change the date only once its call arrived.
        ASSERT_TRUE(his::test::waitFor([&] { return (slowAdmissions ? *admissionCalls : *visitCalls) == 1; }, 5000));
        // The default window starts on 24 May. The new visit of 22 May and the new admission of 21
        // May lie before that, and are inside the window only once it starts on 20 May.
        holder->onChangeStartDate(DateTime::local(2025, 5, 20));
        settle();
        // The second fetch must have sent its searches before the tree is judged. With slow visits
        // one admission call is enough, as the overtaken fetch may end before it asks for
        // admissions.
        ASSERT_TRUE(his::test::waitFor([&] { return *visitCalls >= 2 && *admissionCalls >= (slowAdmissions ? 2 : 1); }, 5000));
        settle();
        EXPECT_EQ(HIS_LOCAL::titles(opd().groups), (std::vector<std::string>{"New"}));
        ASSERT_EQ(opd().groups.size(), 1u);
        // A single item shows that the two fetches did not both add to the same group.
        EXPECT_EQ(opd().groups[0].groups[0].items.size(), 1u);
        ASSERT_EQ(ipd().groups.size(), 1u);
        EXPECT_EQ(ipd().groups[0].title, "2025-05-21 ~ - ");
        EXPECT_EQ(holder->startDate(), DateTime::local(2025, 5, 20));
        holder.reset();
    }
}

TEST_F(PastHistoryProviderTest, ThePaneAndTheDatesKeepTheirLimits) {
    open();
    struct Move {
        double drag;
        double width;
    };
    // From 250: to 100 and 500 refused, 101 and 499 taken.
    const Move moves[] = {{-150, 250}, {250, 250}, {-149, 101}, {398, 499}, {1, 499}, {-199, 300}};
    for (const Move& m : moves) {
        holder->onUpdateListWidth(m.drag);
        EXPECT_EQ(holder->listWidth(), m.width) << m.drag;
    }

    int notified = 0;
    QObject::connect(holder.get(), &PastHistoryProvider::changed, [&] { ++notified; });
    // Taken after the first fetch has settled, so a rise in the count can only come from the date
    // changes below.
    const std::size_t searches = stub->requestCount();
    const DateTime start = holder->startDate(), end = holder->endDate();
    // The start must lie strictly before the end: an equal or later start is refused, and so is an
    // empty date. The same holds in reverse for the end. A refused change neither notifies nor
    // searches.
    holder->onChangeStartDate(end);
    holder->onChangeStartDate(end.addDays(1));
    holder->onChangeStartDate(std::nullopt);
    holder->onChangeEndDate(start);
    holder->onChangeEndDate(start.addDays(-1));
    holder->onChangeEndDate(std::nullopt);
    EXPECT_EQ(holder->startDate(), start);
    EXPECT_EQ(holder->endDate(), end);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(stub->requestCount(), searches);

    // One second after the start is enough for the end to be accepted.
    holder->onChangeEndDate(start.addSeconds(1));
    EXPECT_EQ(holder->endDate(), start.addSeconds(1));
    // Checked before settle(), so this counts the notification of the date change itself, not
    // those the replies may bring.
    EXPECT_EQ(notified, 1);
    settle();
    EXPECT_GT(stub->requestCount(), searches);
}

TEST_F(PastHistoryProviderTest, FoldsAndClicksChangeOnlyWhatTheyName) {
    stub->on("POST", HIS_LOCAL::kAdmissions, StubReply::json(R"({"data":[]})"));
    visitsBy(StubReply::json(R"({"data":[]})"), {});
    stub->on("POST", HIS_LOCAL::kResults, StubReply::json("[]"));
    stub->on("POST", HIS_LOCAL::kStudies, StubReply::json(R"({"data":[]})"));
    open();
    // No data: "OPD" open and empty, "IPD" folded and empty.
    EXPECT_TRUE(opd().groups.empty());
    EXPECT_TRUE(ipd().groups.empty());
    // The argument is a path of indexes through the tree. {0} folds OPD and {1} opens IPD; {1, 4}
    // and {7} lead to no group and must change nothing, without failing.
    holder->onChangeExpansion({0});
    holder->onChangeExpansion({1});
    holder->onChangeExpansion({1, 4});
    holder->onChangeExpansion({7});
    EXPECT_FALSE(opd().isExpanded);
    EXPECT_TRUE(ipd().isExpanded);

    const PastHistoryItem item = holder->getNoteItemTemplates("2025/05/30 09:15", "v1");
    holder->onClickHistoryItem(item);
    ASSERT_TRUE(holder->selectedItem());
    EXPECT_TRUE(holder->isSelected(item));
    // A fetch keeps the clicked item.
    (void)holder->fetchResults();
    settle();
    EXPECT_TRUE(holder->isSelected(item));
}

TEST(PastHistoryTableColumns, TheFirstRowNamesTheColumns) {
    // The key is split at its capitals, joined with underscores and lower-cased except for the
    // first letter: serviceRequestId becomes Service_request_id.
    EXPECT_EQ(PastHistoryProvider::getTableHeader("dateCreated"), "Date_created");
    EXPECT_EQ(PastHistoryProvider::getTableHeader("id"), "Id");
    EXPECT_EQ(PastHistoryProvider::getTableHeader("serviceRequestId"), "Service_request_id");
    const std::vector<Json> rows{
        Json::parse(R"({"dateCreated":"2025-05-30","practitioner":{"fullName":"Dr A","name":"A"},
                        "service":{"name":"X-ray"},"extra":{"code":1},"count":3})"),
        Json::parse(R"({"other":1})")};
    // The columns come from the first row alone, so "other" in the second adds none. An object
    // shows its fullName if it has one, else its name, and the key becomes a path such as
    // practitioner/fullName. extra has neither, so its plain key stays.
    const TableColumns columns = PastHistoryProvider::getTableData(rows);
    ASSERT_EQ(columns.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected{{"dateCreated", "Date_created"},
                                                                    {"practitioner/fullName", "Practitioner"},
                                                                    {"service/name", "Service"},
                                                                    {"extra", "Extra"},
                                                                    {"count", "Count"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Column numbers start at 1 and follow the key order of the row.
        EXPECT_EQ(columns[i].number, int(i) + 1);
        EXPECT_EQ(columns[i].column.key, expected[i].first);
        EXPECT_EQ(columns[i].column.label, expected[i].second);
        // The type is string for each column, even for count, whose value is a number.
        EXPECT_EQ(columns[i].column.type, EnumTableColumnType::string);
    }
    EXPECT_TRUE(PastHistoryProvider::getTableData({}).empty());
}

TEST_F(PastHistoryProviderTest, ViewOpensTheVisitsRecordWithEncodedArguments) {
    open();
    // The port is not handed to the provider, so it has to exist before openVisitRecord runs in
    // order to record the tab.
    test::RecordingTabPort tabs;
    stub->on("POST", HIS_LOCAL::kAppointments, StubReply::json(R"({"data":[
        {"id":"a1","visitId":"v1","emd":true,"specialityId":"sp1","speciality":{"id":"sp1","name":"Heart & Lung=1"},
         "patient":{"id":"p1","firstName":"Bold","lastName":"Dorj"}}]})"));
    // Runs the event loop until the task is done, so the request and the opened tab can be checked
    // right after.
    QCoro::waitFor(holder->openVisitRecord("v1"));
    const auto sent = bodies(HIS_LOCAL::kAppointments);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(test::filterLine(sent[0]), "visitId EQ v1 #100 sort dateCreated desc");
    ASSERT_EQ(tabs.opened.size(), 1u);
    ASSERT_TRUE(holder->patient());
    EXPECT_EQ(tabs.opened[0].title, "EMR (" + holder->patient()->fullName() + ")");
    // The speciality name holds the characters that separate arguments. Encoded, the space becomes
    // %20, "&" becomes %26 and "=" becomes %3D; left bare, "&" would cut the name after "Heart"
    // and start another argument.
    EXPECT_EQ(tabs.opened[0].path,
              "/emr-home?visitId=v1&emrType=opd&patientId=p1&appointmentId=a1&speciality=Heart%20%26%20Lung%3D1"
              "&emd=true&specialityId=sp1");

    // With no appointment found, or a failed search, the task still finishes and opens nothing, so
    // the count stays at the one tab from above.
    for (StubReply reply : {StubReply::json(R"({"data":[]})"), StubReply::json("{}", 500)}) {
        stub->on("POST", HIS_LOCAL::kAppointments, reply);
        QCoro::waitFor(holder->openVisitRecord("v1"));
    }
    EXPECT_EQ(tabs.opened.size(), 1u);
}

} // namespace
} // namespace his
