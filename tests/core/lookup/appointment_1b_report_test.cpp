// The 1B report against the loopback stub (the appointment search and the results-many request
// on the wire, rows per appointment, overtaken runs, failures) and the consultation-type counts.
#include <atomic>
#include <memory>

#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/directory/practitioner.h"
#include "core/lookup/appointment_1b_report.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/filter_line.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {
constexpr const char* kSearchPath = "/appointment/appointment/search";
constexpr const char* kFormsPath = "/encounter/encounter/composition/results-many";
// The two ids serve both as the keys of a visit's forms in the stubbed replies and as the
// templateIds expected on the wire when the settings name no form ids.
constexpr const char* kDiagnosis = "01J1SFQ2BVE7AT1DQK11QV7KEK";
constexpr const char* kComplaint = "01JJK8B0NXDYAFZ5Z6X9RCXSZH";

// a1 and a3 share visit v1; a2 has no visit; a4 has v2.
constexpr const char* kAppointments =
    R"({"data":[{"id":"a1","visitId":"v1"},{"id":"a2"},{"id":"a3","visitId":"v1"},{"id":"a4","visitId":"v2"}],"totalCount":4})";

// The forms of a visit: a diagnosis with `diagnoses` primary texts and a chief complaint of `code`.
Json visitForms(std::vector<std::string> diagnoses, const std::string& code) {
    // The keys follow the fixture's DIAGNOSE_PRIMARY_KEY with replaceIndex swapped for the
    // position and "|value" added, so two texts get "gb1:0/gb2:0/gb7|value" and
    // "gb1:0/gb2:1/gb7|value". If the setting changes, these keys must change with it.
    Json diagnosis = Json::object();
    for (std::size_t i = 0; i < diagnoses.size(); ++i)
        diagnosis["gb1:0/gb2:" + std::to_string(i) + "/gb7|value"] = diagnoses[i];
    Json complaint = Json::object();
    complaint[consultationTypeCodeKey()] = code;
    // The complaint list gets a second entry that has no code, so a test expecting `code` holds
    // when the first entry is the one read.
    return Json{{HIS_LOCAL::kDiagnosis, Json::array({diagnosis})}, {HIS_LOCAL::kComplaint, Json::array({complaint, Json{{"second", true}}})}};
}

// A row without an id gives an empty string, so the result has as many entries as there are rows
// and a missing id shows up in the comparison.
std::vector<std::string> reportIds(const Appointment1bReportState& state) {
    std::vector<std::string> ids;
    for (const auto& r : state.reports()) ids.push_back(r.id.value_or(""));
    return ids;
}
} // namespace HIS_LOCAL

// Holds one report state at a time, opened against the stub with a fixed clock and a fixed
// logged-in practitioner. A test registers its replies first and then calls open(), because
// building the state already sends the requests.
class Appointment1bReportTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // BASE_URL points the requests at the stub. No form ids are set here, so the tests that
        // rely on this text expect the two constants above; a test that needs other ids loads its
        // own settings before open().
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nDIAGNOSE_PRIMARY_KEY=gb1:0/gb2:replaceIndex/gb7\n");
        // The translator is emptied before and after each test, since the date test compares toast
        // texts with the bare message keys.
        Translator::instance().clear();
        doctor_ = std::make_shared<Practitioner>();
        doctor_->id = "p1";
    }
    void TearDown() override {
        // The state goes before the base fixture is torn down, so it does not outlive the stub its
        // requests go to.
        state.reset();
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    // Builds a new state, replacing any earlier one, and waits for its opening run. Nothing
    // besides the constructor starts that run, so replies registered after this call come too late
    // for it.
    void open() {
        Appointment1bReportOptions o;
        // The practitioner is read from doctor_ when the state asks, and his id "p1" is what the
        // expected search filter contains.
        o.loggedPractitioner = [this] { return std::shared_ptr<const Practitioner>(doctor_); };
        state = std::make_unique<Appointment1bReportState>(std::move(o));
        settle();
    }
    // Waits first for the state to stop loading and then for the stub's outstanding replies,
    // because an overtaken reply may still be on its way when loading is already false. An ASSERT
    // that fails in here leaves this helper but not the calling test, which goes on with the
    // failure recorded.
    void settle() {
        ASSERT_TRUE(his::test::waitFor([&] { return !state->loading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
    }
    // Gives the parsed bodies of the POST requests the stub has recorded for the path. The record
    // adds up over all runs of a test until clearRequests(), so expected sizes count earlier runs
    // too.
    std::vector<Json> bodies(const char* path) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(Json::parse(r.body));
        return out;
    }

    // Fixes "now" at 31 May 2025 10:00, from which the tests expect an opening range of 1 May
    // 10:00 to 31 May 10:00.
    ScopedClock clock_{DateTime::local(2025, 5, 31, 10, 0)};
    std::shared_ptr<Practitioner> doctor_;
    std::unique_ptr<Appointment1bReportState> state;
};

TEST_F(Appointment1bReportTest, TheSearchAndTheFormRequestCrossTheWire) {
    stub->on("POST", HIS_LOCAL::kSearchPath, StubReply::json(HIS_LOCAL::kAppointments));
    // The reply has forms for v1 and leaves out v2, so a4 has a visit but no forms to show.
    stub->on("POST", HIS_LOCAL::kFormsPath, StubReply::json(Json{{"v1", HIS_LOCAL::visitForms({"A00 - Cholera", "A01 - Typhoid"}, "at0010")}}.dump()));
    open();

    const auto searches = bodies(HIS_LOCAL::kSearchPath);
    ASSERT_EQ(searches.size(), 1u);
    // The state's dates carry the time 10:00, but the filter runs from the start of the first day
    // to the last second of the last one.
    EXPECT_EQ(test::filterLine(searches[0]),
              "dateTime BET 2025-05-01 00:00:00 - 2025-05-31 23:59:59 AND practitionerId EQ p1 #10000 sort dateTime desc");
    EXPECT_EQ(searches[0]["range"]["page"], 0);

    const auto forms = bodies(HIS_LOCAL::kFormsPath);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]["templateIds"], Json::parse(R"(["01J1SFQ2BVE7AT1DQK11QV7KEK","01JJK8B0NXDYAFZ5Z6X9RCXSZH"])"));
    // One entry is sent per appointment that has a visit, without removing duplicates: a1 and a3
    // both give v1, a4 gives v2, and a2 gives nothing.
    EXPECT_EQ(forms[0]["encounterIds"], Json::parse(R"(["v1","v1","v2"])"));

    // One row per appointment in the reply's order; only the first appointment of v1 gets its
    // forms, the one without a visit none.
    EXPECT_EQ(HIS_LOCAL::reportIds(*state), (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
    const auto& rows = state->reports();
    ASSERT_TRUE(rows[0].diagnose);
    EXPECT_EQ(rows[0].consultationType(), "at0010");
    // The primary texts are joined in index order with a bare comma and no space.
    EXPECT_EQ(rows[0].toJson()["primaryDiagnose"], "A00 - Cholera,A01 - Typhoid");
    EXPECT_EQ(rows[0].toJson()["appointment"]["id"], "a1");
    // Each of the three rows lacks forms for a different reason: a2 has no visit, a3 comes second
    // for v1, and the reply says nothing about v2. The forms are then null in the JSON rather than
    // empty texts.
    for (std::size_t i : {1u, 2u, 3u}) {
        EXPECT_FALSE(rows[i].diagnose) << i;
        EXPECT_FALSE(rows[i].chiefComplaint) << i;
        EXPECT_EQ(rows[i].toJson()["primaryDiagnose"], Json()) << i;
        EXPECT_EQ(rows[i].toJson()["diagnose"], Json()) << i;
    }
    EXPECT_FALSE(state->loading());
}

// Runs four kinds of failure through the same checks. A failed search leaves no rows, while
// trouble with the forms still leaves the four appointments, just without forms; in each case
// loading must end.
TEST_F(Appointment1bReportTest, FailuresLeaveRowsWithoutFormsAndClearLoading) {
    struct Case {
        const char* name;
        StubReply search, forms;
        std::vector<std::string> ids;
    };
    // No appointment has the visit v9 and its value is empty, while v1 is a number instead of a
    // map, so neither entry can give a row its forms.
    const Json stopsAtNumber = Json::parse(R"({"v9":{},"v1":5})");
    const std::vector<Case> cases = {
        {"failed search", StubReply::json("{}", 500), StubReply::json("{}"), {}},
        {"failed forms", StubReply::json(HIS_LOCAL::kAppointments), StubReply::json("{}", 500), {"a1", "a2", "a3", "a4"}},
        {"not a map first", StubReply::json(HIS_LOCAL::kAppointments), StubReply::json(stopsAtNumber.dump()), {"a1", "a2", "a3", "a4"}},
        {"unreadable diagnosis", StubReply::json(HIS_LOCAL::kAppointments),
         StubReply::json(Json{{"v1", {{HIS_LOCAL::kDiagnosis, Json::array({Json::array()})}}}}.dump()), {"a1", "a2", "a3", "a4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both replies are set anew for each case and before open(), which sends the requests of
        // that case.
        stub->on("POST", HIS_LOCAL::kSearchPath, c.search);
        stub->on("POST", HIS_LOCAL::kFormsPath, c.forms);
        open();
        EXPECT_EQ(HIS_LOCAL::reportIds(*state), c.ids);
        // Checks both forms, since in the unreadable case a half-read visit could otherwise leave
        // one of them on the row.
        for (const auto& row : state->reports()) EXPECT_FALSE(row.diagnose || row.chiefComplaint);
        EXPECT_FALSE(state->loading());
    }
}

// The forms are read in the order of the reply, and the first value that is not a map ends the
// reading without undoing the rows already filled.
TEST_F(Appointment1bReportTest, ANonMapVisitEndsTheReadingKeepingTheRowsBefore) {
    Json reply = Json::object();
    // The order of these two assignments matters: v2 has to stand before the bad v1. The row of
    // a4, at index 3, is then filled with "at0011" before the reading stops, and a1 at index 0
    // stays without forms.
    reply["v2"] = HIS_LOCAL::visitForms({"B00"}, "at0011");
    reply["v1"] = 5;
    stub->on("POST", HIS_LOCAL::kSearchPath, StubReply::json(HIS_LOCAL::kAppointments));
    stub->on("POST", HIS_LOCAL::kFormsPath, StubReply::json(reply.dump()));
    open();
    ASSERT_EQ(state->reports().size(), 4u);
    EXPECT_EQ(state->reports()[3].consultationType(), "at0011");
    EXPECT_FALSE(state->reports()[0].chiefComplaint);
    // No search of forms without visits.
    stub->on("POST", HIS_LOCAL::kSearchPath, StubReply::json(R"({"data":[{"id":"a2"}],"totalCount":1})"));
    // An accepted date change starts a new run by itself. The new reply holds just a2, which has
    // no visit.
    ASSERT_TRUE(state->setEndDate(DateTime::local(2025, 5, 30)));
    settle();
    EXPECT_EQ(HIS_LOCAL::reportIds(*state), std::vector<std::string>{"a2"});
    // The one recorded form request is that of the opening run; the second run had no visit ids to
    // ask for and sent none.
    EXPECT_EQ(bodies(HIS_LOCAL::kFormsPath).size(), 1u);
}

namespace HIS_LOCAL {
// The range's appointments and forms: "old" for the opening range, "new" after the date change.
Json rangeAppointments(const std::string& tag) {
    // The tag ends up in both ids, so "old" gives the appointment "old-a" with the visit "old-v",
    // and a row or form request can be traced to its run.
    return Json{{"data", Json::array({{{"id", tag + "-a"}, {"visitId", tag + "-v"}}})}, {"totalCount", 1}};
}
} // namespace HIS_LOCAL

// Starts a second run while a reply of the first is held back, once for the search and once for
// the forms. When the late reply comes in, it must not replace or mix with the rows of the newer
// run.
TEST_F(Appointment1bReportTest, ADateChangedWhileAReplyIsPendingShowsOnlyTheNewRows) {
    // Either the old appointment reply or the old form reply arrives after the new run's.
    for (const char* slowPath : {HIS_LOCAL::kSearchPath, HIS_LOCAL::kFormsPath}) {
        SCOPED_TRACE(slowPath);
        // The counter is shared because the stub's handlers keep their own copy and stay
        // registered after this pass of the loop; atomic lets the handler and the test run on
        // different threads.
        auto calls = std::make_shared<std::atomic<int>>(0);
        const bool slowSearch = std::string(slowPath) == HIS_LOCAL::kSearchPath;
        const auto oldForms = Json{{"old-v", HIS_LOCAL::visitForms({"OLD"}, "at0010")}}.dump();
        const auto newForms = Json{{"new-v", HIS_LOCAL::visitForms({"NEW"}, "at0011")}}.dump();
        if (slowSearch) {
            stub->on("POST", HIS_LOCAL::kSearchPath,
                     test::slowFirstReply(HIS_LOCAL::rangeAppointments("old").dump(), HIS_LOCAL::rangeAppointments("new").dump(), calls));
            // The form reply is picked by the visit id in the request and not by a count, so it
            // fits whichever run is asking.
            stub->on("POST", HIS_LOCAL::kFormsPath, [=](const test::RecordedRequest& r) {
                return StubReply::json(r.body.find("old-v") != std::string::npos ? oldForms : newForms);
            });
        } else {
            // Here the search answers at once, "old" on the first call and "new" on later ones,
            // and the delay is left to the form reply.
            stub->on("POST", HIS_LOCAL::kSearchPath, [calls](const test::RecordedRequest&) {
                return StubReply::json(HIS_LOCAL::rangeAppointments(++*calls == 1 ? "old" : "new").dump());
            });
            stub->on("POST", HIS_LOCAL::kFormsPath, test::slowFirstReply(oldForms, newForms, std::make_shared<std::atomic<int>>(0)));
        }
        Appointment1bReportOptions o;
        o.loggedPractitioner = [this] { return std::shared_ptr<const Practitioner>(doctor_); };
        // The state is built here and not through open(), because open() would wait for the first
        // run to finish and the date has to change while that run is still pending.
        state = std::make_unique<Appointment1bReportState>(std::move(o));
        // The first run's slow request is at the stub before the date changes, so the replies
        // go to the requests they were meant for.
        const char* firstPath = slowSearch ? HIS_LOCAL::kSearchPath : HIS_LOCAL::kFormsPath;
        ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", firstPath).size() == 1; }, 5000));
        ASSERT_TRUE(state->setStartDate(DateTime::local(2025, 5, 20)));
        settle();
        // The overtaken reply has arrived too.
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(HIS_LOCAL::reportIds(*state), std::vector<std::string>{"new-a"});
        // "OLD" here would mean that the late form reply had been written over the newer row.
        EXPECT_EQ(state->reports()[0].toJson()["primaryDiagnose"], "NEW");
        EXPECT_FALSE(state->loading());
        // The next pass waits until exactly one request is recorded on its slow path. Form
        // requests left over from the first pass would upset that count.
        stub->clearRequests();
    }
}

// Follows both dates through refusals and clearings. A refused date gives an error toast, keeps
// the old value and starts no search; an accepted one starts a search.
TEST_F(Appointment1bReportTest, DatesAreRefusedOutOfOrderAndAClearedDateIsNow) {
    test::RecordingNotifier toasts;
    stub->on("POST", HIS_LOCAL::kSearchPath, StubReply::json(R"({"data":[],"totalCount":0})"));
    open();
    EXPECT_EQ(state->startDate(), DateTime::local(2025, 5, 1, 10, 0));
    EXPECT_EQ(state->endDate(), DateTime::local(2025, 5, 31, 10, 0));

    // 1 June lies after the end, 31 May, and 30 April lies before the start, 1 May, so both calls
    // return false.
    EXPECT_FALSE(state->setStartDate(DateTime::local(2025, 6, 1)));
    EXPECT_FALSE(state->setEndDate(DateTime::local(2025, 4, 30)));
    ASSERT_EQ(toasts.entries.size(), 2u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "Start_date_must_be_before_end_date");
    EXPECT_EQ(toasts.entries[1].description, "End_date_must_be_after_start_date");
    EXPECT_EQ(state->startDate(), DateTime::local(2025, 5, 1, 10, 0));
    // The single search is the opening one.
    EXPECT_EQ(bodies(HIS_LOCAL::kSearchPath).size(), 1u);

    // A cleared end is now; a cleared start (now) after it would still be refused only if later.
    ASSERT_TRUE(state->setEndDate(std::nullopt));
    settle();
    EXPECT_EQ(state->endDate(), DateTime::local(2025, 5, 31, 10, 0));
    // The cleared start becomes 31 May 10:00, exactly the end date. Equal dates are accepted, so
    // the order check refuses a start only when it is later than the end.
    ASSERT_TRUE(state->setStartDate(std::nullopt));
    settle();
    EXPECT_EQ(state->startDate(), DateTime::local(2025, 5, 31, 10, 0));
    const auto searches = bodies(HIS_LOCAL::kSearchPath);
    // The opening run, the cleared end and the cleared start make three searches.
    ASSERT_EQ(searches.size(), 3u);
    // Both dates are the same moment, yet the filter still covers the whole of 31 May.
    EXPECT_EQ(test::filterLine(searches[2]),
              "dateTime BET 2025-05-31 00:00:00 - 2025-05-31 23:59:59 AND practitionerId EQ p1 #10000 sort dateTime desc");
}

// ---- Consultation-type counts.

namespace HIS_LOCAL {
Appointment appointmentOf(const char* json) { return Appointment::fromJson(Json::parse(json)); }

// A null code leaves the code key out altogether, which gives a complaint form without a
// consultation type.
Json complaintForms(const Json& code) {
    Json complaint = Json::object();
    if (!code.is_null()) complaint[consultationTypeCodeKey()] = code;
    return Json{{HIS_LOCAL::kComplaint, Json::array({complaint})}};
}
} // namespace HIS_LOCAL

// Counts one consultation per visit in the reply, not one per appointment. a1 and a4 share v1, and
// its code goes to the group of a1, the first of them; p9 and s9 of a4 appear in no expected
// result.
TEST(EncounterTypeCounts, CountsPerGroupAndCodeWithATotal) {
    const std::vector<Appointment> appointments = {
        HIS_LOCAL::appointmentOf(R"({"id":"a1","visitId":"v1","practitionerId":"p1","serviceId":"s1","specialityId":"k1"})"),
        HIS_LOCAL::appointmentOf(R"({"id":"a2","visitId":"v2","practitionerId":"p2","serviceId":"s1"})"),
        HIS_LOCAL::appointmentOf(R"({"id":"a3","visitId":"v3","practitionerId":"p1","serviceId":"s2","specialityId":"k1"})"),
        HIS_LOCAL::appointmentOf(R"({"id":"a4","visitId":"v1","practitionerId":"p9","serviceId":"s9"})"),
        HIS_LOCAL::appointmentOf(R"({"id":"a5","visitId":"v5"})"),
    };
    Json reply = Json::object();
    reply["v1"] = HIS_LOCAL::complaintForms("at0007");
    reply["v2"] = HIS_LOCAL::complaintForms("at0010");
    reply["v3"] = HIS_LOCAL::complaintForms("at0007");
    reply["v4"] = HIS_LOCAL::complaintForms("at0010");   // no appointment of that visit
    reply["v5"] = HIS_LOCAL::complaintForms("at0011");   // an appointment without practitioner, service or speciality
    reply["v6"] = Json::object();             // empty
    reply["v7"] = HIS_LOCAL::complaintForms(Json());     // no code
    reply["v8"] = Json{{HIS_LOCAL::kDiagnosis, Json::array({Json::object()})}};  // no chief complaint

    struct Case {
        EncounterTypeGrouping grouping;
        EncounterTypeCounts expected;
    };
    // The total is the same for each grouping: v1 and v3 give "at0007" twice, v2 gives "at0010"
    // and v5 gives "at0011". The visits v4, v6, v7 and v8 add nothing.
    const std::map<std::string, int> total = {{"at0007", 2}, {"at0010", 1}, {"at0011", 1}};
    // An appointment without the grouped field falls in the group with the empty name. By
    // speciality that holds for both a2 and a5, so "at0010" and "at0011" meet there.
    const std::vector<Case> cases = {
        {EncounterTypeGrouping::practitioner,
         {{"p1", {{"at0007", 2}}}, {"p2", {{"at0010", 1}}}, {"", {{"at0011", 1}}}, {"total", total}}},
        {EncounterTypeGrouping::service,
         {{"s1", {{"at0007", 1}, {"at0010", 1}}}, {"s2", {{"at0007", 1}}}, {"", {{"at0011", 1}}}, {"total", total}}},
        {EncounterTypeGrouping::specialty,
         {{"k1", {{"at0007", 2}}}, {"", {{"at0010", 1}, {"at0011", 1}}}, {"total", total}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.grouping));
        const auto counts = countEncounterTypes(appointments, c.grouping, reply);
        EXPECT_EQ(counts, c.expected);
        // "total" is the sum over the groups.
        std::map<std::string, int> sum;
        // "total" sits in the same map as the groups and has to be skipped, or each count would be
        // added twice.
        for (const auto& [group, byCode] : counts)
            if (group != "total")
                for (const auto& [code, n] : byCode) sum[code] += n;
        EXPECT_EQ(sum, counts.at("total"));
    }
}

// Unlike the report rows, which keep what was read before a bad value, the counts are dropped as a
// whole: v1 is a good entry, but the array under v2 empties the result, "total" included. A reply
// that is itself an array does the same.
TEST(EncounterTypeCounts, AValueThatIsNotAMapGivesTheEmptyMap) {
    const std::vector<Appointment> appointments = {HIS_LOCAL::appointmentOf(R"({"id":"a1","visitId":"v1","practitionerId":"p1"})"),
                                                   HIS_LOCAL::appointmentOf(R"({"id":"a2","visitId":"v2","practitionerId":"p1"})")};
    Json reply = Json::object();
    reply["v1"] = HIS_LOCAL::complaintForms("at0010");
    reply["v2"] = Json::array();
    EXPECT_TRUE(countEncounterTypes(appointments, EncounterTypeGrouping::practitioner, reply).empty());
    EXPECT_TRUE(countEncounterTypes(appointments, EncounterTypeGrouping::practitioner, Json::array()).empty());
}

// The diagnosis and chief-complaint forms are those the DIAGNOSE_ID and CHIEF_COMPLAINT_ID
// settings name: asked for, read into the rows and counted.
TEST_F(Appointment1bReportTest, TheFormIdsComeFromTheSettings) {
    // The ids are set before open(), since the form request goes out while the state is being
    // built.
    Env::loadFromText("BASE_URL=" + url("").toStdString() +
                      "\nDIAGNOSE_PRIMARY_KEY=gb1:0/gb2:replaceIndex/gb7\nDIAGNOSE_ID=dgX\nCHIEF_COMPLAINT_ID=ccX\n");
    Json complaint = Json::object();
    complaint[consultationTypeCodeKey()] = "at0008";
    Json forms = Json::object();
    forms["dgX"] = Json::array({Json{{"gb1:0/gb2:0/gb7|value", "A00 - Cholera"}}});
    forms["ccX"] = Json::array({complaint});
    stub->on("POST", HIS_LOCAL::kSearchPath, StubReply::json(HIS_LOCAL::kAppointments));
    stub->on("POST", HIS_LOCAL::kFormsPath, StubReply::json(Json{{"v1", forms}}.dump()));
    open();
    const auto asked = bodies(HIS_LOCAL::kFormsPath);
    ASSERT_EQ(asked.size(), 1u);
    // The diagnosis id comes first and the complaint id second, as with the default ids.
    EXPECT_EQ(asked[0]["templateIds"], Json::parse(R"(["dgX","ccX"])"));
    const auto& rows = state->reports();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].primaryDiagnose(), "A00 - Cholera");
    EXPECT_EQ(rows[0].consultationType(), "at0008");

    const std::vector<Appointment> appointments = {HIS_LOCAL::appointmentOf(R"({"id":"a1","visitId":"v1","serviceId":"s1"})")};
    // The same forms go straight to the counting function, which has to look under "ccX" as well
    // to find the code.
    EXPECT_EQ(countEncounterTypes(appointments, EncounterTypeGrouping::service, Json{{"v1", forms}}),
              (EncounterTypeCounts{{"s1", {{"at0008", 1}}}, {"total", {{"at0008", 1}}}}));
}

// Covers the asynchronous path, which requests the forms itself and then counts them. a2 has no
// visit and is left out of the request, and v1 and v3 both count for s1, giving 2.
TEST_F(Appointment1bReportTest, CountsAskTheFormsOfTheVisitsAndAreEmptyOnAFailure) {
    const std::vector<Appointment> appointments = {HIS_LOCAL::appointmentOf(R"({"id":"a1","visitId":"v1","serviceId":"s1"})"),
                                                   HIS_LOCAL::appointmentOf(R"({"id":"a2"})"),
                                                   HIS_LOCAL::appointmentOf(R"({"id":"a3","visitId":"v3","serviceId":"s1"})")};
    Json reply = Json::object();
    reply["v1"] = HIS_LOCAL::complaintForms("at0008");
    reply["v3"] = HIS_LOCAL::complaintForms("at0008");
    stub->on("POST", HIS_LOCAL::kFormsPath, StubReply::json(reply.dump()));
    // QCoro::waitFor blocks the test on a running event loop until the coroutine has its result.
    const auto counts = QCoro::waitFor(getEncounterTypesCount(appointments, EncounterTypeGrouping::service));
    EXPECT_EQ(counts, (EncounterTypeCounts{{"s1", {{"at0008", 2}}}, {"total", {{"at0008", 2}}}}));
    const auto forms = bodies(HIS_LOCAL::kFormsPath);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]["encounterIds"], Json::parse(R"(["v1","v3"])"));
    EXPECT_EQ(forms[0]["templateIds"], Json::parse(R"(["01J1SFQ2BVE7AT1DQK11QV7KEK","01JJK8B0NXDYAFZ5Z6X9RCXSZH"])"));

    stub->on("POST", HIS_LOCAL::kFormsPath, StubReply::json("{}", 500));
    // A failed request gives a map without even the "total" entry, so a caller cannot rely on that
    // key being there.
    EXPECT_TRUE(QCoro::waitFor(getEncounterTypesCount(appointments, EncounterTypeGrouping::service)).empty());
}

} // namespace
} // namespace his
