// The radiology records on their field tables: every key written back in its place, the dates of
// an order turned local while a study's scheduled date keeps its zone, the report's fourteen keys,
// the study's title, and order and study nested only as deep as the server sent them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/radiology/radiology_records.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

namespace HIS_LOCAL {

// Reads radiology orders, studies, reports and services from JSON and checks what comes back when
// they are written. The sample texts are already in the writer's own form, so a read followed by a
// write must reproduce them, key order included. The key lists are built from the audit keys, the
// two joined users and the record's own keys. Tests that compare local times fix the time zone
// first, because an order's dates are converted on reading. Unreadable date text gives an absent
// date, while a value of the wrong JSON kind makes the read throw.
const std::vector<std::string> kAudit{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid",
                                      "dateVoided", "invalidatorUserId", "voidReason", "voided"};

// Puts the audit keys first, then the two users, then the record's own keys, which is the order
// the writer uses. A report does not follow this list, as it has no joined users.
std::vector<std::string> withUsers(std::vector<std::string> own) {
    std::vector<std::string> keys = HIS_LOCAL::kAudit;
    keys.push_back("creatorUser");
    keys.push_back("modifierUser");
    keys.insert(keys.end(), own.begin(), own.end());
    return keys;
}

// Every key of an order, as its writer gives it back: nested records absent.
constexpr const char* kOrder =
    R"({"id":"o-1","dateCreated":"2024-03-05T09:30:00.000","creatorUserId":"u-1","dateChanged":null,)"
    R"("modifierUserId":null,"uuid":"uu-1","dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,)"
    R"("creatorUser":{"id":"u-1","fullName":"Bat Dorj"},"modifierUser":null,)"
    R"("patientId":"p1","visitId":"v1","orderDetailId":"od-1","serviceId":"rs-1","service":null,"studyId":"st-1",)"
    R"("study":null,"requestedDate":"2024-03-05T10:00:00.000","status":"ACTIVE","detail":"left side","priority":"R",)"
    R"("reason":"pain","instruction":"fasting","isPregnant":true,"pregnancyWeek":"12","lastPeriod":"2024-01-02",)"
    R"("transportMode":"Ambulance","sendTo":"d-2","specialityId":"sp-1","speciality":null,"patient":null,)"
    R"("locationId":"l-1","scheduledDate":"2024-03-06T08:00:00.000"})";

// The scheduled date already carries milliseconds and a Z, as the writer gives it; a shorter
// spelling would be read but would not match the text on the way back.
constexpr const char* kStudy =
    R"({"id":"st-1","dateCreated":"2024-03-05T09:30:00.000","creatorUserId":null,"dateChanged":null,)"
    R"("modifierUserId":null,"uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,)"
    R"("creatorUser":null,"modifierUser":null,"orderId":"o-1","order":null,"studyInstanceUid":"1.2.840.1",)"
    R"("studyAccessionUid":"ACC1","studyDescription":"Chest","status":"BOOKED","modality":"CR","practionerId":"d-1",)"
    R"("practitioner":null,"reports":[],"patientId":"p1","patient":null,"scheduledDate":"2024-03-06T02:00:00.000Z"})";

} // namespace HIS_LOCAL

// An order and a study go through the full read and write, so a key left out of either direction
// shows up as a difference.
TEST(RadiologyRecords, AnOrderAndAStudyGiveEveryKeyBackInItsPlace) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto order = RadiologyOrder::fromJson(Json::parse(HIS_LOCAL::kOrder));
    EXPECT_EQ(order.toJson(), Json::parse(HIS_LOCAL::kOrder));
    // Comparing the dumped text also holds the order of the keys and the exact spelling of the
    // dates.
    EXPECT_EQ(order.toJson().dump(), Json::parse(HIS_LOCAL::kOrder).dump());
    // Names the keys apart from the sample, so a key missing from both the sample and the writer
    // is still noticed.
    EXPECT_EQ(test::keysOf(order.toJson()),
              HIS_LOCAL::withUsers({"patientId", "visitId", "orderDetailId", "serviceId", "service", "studyId", "study",
                         "requestedDate", "status", "detail", "priority", "reason", "instruction", "isPregnant",
                         "pregnancyWeek", "lastPeriod", "transportMode", "sendTo", "specialityId", "speciality",
                         "patient", "locationId", "scheduledDate"}));
    EXPECT_EQ(order.lastPeriod, "2024-01-02");  // text, not a date
    // Digits, but kept as the text the server sent; a number here would not be accepted.
    EXPECT_EQ(order.pregnancyWeek, "12");

    const auto study = RadiologyStudy::fromJson(Json::parse(HIS_LOCAL::kStudy));
    EXPECT_EQ(study.toJson().dump(), Json::parse(HIS_LOCAL::kStudy).dump());
    EXPECT_EQ(test::keysOf(study.toJson()),
              HIS_LOCAL::withUsers({"orderId", "order", "studyInstanceUid", "studyAccessionUid", "studyDescription", "status",
                         "modality", "practionerId", "practitioner", "reports", "patientId", "patient", "scheduledDate"}));
}

// A UTC text stays UTC on a study and is written with its Z; on an order it comes back local.
TEST(RadiologyRecords, AStudysScheduledDateKeepsItsZoneAndAnOrdersTurnsLocal) {
    // Fixes the zone at eight hours ahead of UTC, which the expected local times below depend on.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // One text goes to both record types, so any difference in the result comes from the record
    // and not from the input. It has no milliseconds; the writer adds them as ".000".
    const Json sent = Json::parse(R"({"scheduledDate":"2024-03-06T02:00:00Z","requestedDate":"2024-03-06T02:00:00Z"})");
    const auto study = RadiologyStudy::fromJson(sent);
    // The optional must be filled before it is dereferenced on the next line.
    ASSERT_TRUE(study.scheduledDate);
    EXPECT_TRUE(study.scheduledDate->isUtc());
    EXPECT_EQ(study.toJson()["scheduledDate"], "2024-03-06T02:00:00.000Z");
    const auto order = RadiologyOrder::fromJson(sent);
    ASSERT_TRUE(order.scheduledDate && order.requestedDate);
    EXPECT_FALSE(order.scheduledDate->isUtc());
    // 02:00 UTC plus eight hours is 10:00, written without a Z because it is now a local time.
    EXPECT_EQ(order.toJson()["scheduledDate"], "2024-03-06T10:00:00.000");
    EXPECT_EQ(order.toJson()["requestedDate"], "2024-03-06T10:00:00.000");
}

TEST(RadiologyRecords, AbsentEmptyAndUnreadableDatesGiveNoDate) {
    // Empty text, a word and a date with month 13 and day 45. They are all text, the right kind
    // for the field, so the read goes on and leaves the date absent instead of throwing.
    for (const char* value : {"", "tomorrow", "2024-13-45"}) {
        const Json sent{{"requestedDate", value}, {"scheduledDate", value}};
        const auto order = RadiologyOrder::fromJson(sent);
        EXPECT_FALSE(order.requestedDate) << value;
        EXPECT_FALSE(order.scheduledDate) << value;
        // The key is still written, with null, and the unreadable text is not passed on.
        EXPECT_TRUE(order.toJson()["requestedDate"].is_null()) << value;
        EXPECT_FALSE(RadiologyStudy::fromJson(sent).scheduledDate) << value;
    }
    // With the keys missing altogether the result is the same as with unreadable text.
    const auto bare = RadiologyOrder::fromJson(Json::object());
    EXPECT_FALSE(bare.requestedDate);
    EXPECT_FALSE(bare.scheduledDate);
}

TEST(RadiologyRecords, AStudyWithoutReportsOrderOrPatient) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto study = RadiologyStudy::fromJson(Json::parse(R"({"id":"st-2","dateCreated":"2024-03-05T09:30:00"})"));
    EXPECT_TRUE(study.reports.empty());
    const Json written = study.toJson();
    // A missing list becomes an empty array, whereas a missing order or patient becomes null.
    EXPECT_EQ(written["reports"], Json::array());
    EXPECT_TRUE(written["order"].is_null());
    EXPECT_TRUE(written["patient"].is_null());
    // The title is the creation date, a space and the name of the service in the study's order.
    // With no order the space stays at the end.
    EXPECT_EQ(study.getTitle(), "2024/03/05 09:30 ");
    // The separator does not depend on its neighbours: with neither date nor service it is all
    // that is left.
    EXPECT_EQ(RadiologyStudy::fromJson(Json::object()).getTitle(), " ");
    const auto ordered = RadiologyStudy::fromJson(Json::parse(R"({"order":{"service":{"name":"Chest X-ray"}}})"));
    // The service name is reached through the nested order; without a creation date the space
    // leads.
    EXPECT_EQ(ordered.getTitle(), " Chest X-ray");
}

// Exactly fourteen keys: the joined users the server sent are neither kept in the map nor written.
TEST(RadiologyRecords, AReportWritesItsFourteenKeysWithoutTheJoinedUsers) {
    // The input carries both joined users, so their absence from the output shows that the record
    // drops them and not that they were never sent.
    const auto report = RadiologyStudyReport::fromJson(Json::parse(
        R"({"id":"rp-1","studyId":"st-1","reportText":"Normal","reportedById":"d-1",)"
        R"("reportedBy":{"id":"d-1"},"creatorUser":{"fullName":"Bat"},"modifierUser":{"fullName":"Dorj"}})"));
    const Json written = report.toJson();
    // Ten audit keys followed by four of the report's own. Keys the server did not send, such as
    // the uuid, are written as well.
    EXPECT_EQ(test::keysOf(written), (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged",
                                                         "modifierUserId", "uuid", "dateVoided", "invalidatorUserId",
                                                         "voidReason", "voided", "studyId", "reportText",
                                                         "reportedById", "reportedBy"}));
    EXPECT_EQ(written["reportText"], "Normal");
    EXPECT_EQ(written["reportedBy"]["id"], "d-1");
    // An empty input still yields the key, with null in it.
    EXPECT_TRUE(RadiologyStudyReport::fromJson(Json::object()).toJson()["reportedBy"].is_null());
    const auto study = RadiologyStudy::fromJson(Json::parse(R"({"reports":[{"id":"rp-1","creatorUser":{"fullName":"Bat"}}]})"));
    ASSERT_EQ(study.reports.size(), 1u);
    // A report nested in a study is written by the same rule as one standing alone.
    EXPECT_FALSE(study.toJson()["reports"][0].contains("creatorUser"));
}

// Each level owns its copy, and the writer stops where the server stopped.
TEST(RadiologyRecords, AnOrderNestedInItsStudyNestedInTheOrder) {
    // The sample goes order, study, order, study and then ends, which gives two levels of each
    // type to tell apart.
    const auto order = RadiologyOrder::fromJson(Json::parse(
        R"({"id":"o-1","service":{"id":"rs-1","name":"CT","modality":"CT"},)"
        R"("study":{"id":"st-1","order":{"id":"o-1","study":{"id":"st-1"}}}})"));
    // Both links are checked before the double dereference that follows.
    ASSERT_TRUE(order.study && order.study->order);
    const RadiologyOrder& inner = **order.study->order;
    ASSERT_TRUE(inner.study);
    // The inner study was sent without an order, so the chain ends here and is not linked back to
    // the outer record, even though the ids are the same.
    EXPECT_FALSE(inner.study->order);
    EXPECT_NE(&inner, &order);
    const Json written = order.toJson();
    EXPECT_EQ(written["study"]["order"]["id"], "o-1");
    EXPECT_EQ(written["study"]["order"]["study"]["id"], "st-1");
    EXPECT_TRUE(written["study"]["order"]["study"]["order"].is_null());
    // The outer order has a service and the inner one does not: equal ids must not cause fields to
    // be copied from one level to the other.
    EXPECT_TRUE(written["study"]["order"]["service"].is_null());
    EXPECT_EQ(written["service"]["modality"], "CT");
    // Reading the written form and writing it again changes nothing, so the nulls added for absent
    // keys are read back as absent.
    EXPECT_EQ(RadiologyOrder::fromJson(written).toJson(), written);
}

TEST(RadiologyRecords, WrongKindsFailTheRead) {
    // The reads are wrapped in lambdas so that they run inside the check below and not while the
    // table is being built. One case sits two levels down, which shows that an error in a nested
    // record reaches the caller.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { RadiologyOrder::fromJson(Json::parse(R"({"priority":1})")); }, "number under text"},
        {[] { RadiologyOrder::fromJson(Json::parse(R"({"service":"XR01"})")); }, "text under the service"},
        {[] { RadiologyOrder::fromJson(Json::parse(R"({"isPregnant":"no"})")); }, "text under boolean"},
        {[] { RadiologyStudy::fromJson(Json::parse(R"({"order":{"study":{"status":5}}})")); }, "a wrong kind deep inside"},
        {[] { RadiologyStudy::fromJson(Json::parse(R"({"reports":{}})")); }, "map under the reports"},
        {[] { RadiologyStudy::fromJson(Json::parse(R"({"patient":[]})")); }, "list under the patient"},
        {[] { RadiologyStudyReport::fromJson(Json::parse(R"({"reportText":7})")); }, "number under the report text"},
        {[] { RadiologyService::fromJson(Json::parse(R"({"aeTitle":true})")); }, "boolean under text"},
        {[] { RadiologyService::fromJson(Json::parse(R"("XR01")")); }, "text for the record"},
    };
    // The name is printed on failure, as the cases share this one line.
    for (const auto& [read, name] : cases) EXPECT_THROW(read(), RecordReadError) << name;
}

} // namespace
