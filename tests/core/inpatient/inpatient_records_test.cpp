// The inpatient records the joins fill: their typed keys, their type errors and their writers.
#include <gtest/gtest.h>

#include "core/inpatient/inpatient_records.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

TEST(InpatientRecords, TheJoinedRecordsAreReadAndWrittenInTheirPlace) {
    const auto entry = AdmissionQueue::fromJson(Json::parse(
        R"({"id":"q1","primaryDiagnosisIcd10":"A01","primaryDiagnosis":{"id":"A01","NAMEL":"Typhoid"},"note":"x"})"));
    EXPECT_EQ(entry.id, "q1");
    EXPECT_EQ(entry.primaryDiagnosisIcd10, "A01");
    ASSERT_TRUE(entry.primaryDiagnosis);
    EXPECT_EQ(entry.primaryDiagnosis->nameL, "Typhoid");
    const Json written = entry.toJson();
    EXPECT_EQ(written["note"], "x");
    EXPECT_EQ(written["primaryDiagnosis"]["NAMEL"], "Typhoid");

    AdmissionQueue bare = AdmissionQueue::fromJson(Json::parse(R"({"id":"q2"})"));
    EXPECT_TRUE(bare.toJson()["primaryDiagnosis"].is_null());
    EXPECT_EQ(bare.toJson().begin().key(), "id");

    const auto usage = ProductUsage::fromJson(Json::parse(
        R"({"id":"u1","prescriptionDetailId":"d1","prescriptionDetail":{"id":"d1","odooId":4}})"));
    ASSERT_TRUE(usage.prescriptionDetail);
    EXPECT_EQ(usage.prescriptionDetail->odooId, 4);
    EXPECT_EQ(usage.toJson()["prescriptionDetail"]["id"], "d1");
    EXPECT_TRUE(ProductUsage::fromJson(Json::parse(R"({"prescriptionDetail":null})")).toJson()["prescriptionDetail"].is_null());
}

TEST(InpatientRecords, WrongTypesFailTheRead) {
    const char* admissionRequests[] = {R"([])", R"({"id":5})", R"({"primaryDiagnosisIcd10":["A01"]})", R"({"primaryDiagnosis":"A01"})"};
    for (const char* text : admissionRequests) EXPECT_THROW(AdmissionQueue::fromJson(Json::parse(text)), RecordReadError) << text;
    const char* usages[] = {R"("u1")", R"({"id":true})", R"({"prescriptionDetailId":12})", R"({"prescriptionDetail":[1]})"};
    for (const char* text : usages) EXPECT_THROW(ProductUsage::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(InpatientRecords, AnAdmissionWithItsBedRequestAndPatientReadsAndGivesTheMapBack) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const char* reply =
        R"({"id":"a1","voided":false,"dateCreated":"2024-03-01T00:30:00Z","admissionDate":"2024-03-01T09:00:00",)"
        R"("dischargeDate":"","status":"ADMITTED","admittingPractitionerId":"d1","baseType":"IPD","dayOfStay":"7",)"
        R"("patient":{"id":"p1","name":[{"lastName":"Батсүх","firstName":"Дорж"}]},)"
        R"("details":[{"id":"e1","voided":false,"eventTime":"2024-03-01T01:00:00Z","eventType":"ADMIT"}],)"
        R"("bed":{"id":"b1","voided":false,"code":"12","locationRow":2,"bedType":{"id":"bt1","name":"Энгийн","displayName":"Standard"},)"
        R"("bedTag":{"id":"tg1","name":"VIP"},"service":{"id":"s1","name":"Bed day"}},)"
        R"("admissionQueue":{"id":"q1","status":"COMPLETED","requestedDate":"2024-02-29T08:00:00"},)"
        R"("location":{"id":"l1","name":"Ward 2"},"bedFull":"Энгийн - 12","creatorUser":{"id":"u1"}})";
    const auto admission = Admission::fromJson(Json::parse(reply));
    EXPECT_EQ(admission.id, "a1");
    EXPECT_EQ(admission.admittingPractitionerId, "d1");
    EXPECT_EQ(admission.dayOfStay, 7);
    ASSERT_TRUE(admission.dateCreated);
    EXPECT_FALSE(admission.dateCreated->isUtc());  // an admission's dates turn into local time
    EXPECT_EQ(admission.admissionDate, DateTime::local(2024, 3, 1, 9, 0));
    EXPECT_FALSE(admission.dischargeDate);
    ASSERT_TRUE(admission.patient);
    EXPECT_EQ(admission.patient->id, "p1");
    ASSERT_EQ(admission.details.size(), 1u);
    EXPECT_TRUE(admission.details[0].eventTime->isUtc());  // the log keeps the zone of the text
    ASSERT_TRUE(admission.bed && admission.bed->bedType);
    EXPECT_EQ(admission.bed->code, "12");
    EXPECT_EQ(admission.bed->locationRow, 2);
    EXPECT_EQ(admission.bed->bedType->displayName, "Standard");
    EXPECT_EQ(admission.admissionQueue->status, "COMPLETED");
    EXPECT_EQ(admission.location->name, "Ward 2");
    EXPECT_EQ(admission.toJson().dump(), Json::parse(reply).dump());

    for (const auto& [days, expected] : {std::pair{Json(7), std::optional<std::int64_t>(7)}, {Json(7.5), std::nullopt},
                                         {Json("x"), std::nullopt}}) {
        Json map = Json::object();
        map["dayOfStay"] = days;
        EXPECT_EQ(Admission::fromJson(map).dayOfStay, expected) << days.dump();
    }
}

TEST(InpatientRecords, AnAdmissionRequestReadsItsPeopleWardsAndSections) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto entry = AdmissionQueue::fromJson(Json::parse(
        R"({"id":"q1","status":"REQUESTED","requestedDate":"bad","admissionDate":"2024-03-02T01:00:00Z",)"
        R"("patient":{"id":"p1"},"requested":{"id":"d2"},"location":{"id":"l1","name":"Ward 2"},)"
        R"("organization":{"id":"o1","name":"Hospital"},"threeB":"watch"})"));
    EXPECT_FALSE(entry.requestedDate);
    EXPECT_EQ(entry.admissionDate, DateTime::local(2024, 3, 2, 9, 0));
    EXPECT_EQ(entry.patient->id, "p1");
    EXPECT_EQ(entry.requested->id, "d2");
    EXPECT_EQ(entry.location->name, "Ward 2");
    EXPECT_EQ(entry.organization->name, "Hospital");
    EXPECT_EQ(entry.threeA, "");
    EXPECT_EQ(entry.threeB, "watch");

    const char* usage = R"({"id":"u1","status":"GIVEN","usedDate":"2024-03-05T02:00:00Z","isDisposed":true,"witness":"n2"})";
    const auto given = ProductUsage::fromJson(Json::parse(usage));
    EXPECT_TRUE(given.usedDate->isUtc());
    EXPECT_EQ(given.isDisposed, true);
    EXPECT_EQ(given.witness, "n2");
    Json written = Json::parse(usage);
    written["prescriptionDetail"] = nullptr;
    EXPECT_EQ(given.toJson().dump(), written.dump());
}

TEST(InpatientRecords, WrongKindsInStaysAndBedsFailTheRead) {
    const char* admissions[] = {R"({"patient":"p1"})", R"({"bed":{"locationRow":"2"}})", R"({"details":[5]})",
                                R"({"admissionQueue":{"threeA":1}})", R"({"status":true})"};
    for (const char* text : admissions) EXPECT_THROW(Admission::fromJson(Json::parse(text)), RecordReadError) << text;
    const char* beds[] = {R"({"code":12})", R"({"bedType":{"name":5}})", R"({"ward":[]})", R"([])"};
    for (const char* text : beds) EXPECT_THROW(Bed::fromJson(Json::parse(text)), RecordReadError) << text;
    EXPECT_THROW(ProductUsage::fromJson(Json::parse(R"({"isDisposed":"yes"})")), RecordReadError);
    EXPECT_THROW(AdmissionQueue::fromJson(Json::parse(R"({"location":"Ward"})")), RecordReadError);
}

} // namespace
