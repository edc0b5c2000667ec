/*
 * Checks the JSON that the laboratory request bodies write, without a server. Most expectations
 * compare dump() text, so key order, explicit nulls and number format count as much as the values.
 * CreateBodyLabAnalyze is also read from the edit dialog's map, where nested objects, texts and
 * numbers are brought to one form before writing; the other bodies are filled field by field and
 * only written.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/lab/lab_bodies.h"
#include "core/base/map_extensions.h"

using namespace his;

namespace {

// Nested objects win over the flat ids: t1 replaces t-old, and eq-2, sm-2 and u-2 replace theirs
// in the same way. The tube is null, so its flat id tb-1 stays.
TEST(CreateBodyLabAnalyze, ReadsTheEditDialogMap) {
    const char* analysis =
        R"({"id":"an-1","displayNum":"12","nameMn":"Гемоглобин","nameEn":"Hemoglobin","typeId":"t-old",)"
        R"("serviceId":"s9","equipmentId":"eq-old","tubeId":"tb-1","sampleId":"sm-1","unitId":"u-1",)"
        R"("hasChild":false,"parentId":null,"isService":true,"referenceText":"120-160","referenceType":"TEXT",)"
        R"("loincCode":"718-7","method":"R","usage":1,"mainType":"GENERAL","active":true,)"
        R"("type":{"id":"t1","nameMn":"Цус"},"tube":null,"sample":{"id":"sm-2"},)"
        R"("equipment":{"id":"eq-2","name":"XN-550"},"unit":{"id":"u-2"},"loincCode2":"LP-1"})";
    // The text "12" becomes the number 12, and usage 1 becomes 1.0 because it is held as a double.
    // The keys id and serviceId are not written, and examCode, absent from the map, goes out as
    // null.
    EXPECT_EQ(CreateBodyLabAnalyze::fromJson(Json::parse(analysis)).toJson().dump(),
              R"({"displayNum":12,"nameMn":"Гемоглобин","nameEn":"Hemoglobin","typeId":"t1","equipmentId":"eq-2",)"
              R"("tubeId":"tb-1","sampleId":"sm-2","unitId":"u-2","hasChild":false,"parentId":null,"isService":true,)"
              R"("referenceText":"120-160","referenceType":"TEXT","loincCode":"718-7","method":"R","usage":1.0,)"
              R"("active":true,"mainType":"GENERAL","examCode":null,"loincCode2":"LP-1"})");
}

// A nested type decides the type id even when it has no id itself: with {"name":"x"} beside typeId
// t1 the result is empty, not t1. A displayNum that is not a whole number, such as "1a" or 12.5,
// also ends up empty instead of being cut to 12 or raising an error.
TEST(CreateBodyLabAnalyze, TypeIdAndDisplayNumCases) {
    struct Case {
        const char* map;
        std::optional<std::string> typeId;
        std::optional<std::int64_t> displayNum;
    };
    const Case cases[] = {
        {R"({"type":{"id":"t1"},"serviceId":"s9"})", "t1", std::nullopt},
        {R"({"serviceId":"s9"})", std::nullopt, std::nullopt},  // a service id is never a type id
        {R"({"typeId":"t1"})", "t1", std::nullopt},  // no nested type: the analysis's own key
        {R"({"typeId":"t1","serviceId":"s9"})", "t1", std::nullopt},
        {R"({"type":{"name":"x"},"typeId":"t1"})", std::nullopt, std::nullopt},
        {R"({"displayNum":12})", std::nullopt, 12},
        {R"({"displayNum":"12"})", std::nullopt, 12},
        {R"({"displayNum":"1a"})", std::nullopt, std::nullopt},
        {R"({"displayNum":null})", std::nullopt, std::nullopt},
        {R"({"displayNum":12.5})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto b = CreateBodyLabAnalyze::fromJson(Json::parse(c.map));
        EXPECT_EQ(b.typeId, c.typeId) << c.map;
        EXPECT_EQ(b.displayNum, c.displayNum) << c.map;
    }
    // A value of the wrong JSON type is an error, not an empty field. That covers a type given as
    // plain text, a numeric id, and a boolean usage or a numeric active.
    for (const char* bad : {R"({"type":"t1"})", R"({"unit":5})", R"({"tubeId":3})", R"({"usage":true})",
                            R"({"active":1})", R"({"type":{"id":7}})"})
        EXPECT_THROW(CreateBodyLabAnalyze::fromJson(Json::parse(bad)), RecordReadError) << bad;
}

// Texts are converted leniently: " 3 " is read as 3.0 despite its spaces, and only "true" and
// "false" give a flag. Other texts, such as "abc" or "yes", leave the field empty without
// throwing.
TEST(CreateBodyLabAnalyze, UsageAndActiveReadTheDialogsTexts) {
    struct Case {
        const char* map;
        std::optional<double> usage;
        std::optional<bool> active;
    };
    const Case cases[] = {
        {R"({"usage":2.5,"active":true})", 2.5, true},
        {R"({"usage":"2.5","active":"true"})", 2.5, true},
        {R"({"usage":" 3 ","active":"false"})", 3.0, false},
        {R"({"usage":"abc","active":"yes"})", std::nullopt, std::nullopt},
        {R"({"usage":"","active":""})", std::nullopt, std::nullopt},
        {R"({"usage":null,"active":null})", std::nullopt, std::nullopt},
        {R"({})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto b = CreateBodyLabAnalyze::fromJson(Json::parse(c.map));
        EXPECT_EQ(b.usage, c.usage) << c.map;
        EXPECT_EQ(b.active, c.active) << c.map;
    }
}

// The one-argument constructor fills only referenceText. toJson() still writes all 20 keys, 19 of
// them null, and it is clearEmptyKeys() that reduces the body to the single key.
TEST(CreateBodyLabAnalyze, ReferenceTextAloneReachesTheServerAlone) {
    const Json j = CreateBodyLabAnalyze("Negative").toJson();
    EXPECT_EQ(j.size(), 20u);
    int nulls = 0;
    for (const auto& v : j) nulls += v.is_null();
    EXPECT_EQ(nulls, 19);
    EXPECT_EQ(MapExtensions::clearEmptyKeys(j).dump(), R"({"referenceText":"Negative"})");
}

// Fills each body only in part, so the expected texts also fix what an untouched field writes:
// mostly null, but 0 for the antibiotic's seq and true for confirmed in the by-date body.
TEST(LabBodies, WriteTheirKeysInOrder) {
    CreateBodyLabAnalyzePanic panic;
    panic.analyzeId = "an-1";
    // The criteria are held as doubles, so 70 is written as 70.0.
    panic.panicLowCriteria = 70;
    panic.panicHighCriteria = 200.5;
    CreateBodyLabAntibiotics antibiotic;
    antibiotic.code = "AMX";
    // An empty text is a value of its own and is written as "", not turned into null.
    antibiotic.classId = "";
    antibiotic.name = "Amoxicillin";
    CreateBodyLabBacteriaClass cls;
    cls.code = "GN";
    cls.name = "Gram negative";
    cls.seq = 2;
    CreateBodyLabOrder order;
    order.visitId = "v-1";
    order.patientId = "pat-1";
    order.practitionerId = "pr-1";
    // The service is handed over as ready JSON and appears in the body with its keys in the same
    // order.
    order.services = {Json::parse(R"({"serviceId":"svc-1","priority":"U","note":"fasting"})")};
    UpdateLabBarcode barcode;
    // The key in the written body is spelled specimendId like the member, here and in
    // UpdateLabNote, so renaming the member must not alter the key.
    barcode.specimendId = "sp-1";
    barcode.barcode = "2403050012";
    UpdateLabNote note;
    note.specimendId = "sp-1";
    note.action = "$received";
    note.note = "haemolysed";
    CreateBodyResultByDate byDate(DateTime::local(2024, 1, 1), DateTime::local(2024, 3, 31, 23, 59, 59));
    byDate.patientId = "pat-1";
    // The range is widened to whole days: a start of 14:30 on 5 March is written as 00:00:00.000
    // that day, and an end of 09:00:00.500 on 7 March as 23:59:59.000, with the milliseconds
    // dropped.
    CreateBodyLabTypes types(DateTime::local(2024, 3, 5, 14, 30), DateTime::local(2024, 3, 7, 9, 0, 0, 500));
    types.typeIds = {"t-1"};
    types.allType = false;
    CreateBodyInputResult input;
    // The second result is left untouched to show that it is kept in the list, with both keys
    // null.
    input.results = {LabResults{}, LabResults{}};
    input.results[0].id = "r-1";
    input.results[0].result = "135";
    input.specimenId = "sp-1";
    CreateBodyConfirmResult confirm;
    confirm.analyzeIds = {"an-1"};
    confirm.specimenIds = {"sp-1"};
    confirm.statusId = "$retested";
    CreateBodyCollect collect;
    collect.type = "$collected";
    collect.specimenIds = {"sp-1", "sp-2"};
    CreateBodyOrderCollect orderCollect;
    orderCollect.wardId = "w-1";
    // This start is a text, not a DateTime, and is written exactly as given.
    orderCollect.startDate = "2024-03-05T00:00:00.000";

    const std::pair<Json, const char*> cases[] = {
        {panic.toJson(), R"({"analyzeId":"an-1","ageType":null,"gender":null,"deltaLowCriteria":null,)"
                         R"("deltaHighCriteria":null,"panicLowCriteria":70.0,"panicHighCriteria":200.5})"},
        {antibiotic.toJson(), R"({"classId":"","code":"AMX","name":"Amoxicillin","seq":0,"low":null,"high":null,)"
                              R"("volume":null,"remarks":null})"},
        {cls.toJson(), R"({"type":null,"code":"GN","name":"Gram negative","seq":2})"},
        {order.toJson(), R"({"visitId":"v-1","patientId":"pat-1","locationId":null,"organizationId":null,)"
                         R"("barcode":null,"barcodeDate":null,"specimenId":null,"specialityId":null,)"
                         R"("practitionerId":"pr-1","serviceId":null,)"
                         R"("services":[{"serviceId":"svc-1","priority":"U","note":"fasting"}],"parentVisitId":null})"},
        {barcode.toJson(), R"({"specimendId":"sp-1","barcode":"2403050012"})"},
        {note.toJson(), R"({"specimendId":"sp-1","action":"$received","note":"haemolysed"})"},
        {byDate.toJson(), R"({"start":"2024-01-01T00:00:00.000","end":"2024-03-31T23:59:59.000",)"
                          R"("patientId":"pat-1","status":null,"confirmed":true})"},
        {types.toJson(), R"({"startDate":"2024-03-05T00:00:00.000","endDate":"2024-03-07T23:59:59.000",)"
                         R"("typeIds":["t-1"],"allType":false})"},
        {input.toJson(), R"({"results":[{"id":"r-1","result":"135"},{"id":null,"result":null}],"specimenId":"sp-1"})"},
        {confirm.toJson(), R"({"analyzeIds":["an-1"],"specimenIds":["sp-1"],"statusId":"$retested"})"},
        {collect.toJson(), R"({"type":"$collected","specimenIds":["sp-1","sp-2"]})"},
        {orderCollect.toJson(), R"({"wardId":"w-1","startDate":"2024-03-05T00:00:00.000","endDate":null,)"
                                R"("sourceLocationId":null,"patientIds":null,"targetLocationId":null,)"
                                R"("orderCollectionLocation":null})"},
    };
    // Comparing the dumped texts makes a changed key order fail, which comparing the parsed
    // objects might let through.
    for (const auto& [written, expected] : cases) EXPECT_EQ(written.dump(), expected);
}

} // namespace
