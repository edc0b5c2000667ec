// The profile's history pages against the loopback stub: the visits and laboratory searches and
// the audit request they send for the patient, what they show for a patient without history,
// and a new patient id building both pages afresh.
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include "core/app/table/app_table_provider.h"
#include "core/lookup/history_providers.h"
#include "core/store/color_tables.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/history/audit_history_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/patient/patient_history_tabs.h"

namespace his {

using test::StubReply;

namespace {
namespace HIS_LOCAL {

// Builds the clinical page and the log page for a patient id, lets them load from the stub, and
// compares both the requests sent and the cells shown. The clinical page sends one search for
// visits and one for laboratory orders, and the log page asks for the audit trail by a path that
// contains the id. Request counts add up over a test, so a rebuild shows as a second search on top
// of the first. The JSON helpers reduce a request to the parts that matter before it is compared.
constexpr const char* kVisits = "/encounter/encounter/search";
constexpr const char* kLabOrders = "/laboratory/main_order/search";
constexpr const char* kEmpty = R"({"data":[],"totalCount":0,"totalPage":0})";

// The request's filter groups and range, as sent.
Json searchOf(const test::RecordedRequest& request) {
    const Json body = Json::parse(request.body);
    Json out = Json::object();
    out["filter"] = body.at("filter");
    out["range"] = body.at("range");
    return out;
}

// The search expected for an id: one group with one term, page 0, ten rows. The id is pasted into
// the JSON text as it is, so it must not contain quotes or backslashes.
Json patientSearch(const std::string& id) {
    return Json::parse(R"({"filter":[[{"key":"patientId","operation":"EQ","value":")" + id +
                       R"(","obj":""}]],"range":{"count":10,"page":0}})");
}

// The filter terms without empty "obj" entries, so both spellings of "no obj" compare equal.
Json plain(Json search) {
    for (Json& group : search["filter"])
        for (Json& term : group)
            if (term.contains("obj") && (term["obj"].is_null() || term["obj"] == "")) term.erase("obj");
    return search;
}

} // namespace HIS_LOCAL
} // namespace

// Fixture with a shown window of fixed size and empty answers for both searches. A test that needs
// rows or failures stubs the same path again, and the later reply is the one used.
class PatientHistoryTabsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1500, 1000);
        window_->show();
        stub->on("POST", HIS_LOCAL::kVisits, StubReply::json(HIS_LOCAL::kEmpty));
        stub->on("POST", HIS_LOCAL::kLabOrders, StubReply::json(HIS_LOCAL::kEmpty));
    }
    // The pages go with the window, and the loop settles, before the server they send to is taken
    // down.
    void TearDown() override {
        window_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // Counts from the start of the test, not since the last call.
    std::size_t sent(const char* path) const { return stub->requestsTo("POST", path).size(); }
    // Waits up to five seconds for exact totals, so one search too many fails as surely as one too
    // few. After a change of patient the caller passes the sum, 2 and 2. The tables are checked
    // for null before their loading state is read, and outstanding replies are waited for once the
    // totals are right.
    bool loaded(PatientClinical* page, std::size_t visits, std::size_t orders) {
        return his::test::waitFor([&] {
            return sent(HIS_LOCAL::kVisits) == visits && sent(HIS_LOCAL::kLabOrders) == orders &&
                   page->encounterTable() && !page->encounterTable()->holder().isLoading() && page->labTable() &&
                   !page->labTable()->holder().isLoading();
        }, 5000) && waitForReplies();
    }
    std::unique_ptr<QMainWindow> window_;
};

TEST_F(PatientHistoryTabsTest, VisitsAndLaboratorySearchesAskForThePatientsFirstPageOfTen) {
    stub->on("POST", HIS_LOCAL::kVisits, StubReply::json(R"({"data":[{"id":"v1","voided":false,"actualStartDateTime":"2024-05-06T09:30:00",
        "practitioner":{"code":"D7","fullName":"Bat Dorj"},"service":{"name":"Consultation"}}],"totalCount":1,"totalPage":1})"));
    stub->on("POST", HIS_LOCAL::kLabOrders, StubReply::json(R"({"data":[{"id":"o1","dateCreated":"2024-05-06T10:00:00",
        "service":{"type":{"nameMn":"Биохими"}},"specimen":{"status":{"nameMn":"баталгаажсан"}}}],"totalCount":1,"totalPage":1})"));
    auto* page = new PatientClinical(QStringLiteral("pa1"));
    // The window takes ownership of the page, so no test deletes it.
    window_->setCentralWidget(page);
    ASSERT_TRUE(loaded(page, 1, 1));

    // Both sides go through plain(), so a term sent with an empty "obj" and one sent without it
    // count as the same search.
    EXPECT_EQ(HIS_LOCAL::plain(HIS_LOCAL::searchOf(stub->requestsTo("POST", HIS_LOCAL::kVisits).back())),
              HIS_LOCAL::plain(HIS_LOCAL::patientSearch("pa1")));
    EXPECT_EQ(HIS_LOCAL::plain(HIS_LOCAL::searchOf(stub->requestsTo("POST", HIS_LOCAL::kLabOrders).back())),
              HIS_LOCAL::plain(HIS_LOCAL::patientSearch("pa1")));

    const AppTableModel& visits = page->encounterTable()->model();
    // Stops the test here if the row is missing, since the cells read below would have nothing
    // behind them.
    ASSERT_EQ(visits.rowCount(), 1);
    // The columns in order: row number, visit id, start time cut to the minute
    // (2024-05-06T09:30:00 becomes 2024-05-06 09:30), practitioner code, practitioner name and
    // service.
    const QStringList visitTexts = {visits.index(0, 0).data().toString(), visits.index(0, 1).data().toString(),
                                    visits.index(0, 2).data().toString(), visits.index(0, 3).data().toString(),
                                    visits.index(0, 4).data().toString(), visits.index(0, 5).data().toString()};
    // A visit record carries no "service" map, so its service cell stays empty.
    EXPECT_EQ(visitTexts, QStringList({"1", "v1", "2024-05-06 09:30", "D7", "Bat Dorj", ""}));
    // The visits table carries a key in its meta, whereas the laboratory table further down has
    // none.
    EXPECT_EQ(page->encounterTable()->holder().meta().tableKey.value_or(""), "patient_encounter_history_table");

    const AppTableModel& orders = page->labTable()->model();
    ASSERT_EQ(orders.rowCount(), 1);
    // A test type's name as its map writes it: held in upper case, written in lower case.
    EXPECT_EQ(orders.index(0, 4).data().toString(), QStringLiteral("биохими"));
    // The order lines carry no creator and no result date: those cells stay empty.
    EXPECT_EQ(orders.index(0, 2).data().toString(), "");
    EXPECT_EQ(orders.index(0, 3).data().toString(), "");
    EXPECT_EQ(orders.index(0, 5).data().toString(), "");
    // The expected colour is looked up by the status name from the reply. The result of find is
    // dereferenced, so the name used here has to be one the colour table knows.
    EXPECT_EQ(orders.index(0, 6).data(AppTableModel::ColorRole).value<QColor>(),
              QColor::fromRgba(*labOrderStatusColor().find("баталгаажсан")));
    EXPECT_FALSE(page->labTable()->holder().meta().tableKey.has_value());

    // Cards as high as the window divided by 2.5.
    EXPECT_EQ(page->visitsCard()->height(), int(window_->height() / 2.5));
    EXPECT_EQ(page->resultsCard()->height(), int(window_->height() / 2.5));
}

TEST_F(PatientHistoryTabsTest, APatientWithoutHistoryGetsTwoEmptyTablesWithTheirPaging) {
    auto* page = new PatientClinical(QStringLiteral("pa1"));
    window_->setCentralWidget(page);
    ASSERT_TRUE(loaded(page, 1, 1));
    for (AppTable* table : {page->encounterTable(), page->labTable()}) {
        EXPECT_EQ(table->model().rowCount(), 0);
        ASSERT_NE(table->pagination(), nullptr);
        // isVisibleTo asks whether the widget would show if the table did, so the check does not
        // depend on the table itself being on screen.
        EXPECT_TRUE(table->pagination()->isVisibleTo(table));
        EXPECT_NE(table->headerSearch(), nullptr);
        EXPECT_TRUE(table->findChild<QWidget*>("appTableNotFound")->isVisibleTo(table));
    }
}

// Two kinds of failure: an error status with a JSON body, and a body that cannot be parsed.
// Loading has to end in both cases, otherwise loaded() would run out of time.
TEST_F(PatientHistoryTabsTest, FailedSearchesLeaveEmptyTables) {
    stub->on("POST", HIS_LOCAL::kVisits, StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", HIS_LOCAL::kLabOrders, StubReply::json("not json"));
    auto* page = new PatientClinical(QStringLiteral("pa1"));
    window_->setCentralWidget(page);
    ASSERT_TRUE(loaded(page, 1, 1));
    EXPECT_EQ(page->encounterTable()->model().rowCount(), 0);
    EXPECT_EQ(page->labTable()->model().rowCount(), 0);
}

TEST_F(PatientHistoryTabsTest, AnotherPatientRebuildsBothPagesWithTheNewId) {
    stub->on("GET", "/main/patient-audit/entity/audit/pa1", StubReply::json(R"({"data":[],"totalCount":0})"));
    stub->on("GET", "/main/patient-audit/entity/audit/pa2", StubReply::json(R"({"data":[],"totalCount":0})"));
    auto* clinical = new PatientClinical(QStringLiteral("pa1"));
    window_->setCentralWidget(clinical);
    ASSERT_TRUE(loaded(clinical, 1, 1));
    // The log is a child of the window beside the central page, so both live at once and go
    // together.
    auto* log = new PatientLog(QStringLiteral("pa1"), window_.get());
    ASSERT_TRUE(his::test::waitFor([&] { return !log->feed()->holder().isLoading(); }, 5000));

    // A QPointer turns null when its object is destroyed, so it can show later that the old table
    // and feed are really gone and not just hidden.
    const QPointer<AppTable> oldVisits = clinical->encounterTable();
    const QPointer<AuditHistoryFeed> oldFeed = log->feed();
    clinical->setPatientId(QStringLiteral("pa1"));  // the same patient: nothing is built again
    log->setPatientId(QStringLiteral("pa1"));
    test::settle();
    EXPECT_EQ(clinical->encounterTable(), oldVisits.data());
    EXPECT_EQ(log->feed(), oldFeed.data());
    // An unchanged id must not cost another search either.
    EXPECT_EQ(sent(HIS_LOCAL::kVisits), 1u);

    clinical->setPatientId(QStringLiteral("pa2"));
    log->setPatientId(QStringLiteral("pa2"));
    ASSERT_TRUE(loaded(clinical, 2, 2));
    // Waited for instead of checked at once, because the old widgets may be deleted a little after
    // the new ones are built.
    ASSERT_TRUE(his::test::waitFor([&] { return oldVisits.isNull() && oldFeed.isNull(); }, 5000));
    EXPECT_EQ(clinical->patientId(), "pa2");
    EXPECT_EQ(HIS_LOCAL::plain(HIS_LOCAL::searchOf(stub->requestsTo("POST", HIS_LOCAL::kVisits).back())),
              HIS_LOCAL::plain(HIS_LOCAL::patientSearch("pa2")));
    EXPECT_EQ(HIS_LOCAL::plain(HIS_LOCAL::searchOf(stub->requestsTo("POST", HIS_LOCAL::kLabOrders).back())),
              HIS_LOCAL::plain(HIS_LOCAL::patientSearch("pa2")));
    // The feed is asked for again on each round of the wait, so this reads the new one, not the
    // one just destroyed.
    ASSERT_TRUE(his::test::waitFor([&] { return !log->feed()->holder().isLoading(); }, 5000));
    EXPECT_EQ(stub->requestsTo("GET", "/main/patient-audit/entity/audit/pa2").size(), 1u);
}

TEST_F(PatientHistoryTabsTest, TheLogAsksForThePatientsAuditTrailWithTheIdEncoded) {
    // The stub sees the path decoded once: an id sent unencoded would arrive as ".../p/1 x" with
    // the query "y".
    const std::string sentPath = "/main/patient-audit/entity/audit/p%2F1 x?y";
    // Stubbed under the decoded form, which is the id exactly as it is given to the page below.
    stub->on("GET", sentPath, StubReply::json(R"({"data":[],"totalCount":0})"));
    auto* log = new PatientLog(QStringLiteral("p%2F1 x?y"));
    window_->setCentralWidget(log);
    ASSERT_TRUE(his::test::waitFor([&] { return !log->feed()->holder().isLoading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    const auto requests = stub->requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().method, "GET");
    EXPECT_EQ(requests.front().path, sentPath);
    // An empty query shows that the question mark stayed inside the path.
    EXPECT_EQ(requests.front().query, "");
    // The path before sending: the percent sign becomes %25, so %2F turns into %252F, the space
    // becomes %20 and the question mark %3F. One decoding gives back the id as typed.
    EXPECT_EQ(log->feed()->holder().auditPath(), "main/patient-audit/entity/audit/p%252F1%20x%3Fy");
    EXPECT_NE(log->findChild<QWidget*>("patientLogCard"), nullptr);
}

TEST_F(PatientHistoryTabsTest, AnEmptyPatientIdSendsNoAuditRequest) {
    // rfind with position 0 looks just at the start of the text and gives 0 when the prefix stands
    // there. An empty id must therefore yield something that does not begin with the audit path.
    EXPECT_NE(patientAuditPath("").rfind(kPatientAuditPath, 0), 0u);
    auto* log = new PatientLog(QString());
    window_->setCentralWidget(log);
    // Loading has to end although no reply will come, or the page would wait for ever.
    ASSERT_TRUE(his::test::waitFor([&] { return !log->feed()->holder().isLoading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requests().empty());
}

} // namespace his
