// What the stay's insurance, insurance-history, approval, extension and ward-transfer dialogs load
// when they open: the insurance type, a registered claim's look-ups in order, the cost replies,
// the history by register number, newest first, and the current ward.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QCoroTimer>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/stay_dialog_states.h"
#include "core/orders/emd_records.h"
#include "core/patient/patient.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using namespace std::chrono_literals;
using his::test::StubReply;

namespace stay_dialog_states_test {

constexpr const char* kHicsCost = "/emd/emd/getHicsCostList";
// One cost row under the DRG code K35, used wherever the cost call is to succeed.
constexpr const char* kCostRow = R"({"data":[{"id":"c1","drgCode":"K35","amountHi":120000}],"totalCount":1})";

// Lays the given keys over a bare admission, so each test states only what it is about. A key that
// is already there is overwritten.
his::Admission admissionWith(Json extra) {
    Json j = Json::parse(R"({"id":"adm-1","voided":false})");
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    return his::Admission::fromJson(j);
}

// The two kinds of line differ in the service number alone. Both carry the codes, the type and the
// grade, so whatever the unregistered line fails to show is due to the missing number and not to
// missing data.
his::EmdDiagnosis claimLine(bool registered) {
    Json j = Json::parse(R"({"id":"e1","voided":false,"drgCode":"K35","hicsServiceId":20130,"icdCode":"K35.8",
                            "icd9Code":"47.0","icd9Name":"Appendectomy","freeTypeId":3,"abcType":"B"})");
    if (registered) j["parentServiceNumber"] = "SN-1";
    return his::EmdDiagnosis::fromJson(j);
}

// A suggestion as the look-ups return it: a label, and the whole document as JSON text in its
// value.
AutocompleteItem itemOf(const char* label, Json doc) { return {QString::fromLatin1(label), QString::fromStdString(doc.dump())}; }

// Look-ups that answer after their own delay and note when they finished.
struct TimedSources {
    // Points at the fixture's log, which the look-ups and the cost handler share, so that one list
    // shows the order of them all.
    std::vector<std::string>* log;
    InsuranceCodeSources make() const {
        // Copied to a local so that the lambdas hold the pointer itself. Capturing the struct
        // instead would leave them with a dangling reference, since it is a temporary that ends
        // with the expression that calls make().
        std::vector<std::string>* notes = log;
        // Filled by position: diagnosis codes, procedure codes, service sub-type. The first two
        // take the same argument and return the same type, so swapping them would still compile.
        // Each lambda is a coroutine whose captures live in the lambda object, not in the
        // coroutine's frame, so these objects must stay alive until their tasks end.
        return {
            [notes](QString code) -> QCoro::Task<std::vector<AutocompleteItem>> {
                // The slowest look-up comes first in the list. Were the three run one after
                // another, it would also be the first in the log.
                co_await QCoro::sleepFor(60ms);
                notes->push_back("icd10 " + code.toStdString());
                co_return std::vector<AutocompleteItem>{
                    itemOf("K35.8", Json::parse(R"({"id":"K35.8","_CODE":["K35.8"],"NAMEL":"Мухар олгойн үрэвсэл","NAMEF":"Appendicitis"})"))};
            },
            [notes](QString code) -> QCoro::Task<std::vector<AutocompleteItem>> {
                // The quickest of the three, so it is the first to finish when they run together.
                co_await QCoro::sleepFor(5ms);
                notes->push_back("icd9 " + code.toStdString());
                co_return std::vector<AutocompleteItem>{
                    itemOf("47.0", Json::parse(R"({"ICD9CODE":"47.0","ICD9NAMEL":"Мухар олгой авах","ICD9NAMEF":"Appendectomy"})"))};
            },
            [notes](std::string code) -> QCoro::Task<std::vector<AutocompleteItem>> {
                // Takes the code as text, although the claim line holds hicsServiceId as a number.
                co_await QCoro::sleepFor(20ms);
                notes->push_back("subtype " + code);
                co_return std::vector<AutocompleteItem>{
                    itemOf("Surgery", Json::parse(R"({"HsTypeSubTypeCode":"20130","hsSubTypeNameL":["Surgery"]})"))};
            },
        };
    }
};

// The log lives in the fixture, so it stays valid for the look-ups held by any state a test makes.
class StayDialogStatesTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;
    std::vector<std::string> log;

    // Builds the dialog's state with the timed look-ups in place of real ones. Without a claim
    // line it is a new entry; with one it shows that line.
    std::unique_ptr<IpdInsuranceInfoState> insurance(Json admission, std::optional<EmdDiagnosis> line) {
        return std::make_unique<IpdInsuranceInfoState>(admissionWith(std::move(admission)), std::move(line),
                                                       TimedSources{&log}.make());
    }
};

TEST_F(StayDialogStatesTest, TheInsuranceTypeIsTheFirstTypeWhoseLabelHoldsThePatientsCategory) {
    struct Case {
        const char* emdType;
        const char* type;
    };
    // "иргэн" is in the labels of types 2, 3 and 7.
    for (const Case& c : {Case{"иргэн", "2"}, Case{"0-18 насны", "1"}, Case{"unknown", "0"}, Case{"", "0"}}) {
        SCOPED_TRACE(c.emdType);
        Json patient = Json::object();
        patient["emdType"] = c.emdType;
        Json admission = Json::object();
        admission["patient"] = patient;
        const auto state = insurance(admission, std::nullopt);
        QCoro::waitFor(state->initState());
        // The lowest matching type wins, so "иргэн" gives 2 although 3 and 7 hold it as well. A
        // category that no label holds, such as "unknown", falls back to 0.
        EXPECT_EQ(state->insuranceType(), QString::fromLatin1(c.type));
        EXPECT_TRUE(state->isEditable());
    }
    // The type is worked out from the patient's record alone, without asking the server.
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(StayDialogStatesTest, AClaimLineWithoutAServiceNumberLoadsNothing) {
    const auto state = insurance(Json::object(), claimLine(false));
    QCoro::waitFor(state->initState());
    // The line has both codes and a sub-type, yet none is looked up: the service number decides
    // whether anything is loaded.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(stub->requests().empty());
    EXPECT_TRUE(state->isEditable());
    EXPECT_TRUE(state->drgText().isEmpty());
    EXPECT_TRUE(state->icd9Text().isEmpty());
    // Even the grade "B" that stands on the line is not taken over, and the fields stay open for
    // editing.
    EXPECT_FALSE(state->complexityGrade());
}

// The three look-ups finish in any order before the cost is asked; then the line's own type,
// grade and DRG text, and the fields are locked.
TEST_F(StayDialogStatesTest, ARegisteredLineLooksUpItsCodesTogetherThenAsksTheCost) {
    // The handler writes to the same log as the look-ups, which places the cost call among them.
    stub->on("POST", kHicsCost, [this](const test::RecordedRequest&) {
        log.push_back("cost");
        return StubReply::json(kCostRow);
    });
    const auto state = insurance(Json::object(), claimLine(true));
    QCoro::waitFor(state->initState());
    // Started together, the look-ups end after 5, 20 and 60 ms, hence this order. The cost comes
    // last because it waits for all three; asked any earlier, it would stand before "icd10 K35.8".
    EXPECT_EQ(log, (std::vector<std::string>{"icd9 47.0", "subtype 20130", "icd10 K35.8", "cost"}));
    const auto sent = stub->requestsTo("POST", kHicsCost);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    // The line's number 20130 goes out as text.
    EXPECT_EQ(body["serviceId"], "20130");
    EXPECT_EQ(body["drgCode"], "K35");
    EXPECT_EQ(body["icdCode"], "K35.8");
    ASSERT_TRUE(state->hicsCost());
    EXPECT_EQ(state->hicsCost()->drgCode, "K35");
    // Type and grade are the line's own, from freeTypeId 3 and abcType "B", not worked out from
    // the patient or from a group's name.
    EXPECT_EQ(state->insuranceType(), "3");
    EXPECT_EQ(state->complexityGrade(), "B");
    // Made of the diagnosis code, the sub-type's name and the grade. The DRG code K35 itself is
    // not part of it.
    EXPECT_EQ(state->drgText(), "K35.8 - Surgery B");
    EXPECT_EQ(state->hsSubTypeText(), "Surgery");
    EXPECT_EQ(state->hsTypeText(), "Surgery");
    ASSERT_TRUE(state->icd10());
    // The first seven characters are the code "47.0" and the separator; the name that follows is
    // left open.
    EXPECT_EQ(state->icd9Text().left(7), "47.0 - ");
    EXPECT_FALSE(state->isEditable()) << "a registered service is shown, not edited";
    EXPECT_FALSE(state->isLoading());
}

TEST_F(StayDialogStatesTest, TheCostRepliesThatGiveNoCost) {
    struct Case {
        const char* name;
        StubReply reply;
        std::vector<std::string> popups;
    };
    // A refusal arrives as a normal JSON reply whose own code says 400, either as text or as a
    // number, and its description is shown. A failed call shows its message, and a reply that is
    // not JSON shows nothing.
    const Case cases[] = {
        {"refused", StubReply::json(R"({"code":"400","description":"No such group","data":[]})"), {"No such group"}},
        {"refused as a number", StubReply::json(R"({"code":400,"description":"Closed","data":[]})"), {"Closed"}},
        {"failed", StubReply::json(R"({"message":"Insurer down"})", 500), {"Insurer down"}},
        {"not JSON", [] { StubReply r = StubReply::json("<html>gateway</html>"); r.contentType = "text/html; charset=utf-8"; return r; }(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases, so each has to start with an empty list.
        popups.shown.clear();
        stub->on("POST", kHicsCost, c.reply);
        const auto state = insurance(Json::object(), std::nullopt);
        // The chosen group comes in as JSON text with its keys in small letters.
        QCoro::waitFor(state->getHicsCost(QStringLiteral(R"({"drgcode":"K35","hssubtypecode":"20130","icd10code":"K35.8"})")));
        EXPECT_FALSE(state->hicsCost());
        std::vector<std::string> shown;
        for (const auto& p : popups.shown) shown.push_back(p.text.toStdString());
        EXPECT_EQ(shown, c.popups);
        if (!c.popups.empty()) {
            // Shown as information, not as an error, even for the failed call.
            EXPECT_EQ(popups.shown[0].kind, "info");
        }
        // The loading flag must come back on each way out, or the dialog would stay in its loading
        // state.
        EXPECT_FALSE(state->isLoading()) << "the flag is restored";
    }
}

TEST_F(StayDialogStatesTest, TheGradeIsTheLastWordOfTheGroupsNameWhenItIsAGrade) {
    stub->on("POST", kHicsCost, StubReply::json(kCostRow));
    struct Case {
        const char* name;
        std::optional<QString> grade;
    };
    // Only the last word counts, and only when it is one of the grades: B and X are taken, while Z
    // gives no grade.
    for (const Case& c : {Case{"Appendicitis B", QStringLiteral("B")}, Case{"Appendicitis X", QStringLiteral("X")},
                          Case{"Appendicitis Z", std::nullopt}, Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        const auto state = insurance(Json::object(), std::nullopt);
        // The sub-type code is a number here and a text in the test above; both forms have to be
        // read.
        Json drg = Json::parse(R"({"drgcode":"K35","hssubtypecode":20130})");
        drg["drgnamel"] = c.name;
        QCoro::waitFor(state->getHicsCost(QString::fromStdString(drg.dump())));
        EXPECT_EQ(state->complexityGrade(), c.grade);
    }
    // A text that is no DRG document ends quietly, the flag restored.
    const auto state = insurance(Json::object(), std::nullopt);
    QCoro::waitFor(state->getHicsCost(QStringLiteral("not a document")));
    EXPECT_FALSE(state->isLoading());
    EXPECT_TRUE(popups.shown.empty());
}

// The history.

his::Patient patientWith(std::optional<std::string> nationalityId) {
    // The register number is the patient's nationalityId, and it is set only when given, so a
    // patient without one can be tried.
    Json j = Json::parse(R"({"id":"p1","voided":false})");
    if (nationalityId) j["nationalityId"] = *nationalityId;
    return his::Patient::fromJson(j);
}

TEST_F(StayDialogStatesTest, TheHistoryIsAskedOnlyForAUsableRegisterNumber) {
    EmdPatientInfoState none(patientWith(std::nullopt));
    EXPECT_TRUE(none.registerNumber().isEmpty());
    // Without a number the call ends at once, with neither a request nor a popup.
    QCoro::waitFor(none.getEmdPatientDetails());
    EXPECT_FALSE(none.isLoading());
    // The number becomes part of the request's path, where a slash, a space or a question mark
    // would change the address that is asked. Such a number is turned down before anything is
    // sent.
    for (const char* bad : {"УБ/../x", "AB 12", "a?b=1"}) {
        SCOPED_TRACE(bad);
        EmdPatientInfoState state(patientWith(std::string(bad)));
        QCoro::waitFor(state.getEmdPatientDetails());
        EXPECT_FALSE(state.isLoading());
    }
    EXPECT_TRUE(stub->requests().empty());
    // One popup for each of the three unusable numbers and none for the patient without a number.
    ASSERT_EQ(popups.shown.size(), 3u);
    EXPECT_EQ(popups.shown[0].text, "Register_number_letters_digits_only");
    // Letters are not limited to the Latin ones: a number that starts with Cyrillic letters
    // passes.
    EXPECT_TRUE(isRegisterNumberText(QStringLiteral("УБ99112233")));
}

TEST_F(StayDialogStatesTest, TheHistoryComesNewestFirstWithUndatedRowsAsNow) {
    // Fixes the moment at which undated rows are placed, so that the order below does not depend
    // on the day the test runs.
    const ScopedClock clock(DateTime::local(2024, 6, 1, 12, 0));
    stub->on("GET", "/emd/emd/getPatientData/УБ99112233", StubReply::json(R"({"result":{"patientRegno":"УБ99112233",
        "details":[{"serviceNumber":"old","createdDate":"2023-01-05T10:00:00"},
                   {"serviceNumber":"undated1"},
                   {"serviceNumber":"new","createdDate":"2024-05-30T09:00:00"},
                   {"serviceNumber":"future","createdDate":"2025-01-01T09:00:00"},
                   {"serviceNumber":"undated2"}]}})"));
    EmdPatientInfoState state(patientWith(std::string("УБ99112233")));
    QCoro::waitFor(state.getEmdPatientDetails());
    std::vector<std::string> order;
    for (const auto& d : state.details()) order.push_back(d.serviceNumber.value_or(""));
    // Undated rows count as 2024-06-01 12:00, which puts them after the row of 2025 and before
    // that of 2024-05-30. The two are equal in date and keep the order of the reply, so the sort
    // must not swap equal rows.
    EXPECT_EQ(order, (std::vector<std::string>{"future", "undated1", "undated2", "new", "old"}));
    EXPECT_EQ(state.shownDetails().size(), 5u);
    EXPECT_FALSE(state.isLoading());
    // Nothing is chosen on opening; the user picks a row.
    EXPECT_FALSE(state.selectedDetail());
}

TEST_F(StayDialogStatesTest, AFailedHistoryShowsTheMessageOrError) {
    // A failed reply that brings no message of its own; one error popup is still shown and the
    // list stays empty.
    stub->on("GET", "/emd/emd/getPatientData/AB12", StubReply::json("{}", 500));
    EmdPatientInfoState state(patientWith(std::string("AB12")));
    QCoro::waitFor(state.getEmdPatientDetails());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_FALSE(state.isLoading());
    EXPECT_TRUE(state.details().empty());
}

TEST_F(StayDialogStatesTest, TheApprovalsOfTheRegisterNumber) {
    stub->on("GET", "/emd/emd/getApprovalList/AB12", StubReply::json(R"({"data":[{"id":"z1","approvalCode":"Z-1"}],"totalCount":1})"));
    EmdApprovalListState state(patientWith(std::string("AB12")));
    QCoro::waitFor(state.getEmdApprovalList());
    ASSERT_EQ(state.approvals().size(), 1u);
    EXPECT_EQ(state.approvals()[0].approvalCode, "Z-1");
    EmdApprovalListState none(patientWith(std::nullopt));
    QCoro::waitFor(none.getEmdApprovalList());
    // The count is still 1 after the second state: a patient without a register number adds no
    // request, and no popup either.
    EXPECT_EQ(stub->requests().size(), 1u);
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(StayDialogStatesTest, TheExtensionStartsOnTheDischargeDate) {
    const DateTime discharge = DateTime::local(2024, 6, 3, 12, 0);
    ExtendDateState state(discharge);
    // The date is taken over with its time of day, 12:00, and not cut to midnight.
    EXPECT_EQ(state.selectedDate(), discharge);
}

// The ward transfer.

TEST_F(StayDialogStatesTest, TheWardTransferShowsFourReadOnlyFactsAndTheRoomsWard) {
    // The ward is the parent of the stay's room: room-3 has the parentId ward-1, and that is the
    // location asked for.
    stub->on("GET", "/main/location/ward-1", StubReply::json(R"({"id":"ward-1","name":"Surgery ward","voided":false})"));
    IPDTransferWardState state(admissionWith(Json::parse(R"({"emrNo":"EMR-7","admissionDate":"2024-06-01T08:30:00",
        "dayOfStay":4,"practitioner":{"id":"pr-1","firstName":"Bat","lastName":"Dorj"},
        "locationId":"room-3","location":{"id":"room-3","parentId":"ward-1","voided":false}})")));
    state.initState();
    // initState() hands back nothing to wait on here, so the test waits until the ward has
    // arrived.
    ASSERT_TRUE(test::waitFor([&] { return state.currentWard().has_value(); }, 5000));
    EXPECT_EQ(state.currentWard()->name, "Surgery ward");
    const auto& fields = state.detailFields();
    ASSERT_EQ(fields.size(), 4u);
    // The ids count from 1 in the order of the list, and each field is a text that cannot be
    // edited.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fields[i]["id"], i + 1);
        EXPECT_EQ(fields[i]["type"], "text");
        EXPECT_EQ(fields[i]["isEnabled"], false);
    }
    EXPECT_EQ(fields[0]["value"], "EMR-7");
    // Only the day of the admission is shown; its time, 08:30, is cut off. The day count below
    // turns from the number 4 into text.
    EXPECT_EQ(fields[1]["value"], "2024-06-01");
    EXPECT_EQ(fields[2]["value"], "4");
    // The test asks only that the doctor's field is filled, which leaves the form of the name
    // open.
    EXPECT_FALSE(fields[3]["value"].get<std::string>().empty());
}

TEST_F(StayDialogStatesTest, AStayWithoutARoomAsksForNoWard) {
    IPDTransferWardState state(admissionWith(Json::object()));
    state.initState();
    // Awaited as well, so that a request would already have gone out by the time the next line
    // looks for one.
    QCoro::waitFor(state.getCurrentWard());
    EXPECT_TRUE(stub->requests().empty());
    EXPECT_FALSE(state.currentWard());
    ASSERT_EQ(state.detailFields().size(), 4u);
    EXPECT_EQ(state.detailFields()[0]["value"], "");
    // A missing admission date is null, while the other missing values are empty texts, so whoever
    // reads these fields must be ready for both.
    EXPECT_TRUE(state.detailFields()[1]["value"].is_null());
    EXPECT_EQ(state.detailFields()[2]["value"], "");
    EXPECT_EQ(state.detailFields()[3]["value"], "");
}

} // namespace stay_dialog_states_test
