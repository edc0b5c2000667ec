/*
 * Checks how template records, their node trees, show-if rules, input definitions and AQL answers
 * are read from JSON, looked up and written back. The usual path is a literal text, parsed, handed
 * to a type's fromJson, inspected field by field and then compared with what toJson gives, so a
 * changed reader or writer shows up as a differing key or value. Many tests walk a local table of
 * cases, with SCOPED_TRACE or a streamed text naming the row that failed. One large tree literal
 * feeds the node, copy, grouped and filled-template tests, so an edit to it reaches several of
 * them. The interface language is the state shared between tests; a scoped guard sets it and
 * clears it again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/base/date_time.h"
#include "core/base/json_parse.h"
#include "core/base/record.h"
#include "core/store/hooks.h"
#include "core/templates/template_records.h"
#include "support/record_keys.h"

namespace his::template_records_test {

// The interface language for the look-ups, restored at the end of the scope.
struct ScopedTemplateLanguage {
    explicit ScopedTemplateLanguage(std::string code) {
        // The code is captured by value because the hook is called later, by the look-ups, when
        // the constructor's parameter no longer exists.
        ExtensionHooks::setLanguage([code] { return code; });
    }
    // The end of the scope installs an empty hook, not the one that was there before, so keep one
    // such scope alive at a time.
    ~ScopedTemplateLanguage() { ExtensionHooks::setLanguage({}); }
};

// Shorthand for fixtures that go through the project's own parser; some tests call Json::parse
// directly and get the same type.
Json parsed(const std::string& text) { return parseJsonOrThrow(text); }

// The order the node writer gives its keys in.
const std::vector<std::string> kNodeKeys{
    "abv",      "name",       "localizedName",  "min",           "max",         "type",      "element",
    "childs",   "isEmd",      "id",             "sort",          "x",           "y",         "row",
    "column",   "collectionType", "hidden",     "bold",          "italic",      "parentAbv", "valueSetType",
    "valueSetLink", "rowSpan", "tableRowLength", "columnSpan",   "className",   "classNames", "collapsed",
    "nestedLevel", "index",   "codedTextType",  "textLineCount", "aqlPath",     "path",      "visibleCondition",
    "defaultValue", "parent", "divType"};

// A vital-signs tree as the server sends it: a section, a repeatable cluster, a quantity, an
// ordinal with a rule and a coded text.
constexpr const char* kTree = R"({"id":"t-vitals","name":"Vital signs","description":"Observation set",
  "isRequired":false,"localizedName":"Амин үзүүлэлт","childs":[
  {"id":"at0000","abv":"ar61","name":"Vital signs","localizedName":"Амин үзүүлэлт","min":1,"max":1,
   "type":"SECTION","element":false,"collapsed":false,"sort":2,"x":0,"y":10.5,"row":0,"column":0,
   "collectionType":"column","hidden":false,"bold":true,"italic":false,"borderColor":"#D0D5DD",
   "valueSetType":null,"valueSetLink":null,"rowSpan":1,"tableRowLength":2,"columnSpan":1,
   "className":"text-primary|text-lg","codedTextType":null,"textLineCount":null,
   "aqlPath":"/content[openEHR-EHR-SECTION.vital_signs.v1]","path":"ar61","isEmd":false,
   "defaultValue":null,"visibleCondition":"{}","divType":null,"childs":[
     {"id":"at0001","abv":"ar133","name":"Body weight","localizedName":"Биеийн жин","min":0,"max":-1,
      "type":"CLUSTER","element":false,"sort":1,"collectionType":"row","hidden":false,
      "codedTextType":"radio","divType":"html","visibleCondition":"{\"key\":\"at0009\",\"operation\":\"inn\"}",
      "aqlPath":"/content[openEHR-EHR-SECTION.vital_signs.v1]/items[openEHR-EHR-OBSERVATION.body_weight.v2]",
      "childs":[
        {"id":"at0004","abv":"ar171","name":"Weight","min":1,"max":1,"type":"DV_QUANTITY","element":true,
         "sort":1,"textColor":"FF8800","aqlPath":"/data/events/data/items[at0004]/value"},
        {"id":"at0005","abv":"ar172","name":"State","min":0,"max":1,"type":"DV_ORDINAL","element":true,
         "sort":0,"visibleCondition":"{\"key\":\"at0004\",\"operation\":\"GR\",\"value\":50}",
         "aqlPath":"/data/events/state/items[at0005]/value"}]},
     {"id":"at0009","abv":"ar95","name":"BMI class","min":0,"max":3,"type":"DV_CODED_TEXT","element":true,
      "sort":0,"codedTextType":"dropdown","valueSetType":"solr","valueSetLink":"icdall",
      "aqlPath":"/content[openEHR-EHR-OBSERVATION.bmi.v2]/data/events/data/items[at0009]/value"}]},
  {"id":"at0100","abv":"ar500","name":"Comment","type":"DV_TEXT","element":true,"sort":1,"textLineCount":3}]})";

// firstResult has three outcomes. A list that starts with an object gives a pointer to that
// object, as t1 does with {"a":1}. An empty list, a null or an absent key gives nullptr. A text,
// or a list whose first entry is not an object, throws.
TEST(TemplateResult, KeepsTheReplyAndGivesEachTemplatesFirstResult) {
    const auto r = TemplateResult::fromJson(Json::parse(R"({"t1":[{"a":1},{"a":2}],"t2":[],"t3":null,"t4":"x","t5":[7]})"));
    EXPECT_FALSE(r.empty());
    // holds looks at the key alone: t2 is held even though its list is empty and firstResult finds
    // nothing in it.
    EXPECT_TRUE(r.holds("t2"));
    EXPECT_FALSE(r.holds("t9"));
    // ASSERT stops the test here, since the following line dereferences the pointer.
    ASSERT_NE(r.firstResult("t1"), nullptr);
    EXPECT_EQ(*r.firstResult("t1"), Json::parse(R"({"a":1})"));
    EXPECT_EQ(r.firstResult("t2"), nullptr);
    EXPECT_EQ(r.firstResult("t3"), nullptr);
    EXPECT_EQ(r.firstResult("t9"), nullptr);
    // fromJson accepted both entries above. Their shape is tested when they are asked for, so one
    // malformed template does not cost the caller the other templates of the reply.
    EXPECT_THROW(r.firstResult("t4"), RecordReadError);
    EXPECT_THROW(r.firstResult("t5"), RecordReadError);
    // The reply is kept whole, including the entries that firstResult refuses.
    EXPECT_EQ(r.results(), Json::parse(R"({"t1":[{"a":1},{"a":2}],"t2":[],"t3":null,"t4":"x","t5":[7]})"));
    // The writer writes an empty object.
    EXPECT_EQ(r.toJson(), Json::object());
}

TEST(TemplateResult, OnlyAReplyThatIsNotAnObjectFails) {
    // An object without keys is a valid reply that holds no templates, so look-ups in it give
    // nullptr and do not throw.
    const auto none = TemplateResult::fromJson(Json::object());
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.holds("t1"));
    EXPECT_EQ(none.firstResult("t1"), nullptr);
    // These are well-formed JSON of the other kinds: a list, a null, a text and a number. The
    // failure must therefore come from the record reader and not from the parse.
    for (const char* reply : {"[]", "null", "\"t1\"", "3"})
        EXPECT_THROW(TemplateResult::fromJson(Json::parse(reply)), RecordReadError) << reply;
}

// The dumped texts are compared, so the order of the keys and the spelling of the numbers count as
// well as the values. The many nulls in the fixture matter too: a writer that left out empty
// fields would fail here.
TEST(ArcheTypeRecords, ResultsAndSummariesReadTheirKeysAndGiveTheReplyBackUnchanged) {
    const Json result = Json::parse(R"({"id":"r1","dateVoided":null,"invalidatorUserId":null,"voidReason":null,)"
                                    R"("voided":false,"dateCreated":"2024-05-01T10:00:00.000","creatorUserId":"u1",)"
                                    R"("dateChanged":null,"modifierUserId":null,"archetypeId":"a1","patientId":"p1",)"
                                    R"("episodeId":null,"visitId":"v1","practitionerId":null,"serviceId":null,)"
                                    R"("serviceRequestId":null,"sequence":null,"uniqueId":null,"code":null,"label":null,)"
                                    R"("emd":null,"version":null,"description":null,)"
                                    R"("results":[{"a5":{"meta":null,"value":{"value":"A00 - Cholera"},"results":null,)"
                                    R"("dateCreated":null}}],"fhirResourceType":null,"required":null,"summary":true,)"
                                    R"("resultDate":null,"resultType":null,"specialities":null})");
    const auto r = ArcheTypeResult::fromJson(result);
    EXPECT_EQ(r.id, "r1");
    // The text carries no zone and is expected as local time, so 10:00 stays 10:00 on whatever
    // machine runs the test.
    EXPECT_EQ(r.dateCreated, DateTime::local(2024, 5, 1, 10));
    EXPECT_EQ(r.creatorUserId, "u1");
    EXPECT_EQ(r.archetypeId, "a1");
    EXPECT_EQ(r.patientId, "p1");
    EXPECT_EQ(r.visitId, "v1");
    // results is a list of lists: an object of the array becomes an inner list of key and value
    // pairs. The object {"a5":{...}} is therefore results[0], and its single pair is
    // results[0][0].
    ASSERT_EQ(r.results.size(), 1u);
    ASSERT_EQ(r.results[0].size(), 1u);
    EXPECT_EQ(r.results[0][0].first, "a5");
    EXPECT_EQ(r.results[0][0].second.value, Json::parse(R"({"value":"A00 - Cholera"})"));
    EXPECT_EQ(r.toJson().dump(), result.dump());

    const Json summary = Json::parse(R"({"archetypeId":"a1","archetypeCode":"c","type":"TEXT","label":"Weight",)"
                                     R"("code":"w","sort":2,"unit":null,"repeatable":null,"emd":null,)"
                                     R"("value":{"value":72.5},"results":[],"dateCreated":null})");
    const auto m = ArcheTypeSummary::fromJson(summary);
    EXPECT_EQ(m.label, "Weight");
    EXPECT_EQ(m.type, "TEXT");
    EXPECT_EQ(m.value, Json::parse(R"({"value":72.5})"));
    EXPECT_EQ(m.toJson().dump(), summary.dump());
    // A null under "value" reads as no value, not as a value that happens to be JSON null.
    EXPECT_FALSE(ArcheTypeSummary::fromJson(Json::parse(R"({"value":null})")).value);

    // Ids must be texts, a date may not be a number, and the record itself must be an object. The
    // fields are optional, but a wrong kind is not treated like a missing one.
    for (const char* json : {R"({"archetypeId":5})", R"({"patientId":[]})", R"({"visitId":{}})",
                             R"({"dateCreated":1714557600000})", R"([])"})
        EXPECT_THROW(ArcheTypeResult::fromJson(Json::parse(json)), RecordReadError) << json;
    // The summary follows the same rule: a wrong kind under a text key fails, and so does a record
    // that is a bare text.
    for (const char* json : {R"({"label":1})", R"({"archetypeId":true})", R"("x")"})
        EXPECT_THROW(ArcheTypeSummary::fromJson(Json::parse(json)), RecordReadError) << json;
}

// Two readers with different habits are tested side by side: Template turns known keys into
// fields, while the grouped reader takes its keys from the reply itself, one group for a key that
// holds a list.
TEST(TemplateRecords, TemplatesAndTheirEncounterGroupsReadTheirKeys) {
    const Json templ = Json::parse(R"({"id":"t1","voided":false,"name":"Exam","abv":"ex","isRequired":true,)"
                                   R"("languages":["mn","en"],"localizedNames":[{"id":"en","value":"Exam"}],"isEmd":false})");
    const auto t = Template::fromJson(templ);
    EXPECT_EQ(t.id, "t1");
    EXPECT_EQ(t.name, "Exam");
    EXPECT_EQ(t.isRequired, true);
    EXPECT_EQ(t.languages, (std::vector<std::string>{"mn", "en"}));
    // Both the optional and its size are asserted before the list is indexed.
    ASSERT_TRUE(t.localizedNames);
    ASSERT_EQ(t.localizedNames->size(), 1u);
    EXPECT_EQ((*t.localizedNames)[0].value, "Exam");
    ASSERT_TRUE(t.localizedDescriptions);  // read as empty when absent
    EXPECT_TRUE(t.localizedDescriptions->empty());

    // Groups keep the order of the reply, not of their names.
    const Json grouped = Json::parse(R"({"v2":[{"id":"f1","name":"Exam","extra":1},{"id":"f2"}],"v1":[],"n":null,)"
                                     R"("v0":[{"id":"f3","name":"Plan","templateId":"t1"}],"voided":false})");
    // A key becomes a group when it holds a list. Of the five keys v2, v1 and v0 qualify, which
    // gives three groups, while the null under "n" and the flag under "voided" are passed over.
    const auto g = EncounterTemplateGrouped::fromJson(grouped);
    ASSERT_EQ(g.groups.size(), 3u);
    EXPECT_EQ(g.groups[0].first, "v2");
    ASSERT_EQ(g.groups[0].second.size(), 2u);
    EXPECT_EQ(g.groups[0].second[0].name, "Exam");
    EXPECT_FALSE(g.groups[0].second[1].name);
    // v1 stays as a group with no templates, so a caller can tell an empty group from a missing
    // one.
    EXPECT_TRUE(g.groups[1].second.empty());
    EXPECT_EQ(g.groups[2].first, "v0");
    EXPECT_EQ(g.groups[2].second[0].templateId, "t1");
    // The written text also has "extra", "n" and "voided", none of which became a group or a
    // checked field, so the writer must not rebuild the reply from the groups alone.
    EXPECT_EQ(g.toJson().dump(), grouped.dump());

    // The first three rows carry a valid id and "voided", which Template requires; without them
    // the read would fail for that reason and the key under test would prove nothing.
    for (const char* json : {R"({"id":"t1","voided":false,"name":1})", R"({"id":"t1","voided":false,"languages":"mn"})",
                             R"({"id":"t1","voided":false,"isRequired":"yes"})", R"([])"})
        EXPECT_THROW(Template::fromJson(Json::parse(json)), RecordReadError) << json;
    // Here the failure lies inside a group: an entry that is not an object, a numeric id and a
    // name that is a list. A single bad entry fails the whole reply.
    for (const char* json : {R"({"v1":["f1"]})", R"({"v1":[{"id":1}]})", R"({"v1":[{"id":"f1","name":[]}]})", R"([])"})
        EXPECT_THROW(EncounterTemplateGrouped::fromJson(Json::parse(json)), RecordReadError) << json;
}

// How strict a read is depends on the record. Template and TemplateLibrary refuse a text without
// "id" or "voided"; EncounterTemplate needs the id but takes "voided" as false;
// TemplateElementInput does without both.
TEST(TemplateRecords, TemplatesNeedAnIdAndVoidedWhileTheCatalogueRecordsDefaultVoided) {
    struct Case {
        const char* json;
        const char* failingKey;  // nullptr: reads
    };
    // The readable row sets "voided" to true on purpose of proof: a reader that ignored the key
    // and kept a default of false would fail it. The text "false" is refused, not converted to a
    // flag.
    const Case templates[] = {
        {R"({"id":"t1","voided":true})", nullptr},
        {R"({"id":"t1"})", "voided"},
        {R"({"voided":false})", "id"},
        {R"({"id":"t1","voided":"false"})", "voided"},
        {R"({"id":7,"voided":false})", "id"},
    };
    for (const Case& c : templates) {
        SCOPED_TRACE(c.json);
        if (!c.failingKey) {
            EXPECT_TRUE(Template::fromJson(parsed(c.json)).voided);
            EXPECT_TRUE(TemplateLibrary::fromJson(parsed(c.json)).voided);
            continue;
        }
        // Both readers go through one try block, because the key named by the exception has to be
        // checked as well as the throw itself.
        for (const auto& read : std::vector<std::function<void()>>{[&] { (void)Template::fromJson(parsed(c.json)); },
                                                                   [&] { (void)TemplateLibrary::fromJson(parsed(c.json)); }}) {
            try {
                read();
                // Reached when the read did not throw. Without this line a reader that accepted
                // the bad text would pass unnoticed.
                ADD_FAILURE() << "read";
            } catch (const RecordReadError& e) {
                EXPECT_EQ(e.key(), c.failingKey);
            }
        }
    }
    // Without "voided" the encounter's templates and the forms read as not voided.
    EXPECT_FALSE(EncounterTemplate::fromJson(parsed(R"({"id":"f1"})")).voided);
    // The form shares this default, so its reader must not go through the strict check that
    // Template uses.
    EXPECT_FALSE(OpenEhrForm::fromJson(parsed(R"({"id":"f1"})")).voided);
    // The default covers "voided" alone; a missing id still fails the read.
    EXPECT_THROW(EncounterTemplate::fromJson(parsed(R"({"name":"x"})")), RecordReadError);
    // Dates read leniently: unreadable text gives no date.
    const auto dated = Template::fromJson(
        parsed(R"({"id":"t1","voided":false,"dateCreated":"2024-05-01T10:00:00.000Z","dateChanged":"yesterday"})"));
    // The first date ends in "Z" and is read; "yesterday" leaves dateChanged empty while the rest
    // of the record is still usable.
    EXPECT_TRUE(dated.dateCreated);
    EXPECT_FALSE(dated.dateChanged);
    const auto input = TemplateElementInput::fromJson(parsed(R"({"dateVoided":"not a date"})"));
    // The fixture gives neither an id nor a terminology, so these are the reader's defaults: an
    // empty text for the id and "external" for the terminology.
    EXPECT_EQ(input.id, "");
    EXPECT_FALSE(input.voided);
    EXPECT_FALSE(input.dateVoided);
    EXPECT_EQ(input.terminology, "external");
}

// A new key in one of these writers must also be added to its row, at the same place, or the key
// comparison fails.
TEST(TemplateRecords, RecordsAreWrittenBackKeyForKeyInTheirOrder) {
    struct Case {
        const char* name;
        const char* json;  // every key, in the written order
        // A std::function lets rows for unrelated record types share one loop: it hides which type
        // reads the JSON and writes it again.
        std::function<Json(const Json&)> roundTrip;
    };
    // The library row holds "data" as a text that happens to contain JSON. It has to come back as
    // that same text, quotes and slashes included, and not as a parsed object.
    const Case cases[] = {
        {"Template",
         R"({"id":"t1","dateCreated":null,"creatorUserId":"u1","dateChanged":null,"modifierUserId":null,"uuid":"x-1",
             "dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,"name":"Үзлэг","abv":"ex",
             "description":"General","isRequired":true,"openehrTemplateId":"exam.v1","version":"1","language":"mn",
             "languages":["mn","en"],"treeId":"tr1","treeName":"Exam tree","localizedName":"Exam","rmType":"COMPOSITION",
             "nodeId":"at0000","localizedNames":[{"id":"en","value":"Exam"}],"localizedDescriptions":[],"isEmd":true})",
         [](const Json& j) { return Template::fromJson(j).toJson(); }},
        {"TemplateLibrary",
         R"({"id":"l1","dateCreated":null,"creatorUserId":"u1","dateChanged":null,"modifierUserId":null,"uuid":null,
             "dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,"name":"Cold",
             "description":"Common cold","templateId":"t1","practitionerId":"pr1","data":"{\"a/b\":\"x\"}"})",
         [](const Json& j) { return TemplateLibrary::fromJson(j).toJson(); }},
        {"EncounterTemplate",
         R"({"id":"f1","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,"uuid":null,
             "dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,"name":"Exam","abv":"ex",
             "description":null,"templateId":"t1","version":"2","language":"en","languages":["en"],"treeId":null,
             "treeName":null,"localizedName":null,"rmType":"COMPOSITION","nodeId":null,
             "localizedNames":[{"id":"mn","value":"Үзлэг"}],"localizedDescriptions":[]})",
         [](const Json& j) { return EncounterTemplate::fromJson(j).toJson(); }},
        {"OpenEhrForm",
         R"({"id":"of1","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,"uuid":null,
             "dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,"name":"Intake",
             "description":"Admission","templates":[]})",
         [](const Json& j) { return OpenEhrForm::fromJson(j).toJson(); }},
        {"TemplateElementInput",
         R"({"id":"in1","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,"uuid":null,
             "dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,"suffix":"kg","type":"DV_QUANTITY",
             "terminology":"local","defaultValue":"70","listOpen":false,
             "precision":{"min":0.0,"minOp":">=","max":2.0,"maxOp":"<="},
             "range":{"min":0.0,"minOp":">","max":500.0,"maxOp":"<"},"length":null,"allowedValues":["kg","g"],
             "pattern":null,"temporal":null,
             "codes":[{"value":"kg","label":"Kilogram","ordinal":1,"precision":null,"range":null,"length":null,
                       "allowedValues":[],"pattern":null,"temporal":null,
                       "localizedLabels":[{"id":"mn","value":"Килограмм"}],"localizedDescriptions":[]}]})",
         [](const Json& j) { return TemplateElementInput::fromJson(j).toJson(); }},
        {"TemplateInput",
         R"({"localizedNames":[{"id":"en","value":"Weight"},{"id":"mn","value":"Жин"}],
             "localizedDescriptions":[{"id":"en","value":"Body weight"}],"annotations":[],"inputs":[]})",
         [](const Json& j) { return TemplateInput::fromJson(j).toJson(); }},
        {"SpecialtyTemplateItem",
         R"({"id":"s1","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,"uuid":null,
             "dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,"locationId":"l1",
             "organizationId":"o1","childId":"t1","sort":3,"speciality":"sp1","isDefault":true,"isTemplate":false,
             "name":"Exam","childs":null})",
         [](const Json& j) { return SpecialtyTemplateItem::fromJson(j).toJson(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json fixture = parsed(c.json);
        const Json written = c.roundTrip(fixture);
        // The key lists are compared first, so a moved, missing or additional key is reported by
        // name before the comparison of the whole records.
        EXPECT_EQ(test::keysOf(written), test::keysOf(fixture));
        EXPECT_EQ(written, fixture);
    }
    // A form's templates are read as templates, and its layout is not written.
    const auto form = OpenEhrForm::fromJson(parsed(R"({"id":"of1","name":"Intake","collectionType":"row",
        "templates":[{"id":"t1","voided":false,"name":"Exam"}]})"));
    ASSERT_EQ(form.templates.size(), 1u);
    EXPECT_EQ(form.templates[0].name, "Exam");
    EXPECT_EQ(form.collectionType, "row");
    // toJson leaves the layout out and toViewJson carries it. Code that hands a form to a view and
    // needs "row" or "tab" has to use the latter.
    EXPECT_FALSE(form.toJson().contains("collectionType"));
    EXPECT_EQ(form.toViewJson()["collectionType"], "row");
    // A form that names no layout reads as "tab", so "row" above was really taken from the JSON.
    EXPECT_EQ(OpenEhrForm::fromJson(parsed(R"({"id":"of2"})")).collectionType, "tab");
    // The listed template has no "voided", which Template requires. The strict rule of the inner
    // record applies inside the form and fails the form with it.
    EXPECT_THROW(OpenEhrForm::fromJson(parsed(R"({"id":"of1","templates":[{"id":"t1"}]})")), RecordReadError);
}

// Reading numbers the nodes on the way down. The root's children get level 0 and no parentAbv;
// below them the abv of the ancestors are joined with slashes, giving "/ar61" for the cluster and
// "/ar61/ar133" for the quantity inside it.
TEST(TemplateTree, ReadingNumbersTheNodesAndSharesEachParentsJson) {
    const auto root = TemplateElement::fromJson(parsed(kTree));
    EXPECT_EQ(root.id, "t-vitals");
    ASSERT_EQ(root.childs.size(), 2u);
    // This and the references below look into the tree that root holds, so root must outlive them.
    const TemplateElementChild& section = *root.childs[0];
    EXPECT_EQ(section.nestedLevel, 0);
    EXPECT_FALSE(section.parentAbv);
    EXPECT_FALSE(section.parent);
    // The single className text is split at the bar: "text-primary|text-lg" becomes two names.
    EXPECT_EQ(section.classNames, (std::vector<std::string>{"text-primary", "text-lg"}));
    // Six hex digits carry no opacity, so the reader puts FF in front: "#D0D5DD" becomes
    // 0xFFD0D5DD.
    EXPECT_EQ(section.borderColor, 0xFFD0D5DDu);
    // The section was sent with the condition text "{}", which counts as no rule at all.
    EXPECT_FALSE(section.visibleCondition);
    EXPECT_EQ(section.tableRowLength, 2);
    ASSERT_EQ(section.childs.size(), 2u);

    const TemplateElementChild& weight = *section.childs[0];
    const TemplateElementChild& bmi = *section.childs[1];
    EXPECT_EQ(weight.nestedLevel, 1);
    EXPECT_EQ(weight.parentAbv, "/ar61");
    EXPECT_EQ(weight.codedTextType, CodedTextType::radio);
    EXPECT_EQ(weight.collectionType, "row");
    // One shared parent for the siblings, pointing at the parent's JSON as read.
    ASSERT_TRUE(weight.parent);
    EXPECT_EQ(weight.parent.get(), bmi.parent.get());
    EXPECT_EQ((*weight.parent)["abv"], "ar61");
    ASSERT_EQ(weight.childs.size(), 2u);
    const TemplateElementChild& kilos = *weight.childs[0];
    EXPECT_EQ(kilos.nestedLevel, 2);
    EXPECT_EQ(kilos.parentAbv, "/ar61/ar133");
    EXPECT_EQ((*kilos.parent)["abv"], "ar133");
    // This colour was sent without the leading "#" and is read the same way: "FF8800" becomes
    // 0xFFFF8800.
    EXPECT_EQ(kilos.textColor, 0xFFFF8800u);
    // The quantity was sent without collectionType, hidden, collapsed and className. It shows the
    // defaults: laid out as a column, visible, open and with no class names.
    EXPECT_EQ(kilos.collectionType, "column");
    EXPECT_FALSE(kilos.hidden);
    EXPECT_FALSE(kilos.collapsed);
    EXPECT_TRUE(kilos.classNames.empty());
    ASSERT_TRUE(weight.childs[1]->visibleCondition);
    // The rule was sent with "GR" in capitals and still reads as gr. Its 50 stays a JSON number
    // and does not become a text.
    EXPECT_EQ(weight.childs[1]->visibleCondition->operation, EnumOperation::gr);
    EXPECT_EQ(weight.childs[1]->visibleCondition->value, Json(50));
    EXPECT_EQ(bmi.codedTextType, CodedTextType::dropdown);
    EXPECT_TRUE(bmi.canShowDiagnoseDialog());
    // getLabel prefers the localized name. The comment node was sent without one and falls back to
    // its plain name; the section has both and gives the localized one.
    EXPECT_EQ(root.childs[1]->getLabel(), "Comment");
    EXPECT_EQ(section.getLabel(), "Амин үзүүлэлт");
}

// A max of -1 stands for no upper limit: the node starts at repeat index 0. Other values leave the
// index at -1, even a max of 3, which does allow repeats. An absent max or a max of 1 means a
// single occurrence.
TEST(TemplateTree, MaxDecidesTheRepeatIndex) {
    struct Case {
        const char* max;  // nullptr: absent
        int index;
        bool multiple;
    };
    // The limit is compared as a number, so -1.0 behaves like -1 and 2.5 counts as more than one.
    const Case cases[] = {{"-1", 0, true}, {"3", -1, true}, {nullptr, -1, false}, {"1", -1, false},
                          {"-1.0", 0, true}, {"2.5", -1, true}};
    for (const Case& c : cases) {
        // The max goes into the JSON without quotes. Quoted it would be a text, which the reader
        // refuses.
        const std::string json = c.max ? std::string(R"({"abv":"a","max":)") + c.max + "}" : R"({"abv":"a"})";
        SCOPED_TRACE(json);
        const auto node = TemplateElementChild::fromJson(parsed(json), 0);
        EXPECT_EQ(node->index, c.index);
        EXPECT_EQ(node->count, 0);
        EXPECT_EQ(node->isCanBeMultiple(), c.multiple);
    }
}

// A node is written with the full key list of kNodeKeys, whatever keys it was sent with, while the
// root has a list of six. The written form therefore differs from the sent one in places, and the
// test pins down where it may.
TEST(TemplateTree, AWrittenNodeGivesEveryKeyInOrderAndReadsBackToTheSameTree) {
    const Json fixture = parsed(kTree);
    const auto root = TemplateElement::fromJson(fixture);
    const Json written = root.toJson();
    EXPECT_EQ(test::keysOf(written),
              (std::vector<std::string>{"id", "name", "description", "isRequired", "localizedName", "childs"}));
    const Json& section = written["childs"][0];
    EXPECT_EQ(test::keysOf(section), kNodeKeys);
    // Key for key, the values read come back as they were sent.
    const Json& sent = fixture["childs"][0];
    // The loop runs over the keys that were sent, not over those written, as the writer adds more.
    // Three are left out: "childs" because its nodes gain keys, "borderColor" because it is not
    // written, and "visibleCondition" because "{}" comes back as null.
    for (const std::string& key : test::keysOf(sent)) {
        if (key == "childs" || key == "borderColor" || key == "visibleCondition") continue;
        EXPECT_EQ(section[key], sent[key]) << key;
    }
    // Colours and the count exist on the node in memory but are not written, so they do not
    // survive a write and a read through the node's own keys.
    EXPECT_FALSE(section.contains("borderColor"));
    EXPECT_FALSE(section.contains("textColor"));
    EXPECT_FALSE(section.contains("count"));
    // The list of names is joined with the bar again, the reverse of the split done when reading.
    EXPECT_EQ(section["classNames"], "text-primary|text-lg");
    // A child of the root has no parent node and no rule; both are written as null, so the keys
    // are still there.
    EXPECT_EQ(section["parent"], Json());
    EXPECT_EQ(section["visibleCondition"], Json());
    const Json& weight = section["childs"][0];
    EXPECT_EQ(weight["parentAbv"], "/ar61");
    EXPECT_EQ(weight["nestedLevel"], 1);
    EXPECT_EQ(weight["index"], 0);
    // The writer puts the type's name before the value. The reader has to accept
    // "CodedTextType.radio" as well as the server's "radio", or the second read further down would
    // lose the kind.
    EXPECT_EQ(weight["codedTextType"], "CodedTextType.radio");
    EXPECT_EQ(weight["classNames"], "");
    // The rule was sent as a text and is written as an object, with the prefixed operation and the
    // missing value filled in as "". Reading must therefore take both forms.
    EXPECT_EQ(weight["visibleCondition"],
              parsed(R"({"key":"at0009","operation":"EnumOperation.inn","value":""})"));
    // The parent's own keys, without its children.
    EXPECT_EQ(weight["parent"]["abv"], "ar61");
    // The parent is written from its JSON as it was read, so a key the node writer drops, such as
    // "borderColor", is still found here.
    EXPECT_EQ(weight["parent"]["borderColor"], "#D0D5DD");
    EXPECT_FALSE(weight["parent"].contains("childs"));
    EXPECT_EQ(written["childs"][1]["textLineCount"], 3);

    // Reading the written tree gives the same tree: rules, coded-text kinds and numbering
    // survive, and the written text does not grow.
    const auto again = TemplateElement::fromJson(written);
    EXPECT_EQ(again.childs[0]->childs[0]->codedTextType, CodedTextType::radio);
    ASSERT_TRUE(again.childs[0]->childs[0]->visibleCondition);
    EXPECT_EQ(again.childs[0]->childs[0]->visibleCondition->operation, EnumOperation::inn);
    EXPECT_EQ(again.childs[0]->childs[0]->visibleCondition->key, "at0009");
    EXPECT_EQ(again.childs[0]->childs[0]->childs[1]->visibleCondition->operation, EnumOperation::gr);
    const Json rewritten = again.toJson();
    // The second written text is the fixed point: reading and writing it again changes nothing.
    // The first need not equal the second, because the parents inside a reread tree are nodes in
    // their written form, with more keys than the server sent.
    EXPECT_EQ(TemplateElement::fromJson(rewritten).toJson(), rewritten);
    // If a parent were written with its children, the tree would be nested into itself at each
    // pass and the text would soon be far beyond twice its size.
    EXPECT_LT(rewritten.dump().size(), 2 * written.dump().size());
    EXPECT_EQ(rewritten["childs"][0]["childs"][0]["codedTextType"], "CodedTextType.radio");
}

// A failure deep in a tree must still be traceable, so both the record and the key carried by the
// exception are checked, not just the throw.
TEST(TemplateTree, ValuesOfTheWrongTypeFailTheReadNamingRecordAndKey) {
    struct Case {
        const char* node;
        const char* key;
    };
    // Numbers in quotes are not converted. The number keys differ among themselves: "sort" refuses
    // 1.5, whereas the position keys take fractions, as the "y" of 10.5 in the tree literal shows.
    const Case cases[] = {
        {R"({"max":"3"})", "max"},
        {R"({"min":true})", "min"},
        {R"({"sort":1.5})", "sort"},
        {R"({"hidden":"no"})", "hidden"},
        {R"({"childs":{}})", "childs"},
        {R"({"codedTextType":1})", "codedTextType"},
        {R"({"visibleCondition":5})", "visibleCondition"},
        {R"({"borderColor":"not a colour"})", "borderColor"},
        {R"({"x":"1"})", "x"},
        {R"({"abv":["a"]})", "abv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        // The bad node sits below another child, so the error has to pass up through nested reads
        // and still name the innermost record and its key.
        try {
            (void)TemplateElement::fromJson(parsed(std::string(R"({"id":"t","childs":[{"abv":"p","childs":[)") + c.node +
                                                   "]}]}"));
            ADD_FAILURE() << "read";
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.record(), "TemplateElementChild");
            EXPECT_EQ(e.key(), c.key);
        }
        // The reply of many templates fails with it, naming the entry.
        try {
            (void)TemplateGrouped::fromJson(parsed(std::string(R"({"t1":{"childs":[)") + c.node + "]}}"));
            ADD_FAILURE() << "read";
        } catch (const RecordReadError& e) {
            // The grouped reader replaces the record's name with its own and puts the entry's key
            // in front: a bad "max" in entry t1 is reported as "t1.max".
            EXPECT_EQ(e.record(), "TemplateGrouped");
            EXPECT_EQ(e.key(), std::string("t1.") + c.key);
        }
    }
    // A colour given as a number is read from its digits.
    EXPECT_EQ(TemplateElementChild::fromJson(parsed(R"({"textColor":112233})"), 0)->textColor, 0xFF112233u);
}

// A node nested in "childs" costs two JSON levels, its object and its list. With the root and the
// innermost {} the first text is 403 levels deep and is refused, while the second is 203 deep and
// is read, so the limit lies between the two.
TEST(TemplateTree, ATreeNestedBeyondTheLimitIsRefusedByTheParse) {
    std::string deep;
    // A turn opens one object and one list; the second loop closes exactly as many, so the text is
    // well formed and depth is the sole reason to refuse it.
    for (int i = 0; i < 200; ++i) deep += R"({"abv":"a","childs":[)";
    deep += "{}";
    for (int i = 0; i < 200; ++i) deep += "]}";
    // parseJsonLimited returns the outcome instead of throwing, so the reason can be compared and
    // a text that is merely broken is not mistaken for one that is too deep.
    const JsonParsed refused = parseJsonLimited(R"({"id":"t","childs":[)" + deep + "]}");
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure, JsonParseFailure::tooDeep);

    std::string allowed;
    for (int i = 0; i < 100; ++i) allowed += R"({"abv":"a","childs":[)";
    allowed += "{}";
    for (int i = 0; i < 100; ++i) allowed += "]}";
    const JsonParsed read = parseJsonLimited(R"({"id":"t","childs":[)" + allowed + "]}");
    // The parsed value is used right after this, so the test must stop here if the parse failed.
    ASSERT_TRUE(read.ok());
    const auto root = TemplateElement::fromJson(read.value);
    const TemplateElementChild* node = root.childs[0].get();
    int depth = 0;
    // Follows the first child down to the leaf. The walk starts at the root's child, which has
    // level 0, so after 100 steps the innermost {} must have level 100.
    while (!node->childs.empty()) {
        node = node->childs[0].get();
        ++depth;
    }
    EXPECT_EQ(depth, 100);
    EXPECT_EQ(node->nestedLevel, 100);
    // The written form holds additional levels, such as the parent objects, and must still pass
    // the same limit, or a tree that was read could not be read again after saving.
    EXPECT_TRUE(parseJsonLimited(root.toJson().dump()).ok());
}

// Three outcomes are possible. "{}", null and a quoted null give no rule. Broken text or a list
// gives an empty rule without key, operation or value. An object gives a rule whose gaps are
// filled: "" for the key, eq for the operation and "" for the value.
TEST(ShowIfRules, TheRuleTextIsReadLeniently) {
    struct Case {
        const char* text;
        bool rule;  // a rule is read
        std::optional<std::string> key;
        std::optional<EnumOperation> operation;
        Json value;
    };
    // An operation that is missing or null reads as eq, but one with an unknown name, such as
    // "between", reads as egr. The two defaults must not be merged.
    const Case cases[] = {
        {"{}", false, {}, {}, {}},
        {"null", false, {}, {}, {}},
        {"\"null\"", false, {}, {}, {}},
        {"not json", true, {}, {}, {}},
        {"[1,2]", true, {}, {}, {}},
        {R"({"key":"at1"})", true, "at1", EnumOperation::eq, ""},
        {R"({"key":"at1","operation":"LI","value":"abc"})", true, "at1", EnumOperation::li, "abc"},
        {R"({"key":"at1","operation":"In","value":[1]})", true, "at1", EnumOperation::IN, Json::parse("[1]")},
        {R"({"key":"at1","operation":"between","value":1})", true, "at1", EnumOperation::egr, 1},
        {R"({"operation":null,"value":null})", true, "", EnumOperation::eq, ""},
        {R"({"key":"at1","operation":"EnumOperation.neq","value":"x"})", true, "at1", EnumOperation::neq, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Json node = Json::object();
        // The rule is stored as a JSON text inside the node, the way the server sends it, so its
        // content is parsed a second time by the reader.
        node["visibleCondition"] = c.text;
        const auto read = TemplateElementChild::fromJson(node, 0);
        // Asserted because the optional is dereferenced below, and rows without a rule have
        // nothing more to compare.
        ASSERT_EQ(read->visibleCondition.has_value(), c.rule);
        if (!c.rule) continue;
        EXPECT_EQ(read->visibleCondition->key, c.key);
        EXPECT_EQ(read->visibleCondition->operation, c.operation);
        // The macro contains an if and else of its own; the braces make plain which if the
        // following else belongs to.
        if (c.key) { EXPECT_EQ(read->visibleCondition->value, c.value); }
        else EXPECT_FALSE(read->visibleCondition->value);
    }
    // The empty rule never hides: its key finds no deciding node.
    const auto empty = TemplateElementChildCondition::fromJson("{broken");
    EXPECT_TRUE(empty.check(std::nullopt, nullptr, Json::object()));
}

// The kind of the deciding node picks the entry that is looked up for path "/a/k". A quantity uses
// "/a/k|magnitude"; an ordinal, a coded text and a code phrase use "/a/k|code"; a text or a count
// uses the bare path. An entry under the wrong name is ignored, even when its value would match.
TEST(ShowIfRules, TheDecidingValueIsTakenByTheNodesKindAndComparedAsText) {
    struct Case {
        const char* name;
        const char* type;
        const char* rule;
        const char* values;
        bool shown;
    };
    // eq compares texts. The number 3 matches "3", but 3.0 has another text and does not. A
    // missing value takes part as "null", so a rule for "null" matches it and a rule for "" does
    // not. li asks whether the value contains the rule's text, and inn accepts an empty text but
    // not a null.
    const Case cases[] = {
        {"eq with \"\" while absent", "DV_TEXT", R"({"key":"k","operation":"eq","value":""})", "{}", false},
        {"eq with null while absent", "DV_TEXT", R"({"key":"k","value":"null"})", "{}", true},
        {"eq on the text", "DV_TEXT", R"({"key":"k","value":"yes"})", R"({"/a/k":"yes"})", true},
        {"eq on a number's text", "DV_COUNT", R"({"key":"k","value":"3"})", R"({"/a/k":3})", true},
        {"eq on a decimal's text", "DV_COUNT", R"({"key":"k","value":"3"})", R"({"/a/k":3.0})", false},
        {"quantity by magnitude", "DV_QUANTITY", R"({"key":"k","value":"72"})", R"({"/a/k|magnitude":72,"/a/k":"x"})",
         true},
        {"quantity ignores the path", "DV_QUANTITY", R"({"key":"k","value":"72"})", R"({"/a/k":"72"})", false},
        {"ordinal by code", "DV_ORDINAL", R"({"key":"k","value":"at3"})", R"({"/a/k|code":"at3","/a/k":"Mild"})", true},
        {"coded text by code", "DV_CODED_TEXT", R"({"key":"k","value":"at3"})", R"({"/a/k":"at3"})", false},
        {"code phrase by code", "CODE_PHRASE", R"({"key":"k","value":"at3"})", R"({"/a/k|code":"at3"})", true},
        {"li absent", "DV_TEXT", R"({"key":"k","operation":"li","value":"ab"})", "{}", false},
        {"li contains", "DV_TEXT", R"({"key":"k","operation":"li","value":"ab"})", R"({"/a/k":"xaby"})", true},
        {"li missing", "DV_TEXT", R"({"key":"k","operation":"li","value":"ab"})", R"({"/a/k":"xy"})", false},
        {"inn present", "DV_TEXT", R"({"key":"k","operation":"inn"})", R"({"/a/k":""})", true},
        {"inn null", "DV_TEXT", R"({"key":"k","operation":"inn"})", R"({"/a/k":null})", false},
        {"neq shows", "DV_TEXT", R"({"key":"k","operation":"neq","value":"x"})", R"({"/a/k":"x"})", true},
        {"unknown shows", "DV_TEXT", R"({"key":"k","operation":"nope","value":"x"})", "{}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateElementChild decider;
        // A node with nothing but its kind set is enough, since the path and the values are passed
        // to check separately.
        decider.type = c.type;
        const auto rule = TemplateElementChildCondition::fromJson(c.rule);
        EXPECT_EQ(rule.check("/a/k", &decider, parsed(c.values)), c.shown);
    }
    const auto rule = TemplateElementChildCondition::fromJson(R"({"key":"k","value":"x"})");
    // A rule that cannot be decided, for want of a path, a deciding node or both, leaves its node
    // visible. The values are empty and the rule asks for "x", so an actual comparison would have
    // given false.
    EXPECT_TRUE(rule.check(std::nullopt, nullptr, Json::object()));
    TemplateElementChild decider;
    EXPECT_TRUE(rule.check(std::nullopt, &decider, Json::object()));
    EXPECT_TRUE(rule.check("/a/k", nullptr, Json::object()));
}

// The records differ in their fallback. Template, its filled counterpart and an input code go back
// to their own plain name or label; a TemplateInput has no such field and goes back to English, or
// to nothing when there is no English name.
TEST(TemplateLookups, TextsFollowTheInterfaceLanguageWithTheirFallbacks) {
    const auto templ = Template::fromJson(parsed(R"({"id":"t1","voided":false,"name":"Exam",
        "localizedNames":[{"id":"en","value":"Examination"}],"localizedDescriptions":[{"id":"en"}]})"));
    const auto filled = EncounterTemplate::fromJson(parsed(R"({"id":"f1","name":"Exam",
        "localizedNames":[{"id":"en","value":"Examination"}]})"));
    const auto input = TemplateInput::fromJson(parsed(R"({"localizedNames":[{"id":"en","value":"Pulse"},
        {"id":"en","value":"Heart rate"},{"id":"fr","value":"Pouls"}],"localizedDescriptions":[{"id":"en","value":"Beats"}]})"));
    const auto noEnglish = TemplateInput::fromJson(parsed(R"({"localizedNames":[{"id":"fr","value":"Pouls"}]})"));
    const auto code = TemplateElementInputCode::fromJson(parsed(R"({"value":"at1","label":"Mild",
        "localizedLabels":[{"id":"en","value":"Mild pain"}],"localizedDescriptions":[{"id":"en","value":"1-3"}]})"));
    struct Case {
        const char* language;
        std::optional<std::string> templateName, templateDescription, filledName, inputLabel, inputDescription,
            noEnglishLabel, codeLabel, codeDescription;
    };
    // With "en" the first English entry wins, "Pulse". With "mn", which the input lacks, the
    // fallback goes through the language map, where the later entry has replaced the first, hence
    // "Heart rate". A description entry without a value gives an empty text in its language, while
    // a language without an entry gives nothing.
    const Case cases[] = {
        {"en", "Examination", "", "Examination", "Pulse", "Beats", std::nullopt, "Mild pain", "1-3"},
        {"mn", "Exam", std::nullopt, "Exam", "Heart rate", std::nullopt, std::nullopt, "Mild", std::nullopt},
        {"fr", "Exam", std::nullopt, "Exam", "Pouls", std::nullopt, "Pouls", "Mild", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The guard is made anew for a row and destroyed at its end, so one row's language is
        // cleared before the next is set.
        ScopedTemplateLanguage language(c.language);
        EXPECT_EQ(templ.getName(), c.templateName);
        EXPECT_EQ(templ.getDescription(), c.templateDescription);
        EXPECT_EQ(filled.getName(), c.filledName);
        EXPECT_EQ(input.getLabel(), c.inputLabel);
        EXPECT_EQ(input.getDescription(), c.inputDescription);
        EXPECT_EQ(noEnglish.getLabel(), c.noEnglishLabel);
        EXPECT_EQ(code.getLabel(), c.codeLabel);
        EXPECT_EQ(code.getDescription(), c.codeDescription);
    }
    // The language map keeps the last name of each code.
    EXPECT_EQ(input.languageMap.at("en"), "Heart rate");
    // The guards of the loop are gone here, so no language is set. A record without a name gives
    // an empty label, not an absent one.
    EXPECT_EQ(filled.getLabel(), "Exam");
    EXPECT_EQ(EncounterTemplate::fromJson(parsed(R"({"id":"f2"})")).getLabel(), "");
}

// An item is built from the code's label in the current language, its value and its description.
// The order of the codes is kept, and a code that lacks one of them still gives an item.
TEST(TemplateLookups, AnInputsCodesBecomeDropdownItems) {
    ScopedTemplateLanguage language("mn");
    const auto input = TemplateElementInput::fromJson(parsed(R"({"id":"i1","codes":[
        {"value":"at1","label":"Mild","localizedLabels":[{"id":"mn","value":"Бага"}],
         "localizedDescriptions":[{"id":"mn","value":"1-3 оноо"}]},
        {"value":"at2"},{"label":"No code"}]})"));
    const auto items = input.convertToDropdownItems();
    ASSERT_EQ(items.size(), 3u);
    // The arguments are the shown label, the value and the description. The language must be set
    // before the conversion, since the label is looked up while the items are built.
    EXPECT_EQ(items[0], DropdownItem(QStringLiteral("Бага"), QStringLiteral("at1"), QStringLiteral("1-3 оноо")));
    EXPECT_EQ(items[1], DropdownItem(QString(), QStringLiteral("at2")));
    // A code without a value keeps its place in the list with no value set, which is not the same
    // as an empty one.
    EXPECT_EQ(items[2], DropdownItem(QStringLiteral("No code"), std::nullopt));
}

// An unknown name gives no kind and does not fail the read, so a new kind from the server leaves
// the node readable. Case matters, as "multiselect" shows.
TEST(CodedTextTypes, OnlyTheExactNameIsKnown) {
    const std::pair<const char*, std::optional<CodedTextType>> cases[] = {
        {"dropdown", CodedTextType::dropdown}, {"radio", CodedTextType::radio},
        {"buttonGroup", CodedTextType::buttonGroup}, {"multiSelect", CodedTextType::multiSelect},
        {"Dropdown", std::nullopt}, {"multiselect", std::nullopt}, {"", std::nullopt}};
    for (const auto& [name, type] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(codedTextTypeFromString(name), type);
        Json node = Json::object();
        node["codedTextType"] = name;
        // The node reader must agree with the plain function, although it also has to accept the
        // prefixed form that the writer produces.
        EXPECT_EQ(TemplateElementChild::fromJson(node, 0)->codedTextType, type);
    }
}

// Two readers exist side by side. The lenient one serves the rules from the server and gives egr
// for a name it does not know, the empty text included; the exact one reports an unknown name as
// nothing.
TEST(EnumOperations, TheLenientNameIgnoresCaseAndFallsBackToEgr) {
    // "in" and "inn" are separate operations. Ignoring case must lead "in" to IN and not to inn.
    const std::pair<const char*, EnumOperation> cases[] = {
        {"eq", EnumOperation::eq},   {"EQ", EnumOperation::eq},    {"IN", EnumOperation::IN},
        {"in", EnumOperation::IN},   {"inn", EnumOperation::inn},  {"Month", EnumOperation::month},
        {"", EnumOperation::egr},    {"equal", EnumOperation::egr}, {"ele", EnumOperation::ele}};
    for (const auto& [name, operation] : cases) EXPECT_EQ(enumOperationFromString(name), operation) << name;
    // The exact reader of the form stays exact.
    EXPECT_FALSE(enumOperationFromName("EQ"));
    EXPECT_EQ(enumOperationFromName("IN"), EnumOperation::IN);
}

// The copy is a new subtree: index 2 is set at all levels, the counts start at 0 again and the
// children are new objects. The JSON of the parent is the one part checked to be shared with the
// source.
TEST(TemplateTree, ARepeatCopyCarriesEveryFieldWithTheNewIndex) {
    auto root = TemplateElement::fromJson(parsed(kTree));
    TemplateElementChild& cluster = *root.childs[0]->childs[0];
    // The counts are raised first, so that a copy that took them over can be told from one that
    // resets them to 0.
    cluster.count = 4;
    cluster.childs[0]->count = 2;
    // This snapshot cannot show a change in the counts, as they are not written; they are checked
    // one by one at the end.
    const Json before = root.toJson();
    const TemplateElementChild copy = cluster.copyWithIndex(2);
    EXPECT_EQ(copy.codedTextType, CodedTextType::radio);
    EXPECT_EQ(copy.divType, "html");
    ASSERT_TRUE(copy.visibleCondition);
    EXPECT_EQ(copy.visibleCondition->key, "at0009");
    EXPECT_EQ(copy.parent.get(), cluster.parent.get());
    EXPECT_EQ(copy.parentAbv, cluster.parentAbv);
    EXPECT_EQ(copy.aqlPath, cluster.aqlPath);
    // The lambda calls itself, so it needs a named std::function with a declared type, captured by
    // reference.
    std::function<void(const TemplateElementChild&)> allAtTwo = [&](const TemplateElementChild& n) {
        EXPECT_EQ(n.index, 2) << n.abv.value_or("");
        EXPECT_EQ(n.count, 0) << n.abv.value_or("");
        for (const auto& child : n.childs) allAtTwo(*child);
    };
    allAtTwo(copy);
    ASSERT_EQ(copy.childs.size(), 2u);
    // Different addresses prove that the children were copied. If they were shared, giving the
    // copy its index would renumber the source as well.
    EXPECT_NE(copy.childs[0].get(), cluster.childs[0].get());
    EXPECT_EQ(copy.childs[1]->visibleCondition->operation, EnumOperation::gr);
    // The source is unchanged.
    EXPECT_EQ(cluster.index, 0);
    EXPECT_EQ(cluster.count, 4);
    EXPECT_EQ(cluster.childs[0]->count, 2);
    // The child was read with a max of 1 and so had index -1. The 2 given to its copy must not
    // show up here.
    EXPECT_EQ(cluster.childs[0]->index, -1);
    EXPECT_EQ(root.toJson(), before);
}

// The abv "x" and its path occur twice: under a, b and c, and again beside a at the top. Depth
// first means that the buried one is found, with level 3 and "/a/b/c" above it; a search level by
// level would find the other.
TEST(TemplateTree, SearchesGoDepthFirstAndSortingOrdersBySort) {
    auto root = TemplateElement::fromJson(parsed(R"({"childs":[
        {"abv":"a","aqlPath":"/a","childs":[{"abv":"b","childs":[{"abv":"c","childs":[{"abv":"x","aqlPath":"/deep","sort":1}]}]}]},
        {"abv":"x","aqlPath":"/deep","sort":0},
        {"abv":"y","sort":-1}]})"));
    const auto deep = TemplateElement::findChildByAbv("x", root.childs);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->nestedLevel, 3);
    EXPECT_EQ(deep->parentAbv, "/a/b/c");
    // Both searches must land on the same node, so they have to walk the tree in the same order.
    EXPECT_EQ(TemplateElement::findByAqlPath("/deep", root.childs), deep);
    EXPECT_EQ(TemplateElement::findByAqlPath("/a", root.childs), root.childs[0]);
    EXPECT_EQ(TemplateElement::findChildByAbv("zz", root.childs), nullptr);
    // Several nodes have no path at all. An empty search text must not match them.
    EXPECT_EQ(TemplateElement::findByAqlPath("", root.childs), nullptr);
    // The sort values are none for a, 0 for x and -1 for y. With none taken as 0, a and x are
    // equal and keep their order, so the sort has to be stable.
    const auto& sorted = root.getSortedChildren();
    EXPECT_EQ(sorted[0]->abv, "y");
    EXPECT_EQ(sorted[1]->abv, "a");  // no sort counts as 0, ahead of the later 0
    EXPECT_EQ(sorted[2]->abv, "x");
}

// The flags follow from three sources: min and max, the type, and the value set link together with
// the coded-text kind. The rows change one source at a time where they can, so a failing flag
// points to its rule.
TEST(TemplateTree, NodePredicatesFollowKindAndOccurrences) {
    struct Case {
        const char* node;
        bool required, multiple, clusterParent, cluster, border, externalMulti, diagnose, fillable;
    };
    // A min above 0 makes a node required, even 0.5. CLUSTER and SECTION are cluster parents, and
    // EVALUATION and OBSERVATION count as clusters too. The label border needs a cluster that can
    // repeat, so a SECTION with max 1 has none. An empty value set link counts as no link and
    // turns off both the external multi-select and the diagnosis dialog. ISM_TRANSITION is
    // fillable without a DV_ prefix.
    const Case cases[] = {
        {R"({"type":"CLUSTER","min":1,"max":-1})", true, true, true, true, true, false, false, false},
        {R"({"type":"SECTION","min":0,"max":1})", false, false, true, true, false, false, false, false},
        {R"({"type":"EVALUATION","max":2})", false, true, false, true, true, false, false, false},
        {R"({"type":"OBSERVATION"})", false, false, false, true, false, false, false, false},
        {R"({"type":"DV_CODED_TEXT","codedTextType":"multiSelect","valueSetLink":"Drg8_core"})", false, false, false,
         false, false, true, true, true},
        {R"({"type":"DV_CODED_TEXT","codedTextType":"multiSelect","valueSetLink":""})", false, false, false, false,
         false, false, false, true},
        {R"({"type":"DV_TEXT","valueSetLink":"ICD9"})", false, false, false, false, false, false, true, true},
        {R"({"type":"ISM_TRANSITION","min":0.5})", true, false, false, false, false, false, false, true},
        {R"({"type":"ELEMENT"})", false, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        const auto n = TemplateElementChild::fromJson(parsed(c.node), 0);
        EXPECT_EQ(n->isRequired(), c.required);
        EXPECT_EQ(n->isCanBeMultiple(), c.multiple);
        EXPECT_EQ(n->isClusterParent(), c.clusterParent);
        EXPECT_EQ(n->isCluster(), c.cluster);
        EXPECT_EQ(n->renderClusterLabelBorder(), c.border);
        EXPECT_EQ(n->isExternalMultiSelect(), c.externalMulti);
        EXPECT_EQ(n->canShowDiagnoseDialog(), c.diagnose);
        EXPECT_EQ(n->isFillable(), c.fillable);
    }
}

// A bound takes part when both its number and a known operator are present; otherwise that side is
// open. The two sides are judged separately.
TEST(TemplateValidators, BoundsAreTestedOnlyWithAKnownOperator) {
    struct Case {
        TemplateValidator v;
        double number;
        bool inRange;
    };
    // With limits 0 and 10, ">=" and "<=" include the ends and ">" and "<" exclude them. In the
    // last row 300 passes a maximum of 200, because neither side has an operator. With "=" and "!"
    // both sides are open, so -50 passes.
    const Case cases[] = {
        {{0.0, ">=", 10.0, "<="}, 0, true},   {{0.0, ">=", 10.0, "<="}, 10, true},
        {{0.0, ">=", 10.0, "<="}, -0.1, false}, {{0.0, ">=", 10.0, "<="}, 10.1, false},
        {{0.0, ">", 10.0, "<"}, 0, false},     {{0.0, ">", 10.0, "<"}, 10, false},
        {{0.0, ">", 10.0, "<"}, 5, true},      {{0.0, "=", 10.0, "!"}, -50, true},
        {{std::nullopt, ">=", 10.0, std::nullopt}, 50, true}, {{0.0, std::nullopt, 10.0, "<="}, -5, true},
        {{40.0, std::nullopt, 200.0, std::nullopt}, 300, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.isInRange(c.number), c.inRange) << c.v.toString() << " " << c.number;
    // The message ignores the operators. Numbers are written with a decimal part, so 0 shows as
    // 0.0, and a missing bound shows as null.
    EXPECT_EQ(TemplateValidator(0.0, ">=", 250.5, "<=").toString(), "Value must be between 0.0 and 250.5");
    EXPECT_EQ(TemplateValidator(std::nullopt, std::nullopt, 3.0, "<").toString(), "Value must be between null and 3.0");
    // Integer limits read as reals.
    const auto read = TemplateValidator::fromJson(parsed(R"({"min":1,"minOp":">=","max":5})"));
    EXPECT_EQ(read.min, 1.0);
    EXPECT_EQ(read.max, 5.0);
    // A number in quotes fails the read and does not turn into an open bound, which would quietly
    // switch the check off.
    EXPECT_THROW(TemplateValidator::fromJson(parsed(R"({"min":"1"})")), RecordReadError);
}

// The reply does not say what kind an entry is, so an object is read twice, once as a tree and
// once as inputs, and lands in both lists under its key. A caller picks the list that fits the
// key.
TEST(TemplateGroupedReplies, EveryEntryIsReadAsATreeAndAsInputs) {
    const Json reply = parsed(std::string(R"({"t-vitals":)") + kTree + R"(,"ar95":{"localizedNames":[{"id":"en","value":"BMI"}],
        "inputs":[{"id":"i1","type":"DV_CODED_TEXT","codes":[{"value":"at1","label":"Normal"}]}]},"note":"skipped"})");
    const auto g = TemplateGrouped::fromJson(reply);
    // Two of the three keys hold objects. The text under "note" is in neither list.
    ASSERT_EQ(g.elements.size(), 2u);
    ASSERT_EQ(g.inputs.size(), 2u);
    EXPECT_EQ(g.elements[0].first, "t-vitals");
    ASSERT_NE(findKeyed(g.elements, "t-vitals"), nullptr);
    EXPECT_EQ(findKeyed(g.elements, "t-vitals")->childs.size(), 2u);
    EXPECT_EQ(findKeyed(g.elements, "t-vitals")->childs[0]->childs[0]->parentAbv, "/ar61");
    ASSERT_NE(findKeyed(g.inputs, "ar95"), nullptr);
    EXPECT_EQ(findKeyed(g.inputs, "ar95")->inputs[0].codes[0].label, "Normal");
    EXPECT_EQ(findKeyed(g.inputs, "note"), nullptr);
    // "note" is written back all the same, so the reply is kept as it came and is not rebuilt from
    // the two lists.
    EXPECT_EQ(g.toJson(), reply);
    EXPECT_THROW(TemplateGrouped::fromJson(parsed("[]")), RecordReadError);
    // A bad value on the inputs side fails the whole reply, just as a bad tree does; here it is an
    // ordinal given as a text, three lists deep.
    EXPECT_THROW(TemplateGrouped::fromJson(parsed(R"({"ar95":{"inputs":[{"codes":[{"ordinal":"1"}]}]}})")),
                 RecordReadError);
}

// The fixture spells out the template with all its keys, nulls included, so the written record can
// be compared with it directly.
TEST(FilledTemplates, AFilledTemplateIsReadAndWrittenInItsShape) {
    const Json kept = parsed(std::string(R"({"template":{"id":"t1","dateCreated":null,"creatorUserId":null,
        "dateChanged":null,"modifierUserId":null,"uuid":null,"dateVoided":null,"invalidatorUserId":null,
        "voidReason":null,"voided":false,"name":"Vitals","abv":null,"description":null,"isRequired":null,
        "openehrTemplateId":null,"version":null,"language":null,"languages":[],"treeId":null,"treeName":null,
        "localizedName":null,"rmType":null,"nodeId":null,"localizedNames":[],"localizedDescriptions":[],"isEmd":null},
        "values":{"ar61/ar133:0/ar171|magnitude":72,"ar61/ar133:0/ar171|unit":"kg"},"templateElement":)") +
                             kTree + R"(,"inputs":{"ar95":{"localizedNames":[],"localizedDescriptions":[],
        "annotations":[],"inputs":[]}}})");
    const auto filled = LcOpenErhFullTemplate::fromJson(kept);
    ASSERT_TRUE(filled.templateRecord);
    EXPECT_EQ(filled.templateRecord->name, "Vitals");
    ASSERT_TRUE(filled.templateElement);
    EXPECT_EQ(filled.templateElement->childs.size(), 2u);
    ASSERT_EQ(filled.inputs.size(), 1u);
    const Json written = filled.toJson();
    EXPECT_EQ(test::keysOf(written), (std::vector<std::string>{"template", "values", "templateElement", "inputs"}));
    EXPECT_EQ(written["template"], kept["template"]);
    EXPECT_EQ(written["values"], kept["values"]);
    // The order of the values is checked apart from their content, as the paths must come back in
    // the order in which they were kept.
    EXPECT_EQ(test::keysOf(written["values"]), test::keysOf(kept["values"]));
    EXPECT_EQ(written["inputs"], kept["inputs"]);
    // The tree is compared with its own writer and not with the fixture, since nodes are written
    // with more keys than they were sent with.
    EXPECT_EQ(written["templateElement"], filled.templateElement->toJson());
    // Read again, it writes the same record; from then on the text stays as it is.
    const Json again = LcOpenErhFullTemplate::fromJson(written).toJson();
    EXPECT_EQ(again["template"], written["template"]);
    EXPECT_EQ(again["values"], written["values"]);
    EXPECT_EQ(again["inputs"], written["inputs"]);
    // The comparison starts from the second text, because the tree part may still differ between
    // the first and the second writing.
    EXPECT_EQ(LcOpenErhFullTemplate::fromJson(again).toJson(), again);

    const auto bare = LcOpenErhFullTemplate::fromJson(Json::object());
    // An absent record or tree is written as null, while absent values and inputs are written as
    // empty objects.
    EXPECT_EQ(bare.toJson(), parsed(R"({"template":null,"values":{},"templateElement":null,"inputs":{}})"));
    // In order: a template without "voided", values that are a list, an input entry that is not an
    // object, a bad node in the tree, and a record that is a list. The third differs from
    // TemplateGrouped, which skips an entry that is not an object.
    for (const char* bad : {R"({"template":{"id":"t1"}})", R"({"values":[]})", R"({"inputs":{"a":1}})",
                            R"({"templateElement":{"childs":[{"max":"x"}]}})", "[]"})
        EXPECT_THROW(LcOpenErhFullTemplate::fromJson(parsed(bad)), RecordReadError) << bad;
}

// The writers of the six catalogue records: the ten base keys first (dates as ISO text or null,
// no joined users), every further key as held, and what a record made here writes.
TEST(TemplateRecordWriters, BaseKeysComeFirstWithDatesAsTextOrNull) {
    const std::vector<std::string> base{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId",
                                        "uuid", "dateVoided", "invalidatorUserId", "voidReason", "voided"};
    // One text serves all six records: it has the id and "voided" that the strict ones need, and
    // the joined "creatorUser" must be dropped by the writers.
    const char* dated = R"({"id":"x1","dateCreated":"2025-03-04T05:06:07.000","creatorUserId":"u1",
        "dateChanged":"2025-03-05T00:00:00.000","modifierUserId":"u2","uuid":"q","dateVoided":null,
        "invalidatorUserId":null,"voidReason":null,"voided":false,"creatorUser":{"id":"u1"}})";
    struct Case {
        const char* name;
        std::function<Json(const Json&)> roundTrip;
        // The number of keys after the base keys. A writer that gains or loses a key needs its
        // count changed here.
        std::size_t ownKeys;
    };
    const Case cases[] = {
        {"Template", [](const Json& j) { return Template::fromJson(j).toJson(); }, 16},
        {"EncounterTemplate", [](const Json& j) { return EncounterTemplate::fromJson(j).toJson(); }, 14},
        {"OpenEhrForm", [](const Json& j) { return OpenEhrForm::fromJson(j).toJson(); }, 3},
        {"SpecialtyTemplateItem", [](const Json& j) { return SpecialtyTemplateItem::fromJson(j).toJson(); }, 9},
        {"TemplateElementInput", [](const Json& j) { return TemplateElementInput::fromJson(j).toJson(); }, 12},
        {"TemplateLibrary", [](const Json& j) { return TemplateLibrary::fromJson(j).toJson(); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json written = c.roundTrip(parsed(dated));
        const auto keys = test::keysOf(written);
        // Asserted first, because the next check takes the first ten keys by iterator and would
        // run past the end of a shorter list.
        ASSERT_EQ(keys.size(), base.size() + c.ownKeys);
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 10), base);
        EXPECT_FALSE(written.contains("creatorUser"));
        ASSERT_TRUE(written["dateCreated"].is_string());
        // The prefix alone is compared, which leaves open how the writer ends the text after the
        // seconds.
        EXPECT_TRUE(written["dateCreated"].get<std::string>().starts_with("2025-03-04T05:06:07"));
        EXPECT_TRUE(written["dateVoided"].is_null());
        EXPECT_EQ(written["voided"], false);
    }
    // "childs" is always null, whatever the record holds.
    const Json item = SpecialtyTemplateItem::fromJson(parsed(R"({"id":"s1","childs":[{"id":"c"}]})")).toJson();
    EXPECT_TRUE(item["childs"].is_null());
    // The key is still written, and in last place, although its value is dropped.
    EXPECT_EQ(test::keysOf(item).back(), "childs");
    // A record without dates writes null for the three date keys.
    const Json bare = TemplateLibrary::fromJson(parsed(R"({"id":"l1","voided":true})")).toJson();
    for (const char* key : {"dateCreated", "dateChanged", "dateVoided"}) EXPECT_TRUE(bare[key].is_null()) << key;
}

TEST(TemplateRecordWriters, ATemplateMadeFromAnIdWritesNullListsAndReadsBack) {
    // A template made from an id has never had any lists, and they are written as null, not as
    // empty lists.
    const Json written = Template(std::string("01JTEMPLATE")).toJson();
    EXPECT_EQ(written["id"], "01JTEMPLATE");
    EXPECT_EQ(written["voided"], false);
    for (const char* key : {"languages", "localizedNames", "localizedDescriptions", "nodeId", "dateCreated"})
        EXPECT_TRUE(written[key].is_null()) << key;
    const Template again = Template::fromJson(written);
    EXPECT_EQ(again.id, "01JTEMPLATE");
    EXPECT_FALSE(again.voided);
    // Reading the nulls back treats the lists differently: the languages stay absent, while the
    // localized names become an empty list. Code that handles both has to test the first before
    // using it.
    EXPECT_FALSE(again.languages);
    ASSERT_TRUE(again.localizedNames);
    EXPECT_TRUE(again.localizedNames->empty());

    // A template from the server keeps its node id and localized names through the suggestion text.
    const Json server = parsed(R"({"id":"t7","voided":false,"name":"Vitals","nodeId":"openEHR-EHR-COMPOSITION.vitals.v1",
        "localizedNames":[{"id":"mn","value":"Амин үзүүлэлт"},{"id":"en","value":"Vitals"}],"languages":["mn"]})");
    // The record goes through an actual text and the parser here, not just from one JSON value to
    // another.
    const Template read = Template::fromJson(parseJsonOrThrow(Template::fromJson(server).toJson().dump()));
    EXPECT_EQ(read.id, "t7");
    EXPECT_EQ(read.nodeId, "openEHR-EHR-COMPOSITION.vitals.v1");
    ASSERT_TRUE(read.localizedNames);
    ASSERT_EQ(read.localizedNames->size(), 2u);
    EXPECT_EQ((*read.localizedNames)[0].value, "Амин үзүүлэлт");
    EXPECT_EQ(read.languages, (std::vector<std::string>{"mn"}));
    // Once a template has been read, writing and reading it again changes nothing more.
    EXPECT_EQ(Template::fromJson(read.toJson()).toJson(), read.toJson());
}

// An AQL answer: cells read from objects, texts, numbers and flags; rows of another shape left
// out; written under "value", "type" and "code".
TEST(OpenEhrAqlAnswer, CellsRowsAndTheWriter) {
    // Two entries have the wrong shape on purpose of the checks below: the column "odd", a text,
    // and the object between the rows. The last row mixes a number, a flag, a null and an object
    // whose value is itself an object.
    const Json reply = parsed(R"({"meta":{"resultsize":120,"fetch":50},"q":"SELECT x",
        "columns":[{"name":"#0","path":"a_a/x"},{"name":"#1","path":"e/ehr_id/value"},"odd"],
        "rows":[[{"_type":"DV_CODED_TEXT","value":"Mild","defining_code":{"code_string":"at1"}},"e-1"],
                {"not":"a row"},
                [72, true, null, {"value":{"deep":1}}]]})");
    const auto answer = OpenEhrAqlResponse::fromJson(reply);
    EXPECT_EQ(answer.resultSize(), 120);
    EXPECT_EQ(answer.fetch(), 50);
    EXPECT_EQ(answer.q, "SELECT x");
    // The text "odd" is left out, so two of the three columns remain. A position in this list can
    // therefore differ from the position in the reply.
    EXPECT_EQ(answer.columns.size(), 2u);
    ASSERT_EQ(answer.rows.size(), 2u);
    const auto& first = answer.rows[0].items;
    ASSERT_EQ(first.size(), 2u);
    // A cell that is an object gives its "value", takes the type from "_type" and the code from
    // the code_string inside "defining_code".
    EXPECT_EQ(first[0].value, "Mild");
    EXPECT_EQ(first[0].type, "DV_CODED_TEXT");
    EXPECT_EQ(first[0].code, "at1");
    EXPECT_EQ(first[1].value, "e-1");
    // A bare text names no type, so the reader gives it DV_TEXT.
    EXPECT_EQ(first[1].type, "DV_TEXT");
    const auto& second = answer.rows[1].items;
    // Numbers and flags are kept as their texts, so users of a cell deal with a single kind of
    // value.
    EXPECT_EQ(second[0].value, "72");
    EXPECT_EQ(second[1].value, "true");
    // A null cell stays in the row with neither value nor type. If it were dropped, the cells
    // after it would move under the wrong column.
    EXPECT_FALSE(second[2].value);
    EXPECT_FALSE(second[2].type);
    // An object under "value" has no plain text to show and gives no value, but does not fail the
    // answer.
    EXPECT_FALSE(second[3].value);
    // itemAt answers a position past the end with nullptr, so callers can ask by column number
    // without checking the length of the row first.
    EXPECT_EQ(answer.rows[1].itemAt(9), nullptr);

    const Json written = answer.toJson();
    EXPECT_EQ(test::keysOf(written), (std::vector<std::string>{"meta", "q", "columns", "rows"}));
    // A row was read as a plain list and is written as an object with "items", so the written form
    // does not have the shape of the reply. A missing code is written as null.
    EXPECT_EQ(written["rows"][0],
              parsed(R"({"items":[{"value":"Mild","type":"DV_CODED_TEXT","code":"at1"},{"value":"e-1","type":"DV_TEXT","code":null}]})"));
    EXPECT_EQ(test::keysOf(written["rows"][0]["items"][0]), (std::vector<std::string>{"value", "type", "code"}));

    // No meta: nothing reported; a negative or text count is 0.
    EXPECT_EQ(OpenEhrAqlResponse::fromJson(parsed("{}")).fetch(), 0);
    EXPECT_TRUE(OpenEhrAqlResponse::fromJson(parsed("{}")).rows.empty());
    // The counts are read on their own: the same bad meta is asked for both, and neither spoils
    // the other or fails the read.
    EXPECT_EQ(OpenEhrAqlResponse::fromJson(parsed(R"({"meta":{"resultsize":-3,"fetch":"50"}})")).resultSize(), 0);
    EXPECT_EQ(OpenEhrAqlResponse::fromJson(parsed(R"({"meta":{"resultsize":-3,"fetch":"50"}})")).fetch(), 0);
    // A missing part is accepted, but a part of the wrong kind fails. This is stricter than inside
    // the lists, where a single misshapen row or column is just left out.
    for (const char* bad : {"[]", R"({"rows":{}})", R"({"q":1})", R"({"meta":[]})", R"({"columns":"x"})"})
        EXPECT_THROW(OpenEhrAqlResponse::fromJson(parsed(bad)), RecordReadError) << bad;
}

// The kind is compared with its case, so "dv_text" is not fillable although "DV_TEXT" is.
TEST(OpenEhrAqlAnswer, FillableKindsAreTheDataValues) {
    TemplateElementChild node;
    for (const char* type : {"DV_TEXT", "DV_QUANTITY", "DV_CODED_TEXT", "DV_DATE_TIME", "DV_BOOLEAN", "DV_STATE"}) {
        node.type = type;
        EXPECT_TRUE(node.isFillable()) << type;
    }
    for (const char* type : {"CLUSTER", "OBSERVATION", "ELEMENT", "dv_text"}) {
        node.type = type;
        EXPECT_FALSE(node.isFillable()) << type;
    }
    // The type is optional. A node without one counts as not fillable and must not be dereferenced
    // blindly.
    node.type.reset();
    EXPECT_FALSE(node.isFillable());
}

} // namespace his::template_records_test
