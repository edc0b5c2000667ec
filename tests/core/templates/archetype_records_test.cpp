/*
 * Checks how archetypes, templates, results and summaries are read from JSON, queried and written
 * back. Fixture functions build complete replies, which go through fromJson and toJson and must
 * return with the same keys in the same order. The other tests feed small snippets to one rule at
 * a time: defaults for absent parts, type errors, sorting, visibility conditions, dropdown items
 * and diagnosis links. Wrong types raise RecordReadError in every record read here, but unreadable
 * dates do so only in archetypes; results and summaries read them as none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/date_time.h"
#include "core/base/record.h"
#include "core/templates/archetype_records.h"
#include "support/record_keys.h"

namespace his::archetype_records_test {

// The element writer's keys, in order.
const std::vector<std::string> kElementKeys{
    "label",         "type",          "options",          "validation",       "unit",     "sort",
    "valueSetType",  "valueSetLink",  "collectionType",   "x",                "y",        "rowSpan",
    "row",           "tableRowLength", "columnSpan",      "column",           "componentType", "hidden",
    "className",     "defaultValue",  "codedTextType",    "textLineCount",    "confirmationText",
    "visibleCondition", "compute",    "slipKey",          "divType",          "required", "repeatable",
    "emd",           "code",          "value",            "elements"};

// An element object as the writer gives it: every key, the given ones set, the rest null
// (options []).
Json element(const std::string& code, const Json& set) {
    // Walks kElementKeys and not the given object, so the output has the writer's order whatever
    // order set uses. A key in set that is missing from the list is dropped silently, so a new
    // element field has to be added to the list first.
    Json out = Json::object();
    for (const auto& key : kElementKeys) {
        // The given value comes first, so a code or options inside set would win over the defaults
        // below.
        if (set.contains(key)) out[key] = set[key];
        else if (key == "options") out[key] = Json::array();
        else if (key == "code") out[key] = code;
        else out[key] = nullptr;
    }
    return out;
}

// A realistic archetype: a blood-pressure block with a nested grid and a rule-bound choice.
Json archetypeFixture() {
    // The limits mix a whole number with 250.5, because the round trip must keep each number in
    // the form it came in.
    Json systolic = element("bp1", Json::parse(R"({"label":"Systolic","type":"TEXT","unit":"mmHg","sort":1,
        "row":0,"column":0,"columnSpan":1,"validation":{"min":60,"max":250.5,"regex":null,"maxLength":3,
        "minLength":null,"patternMessage":"Number"},"textLineCount":1,"required":true})"));
    Json diastolic = element("bp2", Json::parse(R"({"label":"Diastolic","type":"TEXT","unit":"mmHg","sort":2,
        "row":0,"column":1,"hidden":false})"));
    Json block = element("bp", Json::parse(R"({"label":"Blood pressure","type":"LINK","sort":2.5,"x":0,"y":3,
        "rowSpan":1,"tableRowLength":2,"className":"bold|wide","repeatable":true})"));
    // The key already exists with null, so this replaces the value without moving it. The round
    // trip compares text, and a key added at the end would break it.
    block["elements"] = Json::object();
    // Children are stored under their own codes, since the reader takes an element's code from its
    // key.
    block["elements"]["bp1"] = systolic;
    block["elements"]["bp2"] = diastolic;
    // Pain has sort 1 but is stored after the block with sort 2.5, so stored order and sort order
    // differ. Its condition names bp1, an element nested inside the block.
    Json pain = element("pain", Json::parse(R"({"label":"Pain","type":"SELECT","sort":1,"emd":false,
        "options":[{"value":"0","label":"None","description":null,"iconUrl":null,"disabled":false,"link":null},
                   {"value":"1","label":"Mild","description":"Some","iconUrl":"i.png","disabled":null,"link":"l"}],
        "visibleCondition":{"key":"bp1","value":140,"operation":"gr"},"defaultValue":"0","divType":"MULTISELECT",
        "value":{"value":"0"}})"));
    // The dates differ in precision: dateChanged carries microseconds, which must survive reading
    // and writing.
    Json out = Json::parse(R"({"id":"a1","dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,
        "dateCreated":"2025-01-02T08:00:00.000","creatorUserId":"u1","dateChanged":"2025-01-03T08:00:00.250001",
        "modifierUserId":"u2","code":"VS","label":"Vital signs","emd":true,"version":2,"description":"Vitals",
        "elements":null,"fhirResourceType":"Observation","required":false,"summary":true,"patientId":null,
        "episodeId":null,"visitId":"v1","practitionerId":null,"serviceId":null,"uniqueId":"q1",
        "resultDate":"2025-01-02T09:15:00.000"})");
    // As in the block, the null from the literal is replaced in place, so elements stays between
    // description and fhirResourceType.
    out["elements"] = Json::object();
    out["elements"]["bp"] = block;
    out["elements"]["pain"] = pain;
    return out;
}

// One entry holds a full archetype and the other a null one, so both forms of the link go through
// the round trip.
Json templateFixture() {
    Json out = Json::parse(R"({"id":"t1","code":"OPD","name":"Outpatient exam","mandatory":true,"archetypes":[]})");
    out["archetypes"].push_back(Json{{"archetypeId", "a1"}, {"collectionType", "column"}, {"sort", 1},
                                     {"archetype", archetypeFixture()}});
    out["archetypes"].push_back(Json::parse(R"({"archetypeId":"a2","collectionType":null,"sort":2,"archetype":null})"));
    return out;
}

Json resultFixture() {
    // Two saves both hold bp1, and their values are a text, an object and null. modifierUserId is
    // a number here and a text in the archetype fixture, so that field has to accept either and
    // write it back unchanged.
    return Json::parse(R"({"id":"r1","dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,
        "dateCreated":"2025-01-02T09:15:00.000","creatorUserId":"u1","dateChanged":null,"modifierUserId":7,
        "archetypeId":"a1","patientId":"p1","episodeId":null,"visitId":"v1","practitionerId":"d1","serviceId":null,
        "serviceRequestId":null,"sequence":3,"uniqueId":null,"code":"VS","label":"Vital signs","emd":false,
        "version":1.5,"description":null,"results":[
          {"bp1":{"meta":{"archetypeId":"a1","collectionType":null,"sort":1,"archetype":null},"value":"120",
                  "results":null,"dateCreated":"2025-01-02T09:15:00.000"},
           "pain":{"meta":null,"value":{"value":"1","label":"Mild"},"results":null,"dateCreated":null}},
          {"bp1":{"meta":null,"value":null,"results":["118","121"],"dateCreated":null}}],
        "fhirResourceType":null,"required":true,"summary":false,"resultDate":"2025-01-02T09:15:00.000",
        "resultType":"EPISODE","specialities":["s1"]})");
}

Json summaryFixture() {
    return Json::parse(R"({"archetypeId":"a1","archetypeCode":"VS","type":"TEXT","label":"Systolic","code":"bp1",
        "sort":1,"unit":"mmHg","repeatable":false,"emd":true,"value":"120","results":[{"value":"120"},{"value":"118"}],
        "dateCreated":"2025-01-02T09:15:00.000"})");
}

TEST(ArchetypeRecords, RealisticRepliesWriteBackKeyForKeyInOrder) {
    struct Case {
        const char* name;
        Json json;
        // Each case wraps a different record type behind the same Json to Json signature, so a
        // single loop can test them all.
        std::function<Json(const Json&)> roundTrip;
    };
    const std::vector<Case> cases = {
        {"archetype", archetypeFixture(), [](const Json& j) { return ArchType::fromJson(j).toJson(); }},
        {"template", templateFixture(), [](const Json& j) { return ArchTypeTemplate::fromJson(j).toJson(); }},
        {"result", resultFixture(), [](const Json& j) { return ArcheTypeResult::fromJson(j).toJson(); }},
        {"summary", summaryFixture(), [](const Json& j) { return ArcheTypeSummary::fromJson(j).toJson(); }},
        {"document", Json::parse(R"({"code":"F1","label":"Form 1"})"),
         [](const Json& j) { return ArchTypeTemplateDocument::fromJson(j).toJson(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the dumped text because Json treats 2 and 2.0 as equal, while the text also
        // shows a changed number form or key order.
        EXPECT_EQ(c.roundTrip(c.json).dump(), c.json.dump());
    }
    // A default-constructed record still writes its full set of keys, so absent values appear as
    // null and are not left out.
    EXPECT_EQ(test::keysOf(ArchTypeElement().toJson()), kElementKeys);
    const std::vector<std::string> archTypeKeys{
        "id", "dateVoided", "invalidatorUserId", "voidReason", "voided", "dateCreated", "creatorUserId",
        "dateChanged", "modifierUserId", "code", "label", "emd", "version", "description", "elements",
        "fhirResourceType", "required", "summary", "patientId", "episodeId", "visitId", "practitionerId",
        "serviceId", "uniqueId", "resultDate"};
    EXPECT_EQ(test::keysOf(ArchType().toJson()), archTypeKeys);
    const std::vector<std::string> resultKeys{
        "id", "dateVoided", "invalidatorUserId", "voidReason", "voided", "dateCreated", "creatorUserId",
        "dateChanged", "modifierUserId", "archetypeId", "patientId", "episodeId", "visitId", "practitionerId",
        "serviceId", "serviceRequestId", "sequence", "uniqueId", "code", "label", "emd", "version", "description",
        "results", "fhirResourceType", "required", "summary", "resultDate", "resultType", "specialities"};
    EXPECT_EQ(test::keysOf(ArcheTypeResult().toJson()), resultKeys);
    const std::vector<std::string> summaryKeys{"archetypeId", "archetypeCode", "type", "label", "code", "sort",
                                               "unit", "repeatable", "emd", "value", "results", "dateCreated"};
    EXPECT_EQ(test::keysOf(ArcheTypeSummary().toJson()), summaryKeys);
}

TEST(ArchetypeRecords, AnArchetypeReadsItsTypedFields) {
    const ArchType a = ArchType::fromJson(archetypeFixture());
    EXPECT_EQ(a.label, "Vital signs");
    EXPECT_EQ(a.version, Json(2));
    EXPECT_EQ(a.resultDate, DateTime::local(2025, 1, 2, 9, 15));
    // The last argument is in microseconds: ".250001" becomes 250001.
    EXPECT_EQ(a.dateChanged, DateTime::local(2025, 1, 3, 8, 0, 0, 250001));
    ASSERT_TRUE(a.elements);
    ASSERT_EQ(a.elements->size(), 2u);
    const ArchTypeElement& block = a.elements->at(0);
    EXPECT_EQ(block.code, "bp");
    EXPECT_EQ(block.y, 3);
    ASSERT_TRUE(block.elements);
    EXPECT_EQ(block.elements->at(1).code, "bp2");
    ASSERT_TRUE(block.elements->at(0).validation);
    EXPECT_EQ(block.elements->at(0).validation->max, Json(250.5));
    const ArchTypeElement& pain = a.elements->at(1);
    ASSERT_EQ(pain.options.size(), 2u);
    EXPECT_EQ(pain.options[1].iconUrl, "i.png");
    ASSERT_TRUE(pain.visibleCondition);
    EXPECT_EQ(pain.visibleCondition->operation, EnumOperation::gr);
    // The search goes down into nested blocks and returns a pointer into the given list, not a
    // copy. The pointer is good only while that list lives and is not changed.
    EXPECT_EQ(findArchTypeElement(*a.elements, "bp2"), &block.elements->at(1));
    EXPECT_EQ(findArchTypeElement(*a.elements, "none"), nullptr);
}

TEST(ArchetypeRecords, ElementsLeaveMissingPartsEmptyAndTakeTheirCodeFromTheirKey) {
    // The inner codes disagree with their keys on purpose, and m1 has none at all. At every depth
    // the key decides the code.
    const ArchType a = ArchType::fromJson(Json::parse(
        R"({"elements":{"e1":{"code":"other","elements":{"n1":{"code":"x","elements":{"m1":{}}}}},"e2":{"options":null}}})"));
    ASSERT_TRUE(a.elements);
    const ArchTypeElement& e1 = a.elements->at(0);
    EXPECT_EQ(e1.code, "e1");
    EXPECT_TRUE(e1.options.empty());
    EXPECT_FALSE(e1.validation);
    EXPECT_FALSE(e1.visibleCondition);
    EXPECT_EQ(e1.elements->at(0).code, "n1");
    EXPECT_EQ(e1.elements->at(0).elements->at(0).code, "m1");
    // An element without nested elements holds no list at all, which is different from an empty
    // one; callers must test it before use.
    EXPECT_FALSE(e1.elements->at(0).elements->at(0).elements);
    // A null options value gives an empty list, the same as a missing one, so options can be
    // walked without a check.
    EXPECT_TRUE(a.elements->at(1).options.empty());
    // The writer gives each element its own code.
    EXPECT_EQ(a.toJson()["elements"]["e1"]["elements"]["n1"]["code"], "n1");
    // For the archetype itself, an absent and a null elements value both mean no list.
    EXPECT_FALSE(ArchType::fromJson(Json::object()).elements);
    EXPECT_FALSE(ArchType::fromJson(Json::parse(R"({"elements":null})")).elements);
    // The classes of className, split at "|".
    ArchTypeElement styled;
    // Neither a missing nor an empty className may yield a single empty class, which a plain split
    // of "" would give.
    EXPECT_TRUE(styled.classNames().empty());
    styled.className = "";
    EXPECT_TRUE(styled.classNames().empty());
    styled.className = "text-red-500|font-bold";
    EXPECT_EQ(styled.classNames(), (std::vector<std::string>{"text-red-500", "font-bold"}));
}

TEST(ArchetypeRecords, RulesReadTheirOperationInAnyCase) {
    struct Case {
        const char* rule;
        EnumOperation want;
    };
    // There are two separate fallbacks. A missing or null operation means eq, but one that is
    // present and not recognised, such as "between" or 5, means egr. Letter case is ignored, so
    // "IN" and "in" are the same.
    const Case cases[] = {
        {R"({"key":"a","value":1,"operation":"IN"})", EnumOperation::IN},
        {R"({"key":"a","value":1,"operation":"in"})", EnumOperation::IN},
        {R"({"key":"a","value":1,"operation":"Le"})", EnumOperation::le},
        {R"({"key":"a","value":1,"operation":"EQ"})", EnumOperation::eq},
        {R"({"key":"a","value":1,"operation":"between"})", EnumOperation::egr},
        {R"({"key":"a","value":1,"operation":5})", EnumOperation::egr},
        {R"({"key":"a","value":1})", EnumOperation::eq},
        {R"({"key":"a","value":1,"operation":null})", EnumOperation::eq},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto rule = ArchtypeVisibleCondition::fromJson(Json::parse(c.rule));
        EXPECT_EQ(rule.operation, c.want);
        // Written by its name, which reads back the same.
        EXPECT_EQ(ArchtypeVisibleCondition::fromJson(rule.toJson()).operation, c.want);
    }
    // The missing key and operand are written as null, so the three keys are there even for an
    // incomplete rule.
    EXPECT_EQ(ArchtypeVisibleCondition::fromJson(Json::parse(R"({"operation":"IN"})")).toJson().dump(),
              R"({"key":null,"value":null,"operation":"IN"})");
}

TEST(ArchetypeRecords, SortedElementsAreANewListInSortOrder) {
    struct Case {
        const char* elements;
        std::vector<std::string> want;
    };
    // A missing sort counts as 0 and equal values keep their stored order. In the second case t
    // (-2.5) leads, q (none) stays ahead of s (0), and p (1) ahead of r (1.0).
    const Case cases[] = {
        {R"({"c":{"sort":3},"a":{},"b":{"sort":1}})", {"a", "b", "c"}},
        {R"({"p":{"sort":1},"q":{},"r":{"sort":1.0},"s":{"sort":0},"t":{"sort":-2.5}})", {"t", "q", "s", "p", "r"}},
        {R"({})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        const ArchType a = ArchType::fromJson(Json{{"elements", Json::parse(c.elements)}});
        std::vector<std::string> codes;
        // The code may be dereferenced because elements read from JSON take it from their key.
        for (const auto& e : a.getSortedElements()) codes.push_back(*e.code);
        EXPECT_EQ(codes, c.want);
    }
    const ArchType a = ArchType::fromJson(Json::parse(R"({"elements":{"c":{"sort":3},"a":{}}})"));
    (void)a.getSortedElements();
    // The stored list still begins with c although a sorts first, so callers may rely on stored
    // order after asking for the sorted one.
    EXPECT_EQ(a.elements->at(0).code, "c");
    EXPECT_TRUE(ArchType().getSortedElements().empty());
}

TEST(ArchetypeRecords, AWrongTypeAnywhereFailsTheWholeArchetype) {
    struct Case {
        const char* json;
        const char* key;  // the key the error names
    };
    // Each snippet has a single wrong value. Texts are not turned into numbers or flags, and
    // whole-number fields refuse 2.5 as well as 9223372036854775808, which is 2^63 and one more
    // than a signed 64-bit integer holds. The error names the innermost key, as with disabled
    // inside options; an element that is no object is reported under elements.
    const Case cases[] = {
        {R"({"elements":{"e":{"y":2.5}}})", "y"},
        {R"({"elements":{"e":{"column":"1"}}})", "column"},
        {R"({"elements":{"e":{"row":9223372036854775808}}})", "row"},
        {R"({"elements":{"e":{"sort":"1"}}})", "sort"},
        {R"({"elements":{"e":{"label":5}}})", "label"},
        {R"({"elements":{"e":{"hidden":"false"}}})", "hidden"},
        {R"({"elements":{"e":{"options":[{"disabled":1}]}}})", "disabled"},
        {R"({"elements":{"e":{"validation":{"min":"1"}}}})", "min"},
        {R"({"elements":{"e":{"visibleCondition":{"key":3}}}})", "key"},
        {R"({"elements":{"e":{"elements":{"n":{"tableRowLength":1.5}}}}})", "tableRowLength"},
        {R"({"elements":{"e":3}})", "elements"},
        {R"({"elements":[]})", "elements"},
        {R"({"version":"2"})", "version"},
        {R"({"summary":1})", "summary"},
        {R"({"resultDate":"yesterday"})", "resultDate"},
        {R"({"resultDate":20250102})", "resultDate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            (void)ArchType::fromJson(Json::parse(c.json));
            // Reached only when reading did not throw. It records a failure without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.key(), c.key);
        }
    }
    // Number fields take integers and reals alike; an absent or null result date is none.
    const ArchType ok = ArchType::fromJson(Json::parse(R"({"resultDate":null,"elements":{"e":{"x":2.5,"sort":-1,"textLineCount":3}}})"));
    EXPECT_FALSE(ok.resultDate);
    // x keeps a fraction, whereas y refused one in the first case above; the position fields are
    // not all of the same type.
    EXPECT_EQ(ok.elements->at(0).x, Json(2.5));
    EXPECT_FALSE(ArchType::fromJson(Json::object()).resultDate);
}

// Rules of a form with the values {"t": text or number, "s": a choice, "q|magnitude": a quantity}.
TEST(ArchetypeRecords, RulesCheckTheNamedElementsValue) {
    // The element's type decides how its value is fetched from the form, so there is one element
    // of each relevant type. Codes match the keys used in the values.
    ArchTypeElement text;
    text.code = "t";
    text.type = "TEXT";
    ArchTypeElement choice;
    choice.code = "s";
    choice.type = "SELECT";
    ArchTypeElement quantity;
    quantity.code = "q";
    quantity.type = "DV_QUANTITY";
    struct Case {
        const char* name;
        const char* rule;
        // Null stands for a rule whose element the form does not have; such a rule passes.
        const ArchTypeElement* named;
        // A choice is reduced to text before comparing: a list is joined with commas, and a map
        // gives its code, so {"code":"yes","value":"Tak"} is compared as "yes". A map without a
        // code counts as absent. A quantity is read from "q|magnitude" only, so a bare "q" is
        // absent as well.
        const char* values;
        // A rule lacking its key, its operand or its element holds, which keeps the element it
        // guards visible. For an absent value neq holds, but li, nli, gr, inn and IN do not, so
        // nli is not simply the opposite of li.
        bool want;
    };
    // Ordering is numeric when both sides read as numbers, so "10" is greater than 9; otherwise it
    // goes by characters, and "10a" against 9 fails because '1' comes before '9'. Against 10, le
    // holds for 9 and 10, but ele only for 9. eq compares as text, where null equals "null". inn
    // accepts even an empty text, and IN holds for "z" against ["a"], as the value is present. The
    // bet, date, year, day and month rules hold whatever the value.
    const std::vector<Case> cases = {
        {"eq same text", R"({"key":"t","operation":"eq","value":"x"})", &text, R"({"t":"x"})", true},
        {"eq absent is null", R"({"key":"t","value":"x"})", &text, R"({})", false},
        {"eq null operand text", R"({"key":"t","value":"null"})", &text, R"({"t":null})", true},
        {"eq number as text", R"({"key":"t","value":10})", &text, R"({"t":"10"})", true},
        {"neq other", R"({"key":"t","operation":"neq","value":"x"})", &text, R"({"t":"y"})", true},
        {"neq same", R"({"key":"t","operation":"neq","value":"x"})", &text, R"({"t":"x"})", false},
        {"li contains", R"({"key":"t","operation":"li","value":"ab"})", &text, R"({"t":"cabd"})", true},
        {"li case-sensitive", R"({"key":"t","operation":"li","value":"AB"})", &text, R"({"t":"cabd"})", false},
        {"li absent", R"({"key":"t","operation":"li","value":"ab"})", &text, R"({})", false},
        {"nli not contained", R"({"key":"t","operation":"nli","value":"ab"})", &text, R"({"t":"xyz"})", true},
        {"nli absent", R"({"key":"t","operation":"nli","value":"ab"})", &text, R"({})", false},
        {"gr numbers: 10 after 9", R"({"key":"t","operation":"gr","value":9})", &text, R"({"t":"10"})", true},
        {"gr number values", R"({"key":"t","operation":"gr","value":"9"})", &text, R"({"t":10})", true},
        {"gr texts: a10 before b", R"({"key":"t","operation":"gr","value":"b"})", &text, R"({"t":"a10"})", false},
        {"gr texts case-sensitive", R"({"key":"t","operation":"gr","value":"B"})", &text, R"({"t":"a"})", true},
        {"gr text against number", R"({"key":"t","operation":"gr","value":9})", &text, R"({"t":"10a"})", false},
        {"gr absent", R"({"key":"t","operation":"gr","value":9})", &text, R"({})", false},
        {"egr equal numbers", R"({"key":"t","operation":"egr","value":10})", &text, R"({"t":"10.0"})", true},
        {"egr 9 below 10", R"({"key":"t","operation":"egr","value":10})", &text, R"({"t":"9"})", false},
        {"le 9 to 10", R"({"key":"t","operation":"le","value":10})", &text, R"({"t":"9"})", true},
        {"le equal", R"({"key":"t","operation":"le","value":10})", &text, R"({"t":"10"})", true},
        {"le texts", R"({"key":"t","operation":"le","value":"a"})", &text, R"({"t":"b"})", false},
        {"ele strictly before", R"({"key":"t","operation":"ele","value":10})", &text, R"({"t":"10"})", false},
        {"ele 9 before 10", R"({"key":"t","operation":"ele","value":10})", &text, R"({"t":"9"})", true},
        {"inn present", R"({"key":"t","operation":"inn","value":"x"})", &text, R"({"t":""})", true},
        {"inn absent", R"({"key":"t","operation":"inn","value":"x"})", &text, R"({"t":null})", false},
        {"IN absent", R"({"key":"t","operation":"IN","value":["a"]})", &text, R"({})", false},
        {"IN present", R"({"key":"t","operation":"IN","value":["a"]})", &text, R"({"t":"z"})", true},
        {"bet", R"({"key":"t","operation":"bet","value":[1,2]})", &text, R"({})", true},
        {"date", R"({"key":"t","operation":"date","value":"x"})", &text, R"({})", true},
        {"year", R"({"key":"t","operation":"year","value":"x"})", &text, R"({})", true},
        {"day", R"({"key":"t","operation":"day","value":"x"})", &text, R"({"t":"y"})", true},
        {"month", R"({"key":"t","operation":"month","value":"x"})", &text, R"({})", true},
        {"neq absent", R"({"key":"t","operation":"neq","value":"x"})", &text, R"({})", true},
        {"IN over joined choices", R"({"key":"s","operation":"IN","value":"a"})", &choice, R"({"s":["a","b"]})", true},
        {"li over a coded map's code", R"({"key":"s","operation":"li","value":"ye"})", &choice,
         R"({"s":{"code":"yes","value":"Tak"}})", true},
        {"nli over joined choices", R"({"key":"s","operation":"nli","value":"c"})", &choice, R"({"s":["a","b"]})", true},
        {"gr over joined choices", R"({"key":"s","operation":"gr","value":"a"})", &choice, R"({"s":["b","c"]})", true},
        {"no key", R"({"operation":"eq","value":"x"})", &text, R"({})", true},
        {"no operand", R"({"key":"t","operation":"eq"})", &text, R"({})", true},
        {"no such element", R"({"key":"t","operation":"eq","value":"x"})", nullptr, R"({})", true},
        {"choices joined", R"({"key":"s","value":"a,b"})", &choice, R"({"s":["a","b"]})", true},
        {"choice by code", R"({"key":"s","value":"c1"})", &choice, R"({"s":{"code":"c1","label":"One"}})", true},
        {"choice without code", R"({"key":"s","operation":"inn","value":"c1"})", &choice, R"({"s":{"label":"x"}})", false},
        {"plain choice", R"({"key":"s","value":"raw"})", &choice, R"({"s":"raw"})", true},
        {"quantity magnitude", R"({"key":"q","operation":"gr","value":70})", &quantity, R"({"q|magnitude":72.5})", true},
        {"quantity without magnitude", R"({"key":"q","operation":"gr","value":70})", &quantity, R"({"q":100})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rule = ArchtypeVisibleCondition::fromJson(Json::parse(c.rule));
        EXPECT_EQ(rule.check(c.named, Json::parse(c.values)), c.want);
    }
}

TEST(ArchetypeRecords, TemplatesReadTypedArchetypesAndDocumentsInOrder) {
    Json json = templateFixture();
    // The entries are given as z before a, so that a reader which sorted them by key would be
    // noticed.
    json["documentMap"] = Json::parse(R"({"z":{"code":"F2","label":"Form 2"},"a":{"code":"F1","label":null}})");
    const ArchTypeTemplate t = ArchTypeTemplate::fromJson(json);
    ASSERT_EQ(t.archetypes.size(), 2u);
    EXPECT_EQ(t.archetypes[0].sort, 1);
    ASSERT_TRUE(t.archetypes[0].archetype);
    EXPECT_EQ(t.archetypes[0].archetype->label, "Vital signs");
    // A null archetype inside an entry leaves the link empty but keeps the entry itself, so users
    // of the list must check before following it.
    EXPECT_FALSE(t.archetypes[1].archetype);
    ASSERT_TRUE(t.documentMap);
    ASSERT_EQ(t.documentMap->size(), 2u);
    // The documents form a list of key and value pairs in the order of the reply, not a map sorted
    // by key.
    EXPECT_EQ(t.documentMap->at(0).first, "z");
    EXPECT_EQ(t.documentMap->at(0).second.code, "F2");
    EXPECT_EQ(t.documentMap->at(1).first, "a");
    // The writer leaves the documents out.
    EXPECT_FALSE(t.toJson().contains("documentMap"));

    const ArchTypeTemplate bare = ArchTypeTemplate::fromJson(Json::parse(R"({"id":"t2"})"));
    // Missing archetypes give an empty list, while a missing documentMap gives no value at all.
    EXPECT_TRUE(bare.archetypes.empty());
    EXPECT_FALSE(bare.documentMap);
    // An error deep inside an embedded archetype fails the whole template. The last two swap a
    // list and an object, which are not converted into each other.
    for (const char* bad : {R"({"archetypes":[{"sort":1.5}]})", R"({"archetypes":[{"archetype":{"elements":{"e":{"y":"1"}}}}]})",
                            R"({"documentMap":{"a":{"code":1}}})", R"({"documentMap":[]})", R"({"archetypes":{}})"})
        EXPECT_THROW(ArchTypeTemplate::fromJson(Json::parse(bad)), RecordReadError) << bad;
}

TEST(ArchetypeRecords, ResultsReadEverySaveAsItsOwnMapAndTheirDatesLeniently) {
    // Both of the first two saves hold a1, and the third mixes a null value, a null entry and an
    // unreadable date.
    const ArcheTypeResult r = ArcheTypeResult::fromJson(Json::parse(R"({"results":[{"a1":{"value":"x"}},{"a1":{"value":"y"}},
        {"a2":{"value":null,"results":[1,2]},"a3":null,"a4":{"dateCreated":"not a date","meta":{"archetypeId":"m"}}}],
        "dateCreated":"no date","dateChanged":"later","resultDate":null})"));
    ASSERT_EQ(r.results.size(), 3u);
    EXPECT_EQ(r.results[0][0].first, "a1");
    EXPECT_EQ(r.results[0][0].second.value, Json("x"));
    // The second save has its own a1, which neither replaces the first nor is merged with it.
    // Reading a value therefore means choosing the save first and the entry after that.
    EXPECT_EQ(r.results[1][0].second.value, Json("y"));
    const auto& third = r.results[2];
    ASSERT_EQ(third.size(), 3u);
    // A null value reads as no value, while the results beside it are kept as plain JSON.
    EXPECT_FALSE(third[0].second.value);
    EXPECT_EQ(third[0].second.results, Json::parse("[1,2]"));
    EXPECT_EQ(third[1].first, "a3");
    // A null entry is not skipped: its key stays in the save, with an empty record that writes
    // four nulls.
    EXPECT_EQ(third[1].second.toJson().dump(), R"({"meta":null,"value":null,"results":null,"dateCreated":null})");
    EXPECT_FALSE(third[2].second.dateCreated);
    ASSERT_TRUE(third[2].second.meta);
    EXPECT_EQ(third[2].second.meta->archetypeId, "m");
    // "no date" becomes none here, whereas the same kind of text in an archetype's resultDate
    // raises an error.
    EXPECT_FALSE(r.dateCreated);
    EXPECT_FALSE(r.dateChanged);
    EXPECT_FALSE(r.resultDate);
    EXPECT_TRUE(ArcheTypeResult::fromJson(Json::object()).results.empty());
    EXPECT_FALSE(ArcheTypeResult::fromJson(Json::object()).resultDate);

    // Leniency ends with the dates. A wrong container, an entry that is no object, a text as sort
    // inside meta and a text as flag all still throw.
    for (const char* bad : {R"({"results":"x"})", R"({"results":[1]})", R"({"results":[{"a1":5}]})",
                            R"({"results":[{"a1":{"meta":{"sort":"1"}}}]})", R"({"voided":"no"})"})
        EXPECT_THROW(ArcheTypeResult::fromJson(Json::parse(bad)), RecordReadError) << bad;
}

TEST(ArchetypeRecords, SummariesCopyTheirResultMaps) {
    const ArcheTypeSummary s = ArcheTypeSummary::fromJson(Json::parse(R"({"label":"Pulse","sort":1.5,"dateCreated":"soon"})"));
    EXPECT_TRUE(s.results.empty());
    // "soon" is no date and reads as none, as in a result.
    EXPECT_FALSE(s.dateCreated);
    EXPECT_EQ(s.sort, Json(1.5));
    EXPECT_EQ(ArcheTypeSummary::fromJson(summaryFixture()).results.at(1), Json::parse(R"({"value":"118"})"));
    // A flag has to be a JSON boolean, so 0 is refused rather than read as false.
    for (const char* bad : {R"({"results":[1]})", R"({"results":{}})", R"({"sort":"1"})", R"({"repeatable":0})"})
        EXPECT_THROW(ArcheTypeSummary::fromJson(Json::parse(bad)), RecordReadError) << bad;
}

TEST(ArchetypeRecords, OptionsBecomeDropdownItemsAndDiagnosisLinksOpenTheDialog) {
    // The second argument is the element's key, which fromJson needs because the code comes from
    // it.
    const ArchTypeElement e = ArchTypeElement::fromJson(
        Json::parse(R"({"options":[{"value":"a","label":"Alpha","description":"First"},{"value":"b"},{"label":"C"}]})"), "e");
    const std::vector<DropdownItem> items = e.dropdownItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], DropdownItem(QStringLiteral("Alpha"), QStringLiteral("a"), QStringLiteral("First")));
    // A missing label becomes an empty text, but a missing value stays absent, so an item without
    // a value can be told from one whose value is empty.
    EXPECT_EQ(items[1], DropdownItem(QString(), QStringLiteral("b")));
    EXPECT_EQ(items[2], DropdownItem(QStringLiteral("C"), std::nullopt));

    // The pairs fit two tests that ignore case. "drg" may stand anywhere in the link, so "xDRG8"
    // passes, but the ICD links must match as a whole: "IcdAll" and "ICD9" pass while "ICDALLx"
    // and "icd" do not. A missing or empty link never opens the dialog.
    const std::pair<std::optional<std::string>, bool> links[] = {
        {std::nullopt, false}, {"", false},     {"drg1", true},     {"xDRG8", true}, {"IcdAll", true},
        {"ICD9", true},        {"icd10", false}, {"ICDALLx", false}, {"icd", false}};
    for (const auto& [link, shows] : links) {
        ArchTypeElement one;
        one.valueSetLink = link;
        EXPECT_EQ(one.canShowDiagnoseDialog(), shows) << link.value_or("(none)");
    }
}

} // namespace his::archetype_records_test
