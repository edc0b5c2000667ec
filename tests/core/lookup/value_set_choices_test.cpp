// The value-set helpers of choice inputs: the coded maps a terminology or record choice becomes,
// the DRG service ids by kind of care, and the insurance cost check against the loopback stub
// (what it sends, which replies let the choice go on, the toast of a vetoing one).
#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/lookup/value_set_choices.h"
#include "core/orders/code_entries.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

constexpr const char* kCost = "/emd/emd/getHicsCostList";
// Feeds both the choice text and the cost check: icd10code and drgnamel give "A00 - Infections",
// while hssubtypecode, drgcode and icd10code fill the request.
constexpr const char* kDrgDoc =
    R"({"id":"g7","icd10code":"A00","drgnamel":"Infections","drgcode":"G1","hssubtypecode":"20400"})";
constexpr const char* kIcdDoc = R"({"id":"A00","_CODE":["A00"],"NAMEL":"Холер","NAMEF":"Cholera"})";
constexpr const char* kIcd9Doc = R"({"id":"i9","ICD9CODE":"01.1","ICD9NAMEL":"Мэс","ICD9NAMEF":"Incision"})";

class ValueSetChoicesTest : public test::ServerFixture {
protected:
    // Waits for the check to finish and returns its verdict. The text must be valid JSON, as the
    // parser throws otherwise, but it need not read as a DRG group.
    bool allows(const char* document) { return QCoro::waitFor(ValueSets::hicsCostAllows(parseJsonOrThrow(document))); }
    test::RecordingNotifier toasts;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::ValueSetChoicesTest;

TEST(ValueSetChoices, TerminologyAndRecordChoicesBecomeExternalCodedMaps) {
    const Json drg = parseJsonOrThrow(HIS_LOCAL::kDrgDoc);
    const Json icd = parseJsonOrThrow(HIS_LOCAL::kIcdDoc);
    // The expected text comes from the record class itself, so the cases check that the helper
    // uses this form without fixing its wording here.
    const std::string icdText = ICD10::fromJson(icd).getIcd10WithCode();
    struct Case {
        const char* link;
        Json document;
        Json expected;
    };
    // The code is taken from the document's id in all of these cases. The link decides only
    // whether a value is added and which record type is used to read it.
    const Case cases[] = {
        {"Drg8", drg, {{"code", "g7"}, {"terminology", "external"}, {"value", "A00 - Infections"}}},
        {"drg1", drg, {{"code", "g7"}, {"terminology", "external"}, {"value", "A00 - Infections"}}},
        {"ICDALL", icd, {{"code", "A00"}, {"terminology", "external"}, {"value", icdText}}},
        {"ICD9", parseJsonOrThrow(HIS_LOCAL::kIcd9Doc),
         {{"code", "i9"}, {"terminology", "external"}, {"value", Icd9::fromJson(parseJsonOrThrow(HIS_LOCAL::kIcd9Doc)).getIcd9WithCode()}}},
        // Another core, and a link whose case does not match, carry no value.
        {"findings", icd, {{"code", "A00"}, {"terminology", "external"}}},
        {"icdall", icd, {{"code", "A00"}, {"terminology", "external"}}},
        // A document that does not read as its kind carries none either.
        {"ICDALL", Json{{"id", "x"}, {"NAMEL", 5}}, {{"code", "x"}, {"terminology", "external"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueSets::archTypeTerminologyChoice(c.link, c.document).dump(), c.expected.dump()) << c.link;

    // Person and place each hold both name keys, with "ignored" under the one that must not be
    // used, so taking the wrong key shows up at once.
    const Json person = {{"id", "p9"}, {"fullName", "Bat Dorj"}, {"name", "ignored"}};
    const Json place = {{"id", "l1"}, {"name", "Ward 3"}, {"fullName", "ignored"}};
    EXPECT_EQ(ValueSets::archTypeRecordChoice("doctor", person, "label").dump(),
              R"({"code":"p9","terminology":"external","value":"Bat Dorj"})");
    // A kind that is not known is treated like a person and takes fullName.
    EXPECT_EQ(ValueSets::archTypeRecordChoice("unknown", person, "label")["value"], "Bat Dorj");
    for (const char* named : {"location", "service", "organization"})
        EXPECT_EQ(ValueSets::archTypeRecordChoice(named, place, "label")["value"], "Ward 3") << named;
    // Without a fullName the label passed by the caller becomes the value.
    EXPECT_EQ(ValueSets::archTypeRecordChoice("patient", Json{{"id", "p2"}}, "Shown")["value"], "Shown");
}

TEST(ValueSetChoices, DrgSearchesAreNarrowedByTheKindOfCare) {
    // The kind of care is matched with its exact case: "DIALYSIS" gives one id, while "dialysis"
    // and an empty kind give an empty list.
    EXPECT_EQ(ValueSets::drgServiceIds("DIALYSIS"), (std::vector<std::string>{"20400"}));
    EXPECT_EQ(ValueSets::drgServiceIds("OT"), (std::vector<std::string>{"20530", "20310"}));
    EXPECT_TRUE(ValueSets::drgServiceIds("dialysis").empty());
    EXPECT_TRUE(ValueSets::drgServiceIds("").empty());
    // The DRG test ignores case and finds the word inside a longer link. The cost check is
    // stricter: "aDrg8" passes and "drg8" does not.
    EXPECT_TRUE(ValueSets::isDrgLink("xDrG1"));
    EXPECT_FALSE(ValueSets::isDrgLink("ICDALL"));
    EXPECT_TRUE(ValueSets::needsCostCheck("aDrg8"));
    EXPECT_FALSE(ValueSets::needsCostCheck("drg8"));
}

TEST_F(ValueSetChoicesTest, TheCostCheckSendsTheDiagnosisAndOnlyAnObjectWithoutCode400LetsItGoOn) {
    struct Case {
        const char* name;
        // Sent by the stub as it stands, so a case can also return an array or text that is not
        // JSON.
        std::string reply;
        int status;
        bool allows;
        // Null means no error toast is expected. With rowsNotRead at 0 as well, the case must show
        // no toast at all.
        const char* toast;
        int rowsNotRead = 0;  // the warning of a cost list whose rows do not read
    };
    // Only the text "400" is a veto that carries a toast; the number 400 lets the choice go on.
    // The array [1,2] refuses it and warns of two rows, and the failing reply refuses it without a
    // toast.
    const Case cases[] = {
        {"a cost list", R"({"data":[],"totalCount":0})", 200, true, nullptr},
        {"code 400", R"({"code":"400","description":"Not covered"})", 200, false, "Not covered"},
        {"code 400 as a number goes on", R"({"code":400,"description":"x"})", 200, true, nullptr},
        {"not an object", R"([1,2])", 200, false, nullptr, 2},
        {"not JSON", "oops", 500, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts and requests pile up in the shared fixture, so both are cleared before each case
        // to keep the counts of one valid.
        toasts.entries.clear();
        stub->clearRequests();
        stub->on("POST", HIS_LOCAL::kCost, StubReply::json(c.reply, c.status));
        EXPECT_EQ(allows(HIS_LOCAL::kDrgDoc), c.allows);
        const auto sent = stub->requestsTo("POST", HIS_LOCAL::kCost);
        // The request goes out once whatever the reply turns out to be. The ASSERT also guards the
        // access to the first element.
        ASSERT_EQ(sent.size(), 1u);
        const Json body = parseJsonOrThrow(sent[0].body);
        // The service id is the document's hssubtypecode, not its own id g7.
        EXPECT_EQ(body["serviceId"], "20400");
        EXPECT_EQ(body["drgCode"], "G1");
        EXPECT_EQ(body["icdCode"], "A00");
        if (c.toast) {
            ASSERT_EQ(toasts.entries.size(), 1u);
            EXPECT_EQ(toasts.entries[0].kind, "error");
            EXPECT_EQ(toasts.entries[0].description, c.toast);
        } else if (c.rowsNotRead) {
            ASSERT_EQ(toasts.entries.size(), 1u);
            EXPECT_EQ(toasts.entries[0].kind, "warning");
            EXPECT_EQ(toasts.entries[0].description, translatePlural("Rows_not_read", c.rowsNotRead));
        } else {
            EXPECT_TRUE(toasts.entries.empty());
        }
    }
    // A document that does not read as a DRG group asks nothing.
    stub->clearRequests();
    // Here icd10code is a number, so the record cannot be read. The choice is refused before any
    // request is sent.
    EXPECT_FALSE(allows(R"({"id":"g7","icd10code":7})"));
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kCost).empty());
}

} // namespace
