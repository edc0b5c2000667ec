/*
 * Reads laboratory JSON into records and writes it back, strict about the kind of each value and
 * about the exact text written. Round trips compare dump() output, so key order, nulls and number
 * form count as well as values. Tests that read dates pin the time zone first, because text
 * without a zone is taken as local time. Unreadable dates become absent values, while a number,
 * text or map in the wrong place must throw RecordReadError, also when it sits deep inside a
 * specimen.
 */
#include <functional>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/lab/lab_records.h"
#include "core/lab/specimen.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

// A fragment, not valid JSON by itself: each record puts "{" before it and its own fields after
// the trailing comma. These keys come first in the written text too, so their order here is part
// of the test.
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
    // Nulls such as voidReason and remarks must be written back as null, since a left-out key
    // would change the text.
    EXPECT_EQ(LabResult::fromJson(Json::parse(voidRecords[0])).toJson().dump(), voidRecords[0]);
    EXPECT_EQ(LabBacteriaList::fromJson(Json::parse(voidRecords[1])).toJson().dump(), voidRecords[1]);
    EXPECT_EQ(LabAntibiotics::fromJson(Json::parse(voidRecords[2])).toJson().dump(), voidRecords[2]);

    // This record has none of the shared keys. The empty resultAmount must come back as "", not as
    // null.
    const char* bac = R"({"id":"bac-row-1","resultAmount":"","resultSIR":"S"})";
    EXPECT_EQ(LabBacResults::fromJson(Json::parse(bac)).toJson().dump(), bac);
}

TEST(LabResultSimple, MatrixRowKeepsUtcAndWritesOnlyTheBaseId) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The low of 120 and the high of 160.5 check that a whole number is not written back as 120.0.
    // The performedDate has no zone and is expected back unchanged.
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
    // 12:30 at +08:00 is 04:30 in universal time, so this is the one date whose text differs from
    // the input.
    EXPECT_EQ(j["confirmedDate"], "2024-03-05T04:30:00.000Z");  // zoned text stays universal time
    // Starts from the input and replaces one value in place, so any other difference in the
    // written row fails the comparison.
    Json expected = Json::parse(row);
    expected["confirmedDate"] = "2024-03-05T04:30:00.000Z";
    EXPECT_EQ(j.dump(), expected.dump());

    // Text that is not a date leaves the field empty instead of failing the read. The keys
    // collectedDate and dateCreated are not written by this record, whatever the input held.
    const auto lenient = LabResultSimple::fromJson(
        Json::parse(R"({"colledtedDate":"yesterday","collectedDate":"2024-03-05T08:10:00Z","dateCreated":"x"})"));
    EXPECT_FALSE(lenient.colledtedDate);
    EXPECT_FALSE(lenient.dateCreated);
    EXPECT_FALSE(lenient.toJson().contains("collectedDate"));
    EXPECT_FALSE(lenient.toJson().contains("dateCreated"));
}

TEST(LabRecords, WrongKindsFailTheRead) {
    // Each read is wrapped in a function so that it runs inside EXPECT_THROW and not while the
    // table is built. The value 1.0 is refused under an integer although it is whole: the kind
    // decides, not the amount.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { LabResultSimple::fromJson(Json::parse(R"({"result":135})")); }, "number under text"},
        {[] { LabResultSimple::fromJson(Json::parse(R"({"low":"120"})")); }, "text under number"},
        {[] { LabBacteriaList::fromJson(Json::parse(R"({"seq":1.0})")); }, "decimal under integer"},
        {[] { LabAntibiotics::fromJson(Json::parse(R"({"low":13})")); }, "number under text"},
    };
    for (const auto& [read, name] : cases) EXPECT_THROW(read(), RecordReadError) << name;
}

TEST(Specimen, ReadsItsHistoryResultLinesAndPeople) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const char* reply =
        R"({"barcode":"B1","statusId":"$analyzed","mainType":"MICROBIOLOGY","isCalibration":false,)"
        R"("type":{"id":"t1","nameMn":"Биохими","nameEn":"Biochemistry"},"equipment":{"name":"Cobas","make":{"name":"Roche"}},)"
        R"("sample":{"nameMn":"Ийлдэс"},"room":{"id":"r1","name":"204"},)"
        R"("detail":[{"nameMn":"Глюкоз","result":"7.5","reference":"3.9-6.1","unit":"ммоль/л"}],)"
        R"("collectedUserId":"u1","collectedDate":"2024-03-05T02:00:00Z","analyzedDate":"later","urgent":true})";
    const auto specimen = Specimen::fromJson(Json::parse(reply));
    EXPECT_EQ(specimen.id, "");  // a specimen without an id has the empty one
    EXPECT_EQ(specimen.mainType, "MICROBIOLOGY");
    // The type's names are upper-cased on reading: "Biochemistry" is held as "BIOCHEMISTRY" and
    // written below as "biochemistry".
    EXPECT_EQ(specimen.type->nameEn, "BIOCHEMISTRY");
    EXPECT_EQ(specimen.equipment->make->name, "Roche");
    EXPECT_EQ(specimen.sample->nameMn, "Ийлдэс");  // a sample keeps the server's casing
    EXPECT_EQ(specimen.room->name, "204");
    ASSERT_EQ(specimen.detail.size(), 1u);
    // The line carries no flag of its own. It is worked out from the result and the reference: 7.5
    // lies above the upper end of 3.9-6.1, which gives "H".
    EXPECT_EQ(specimen.detail[0].localFlag(), "H");
    EXPECT_TRUE(specimen.processes.empty());
    // 02:00 universal time is 10:00 in the pinned zone, eight hours ahead.
    EXPECT_EQ(specimen.collectedDate, DateTime::local(2024, 3, 5, 10, 0));
    EXPECT_FALSE(specimen.analyzedDate);
    EXPECT_TRUE(specimen.urgent);
    // The reply has no such key, so the flag takes its default of false.
    EXPECT_FALSE(specimen.cdiRead);
    const Json out = specimen.toJson();
    // The key was in the reply but is not written back, so a specimen does not round-trip key for
    // key as the records above do.
    EXPECT_FALSE(out.contains("isCalibration"));
    EXPECT_FALSE(out.contains("visit"));  // absent records are left out
    EXPECT_EQ(out["type"]["nameEn"], "biochemistry");
    EXPECT_EQ(out["detail"][0]["nameMn"], "Глюкоз");
}

TEST(Type, NamesAreHeldUpperCasedAndWrittenLowerCased) {
    const Type type = Type::fromJson(Json::parse(R"({"id":"t1","nameMn":"Сорьц Авсан","nameEn":"Collected"})"));
    // Cyrillic letters must change case too, which a conversion limited to ASCII would leave as
    // they were.
    EXPECT_EQ(type.nameMn, "СОРЬЦ АВСАН");
    EXPECT_EQ(type.nameEn, "COLLECTED");
    // The original casing is lost: "Collected" goes out as "collected". Reading that text again
    // gives the same held name, so repeated round trips are stable.
    EXPECT_EQ(type.toJson().dump(), R"({"id":"t1","nameMn":"сорьц авсан","nameEn":"collected"})");
    EXPECT_EQ(Type::fromJson(type.toJson()).nameMn, type.nameMn);
}

// A wrong kind inside a result line, a step or the type fails the whole specimen instead of
// dropping the nested record.
TEST(SpecimenRecords, WrongKindsFailTheRead) {
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { Specimen::fromJson(Json::parse(R"({"detail":{"result":"1"}})")); }, "map under the result lines"},
        {[] { Specimen::fromJson(Json::parse(R"({"detail":[{"result":7.5}]})")); }, "number under a line's result"},
        {[] { Specimen::fromJson(Json::parse(R"({"bacteriaNumber":"2"})")); }, "text under a checked integer"},
        {[] { Specimen::fromJson(Json::parse(R"({"processes":[{"userId":5}]})")); }, "number under a step's user"},
        {[] { Specimen::fromJson(Json::parse(R"({"type":{"nameMn":1}})")); }, "number under a type's name"},
    };
    for (const auto& [read, name] : cases) EXPECT_THROW(read(), RecordReadError) << name;
}

} // namespace
