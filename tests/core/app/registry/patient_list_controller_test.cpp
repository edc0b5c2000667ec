// The patient list's holder against the stub: the first fetch and the header terms of its table,
// the flag of a row, and the row actions (delete with its reason, inactivation, the merge request
// in both marks, no request for a split).
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <QTest>
#include <gtest/gtest.h>

#include "core/app/registry/patient_list_controller.h"
#include "core/app/table/app_table_provider.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

constexpr const char* kSearch = "/main/patient/search";
// The stub gives these two rows for any search, whatever its filter. Filters are therefore checked
// on the request body and not on the rows.
constexpr const char* kTwoPatients = R"({"data":[
    {"id":"p1","code":"C-1","status":"ACTIVE","name":[{"firstName":"Болд","lastName":"Бат"}]},
    {"id":"p2","code":"C-2","status":"ACTIVE","name":[{"firstName":"Сараа","lastName":"Дорж"}]}],
    "totalCount":2,"totalPage":1})";

// Plays the user's part in the controller's questions: it records what was asked and answers from
// values the test sets beforehand.
class ScriptedListView : public PatientListView {
public:
    // Each call uses up one entry of reasons. No value means the user went back; an empty string
    // still counts as a confirmation. With the queue empty the answer is no value, so a question
    // the test did not plan for cancels the action.
    QCoro::Task<std::optional<QString>> confirmWithReason(QString message, bool withReason, QString reason) override {
        asked.push_back({message, withReason, reason});
        std::optional<QString> answer;
        if (!reasons.empty()) {
            answer = reasons.front();
            reasons.pop_front();
        }
        co_return answer;
    }
    // Keeps only the patients of the latest call, while the mark answers each call until the test
    // changes it.
    QCoro::Task<std::optional<std::string>> chooseMergePrimary(std::vector<Patient> patients) override {
        offered = patients;
        std::optional<std::string> answer = mark;  // a copy: the member stays for the next call
        co_return answer;
    }
    struct Asked {
        QString message;
        bool withReason;
        QString reason;
    };
    std::vector<Asked> asked;
    std::deque<std::optional<QString>> reasons;
    std::vector<Patient> offered;
    std::optional<std::string> mark;
};

// Sets only id and code. The tab title test relies on the other fields being unset.
Patient patient(const char* id, const char* code) {
    Patient p;
    p.id = id;
    p.code = code;
    return p;
}

TableRows checkedRows(const std::vector<Patient>& patients) {
    TableRows rows;
    for (const Patient& p : patients) rows.push_back(TableRow::of(p));
    return rows;
}

// The controller is driven directly through its methods or through the table meta it hands out.
// Results are read from the stub's requests, the recorded popups, tabs and dialogs, and
// refreshKey(), which tells whether the list is to load again.
class PatientListControllerTest : public test::ServerFixture {
protected:
    // The base SetUp is replaced by this override, so it has to be called here, and before stub is
    // used.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kTwoPatients));
    }
    // Gives a null Json when no search was sent, so an expected filter then fails to match.
    Json lastSearch() const {
        const auto sent = stub->requestsTo("POST", kSearch);
        return sent.empty() ? Json() : parseJsonOrThrow(sent.back().body);
    }
    // The pointer leads into the given vector, so that vector must outlive it. It is null if no
    // entry has the label.
    const AppTableCellActionMeta* action(const std::vector<AppTableCellActionMeta>& actions, const char* label) {
        for (const auto& a : actions)
            if (a.label == label) return &a;
        return nullptr;
    }

    ScriptedListView view;
    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
    test::ScriptedDialogPort dialogs;
    // Declared after view because it holds a reference to it: members are destroyed in reverse
    // order, so the controller goes first.
    PatientListController list{view, nullptr};
};

// An emergency wins whatever verified says. A quick registration needs verified to be present and
// false; a missing flag is not enough.
TEST(PatientFlagTest, EmergencyComesFirstThenAQuickRegistration) {
    struct Case {
        const char* row;
        PatientFlag flag;
    } cases[] = {
        {R"({"isEmergency":true,"verified":false})", PatientFlag::emergency},
        {R"({"isEmergency":true,"verified":true})", PatientFlag::emergency},
        {R"({"isEmergency":false,"verified":false})", PatientFlag::quick},
        {R"({"verified":false})", PatientFlag::quick},
        {R"({"isEmergency":false,"verified":true})", PatientFlag::none},
        {R"({"isEmergency":null})", PatientFlag::none},  // no verified flag: not a quick one
    };
    for (const Case& c : cases) EXPECT_EQ(patientFlag(Patient::fromJson(Json::parse(c.row))), c.flag) << c.row;
    // Flags of the wrong kind never reach a row: the patient does not read.
    for (const char* row : {R"({"isEmergency":"true","verified":"false"})", R"([])"})
        EXPECT_THROW(Patient::fromJson(Json::parse(row)), RecordReadError) << row;
}

TEST_F(PatientListControllerTest, TheFirstFetchAsksActivePatientsNewestFirstFifteenAPage) {
    auto meta = list.tableMeta({});
    EXPECT_EQ(meta->tableKey, std::optional<std::string>("main_patient_table"));
    EXPECT_EQ(meta->auditPath, std::optional<std::string>("main/patient-audit/entity/audit"));
    EXPECT_TRUE(meta->showSummary);
    EXPECT_TRUE(meta->showSearch);
    EXPECT_TRUE(meta->showPagination);
    EXPECT_EQ(meta->rowHeight, 34);
    std::vector<int> ids;
    for (const auto& c : meta->columns) ids.push_back(c.number);
    // The numbers are compared in display order, which is not ascending, so moving a column fails
    // here as well as adding or dropping one.
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 4, 5, 6, 3, 16, 7, 8, 2, 15}));
    EXPECT_TRUE(findColumn(meta->columns, 3)->obscureText);
    EXPECT_TRUE(findColumn(meta->columns, 7)->summary == TableSummaryFunction::avg);
    EXPECT_TRUE(findColumn(meta->columns, 15)->colors.find("inactive") == std::optional<Argb>(0xFFFAA219u));
    EXPECT_TRUE(findColumn(meta->columns, 15)->labels.label("DECEASED") == translate("Deceased"));

    // Creating the provider is enough to start the first fetch; no further call is needed before
    // waiting for it.
    AppTableProvider table(meta);
    ASSERT_TRUE(his::test::waitFor([&] { return !table.isLoading(); }, 5000));
    const Json body = lastSearch();
    // The outer array holds groups and the inner one the terms of a group. obj is null because
    // status belongs to the patient itself, unlike the name and contact terms of the next test.
    EXPECT_EQ(body["filter"], Json::parse(R"([[{"key":"status","operation":"EQ","value":"ACTIVE","obj":null}]])"));
    EXPECT_EQ(body["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
    EXPECT_EQ(body["range"], Json::parse(R"({"count":15,"page":0})"));
    EXPECT_EQ(table.rows().size(), 2u);
}

TEST_F(PatientListControllerTest, HeaderTermsSearchInsideTheNameAndContactEntries) {
    AppTableProvider table(list.tableMeta({}));
    ASSERT_TRUE(his::test::waitFor([&] { return !table.isLoading(); }, 5000));
    // Column 5 searches the last name and column 16 the phone. The column's own searchObj and
    // searchKey are passed on, which is how name and contact get into the term.
    for (const int number : {5, 16}) {
        const AppTableColumnMeta* column = findColumn(table.meta().columns, number);
        table.onChangeFilter(column->key, number == 5 ? QString::fromUtf8("Бат") : QStringLiteral("9911"), "li",
                             column->searchObj, column->searchKey);
    }
    // One request is the first load and the other carries both terms, since the two changes follow
    // each other directly. The last search thus has three terms: status, last name and phone.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kSearch).size() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    const Json group = lastSearch()["filter"][0];
    ASSERT_EQ(group.size(), 3u) << group.dump();
    EXPECT_EQ(group[0]["key"], "status");
    EXPECT_EQ(group[1]["key"], "lastName");
    EXPECT_EQ(group[1]["obj"], "name");
    EXPECT_EQ(group[2]["key"], "phone");
    EXPECT_EQ(group[2]["obj"], "contact");
    // A new grid over the same filter keeps the terms and the page.
    list.onChangePage(3);
    auto again = list.tableMeta({});
    // The terms were typed into the table's provider, yet a new meta from the controller has them.
    // The filter therefore has to be shared with the controller and not rebuilt per grid.
    EXPECT_EQ(again->filter->toJson()["filter"][0].size(), 3u);
    EXPECT_EQ(again->filter->range.page, 3);
}

TEST_F(PatientListControllerTest, DeleteSendsTheReasonAsTypedAndKeepsItForTheNextPopup) {
    stub->on("DELETE", "/main/patient/p1", StubReply::json("{}"));
    // The first call gets no value and must send nothing; the second gets the text.
    view.reasons = {std::nullopt, QString::fromUtf8("Давхар бүртгэл")};
    QCoro::waitFor(list.deletePatient(patient("p1", "C-1")));  // "Back"
    EXPECT_TRUE(stub->requestsTo("DELETE", "/main/patient/p1").empty());

    QCoro::waitFor(list.deletePatient(patient("p1", "C-1")));
    const auto sent = stub->requestsTo("DELETE", "/main/patient/p1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(sent[0].body), Json::parse(R"({"reason":"Давхар бүртгэл"})"));
    ASSERT_EQ(view.asked.size(), 2u);
    EXPECT_TRUE(view.asked[1].withReason);
    // The deletion names the patient by id, while the inactivation further down uses the code.
    EXPECT_EQ(view.asked[1].message, translate("You_delete") + " #p1 " + translate("State_reason_delete"));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Successfully_deleted"));
    // Moves from 0 to 1 with the one deletion that succeeded; the cancelled one did not count.
    EXPECT_EQ(list.refreshKey(), 1);

    // The next popup starts from the reason typed last; a refusal shows the fixed text.
    stub->on("DELETE", "/main/patient/p2", StubReply::json(R"({"message":"server says no"})", 500));
    view.reasons = {QStringLiteral("x")};
    QCoro::waitFor(list.deletePatient(patient("p2", "C-2")));
    // Entry 2 is the third question. It must carry the earlier reason, not the "x" that is only
    // given as its answer.
    EXPECT_EQ(view.asked[2].reason, QString::fromUtf8("Давхар бүртгэл"));
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1].kind, "error");
    EXPECT_EQ(popups.shown[1].text, QStringLiteral("Failed"));
    // Still 1: a refused deletion leaves the list as it was, so there is nothing to load again.
    EXPECT_EQ(list.refreshKey(), 1);
}

TEST_F(PatientListControllerTest, InactivationPutsWithoutABodyOrAReasonField) {
    stub->on("PUT", "/main/patient/p1/inactive", StubReply::json(R"({"id":"p1","status":"INACTIVE"})"));
    // An empty string is a confirmation without text. std::nullopt here would cancel and no
    // request would go out.
    view.reasons = {QString()};
    QCoro::waitFor(list.inactivatePatient(patient("p1", "C-1")));
    const auto sent = stub->requestsTo("PUT", "/main/patient/p1/inactive");
    ASSERT_EQ(sent.size(), 1u);
    // Really no body, not even an empty object.
    EXPECT_TRUE(sent[0].body.empty());
    ASSERT_EQ(view.asked.size(), 1u);
    EXPECT_FALSE(view.asked[0].withReason);
    EXPECT_EQ(view.asked[0].message, translate("You_delete") + " #C-1 " + translate("State_reason"));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Successfully_inactivated"));
    EXPECT_EQ(list.refreshKey(), 1);

    stub->on("PUT", "/main/patient/p2/inactive", StubReply::json(R"({"message":"no"})", 400));
    view.reasons = {QString()};
    QCoro::waitFor(list.inactivatePatient(patient("p2", "C-2")));
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Failed"));
    // The first inactivation raised the key to 1 and the refused one must not raise it again.
    EXPECT_EQ(list.refreshKey(), 1);
}

TEST_F(PatientListControllerTest, TheMergeBodyFollowsTheMarkInBothOrders) {
    int answered = 0;  // two accepted, then a refusal
    stub->on("POST", "/main/patient-merge-request/", [&answered](const test::RecordedRequest&) {
        return ++answered <= 2 ? StubReply::json(R"({"id":"m1"})") : StubReply::json(R"({"message":"Already requested"})", 400);
    });
    // The rows are checked in the same order both times and only the mark changes. A body built
    // from the row order would pass one round and fail the other.
    for (const char* marked : {"p2", "p1"}) {
        list.onChangeChecked(checkedRows({patient("p1", "C-1"), patient("p2", "C-2")}));
        // In the second round this shows that a new selection drops the p2 marked in the first.
        EXPECT_TRUE(list.markedId().empty());
        view.mark = marked;
        popups.answers = {true};
        QCoro::waitFor(list.requestMerge());
        EXPECT_EQ(list.markedId(), marked);
    }
    const auto sent = stub->requestsTo("POST", "/main/patient-merge-request/");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(parseJsonOrThrow(sent[0].body), Json::parse(R"({"primaryPatientId":"p2","secondaryPatientId":"p1"})"));
    EXPECT_EQ(parseJsonOrThrow(sent[1].body), Json::parse(R"({"primaryPatientId":"p1","secondaryPatientId":"p2"})"));
    // Two rounds with a confirmation and a success popup each.
    ASSERT_EQ(popups.shown.size(), 4u);
    EXPECT_EQ(popups.shown[0].kind, "bigConfirmation");
    // The marked patient's code comes first, so the user reads which record is the primary one
    // before agreeing.
    EXPECT_EQ(popups.shown[0].text, "C-2 \n" + translate("Selected_numbers_merge") + "\nC-1 \n" + translate("Are_going_to_merge"));
    EXPECT_EQ(popups.shown[0].messages, (QStringList{QStringLiteral("Merge_request"), QStringLiteral("Merge_request"), QStringLiteral("Cancel")}));
    EXPECT_EQ(popups.shown[1].text, QStringLiteral("Merge_success"));
    EXPECT_EQ(list.refreshKey(), 0);  // the list stays as it is

    // A refusal shows the server's message.
    popups.answers = {true};
    // Nothing is checked again before this call: the two rows and the view's mark are still those
    // of the last round, so a successful merge must not clear the selection.
    QCoro::waitFor(list.requestMerge());
    EXPECT_EQ(stub->requestsTo("POST", "/main/patient-merge-request/").size(), 3u);
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Already requested"));
}

TEST_F(PatientListControllerTest, AMergeNeedsTwoCheckedAndAMark) {
    stub->on("POST", "/main/patient-merge-request/", StubReply::json("{}"));
    // Too few and too many are refused with the same warning; only exactly two go on.
    for (const std::size_t count : {0u, 1u, 3u}) {
        std::vector<Patient> some;
        for (std::size_t i = 0; i < count; ++i) some.push_back(patient(("p" + std::to_string(i)).c_str(), "C"));
        list.onChangeChecked(checkedRows(some));
        QCoro::waitFor(list.requestMerge());
        ASSERT_FALSE(popups.shown.empty());
        EXPECT_EQ(popups.shown.back().kind, "warning");
        EXPECT_EQ(popups.shown.back().text, QStringLiteral("Choose_two_ids"));
    }
    // The view was never asked, so the count is checked before the choice opens.
    EXPECT_TRUE(view.offered.empty());

    // Two checked, but the choice ends without a mark: nothing is asked or sent.
    list.onChangeChecked(checkedRows({patient("p1", "C-1"), patient("p2", "C-2")}));
    // The warnings from above are still recorded, so the check below compares with this number and
    // not with zero.
    const std::size_t shown = popups.shown.size();
    // An empty mark must end the request just like a missing one; otherwise a body with an empty
    // primary id could be sent.
    for (const std::optional<std::string>& mark : {std::optional<std::string>(), std::optional<std::string>("")}) {
        view.mark = mark;
        QCoro::waitFor(list.requestMerge());
    }
    // Here the choice did open, so the request stopped because of the mark and not because of the
    // count.
    EXPECT_EQ(view.offered.size(), 2u);
    EXPECT_EQ(popups.shown.size(), shown);
    EXPECT_TRUE(stub->requestsTo("POST", "/main/patient-merge-request/").empty());
}

TEST_F(PatientListControllerTest, SplitAndUpdateSendNothingAndBookingAndProfileGoThroughThePorts) {
    auto meta = list.tableMeta({});
    const TableRow row = TableRow::of(patient("p1", "C-1"));
    const auto actions = meta->rowActions(row);
    std::vector<std::string> labels;
    for (const auto& a : actions) labels.push_back(a.label.value_or(""));
    EXPECT_EQ(labels, (std::vector<std::string>{"Open_profile", "Appointment_booking", "Delete", "Merge_request",
                                                "Split_request", "Inactive_patient_profile", "Update_request"}));
    const AppTableCellActionMeta* split = action(actions, "Split_request");
    // The entry stays visible but is disabled, explains itself in the tooltip and has no handler
    // that could be called.
    EXPECT_FALSE(split->enabled);
    EXPECT_EQ(split->tooltip, std::optional<std::string>("Not_available"));
    EXPECT_FALSE(split->onTap);
    // This entry has a handler, but the counts below must not show a trace of it: one dialog, the
    // profile tabs, no popup and no request.
    action(actions, "Update_request")->onTap(row);

    action(actions, "Appointment_booking")->onTap(row);
    // Lets pending work finish, since the dialog may open only after onTap has returned.
    test::settle();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "DialogChooseAppointmentType");
    ASSERT_EQ(dialogs.opened[0].arguments["patients"].size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments["patients"][0]["id"], "p1");

    meta->onDoubleTap(row);
    ASSERT_EQ(tabs.opened.size(), 1u);
    // The parentheses are empty because the title is filled from something patient() leaves unset;
    // neither the id nor the code appears in it.
    EXPECT_EQ(tabs.opened[0].title, (translate("Patient") + " ()").toStdString());
    EXPECT_EQ(tabs.opened[0].path, "/patient-profile/p1");
    ASSERT_TRUE(tabs.opened[0].extra);
    // The tab also receives the patient's data, not just the id in its path.
    EXPECT_EQ((*tabs.opened[0].extra)["code"], "C-1");
    // The row menu's entry opens the same tab.
    action(actions, "Open_profile")->onTap(row);
    ASSERT_EQ(tabs.opened.size(), 2u);
    EXPECT_EQ(tabs.opened[1].path, tabs.opened[0].path);
    EXPECT_EQ(tabs.opened[1].title, tabs.opened[0].title);
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
    // Not even a search is counted: SetUp only registers the answer, and this test creates no
    // table provider that would fetch.
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(PatientListControllerTest, AReplyAfterTheListClosedShowsNothing) {
    // The delay leaves time to destroy the controller after its request has arrived and before the
    // reply comes back.
    stub->on("DELETE", "/main/patient/p1", [](const test::RecordedRequest&) {
        StubReply reply = StubReply::json("{}");
        reply.delay = std::chrono::milliseconds(200);
        return reply;
    });
    // A controller of its own, because the fixture's list lives until the test ends and could not
    // be closed midway.
    auto closing = std::make_unique<PatientListController>(view, nullptr);
    view.reasons = {QStringLiteral("r")};
    auto task = closing->deletePatient(patient("p1", "C-1"));
    // Closing before the request has arrived would test a deletion that was never sent.
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("DELETE", "/main/patient/p1").empty(); }, 5000));
    closing.reset();
    // The task must run to its end although its controller is gone. The success popup that
    // normally follows a deletion must then stay away.
    QCoro::waitFor(std::move(task));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace
} // namespace his
