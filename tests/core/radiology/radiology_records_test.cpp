// The radiology records: their fields, the order and study nested in each other, and the map
// given back as the server sent it.
#include <functional>

#include <gtest/gtest.h>

#include "core/radiology/radiology_records.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

TEST(RadiologyRecords, AStudyWithItsOrderServiceAndPatientReadsAndGivesTheMapBack) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const char* reply =
        R"({"id":"st-1","dateCreated":"2024-03-05T09:30:00","voided":false,"orderId":"o-1",)"
        R"("order":{"id":"o-1","priority":"U","status":"ACTIVE","requestedDate":"2024-03-05T01:00:00Z",)"
        R"("service":{"id":"rs-1","code":"XR01","name":"Цээжний рентген","modality":"CR","price":30000},)"
        R"("study":{"id":"st-1","studyInstanceUid":"1.2.3"},"isPregnant":false,"pregnancyWeek":"8"},)"
        R"("studyInstanceUid":"1.2.3","status":"BOOKED","modality":"CR","practionerId":"d-1",)"
        R"("patient":{"id":"p1","name":[{"lastName":"Батсүх","firstName":"Дорж"}]},)"
        R"("reports":[{"id":"rp-1","reportText":"Normal"}],"scheduledDate":"2024-03-06T02:00:00Z"})";
    const auto study = RadiologyStudy::fromJson(Json::parse(reply));
    EXPECT_EQ(study.studyInstanceUid, "1.2.3");
    EXPECT_EQ(study.practionerId, "d-1");
    EXPECT_EQ(study.dateCreated, DateTime::local(2024, 3, 5, 9, 30));
    ASSERT_TRUE(study.scheduledDate);
    EXPECT_TRUE(study.scheduledDate->isUtc());  // a study's scheduled date keeps its zone
    ASSERT_TRUE(study.patient);
    EXPECT_EQ(study.patient->id, "p1");
    EXPECT_EQ(study.reports.size(), 1u);
    ASSERT_TRUE(study.order);
    const RadiologyOrder& order = **study.order;
    EXPECT_EQ(order.priority, "U");
    ASSERT_TRUE(order.requestedDate);
    EXPECT_FALSE(order.requestedDate->isUtc());  // an order's dates turn into local time
    EXPECT_EQ(order.requestedDate->hour(), 9);
    ASSERT_TRUE(order.service);
    EXPECT_EQ(order.service->code, "XR01");
    EXPECT_EQ(order.service->modality, "CR");
    ASSERT_TRUE(order.study);
    EXPECT_EQ(order.study->studyInstanceUid, "1.2.3");
    EXPECT_EQ(study.toJson().dump(), Json::parse(reply).dump());

    const auto bare = RadiologyStudy::fromJson(Json::parse(R"({"id":"st-2"})"));
    EXPECT_FALSE(bare.order);
    EXPECT_TRUE(bare.reports.empty());
    EXPECT_EQ(bare.toJson().dump(), R"({"id":"st-2"})");
    EXPECT_FALSE(RadiologyOrder::fromJson(Json::parse(R"({"scheduledDate":""})")).scheduledDate);
}

TEST(RadiologyRecords, WrongKindsFailTheRead) {
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { RadiologyOrder::fromJson(Json::parse(R"({"priority":1})")); }, "number under text"},
        {[] { RadiologyOrder::fromJson(Json::parse(R"({"service":"XR01"})")); }, "text under the service"},
        {[] { RadiologyOrder::fromJson(Json::parse(R"({"isPregnant":"no"})")); }, "text under boolean"},
        {[] { RadiologyStudy::fromJson(Json::parse(R"({"order":{"study":{"status":5}}})")); }, "a wrong kind deep inside"},
        {[] { RadiologyStudy::fromJson(Json::parse(R"({"reports":{}})")); }, "map under the reports"},
        {[] { RadiologyStudy::fromJson(Json::parse(R"({"patient":[]})")); }, "list under the patient"},
        {[] { RadiologyService::fromJson(Json::parse(R"({"aeTitle":true})")); }, "boolean under text"},
        {[] { RadiologyService::fromJson(Json::parse(R"("XR01")")); }, "text for the record"},
    };
    for (const auto& [read, name] : cases) EXPECT_THROW(read(), RecordReadError) << name;
}

} // namespace
