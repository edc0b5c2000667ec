// The patient card's holder: the allergy and red-flag load and its patient guard, the template
// dialog, the blood-group options and the blood-group save.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>

#include "core/base/json_parse.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/patient_card_holder.h"
#include "core/store/env.h"
#include "support/clinical_summary_reply.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Exercises the patient card's holder through a stub server, a scripted dialog port and a
// recording popup port. Setting a patient starts one summary request, whose reply fills both the
// allergies and the red flags. Tests therefore register replies first, set the patient, and wait
// before they read the lists. The template dialog and the blood-group save build on that patient:
// a saved dialog triggers the same request again, while a blood-group save sends its own PUT.
// Several tests count requests to prove that a step did not load.
constexpr const char* kResultsPath = "/encounter/encounter/composition/results-by-patient";

// Fills in nothing but the id and a code derived from it ("p1" gives "C-p1"), so a blood group
// seen later must come from a save.
Patient patient(const char* id) {
    Patient p{std::string(id)};
    p.code = std::string("C-") + id;
    return p;
}

// An allergy without a name becomes an empty string rather than being skipped, so the result keeps
// the holder's length and order.
std::vector<std::string> allergyNames(const PatientCardHolder& h) {
    std::vector<std::string> names;
    for (const auto& a : h.allergies()) names.push_back(a.name.value_or(""));
    return names;
}

} // namespace HIS_LOCAL

class PatientCardHolderTest : public test::ServerFixture {
protected:
    // A missing request yields a JSON string instead of an out-of-range read, so comparing it with
    // an expected object fails with a readable value.
    Json sentSummaryBody(std::size_t index = 0) {
        const auto sent = stub->requestsTo("POST", HIS_LOCAL::kResultsPath);
        return index < sent.size() ? parseJsonOrThrow(sent[index].body) : Json("nothing sent");
    }
    test::RecordingPopupPort popups;
    test::ScriptedDialogPort dialogs;
};

TEST_F(PatientCardHolderTest, APatientLoadsItsAllergiesAndRedFlagsWithBothTemplateIds) {
    stub->on("POST", HIS_LOCAL::kResultsPath, StubReply::json(test::summaryReply({{"Penicillin", "High"}, {"Dust", "Low"}}, {"Fall risk"})));
    PatientCardHolder holder;
    holder.setPatient(HIS_LOCAL::patient("p1"));
    ASSERT_TRUE(his::test::waitFor([&] { return !holder.isLoading(); }));

    // The whole body is compared, so an extra field would fail too. JSON arrays compare in order:
    // the allergy template has to come before the red-flag one.
    Json want = Json::object();
    want["templateIds"] = Json::array({kAllergyTemplateId, kRedFlagTemplateId});
    want["patientId"] = "p1";
    EXPECT_EQ(sentSummaryBody(), want);
    EXPECT_EQ(HIS_LOCAL::allergyNames(holder), (std::vector<std::string>{"Penicillin", "Dust"}));
    EXPECT_EQ(holder.redFlags(), std::vector<std::string>{"Fall risk"});
    EXPECT_FALSE(holder.loadFailed());
}

TEST_F(PatientCardHolderTest, TheConfiguredAllergyTemplateIsAskedForAndReadBack) {
    // BASE_URL is given along with ALLERGY_ID so that requests keep going to the stub. The
    // environment is loaded before the holder exists and before the request is built.
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nALLERGY_ID=ALG-7\n");
    // The reply is built with the same "ALG-7" id, so the test covers both directions: the
    // configured id is sent, and the answer is read back under it.
    stub->on("POST", HIS_LOCAL::kResultsPath, StubReply::json(test::summaryReply({{"Latex", "High"}}, {}, "ALG-7")));
    PatientCardHolder holder;
    holder.setPatient(HIS_LOCAL::patient("p1"));
    ASSERT_TRUE(his::test::waitFor([&] { return !holder.isLoading(); }));
    EXPECT_EQ(sentSummaryBody()["templateIds"][0], "ALG-7");
    EXPECT_EQ(HIS_LOCAL::allergyNames(holder), std::vector<std::string>{"Latex"});
}

TEST_F(PatientCardHolderTest, WithoutAPatientNothingIsAsked) {
    PatientCardHolder holder;
    holder.setPatient(std::nullopt);
    // Each of these calls has to finish without a patient and without a request or a dialog; the
    // checks below cover them together.
    QCoro::waitFor(holder.getFilledTemplate());
    QCoro::waitFor(holder.saveBloodGroup("A_POSITIVE"));
    QCoro::waitFor(holder.showTemplateDialog(true));
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_EQ(holder.bloodGroupText(), "");
    EXPECT_FALSE(holder.hasBlackListReason());
}

TEST_F(PatientCardHolderTest, ANewPatientEmptiesTheListsAndTheEarlierPatientsLateReplyIsDropped) {
    // One handler serves both patients and picks the reply from the patientId in the body. The 300
    // ms delay makes the first patient's answer arrive after the second's, the order in which
    // stale data could overwrite newer data.
    stub->on("POST", HIS_LOCAL::kResultsPath, [](const test::RecordedRequest& r) {
        const bool first = parseJsonOrThrow(r.body)["patientId"] == "p1";
        StubReply reply = StubReply::json(first ? test::summaryReply({{"Old allergy", "High"}}, {"Old flag"})
                                                : test::summaryReply({{"New allergy", "Low"}}, {}));
        if (first) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    PatientCardHolder holder;
    holder.setPatient(HIS_LOCAL::patient("p1"));
    // The second patient is set with no wait in between, while the first load is still
    // outstanding. The first request is still sent, which is why two requests are expected below.
    holder.setPatient(HIS_LOCAL::patient("p2"));
    EXPECT_TRUE(holder.allergies().empty());
    // Both requests have to reach the stub before the replies are awaited, so that the delayed one
    // is among them. If it were not dropped, "Old allergy" would replace "New allergy" and "Old
    // flag" would appear.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestCount() == 2; }));
    EXPECT_TRUE(waitForReplies()) << "the late reply for the first patient has been handled";
    EXPECT_FALSE(holder.isLoading());
    EXPECT_EQ(HIS_LOCAL::allergyNames(holder), std::vector<std::string>{"New allergy"});
    EXPECT_TRUE(holder.redFlags().empty());
}

TEST_F(PatientCardHolderTest, AFailedLoadMarksTheFailureAndShowsNoEarlierPatientsWarnings) {
    stub->on("POST", HIS_LOCAL::kResultsPath, [](const test::RecordedRequest& r) {
        if (parseJsonOrThrow(r.body)["patientId"] == "p1") return StubReply::json(test::summaryReply({{"Penicillin", "High"}}, {"Flag"}));
        return StubReply::json(R"({"message":"down"})", 500);
    });
    PatientCardHolder holder;
    holder.setPatient(HIS_LOCAL::patient("p1"));
    // Waits until the first patient's allergy is really there; otherwise the empty lists after the
    // failure would prove nothing.
    ASSERT_TRUE(his::test::waitFor([&] { return !holder.allergies().empty(); }));
    holder.setPatient(HIS_LOCAL::patient("p2"));
    ASSERT_TRUE(his::test::waitFor([&] { return holder.loadFailed(); }));
    EXPECT_TRUE(holder.allergies().empty());
    EXPECT_TRUE(holder.redFlags().empty());

    // A failed load does not make the same id count as a new patient: the total stays at 2, one
    // request for p1 and one for p2.
    holder.setPatient(HIS_LOCAL::patient("p2"));
    EXPECT_EQ(stub->requestCount(), 2u) << "the same patient again is not loaded again";
}

TEST_F(PatientCardHolderTest, TheTemplateDialogNeedsAVisitAndASaveLoadsTheListsAgain) {
    stub->on("POST", HIS_LOCAL::kResultsPath, StubReply::json(test::summaryReply({}, {})));
    PatientCardHolder holder;
    holder.setPatient(HIS_LOCAL::patient("p1"));
    ASSERT_TRUE(his::test::waitFor([&] { return !holder.isLoading(); }));
    // A patient alone is not enough to open the dialog; the visit id is set only after this check.
    QCoro::waitFor(holder.showTemplateDialog(true));
    EXPECT_TRUE(dialogs.opened.empty()) << "no visit: nothing opens";

    holder.setVisitId(std::string("v1"));
    // The scripted result is keyed by the dialog's name, and true stands for a completed save. It
    // must be in place before the dialog is opened.
    dialogs.results[templates_dialogs::kFormTemplate.name] = true;
    // The flag picks the template: false opens the red-flag form, and true, used further down,
    // opens the allergy form.
    QCoro::waitFor(holder.showTemplateDialog(false));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    const Json& args = dialogs.opened[0].arguments;
    EXPECT_EQ(args["templateId"], kRedFlagTemplateId);
    EXPECT_EQ(args["patientId"], "p1");
    EXPECT_EQ(args["visitId"], "v1");
    EXPECT_EQ(args["mode"], "create");
    EXPECT_TRUE(args["initialValues"].is_null());
    // One request came from setPatient() and the second from the save. The count can be read at
    // once because showTemplateDialog() was awaited to its end.
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kResultsPath).size(), 2u) << "a save loads again";

    // With the scripted result removed, the dialog closes without reporting a save, so the count
    // has to stay at 2.
    dialogs.results.clear();
    QCoro::waitFor(holder.showTemplateDialog(true));
    EXPECT_EQ(dialogs.opened[1].arguments["templateId"], kAllergyTemplateId);
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kResultsPath).size(), 2u) << "closed without a save: no load";
}

TEST_F(PatientCardHolderTest, BloodGroupOptionsComeFromTheEnumList) {
    // "ODD" has no known label. It keeps its place in the list with an empty label instead of
    // being dropped, so the options still match the server's list one to one.
    stub->on("GET", "/main/app/enums", StubReply::json(R"({"bloodGroup":["A_POSITIVE","O_NEGATIVE","ODD"]})"));
    PatientCardHolder holder;
    const auto items = QCoro::waitFor(holder.bloodGroupOptions());
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[0].label, "A+");
    EXPECT_EQ((*items)[0].value, "A_POSITIVE");
    EXPECT_EQ((*items)[1].label, "O-");
    EXPECT_EQ((*items)[2].label, "");
    EXPECT_EQ(stub->requests().back().query, "name=bloodGroup");

    // Registering the same route again replaces the earlier reply. A failure gives an empty
    // result, which callers can tell apart from a list with no entries.
    stub->on("GET", "/main/app/enums", StubReply::json("{}", 500));
    EXPECT_FALSE(QCoro::waitFor(holder.bloodGroupOptions()));
    EXPECT_TRUE(popups.shown.empty()) << "a failed option list shows nothing";
}

TEST_F(PatientCardHolderTest, ABloodGroupSaveSendsOnlyTheGroupAndShowsItOnlyOnceAccepted) {
    stub->on("POST", HIS_LOCAL::kResultsPath, StubReply::json("{}"));
    stub->on("PUT", "/main/patient/p1", StubReply::json(R"({"message":"locked"})", 400));
    PatientCardHolder holder;
    holder.setPatient(HIS_LOCAL::patient("p1"));

    // The refusal comes back as false together with the server's own message in an error popup,
    // and the displayed group stays as it was.
    EXPECT_FALSE(QCoro::waitFor(holder.saveBloodGroup("B_NEGATIVE")));
    EXPECT_EQ(holder.bloodGroupText(), "") << "a refused save changes nothing";
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "locked");

    // The accepted reply holds only the id, so "B-" on the card has to come from the value that
    // was saved and not from the response.
    stub->on("PUT", "/main/patient/p1", StubReply::json(R"({"id":"p1"})"));
    EXPECT_TRUE(QCoro::waitFor(holder.saveBloodGroup("B_NEGATIVE")));
    EXPECT_EQ(holder.bloodGroupText(), "B-");
    const auto puts = stub->requestsTo("PUT", "/main/patient/p1");
    ASSERT_EQ(puts.size(), 2u);
    Json want = Json::object();
    want["bloodGroup"] = "B_NEGATIVE";
    // Index 1 is the accepted attempt, index 0 the refused one. Comparing the full body proves
    // that no other patient field travels with the group.
    EXPECT_EQ(parseJsonOrThrow(puts[1].body), want);
}

TEST_F(PatientCardHolderTest, CriticalityMarks) {
    struct Case {
        std::optional<std::string> criticality;
        AllergyMark mark;
    };
    // Only the exact text "Low" earns the milder mark. A missing value, an unlisted one such as
    // "Indeterminate" and even "low" in lower case all fall to danger, so unclear data errs
    // towards the stronger warning.
    const std::vector<Case> cases{{"Low", AllergyMark::caution}, {"High", AllergyMark::danger},
                                  {"Indeterminate", AllergyMark::danger}, {std::nullopt, AllergyMark::danger},
                                  {"low", AllergyMark::danger}};
    for (const auto& c : cases) {
        Allergy a;
        a.criticality = c.criticality;
        EXPECT_EQ(PatientCardHolder::markOf(a), c.mark) << c.criticality.value_or("<none>");
    }
}

} // namespace
} // namespace his
