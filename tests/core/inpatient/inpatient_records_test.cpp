// The inpatient records the joins fill: their typed keys, their type errors and their writers.
#include <gtest/gtest.h>

#include "core/inpatient/inpatient_records.h"

using namespace his;

namespace {

TEST(InpatientRecords, TheJoinedRecordsAreReadAndWrittenInTheirPlace) {
    const auto entry = AdmissionQueue::fromJson(Json::parse(
        R"({"id":"q1","primaryDiagnosisIcd10":"A01","primaryDiagnosis":{"id":"A01","NAMEL":"Typhoid"},"note":"x"})"));
    EXPECT_EQ(entry.id, "q1");
    EXPECT_EQ(entry.primaryDiagnosisIcd10, "A01");
    ASSERT_TRUE(entry.primaryDiagnosis);
    EXPECT_EQ(entry.primaryDiagnosis->namel, "Typhoid");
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

} // namespace
