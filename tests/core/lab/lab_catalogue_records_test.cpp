// The laboratory catalogue records and the analyses with their ranges: key orders, dates in the
// zone of their text, the display name by language, the derived keys and the wrong kinds.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/lab/lab_records.h"
#include "support/language_pref.h"
#include "support/record_keys.h"
#include "support/record_round_trip.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::roundTrip;
using his::test::ScopedLanguage;
using his::test::ScopedTimeZone;

namespace {

// Reads laboratory records from JSON text, writes them back and compares the result with the
// expected keys, order and values. The first tests cover the plain catalogue records, the later
// ones the analysis, which builds on the service record, and its reference ranges. Zone and
// language are process-wide state that reading dates and showing names depend on, so the tests
// that need them pin them with scoped helpers. The last test turns to input of the wrong kind and
// checks which record and key the error names.
TEST(LabCatalogueRecords, FixturesReadAndWriteBackKeyForKey) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // Each case gives a label, the record's round trip, the input and the expected output. Unknown
    // keys such as uuid are dropped, missing ones are written as null, and the order is the
    // record's own whatever the input's. A date with an offset comes back in UTC: 08:00+08:00
    // becomes 00:00Z, while a date without a zone stays as it was.
    test::expectRoundTrips({
        {"tube", roundTrip<LabTestTube>,
         R"({"id":"t1","dateCreated":"2024-03-05T01:00:00.000Z","creatorUserId":"u1","dateChanged":"2024-03-06T09:00:00.000",
             "modifierUserId":"u2","uuid":"7f1c","name":"Улаан"})",
         R"({"id":"t1","dateCreated":"2024-03-05T01:00:00.000Z","creatorUserId":"u1","dateChanged":"2024-03-06T09:00:00.000",
             "modifierUserId":"u2","name":"Улаан"})"},
        {"type", roundTrip<LabTestType>, R"({"nameEn":"Biochemistry","nameMn":"Биохими","id":"ty1"})",
         R"({"id":"ty1","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,
             "nameMn":"Биохими","nameEn":"Biochemistry"})"},
        {"analyser", roundTrip<LabTestEquipment>,
         R"({"id":"e1","dateCreated":"2024-03-05T08:00:00.000+08:00","name":"Cobas c311","makerId":"m1",
             "make":{"id":"m1","name":"Roche"}})",
         R"({"id":"e1","dateCreated":"2024-03-05T00:00:00.000Z","creatorUserId":null,"dateChanged":null,
             "modifierUserId":null,"name":"Cobas c311","makerId":"m1","make":{"id":"m1","name":"Roche"}})"},
        {"analyser without maker", roundTrip<LabTestEquipment>, R"({"id":"e2","makerId":"m1"})",
         R"({"id":"e2","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,
             "name":null,"makerId":"m1","make":null})"},
        {"maker", roundTrip<LabTestMaker>, R"({"id":"m1","name":"Roche","equipments":[{"id":"e1","name":"Cobas"}]})",
         R"({"id":"m1","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,"name":"Roche",
             "equipments":[{"id":"e1","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,
                            "name":"Cobas","makerId":null,"make":null}]})"},
        {"maker without equipment", roundTrip<LabTestMaker>, R"({"id":"m2","name":"Sysmex"})",
         R"({"id":"m2","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,
             "name":"Sysmex","equipments":null})"},
    });
    // A missing list and an empty one stay apart: no key gives an empty optional, which is written
    // as null, and [] gives a list with no entries.
    EXPECT_FALSE(LabTestMaker::fromJson(Json::parse(R"({"id":"m2"})")).equipments);
    EXPECT_TRUE(LabTestMaker::fromJson(Json::parse(R"({"equipments":[]})")).equipments->empty());
}

TEST(LabCatalogueRecords, DatesKeepTheZoneOfTheirTextAndAnUnreadableOneIsNone) {
    // A zone eight hours from UTC makes a wrong conversion visible: 01:00Z must still have hour 1,
    // where a reading turned to local time would have 9.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto zoned = LabTestTube::fromJson(Json::parse(R"({"dateCreated":"2024-03-05T01:00:00Z"})"));
    ASSERT_TRUE(zoned.dateCreated);
    EXPECT_TRUE(zoned.dateCreated->isUtc());
    EXPECT_EQ(zoned.dateCreated->hour(), 1);
    const auto local = LabTestTube::fromJson(Json::parse(R"({"dateCreated":"2024-03-05T01:00:00"})"));
    // Text without a zone is read as local time and written back without a "Z", gaining only the
    // milliseconds.
    EXPECT_FALSE(local.dateCreated->isUtc());
    EXPECT_EQ(local.toJson()["dateCreated"], "2024-03-05T01:00:00.000");

    // An empty or malformed date text leaves the date unset and does not stop the rest of the
    // record from being read. A date of another JSON kind is an error instead, as the last test
    // shows.
    const auto unreadable = LabTestType::fromJson(
        Json::parse(R"({"id":"ty1","dateCreated":"","dateChanged":"not a date","nameMn":"Биохими"})"));
    EXPECT_FALSE(unreadable.dateCreated);
    EXPECT_FALSE(unreadable.dateChanged);
    EXPECT_EQ(unreadable.id, "ty1");
    EXPECT_EQ(unreadable.nameMn, "Биохими");
}

TEST(LabTestType, ShowsTheNameOfTheLanguageHeldAtEachCallWithoutFallback) {
    // Both records are read before a language is set, so the same objects must give different
    // names in the two blocks; a name picked while reading would fail here.
    const auto onlyMongolian = LabTestType::fromJson(Json::parse(R"({"nameMn":"Биохими"})"));
    const auto both = LabTestType::fromJson(Json::parse(R"({"nameMn":"Шээс","nameEn":"Urine"})"));
    {
        ScopedLanguage en("en");
        // A name missing in the current language gives empty text, even though the record holds
        // the other one.
        EXPECT_EQ(onlyMongolian.toString(), "");
        EXPECT_EQ(both.toString(), "Urine");
    }
    {
        ScopedLanguage mn("mn");
        EXPECT_EQ(onlyMongolian.toString(), "Биохими");
        EXPECT_EQ(both.toString(), "Шээс");
        EXPECT_EQ(LabTestType::fromJson(Json::parse(R"({"nameEn":"Urine"})")).toString(), "");
    }
}

// An analysis as the analysis search answers it: the service's keys and the analysis's own.
const char* kAnalysis = R"({"id":"an-1","dateCreated":"2024-03-05T08:00:00.000","voided":false,"name":"Glucose",
    "code":"GLU","parentId":null,"examCode":"E-12","duration":30,"displayNum":3,"nameMn":"Глюкоз","nameEn":"Glucose",
    "typeId":"ty-1","equipmentId":"e-1","tubeId":"tu-1","sampleId":"sa-1","unitId":"un-1","hasChild":false,
    "isService":true,"referenceText":null,"referenceType":"DETAIL","loincCode":"L-7","method":"R","usage":"12.5",
    "mainType":"GENERAL","active":true,"type":{"id":"ty-1","nameMn":"Биохими","nameEn":"Biochemistry"},
    "tube":{"id":"tu-1","name":"Шар"},"sample":{"id":"sa-1","nameMn":"Ийлдэс","nameEn":"Serum"},
    "equipment":{"id":"e-1","name":"Cobas c311","makerId":"m-1","make":{"id":"m-1","name":"Roche"}},
    "unit":{"id":"un-1","name":"ммоль/л"},
    "refs":[{"id":"r-1","analyzeId":"an-1","gender":"ALL","ageType":"Y","low":3.9,"high":6.1,"ageLow":18.0,
             "ageHigh":120.0}],
    "loincCode2":"2345-7"})";

// The order is part of the check: these keys must follow the service's keys exactly as listed.
// methodFull and mainTypeFull do not occur in the input; they are worked out while writing, so
// they belong here and not in the fixture.
const std::vector<std::string> kAnalysisOwnKeys = {
    "displayNum", "nameMn",     "nameEn",       "typeId",    "equipmentId", "tubeId",        "sampleId",
    "unitId",     "hasChild",   "isService",    "referenceText", "referenceType", "loincCode", "method",
    "usage",      "mainType",   "active",       "type",      "tube",        "sample",        "equipment",
    "unit",       "methodFull", "mainTypeFull", "refs",      "loincCode2"};

TEST(LabAnalyze, AnAnalysisWritesTheServiceKeysThenItsOwnWithTheDerivedNames) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The table is keyed by what the record looks up: the method "R" as it is, and the main type
    // "GENERAL" as "General".
    ScopedLanguage en("en", {{"en", {{"General", "General tests"}, {"R", "Quantitative"}}}});
    const Json json = Json::parse(kAnalysis);
    const LabAnalyze analysis = LabAnalyze::fromJson(json);
    EXPECT_EQ(analysis.examCode, "E-12");
    EXPECT_EQ(analysis.duration, 30);
    EXPECT_EQ(analysis.displayNum, 3);
    // The fixture sends usage as the text "12.5"; it is held as a number and also written as one.
    EXPECT_EQ(analysis.usage, 12.5);
    EXPECT_EQ(analysis.type->nameMn, "Биохими");  // as sent
    EXPECT_EQ(analysis.equipment->make->name, "Roche");
    ASSERT_EQ(analysis.refs.size(), 1u);
    EXPECT_EQ(analysis.refs[0].high, 6.1);

    const Json written = analysis.toJson();
    // The leading keys are taken from the service record itself, so this expectation follows along
    // when a key is added there.
    std::vector<std::string> keys = keysOf(Service::fromJson(json).toJson());
    keys.insert(keys.end(), kAnalysisOwnKeys.begin(), kAnalysisOwnKeys.end());
    EXPECT_EQ(keysOf(written), keys);
    const Json service = Service::fromJson(json).toJson();
    // Names alone would not show a changed value, so each service key is also compared with what
    // the service record writes by itself.
    for (const auto& [key, value] : service.items()) EXPECT_EQ(written[key], value) << key;
    EXPECT_EQ(written["methodFull"], "Quantitative");
    EXPECT_EQ(written["mainTypeFull"], "General tests");
    EXPECT_EQ(written["usage"], 12.5);
    // The range gains null keys such as panicLowCriteria when it is written, so it is compared
    // with its own written form and not with the input.
    EXPECT_EQ(written["refs"][0], LabAnalyzeReference::fromJson(json["refs"][0]).toJson());
    // The type, tube, sample and unit must come back just as they were sent, without added null
    // keys. Only the equipment goes through its full record, which fills in missing keys with
    // null, so its expected value is built the same way.
    for (const char* key : {"displayNum", "typeId", "referenceText", "referenceType", "type", "tube", "sample",
                            "equipment", "unit", "loincCode2"})
        EXPECT_EQ(written[key], key == std::string("equipment") ? LabTestEquipment::fromJson(json[key]).toJson() : json[key])
            << key;
}

TEST(LabAnalyze, UsageIsReadThroughItsTextForm) {
    // Numbers and texts with a number in them are accepted, with blanks around them ignored: " 3 "
    // gives 3.0. Everything else listed here, from "abc" to true and [1], gives no value and no
    // error, unlike displayNum, which refuses text.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {R"({"usage":"12.5"})", 12.5}, {R"({"usage":12.5})", 12.5}, {R"({"usage":" 3 "})", 3.0},
        {R"({"usage":7})", 7.0},       {R"({"usage":null})", std::nullopt}, {"{}", std::nullopt},
        {R"({"usage":"abc"})", std::nullopt}, {R"({"usage":""})", std::nullopt}, {R"({"usage":true})", std::nullopt},
        {R"({"usage":[1]})", std::nullopt},
    };
    for (const auto& [json, usage] : cases) {
        const LabAnalyze analysis = LabAnalyze::fromJson(Json::parse(json));
        EXPECT_EQ(analysis.usage, usage) << json;
        // Whatever form came in, a number or null goes out, so the text "12.5" is not restored.
        EXPECT_EQ(analysis.toJson()["usage"], usage ? Json(*usage) : Json()) << json;
    }
}

TEST(LabAnalyze, DerivedNamesListsAndAbsentRecords) {
    // R and Divaveduv are left out of the table on purpose, so that the rows below also cover a
    // lookup that finds nothing.
    ScopedLanguage en("en", {{"en", {{"General", "General tests"}, {"Patology", "Pathology"}, {"S", "Qualitative"}}}});
    struct Case {
        const char* json;
        // Held as Json so that nullptr can stand for an expected null next to the text values.
        Json methodFull, mainTypeFull;
    };
    // The main type is recased word by word before the lookup: PATOLOGY becomes the key
    // "Patology", which translates to "Pathology". "OTHER  KIND" becomes "Other  Kind" with both
    // blanks kept. The method is looked up unchanged, and a missing value gives null, not empty
    // text.
    const Case cases[] = {
        {R"({"method":"S","mainType":"PATOLOGY"})", "Qualitative", "Pathology"},
        {R"({"mainType":"GENERAL"})", nullptr, "General tests"},
        {R"({"method":"R","mainType":"DIVAVEDUV"})", "R", "Divaveduv"},  // untranslated keys are shown as keys
        {R"({"method":"X","mainType":"OTHER  KIND"})", "X", "Other  Kind"},  // no keys: shown as they are
        {"{}", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const Json written = LabAnalyze::fromJson(Json::parse(c.json)).toJson();
        EXPECT_EQ(written["methodFull"], c.methodFull) << c.json;
        EXPECT_EQ(written["mainTypeFull"], c.mainTypeFull) << c.json;
        // Missing ranges are written as an empty list, unlike a maker's missing equipment, which
        // is written as null.
        EXPECT_EQ(written["refs"], Json::array()) << c.json;
    }
    // The id and the nested record are independent, so a null type does not clear typeId.
    const Json typeless = LabAnalyze::fromJson(Json::parse(R"({"typeId":"ty-1","type":null})")).toJson();
    EXPECT_TRUE(typeless["type"].is_null());
    EXPECT_EQ(typeless["typeId"], "ty-1");
    // at() demands that the key exists, so this tells a key written as null from one that was left
    // out.
    for (const char* key : {"tube", "sample", "equipment", "unit"}) EXPECT_TRUE(typeless.at(key).is_null()) << key;
}

TEST(LabAnalyzeReference, ARangeReadsAndWritesOnlyItsIdOfTheBase) {
    // Only the id is taken from the common record keys: the dates and users are dropped, and a
    // "voided" that is text and not a boolean raises no error because it is never read. Limits
    // that were not sent are written as null.
    test::expectRoundTrips({
        {"range with audit keys", roundTrip<LabAnalyzeReference>,
         R"({"id":"r-1","dateCreated":"2024-03-05T08:00:00.000","creatorUserId":"u-1","uuid":"x","voided":"no",
             "creatorUser":{"fullName":"Bold"},"analyzeId":"an-1","gender":"MALE","ageType":"Y","low":3.9,"high":6.1,
             "ageLow":18.5,"ageHigh":65.5})",
         R"({"id":"r-1","analyzeId":"an-1","gender":"MALE","ageType":"Y","low":3.9,"high":6.1,"ageLow":18.5,
             "ageHigh":65.5,"panicLowCriteria":null,"panicHighCriteria":null,"deltaLowCriteria":null,
             "deltaHighCriteria":null,"analyze":null})"},
        {"panic limits", roundTrip<LabAnalyzeReference>,
         R"({"id":"r-2","analyzeId":"an-1","panicLowCriteria":2.5,"panicHighCriteria":25.5})",
         R"({"id":"r-2","analyzeId":"an-1","gender":null,"ageType":null,"low":null,"high":null,"ageLow":null,
             "ageHigh":null,"panicLowCriteria":2.5,"panicHighCriteria":25.5,"deltaLowCriteria":null,
             "deltaHighCriteria":null,"analyze":null})"},
    });
    const auto nested = LabAnalyzeReference::fromJson(Json::parse(R"({"id":"r-3","analyze":{"id":"an-1","nameMn":"Глюкоз"}})"));
    ASSERT_TRUE(nested.analyze);
    // A range can hold its analysis and an analysis holds its ranges. The nested analysis is
    // reached through two steps, the optional and then what it holds, so its presence is asserted
    // first.
    EXPECT_EQ((*nested.analyze)->nameMn, "Глюкоз");
    EXPECT_EQ(nested.toJson()["analyze"], (*nested.analyze)->toJson());
}

TEST(LabCatalogueAndAnalyses, AValueOfAnotherKindOrAMissingRangeIdNamesRecordAndKey) {
    // After the input come the record, the key, the kind that was wanted and the kind that was
    // found. A missing required id is reported as "value" wanted and "nothing" found. For nested
    // input the innermost record is named: a bad entry in an analysis's refs reports
    // LabAnalyzeReference and id, not LabAnalyze and refs.
    test::expectReadErrors({
        {"tube name", roundTrip<LabTestTube>, R"({"name":5})", "LabTestTube", "name", "text", "integer"},
        {"type name", roundTrip<LabTestType>, R"({"nameEn":["x"]})", "LabTestType", "nameEn", "text", "list"},
        {"date kind", roundTrip<LabTestType>, R"({"dateCreated":20240305})", "LabTestType", "dateCreated",
         "date-time text", "integer"},
        {"maker of analyser", roundTrip<LabTestEquipment>, R"({"make":"Roche"})", "LabTestEquipment", "make", "object",
         "text"},
        {"maker's equipment", roundTrip<LabTestMaker>, R"({"equipments":{}})", "LabTestMaker", "equipments", "list",
         "object"},
        {"display number", roundTrip<LabAnalyze>, R"({"displayNum":"3"})", "LabAnalyze", "displayNum", "integer", "text"},
        {"has child", roundTrip<LabAnalyze>, R"({"hasChild":"true"})", "LabAnalyze", "hasChild", "boolean", "text"},
        {"analysis type", roundTrip<LabAnalyze>, R"({"type":"ty-1"})", "LabAnalyze", "type", "object", "text"},
        {"ranges", roundTrip<LabAnalyze>, R"({"refs":{}})", "LabAnalyze", "refs", "list", "object"},
        {"range id", roundTrip<LabAnalyzeReference>, R"({"analyzeId":"an-1"})", "LabAnalyzeReference", "id", "value",
         "nothing"},
        {"range id kind", roundTrip<LabAnalyzeReference>, R"({"id":1})", "LabAnalyzeReference", "id", "text", "integer"},
        {"range bound", roundTrip<LabAnalyzeReference>, R"({"id":"r-1","low":"3.9"})", "LabAnalyzeReference", "low",
         "number", "text"},
        {"range of a list", roundTrip<LabAnalyze>, R"({"refs":[{"low":1.0}]})", "LabAnalyzeReference", "id", "value",
         "nothing"},
    });
}

} // namespace
