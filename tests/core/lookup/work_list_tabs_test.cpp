// The work list's table tabs against the loopback stub: each kind of own order at its endpoint,
// the decisions on an appointment request (the key rises only when the list changed), the tabs
// a row opens with their addresses encoded, and the status colours.
#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/appointment/appointment.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/emr/encounter.h"
#include "core/inpatient/inpatient_records.h"
#include "core/lookup/work_list_tabs.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "support/filter_line.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;

// Drives the work list's tab helpers against a stubbed server and compares what they send, open
// and colour with fixed expectations. Each test scripts a stub reply or dialog answer first, runs
// the coroutine to its end with QCoro::waitFor, then reads the recorded requests, popups or
// dialogs. The table key is the thread through the state tests: it counts the changes after which
// a table has to load again, so the tests check both when it rises and when it stays. The
// remaining tests need no reply and compare returned addresses, filters and colour tables
// directly.
constexpr const char* kTabsDay = "2025-05-02 00:00:00 - 2025-05-02 23:59:59";
constexpr const char* kCancelPath = "/appointment/appointment/cancel-appointment";

// Sets nothing but the id, which is enough here: the cancel body carries only the id and the
// reason, and the dialog arguments are checked for the id alone.
Appointment pendingRequest(const std::string& id) {
    Appointment a;
    a.id = id;
    return a;
}

class WorkListTabsTest : public test::ServerFixture {};

// One table drives the same check for each kind, so a kind sent to another kind's endpoint fails
// on the request count of its own path.
TEST_F(WorkListTabsTest, EachKindOfOwnOrderIsSearchedAtItsEndpoint) {
    struct Case {
        const char* kind;
        const char* path;
    };
    const Case cases[] = {{MyOrdersTabState::kRadiology, "/radiology/order/search"},
                          {MyOrdersTabState::kLab, "/laboratory/main_order/search"},
                          {MyOrdersTabState::kCarePlan, "/nursing/nursing-care-plan/search"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        stub->on("POST", c.path, StubReply::json(R"({"data":[{"id":"o1","status":"FINAL"}],"totalCount":1})"));
        BaseFilter filter = myOrdersFilter(kTabsDay, "p1");
        // The page size set here shows up as "#16" in the filter line expected below; the second
        // argument is the start of the range.
        filter.setRange(MyOrdersTabState::kPageSize, 0);
        const TablePageReply reply = QCoro::waitFor(MyOrdersTabState::fetchOf(QString::fromLatin1(c.kind))(filter));
        // ASSERT rather than EXPECT, because the next lines dereference the result and index its
        // first row.
        ASSERT_TRUE(reply.isSuccess);
        ASSERT_EQ(reply.result->data.size(), 1u);
        EXPECT_EQ(reply.result->data[0].idText(), "o1");
        const auto sent = stub->requestsTo("POST", c.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(test::filterLine(Json::parse(sent[0].body)),
                  std::string("creatorUserId EQ p1 AND dateCreated BET ") + kTabsDay + " #16 sort dateCreated desc");
    }
}

// The key and the signal move together: an empty choice touches neither, while two real choices
// give key 2 and two signals.
TEST_F(WorkListTabsTest, TheKindStartsAtLabAndEveryChangeRaisesTheKey) {
    MyOrdersTabState state;
    int changes = 0;
    QObject::connect(&state, &MyOrdersTabState::changed, [&] { ++changes; });
    EXPECT_EQ(state.orderKind(), "LAB");
    const auto items = MyOrdersTabState::kindItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].value, QString("RADIOLOGY"));
    EXPECT_EQ(items[2].value, QString("CARE_PLAN"));
    // An empty choice is ignored: the key stays at 0, and the final count of two signals shows
    // that none was sent for it.
    state.onChanged(std::nullopt);
    EXPECT_EQ(state.tableKey(), 0);
    state.onChanged(QStringLiteral("RADIOLOGY"));
    // Going back to the starting kind still counts as a change, so the key reaches 2 although the
    // kind is LAB again.
    state.onChanged(QStringLiteral("LAB"));
    EXPECT_EQ(state.orderKind(), "LAB");
    EXPECT_EQ(state.tableKey(), 2);
    EXPECT_EQ(changes, 2);
}

TEST_F(WorkListTabsTest, ACancelSendsTheReasonAndRaisesTheKeyOnlyOnSuccess) {
    // Never handed to the holder, so it has to exist before the call whose popup it is to record.
    test::RecordingPopupPort popups;
    AppointmentRequestsHolder holder;
    stub->on("POST", kCancelPath, StubReply::json(R"({"id":"r1","status":"CANCELLED"})"));
    QCoro::waitFor(holder.cancelAppointment(pendingRequest("r1"), QStringLiteral("Patient moved")));
    ASSERT_EQ(stub->requestsTo("POST", kCancelPath).size(), 1u);
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kCancelPath)[0].body),
              Json::parse(R"({"appointmentId":"r1","cancellationReason":"Patient moved"})"));
    // A fresh holder starts at 0, so 1 means exactly one rise for the one accepted cancel.
    EXPECT_EQ(holder.tableKey(), 1);
    EXPECT_TRUE(popups.shown.empty());

    // A refusal shows the reply's message; the list stays.
    stub->on("POST", kCancelPath, StubReply::json(R"({"message":"Already booked"})", 400));
    QCoro::waitFor(holder.cancelAppointment(pendingRequest("r2"), QStringLiteral("x")));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Already booked");
    // Still 1 from the first cancel: the same holder is used throughout, so a rise on the refusal
    // would show as 2.
    EXPECT_EQ(holder.tableKey(), 1);

    // No reason: nothing is sent.
    QCoro::waitFor(holder.cancelAppointment(pendingRequest("r3"), QString()));
    // The two requests are those for r1 and r2. The refused one counts too, since it did reach the
    // server; r3 would have made it three.
    EXPECT_EQ(stub->requestsTo("POST", kCancelPath).size(), 2u);
}

TEST_F(WorkListTabsTest, OnlyAConfirmedBookingRaisesTheKey) {
    test::ScriptedDialogPort dialogs;
    AppointmentRequestsHolder holder;
    struct Case {
        std::optional<Json> result;
        int key;
    };
    // The order matters. An answer once scripted stays in the dialog port, so the case without an
    // answer comes first, and the key adds up over one holder, so the confirming case comes last.
    // The text "true" is not the boolean true and does not count as a confirmation.
    const Case cases[] = {{std::nullopt, 0}, {Json(false), 0}, {Json("true"), 0}, {Json(true), 1}};
    for (const Case& c : cases) {
        if (c.result) dialogs.results[appointment_dialogs::kConfirmRequest.name] = *c.result;
        QCoro::waitFor(holder.makeAppointment(pendingRequest("r1")));
        EXPECT_EQ(holder.tableKey(), c.key) << (c.result ? c.result->dump() : "none");
    }
    // The dialog opens for each of the four cases, whatever its answer; the answer decides only
    // about the key.
    ASSERT_EQ(dialogs.opened.size(), 4u);
    EXPECT_EQ(dialogs.opened[0].name, "ConfirmAppointmentRequestDrawer");
    EXPECT_EQ(dialogs.opened[0].arguments["appointment"]["id"], "r1");
}

TEST_F(WorkListTabsTest, TheTabsARowOpensCarryEncodedIdsAndPlainTitles) {
    Admission admission;
    // The id holds a blank, an ampersand and an equals sign. Put into the address unencoded, it
    // would end after "a 1" and add a second type parameter that contradicts the tab's own.
    admission.id = "a 1&type=opd";
    admission.patient = Patient(std::string("p1"));
    admission.patient->firstName = "Bold";
    admission.patient->lastName = "Dorj";
    const WorkListTabAddress nursing = nursingTabOf(admission);
    EXPECT_EQ(nursing.path, "/nursing-main/?visitId=a%201%26type%3Dopd&type=ipd");
    EXPECT_NE(nursing.title.find("Bold"), std::string::npos);
    // rfind with position 0 matches only at the very start, so this is a "starts with" check.
    EXPECT_EQ(nursing.title.rfind("Nurse IPD (", 0), 0u);

    // Without a patient: an empty name.
    Admission alone;
    alone.id = "a2";
    EXPECT_EQ(nursingTabOf(alone).title, "Nurse IPD ()");

    // An appointment's workspace: its id, one encoded query value, and the outpatient type.
    Appointment appointment;
    // The slash becomes %2F, the ampersand %26 and the equals sign %3D, so the whole id stays one
    // value and the type remains opd.
    appointment.id = "ap/1&type=ipd";
    appointment.patient = admission.patient;
    const WorkListTabAddress opd = nursingOpdTabOf(appointment);
    EXPECT_EQ(opd.path, "/nursing-main/?visitId=ap%2F1%26type%3Dipd&type=opd");
    EXPECT_EQ(opd.title.rfind("Nurse OPD (", 0), 0u);
    EXPECT_NE(opd.title.find("Bold"), std::string::npos);

    // In Mongolian the titles are Mongolian around the patient's name.
    {
        // The translator is one shared instance, so its language would leak into later tests. The
        // destructor puts English back however the block is left.
        struct BackToEnglish {
            ~BackToEnglish() { Translator::instance().setLanguage("en"); }
        } back;
        Translator::instance().setLanguage("mn");
        const QString name = QString::fromStdString(admission.patient->fullName());
        // The expected title is built from the translator's own table with the name filled in, so
        // rewording a translation does not break this check.
        EXPECT_EQ(QString::fromStdString(nursingTabOf(admission).title),
                  Translator::instance().table("mn").value("Nurse_ipd_tab").arg(name));
        EXPECT_EQ(QString::fromStdString(nursingOpdTabOf(appointment).title),
                  Translator::instance().table("mn").value("Nurse_opd_tab").arg(name));
        // Guards against the comparison above passing on an English fallback: the title must not
        // begin with "Nurse".
        EXPECT_EQ(nursingTabOf(admission).title.rfind("Nurse", 0), std::string::npos);
    }

    Episode episode;
    episode.id = "e/1";
    // An episode's title is the bare name, so without a patient it is empty, unlike the nursing
    // title, which keeps its empty brackets.
    EXPECT_EQ(episodeTabOf(episode).title, "");
    EXPECT_EQ(episodeTabOf(episode).path, "/preventive-episode-details?id=e%2F1");
    episode.patient = Patient(std::string("p1"));
    episode.patient.edit().firstName = "Сараа";
    EXPECT_EQ(episodeTabOf(episode).title, "Сараа");
}

// Each filter is flattened to one line: the conditions joined by AND, then "#" with the page size,
// then the sort if there is one. A missing practitioner drops its whole condition instead of
// sending an empty value, so the episode line without conditions begins with a blank.
TEST_F(WorkListTabsTest, TheStartingFiltersHoldTheirTerms) {
    struct Case {
        const char* what;
        BaseFilter filter;
        std::string line;
    };
    const std::string day = kTabsDay;
    const Case cases[] = {
        {"admissions", ipdPatientsFilter(day, std::string("p1")),
         "admissionDate BET " + day + " AND practitionerId EQ p1 #100 sort admissionDate desc"},
        {"admissions without a practitioner", ipdPatientsFilter(day, std::nullopt),
         "admissionDate BET " + day + " #100 sort admissionDate desc"},
        {"requests", appointmentRequestsFilter(day), "status EQ PENDING AND dateTime BET " + day + " #100"},
        {"episodes, not dated", episodesFilter(std::string("p1")), "practitionerId EQ p1 #100 sort dateCreated desc"},
        {"episodes without a practitioner", episodesFilter(std::nullopt), " #100 sort dateCreated desc"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::filterLine(c.filter.toJson()), c.line) << c.what;
}

// The expected colour is worked out again from the four part tables for every code in them. If a
// code stands in the first and the third table, the third one's colour must be in the merged
// table.
TEST_F(WorkListTabsTest, OwnOrderColoursLetLaterTablesWin) {
    const ColorTable& merged = myOrdersStatusColors();
    for (const ColorTable* part : {&appointmentStatusColor(), &labOrderStatusColor(), &radiologyStudyStatusColor(), &queueEntryColorMap()})
        for (const auto& [code, color] : part->rows()) {
            std::optional<Argb> last;
            // This order is the rule under test: each hit overwrites the one before, so what
            // remains is the colour from the last table holding the code.
            for (const ColorTable* later : {&appointmentStatusColor(), &labOrderStatusColor(), &radiologyStudyStatusColor(),
                                            &queueEntryColorMap()})
                if (auto found = later->find(code)) last = found;
            EXPECT_EQ(merged.find(code), last) << code;
        }
    const ColorTable lowered = lowerCaseCodes(episodeStatusColor());
    EXPECT_EQ(lowered.find("active"), episodeStatusColor().find("ACTIVE"));
    // Lowering replaces the codes rather than adding to them, so the upper-case form is no longer
    // found.
    EXPECT_FALSE(lowered.find("ACTIVE").has_value());
}

} // namespace
} // namespace his
