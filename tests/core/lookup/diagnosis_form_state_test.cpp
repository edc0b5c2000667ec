// The diagnosis form's state against the loopback stub: what the row searches ask the indexes
// for (typed text as one escaped term, the DRG search limited by the visit's stored insurance
// sub-type), the insurance choice filling the first primary row from the ICD-10 reply (and a
// failed look-up leaving it alone), the other choices and the cleared field.
#include <gtest/gtest.h>

#include "core/lookup/diagnosis_form_state.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "support/server_fixture.h"

namespace his {
namespace {
using test::RecordedRequest;
using test::StubReply;

namespace HIS_LOCAL {

constexpr const char* kIcd = "/solr/ICDALL/select";
constexpr const char* kDrg = "/solr/drg1/select";
// Carries both name fields on purpose. The texts expected below, "A00 - Cholera", are built from
// the first entry of _CODE and from NAMEF, not from NAMEL.
constexpr const char* kCholera = R"({"id":"A00","_CODE":["A00"],"NAMEL":"Холер","NAMEF":"Cholera"})";

// Puts comma-joined documents into a select reply. numFound stays 1 whatever is passed, even for
// an empty string or two documents, so a test must not read meaning into the count.
std::string index(const std::string& docs) { return R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[)" + docs + "]}}"; }

// Gives an empty string when the request has no q, so a missing parameter shows up as a failed
// comparison instead of a dereferenced end iterator.
std::string q(const RecordedRequest& r) {
    const auto it = r.params.find("q");
    return it == r.params.end() ? std::string() : it->second;
}

// Builds the path a template from SetUp gives once replaceIndex has become the row number:
// at("primary", 1) is "dg:0/primary:1/x". A change to the templates has to be made here too.
std::string at(const char* kind, int i) { return std::string("dg:0/") + kind + ":" + std::to_string(i) + "/x"; }

class DiagnosisFormStateTest : public test::ServerFixture {
protected:
    // The base SetUp comes first because url("") and stub belong to the fixture it prepares.
    void SetUp() override {
        ServerFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() +
                          "\nDIAGNOSE_EMD=dg:0/emd:replaceIndex/x\nDIAGNOSE_PRIMARY_KEY=dg:0/primary:replaceIndex/x\n"
                          "DIAGNOSE_SECONDARY_KEY=dg:0/secondary:replaceIndex/x\n");
    }
    // The record is encoded twice: the outer object maps the visit id to a string that is itself
    // dumped JSON. The whole preference is written, so a second call for another visit would
    // replace the first one's entry.
    void storeStart(const std::string& visitId, int subType) {
        const Json start{{"hicsServiceId", subType}, {"code", "C"}, {"createdDate", "2026-12-01T10:00:00.000"}, {"visitId", visitId}};
        prefs().set(pref::kHicsStartCode, Json{{visitId, start.dump()}}.dump());
    }
    // The visit id "v1" has to equal the one given to storeStart, otherwise the stored sub-type
    // belongs to another visit.
    static DiagnosisFormSetup insured(Json values = Json::object()) { return {std::move(values), true, "v1"}; }
    // Waiting runs an event loop until the coroutine ends, so the stub's reply can arrive and the
    // checks after the call see the finished state.
    template <class T> static T run(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }
    static void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }
};

} // namespace HIS_LOCAL

using HIS_LOCAL::at;
using HIS_LOCAL::DiagnosisFormStateTest;

TEST_F(DiagnosisFormStateTest, TypedIndexOperatorsArriveAsOneEscapedTerm) {
    stub->on("GET", HIS_LOCAL::kIcd, StubReply::json(HIS_LOCAL::index(HIS_LOCAL::kCholera)));
    DiagnosisFormState state({Json::object(), false, "v1"});
    const auto found = run(state.suggestions(*state.rowAt("Secondary_diagnosis", 0), QStringLiteral("A0 OR *:*")));
    const auto sent = stub->requestsTo("GET", HIS_LOCAL::kIcd);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(sent.size(), 1u);
    // The typed spaces, stars and colon are each escaped, so "OR" and "*:*" stay part of the term.
    // Only the unescaped stars around it are wildcards: one after the code term, one on each side
    // of the name term.
    EXPECT_EQ(HIS_LOCAL::q(sent[0]), R"((_CODE:A0\ OR\ \*\:\** OR NAMEL:*A0\ OR\ \*\:\**))");
    EXPECT_EQ(state.dialogCore(*state.rowAt("Secondary_diagnosis", 0)), "ICDALL");
}

TEST_F(DiagnosisFormStateTest, TheInsuranceRowSearchesDrgWithinTheVisitsStoredSubType) {
    stub->on("GET", HIS_LOCAL::kDrg, StubReply::json(HIS_LOCAL::index(R"({"id":"D1","icd10code":"A00","drgnamel":"G"})")));
    // The pass without a record has to run first, because what storeStart writes stays in the
    // preferences for the rest of the test.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        if (stored) storeStart("v1", 20120);
        DiagnosisFormState state(insured());
        const DiagnosisRow& row = *state.rowAt("Emd_diagnose", 0);
        EXPECT_EQ(state.dialogCore(row), "drg1");
        // Typed in lower case but expected as "A0*" in the query, so the search text is put into
        // upper case before it is sent.
        const auto found = run(state.suggestions(row, QStringLiteral("a0")));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].label, "A00 - G");
        const auto sent = stub->requestsTo("GET", HIS_LOCAL::kDrg);
        // Requests of both passes collect in the stub, so only the last one belongs to this pass.
        // Without a stored sub-type the limiting term is left out altogether.
        EXPECT_EQ(HIS_LOCAL::q(sent.back()), stored ? "icd10code:A0* AND hssubtypecode:20120" : "icd10code:A0*");
        EXPECT_TRUE(printed(stored ? "HICS: 20120" : "HICS: null"));
    }
}

TEST_F(DiagnosisFormStateTest, AnInsuranceChoiceFillsTheFirstPrimaryRowFromTheIcdReply) {
    // Two documents come back, so the test also fixes which one is taken: the first, A00, and not
    // A01.
    stub->on("GET", HIS_LOCAL::kIcd, StubReply::json(HIS_LOCAL::index(std::string(HIS_LOCAL::kCholera) +
                                                                      R"(,{"id":"A01","_CODE":["A01"],"NAMEF":"Typhoid"})")));
    DiagnosisFormState state(insured(Json{{at("primary", 0) + "|code", "old"}, {at("primary", 1) + "|code", "B"}}));
    int changes = 0;
    QObject::connect(&state, &DiagnosisFormState::changed, [&changes] { ++changes; });
    // The choice arrives as JSON text. Its id becomes the row's code, icd10code and drgnamel
    // together become its text, and icd10code alone is what the ICD-10 index is then asked for.
    run(state.onChanged("Emd_diagnose", QStringLiteral(R"({"id":"D1","icd10code":"A00","drgnamel":"Cholera group"})"), 0));
    const auto sent = stub->requestsTo("GET", HIS_LOCAL::kIcd);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(HIS_LOCAL::q(sent[0]), "(_CODE:A00* OR NAMEL:*A00*)");
    // One choice with a successful look-up signals twice, so a listener must cope with more than
    // one change for each choice.
    EXPECT_EQ(changes, 2);
    const Json values = state.getValues();
    // The null default makes a missing key fail the comparison instead of throwing.
    EXPECT_EQ(values.value(at("emd", 0) + "|code", Json()), "D1");
    EXPECT_EQ(values.value(at("emd", 0) + "|value", Json()), "A00 - Cholera group");
    EXPECT_EQ(values.value(at("emd", 0) + "|terminology", Json()), "external");
    EXPECT_EQ(values.value(at("primary", 0) + "|code", Json()), "A00");
    EXPECT_EQ(values.value(at("primary", 0) + "|value", Json()), "A00 - Cholera");
    EXPECT_EQ(values.value(at("primary", 0) + "|terminology", Json()), "external");
    EXPECT_EQ(values.value(at("primary", 1) + "|code", Json()), "B") << "only the first primary row";
    EXPECT_TRUE(state.rowAt("Emd_diagnose", 0)->date.has_value());
}

TEST_F(DiagnosisFormStateTest, AFailedOrEmptyIcdLookUpLeavesThePrimaryRowsAlone) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails);
        // The first pass answers with an error status, the second with a readable reply whose
        // document list is empty. Both have to end the same way.
        stub->on("GET", HIS_LOCAL::kIcd, fails ? StubReply::json("{}", 500) : StubReply::json(HIS_LOCAL::index("")));
        DiagnosisFormState state(insured(Json{{at("primary", 0) + "|code", "old"}}));
        run(state.onChanged("Emd_diagnose", QStringLiteral(R"({"id":"D1","icd10code":"A00"})"), 0));
        EXPECT_EQ(state.getValues().value(at("primary", 0) + "|code", Json()), "old");
        // The insurance row keeps its new code in both passes; the look-up's outcome decides only
        // about the primary row.
        EXPECT_EQ(state.getValues().value(at("emd", 0) + "|code", Json()), "D1");
    }
}

TEST_F(DiagnosisFormStateTest, OtherChoicesWriteTheIcdTextAndAClearedFieldDropsItsEntries) {
    // The two extra keys are there for the exact comparison below: they must not come back from
    // getValues.
    DiagnosisFormState state({Json{{"creatorUserId", "u"}, {"/dateCreated", "d"}}, false, "v1"});
    run(state.onChanged("Secondary_diagnosis", QString::fromLatin1(HIS_LOCAL::kCholera), 0));
    EXPECT_EQ(state.getValues(), (Json{{at("secondary", 0) + "|code", "A00"},
                                       {at("secondary", 0) + "|value", "A00 - Cholera"},
                                       {at("secondary", 0) + "|terminology", "external"}}));
    EXPECT_EQ(state.fieldText(*state.rowAt("Secondary_diagnosis", 0)), "A00 - Cholera");
    run(state.onChanged("Secondary_diagnosis", QStringLiteral("not json"), 0));
    EXPECT_EQ(state.getValues().size(), 3u) << "an unreadable choice changes nothing";
    // An empty string is the clear, unlike the unreadable text before it. It removes the code,
    // value and terminology entries together with the row's date.
    run(state.onChanged("Secondary_diagnosis", QString(), 0));
    EXPECT_EQ(state.getValues(), Json::object());
    EXPECT_FALSE(state.rowAt("Secondary_diagnosis", 0)->date.has_value());
    // Only the insurance choice needs a look-up. A secondary choice already carries the ICD-10
    // document its text is made from.
    EXPECT_TRUE(stub->requestsTo("GET", HIS_LOCAL::kIcd).empty());
}

TEST_F(DiagnosisFormStateTest, APrimaryDiagnosisPathKeepsTheCodeUnderThePathItself) {
    // Loaded before the state is built, so this template is in place whenever the state reads it.
    Env::loadFromText("DIAGNOSE_PRIMARY_KEY=dg:0/primary_diagnosis:replaceIndex/x\n");
    DiagnosisFormState state({});
    // This choice has the plain id and name form without _CODE, and its text is the bare name,
    // "Cholera", without the code in front.
    run(state.onChanged("Primary_diagnosis", QStringLiteral(R"({"id":"A00","name":"Cholera"})"), 0));
    const std::string path = "dg:0/primary_diagnosis:0/x";
    // The whole object is compared: the three usual entries plus a fourth under the path without a
    // suffix, holding the same code.
    EXPECT_EQ(state.getValues(),
              (Json{{path, "A00"}, {path + "|code", "A00"}, {path + "|value", "Cholera"}, {path + "|terminology", "external"}}));
}

} // namespace
} // namespace his
