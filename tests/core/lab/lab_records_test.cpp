#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/lab/lab_records.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

const char* kLabBaseVoid =
    R"("id":"lr-1","dateCreated":"2024-03-05T08:10:00.000","creatorUserId":"u-1",)"
    R"("dateChanged":"2024-03-06T09:00:00.000","modifierUserId":"u-2","uuid":"7f1c",)"
    R"("dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,)"
    R"("creatorUser":null,"modifierUser":null,)";

TEST(LabRecords, FixturesReadAndWriteBackKeyForKey) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const std::string voidRecords[] = {
        std::string("{") + kLabBaseVoid + R"("analyzeId":"an-4","value":"Positive"})",
        std::string("{") + kLabBaseVoid + R"("type":"cls-1","code":"ECOL","name":"Escherichia coli","seq":3})",
        std::string("{") + kLabBaseVoid +
            R"("classId":"cls-1","code":"AMX","name":"Amoxicillin","seq":1,"low":"13","high":"17",)"
            R"("volume":"20","remarks":null})",
    };
    EXPECT_EQ(LabResult::fromJson(Json::parse(voidRecords[0])).toJson().dump(), voidRecords[0]);
    EXPECT_EQ(LabBacteriaList::fromJson(Json::parse(voidRecords[1])).toJson().dump(), voidRecords[1]);
    EXPECT_EQ(LabAntibiotics::fromJson(Json::parse(voidRecords[2])).toJson().dump(), voidRecords[2]);

    const char* bac = R"({"id":"bac-row-1","resultAmount":"","resultSIR":"S"})";
    EXPECT_EQ(LabBacResults::fromJson(Json::parse(bac)).toJson().dump(), bac);
}

TEST(LabResultSimple, MatrixRowKeepsUtcAndWritesOnlyTheBaseId) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const char* row =
        R"({"id":"an-12","code":"HGB","typeId":"t-1","type":"Hematology","nameMn":"Гемоглобин",)"
        R"("nameEn":"Hemoglobin","reference":"120-160","result":"135","flag":"N","unit":"g/L","istest":true,)"
        R"("hasparameter":false,"parent":null,"paid":"1","danger":null,"specimen":"Blood","deviceName":"XN-550",)"
        R"("collectedTechnician":"Bolormaa","colledtedDate":"2024-03-05T08:10:00.000Z",)"
        R"("performedTechnician":"Tuya","performedDate":"2024-03-05T10:00:00.000",)"
        R"("confirmedDoctor":"Dr. Bat","confirmedDate":"2024-03-05T12:30:00.000+08:00","rtype":"N",)"
        R"("low":120,"high":160.5,"barcode":"2403050012","specimenId":"sp-1"})";
    const auto r = LabResultSimple::fromJson(Json::parse(row));
    const Json j = r.toJson();
    EXPECT_EQ(j["colledtedDate"], "2024-03-05T08:10:00.000Z");
    EXPECT_EQ(j["confirmedDate"], "2024-03-05T04:30:00.000Z");  // zoned text stays universal time
    Json expected = Json::parse(row);
    expected["confirmedDate"] = "2024-03-05T04:30:00.000Z";
    EXPECT_EQ(j.dump(), expected.dump());

    const auto lenient = LabResultSimple::fromJson(
        Json::parse(R"({"colledtedDate":"yesterday","collectedDate":"2024-03-05T08:10:00Z","dateCreated":"x"})"));
    EXPECT_FALSE(lenient.colledtedDate);
    EXPECT_FALSE(lenient.dateCreated);
    EXPECT_FALSE(lenient.toJson().contains("collectedDate"));
    EXPECT_FALSE(lenient.toJson().contains("dateCreated"));
}

TEST(LabRecords, WrongKindsFailTheRead) {
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { LabResultSimple::fromJson(Json::parse(R"({"result":135})")); }, "number under text"},
        {[] { LabResultSimple::fromJson(Json::parse(R"({"low":"120"})")); }, "text under number"},
        {[] { LabBacteriaList::fromJson(Json::parse(R"({"seq":1.0})")); }, "decimal under integer"},
        {[] { LabAntibiotics::fromJson(Json::parse(R"({"low":13})")); }, "number under text"},
    };
    for (const auto& [read, name] : cases) EXPECT_THROW(read(), RecordReadError) << name;
}

} // namespace
