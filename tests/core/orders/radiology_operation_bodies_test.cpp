/*
 * Checks the JSON sent for radiology orders, study reports and study status, and for theatre
 * times, room status, surgery confirmation and dashboard periods. Bodies are filled field by field
 * and their dumps compared as text, so key order counts. Some also go through
 * MapExtensions::clearEmptyKeys, which drops the null keys that toJson leaves in.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/theatre/operation_bodies.h"
#include "core/orders/radiology_bodies.h"
#include "core/base/map_extensions.h"

using namespace his;

namespace {

// An extra named like a fixed key fills that key's place; the others follow at the end in their
// own order. Here serviceId stays fifth and three keys are appended, making ten. An
// OrderDetailComplete line does the opposite and puts its extras first.
TEST(CreateBodyRadiologyOrder, ExtraValuesReplaceInPlaceThenAppend) {
    CreateBodyRadiologyOrder order;
    order.patientId = "pat-1";
    order.practitionerId = "pr-1";
    order.visitId = "v-1";
    EXPECT_EQ(order.toJson().dump(),
              R"({"patientId":"pat-1","practitionerId":"pr-1","visitId":"v-1","specialityId":null,"serviceId":null,)"
              R"("parentVisitId":null,"organizationId":null})");
    // The four unset keys are null and disappear, leaving the three ids.
    EXPECT_EQ(MapExtensions::clearEmptyKeys(order.toJson()).dump(),
              R"({"patientId":"pat-1","practitionerId":"pr-1","visitId":"v-1"})");

    order.extra = {{"serviceId", "svc-ct"},
                   {"requestedDate", DateTime::local(2024, 3, 5, 11, 0)},
                   {"priority", "ROUTINE"},
                   {"isPregnant", Json(false)}};
    EXPECT_EQ(order.toJson().dump(),
              R"({"patientId":"pat-1","practitionerId":"pr-1","visitId":"v-1","specialityId":null,)"
              R"("serviceId":"svc-ct","parentVisitId":null,"organizationId":null,)"
              R"("requestedDate":"2024-03-05T11:00:00.000","priority":"ROUTINE","isPregnant":false})");
}

TEST(RadiologyAndTheatreBodies, WriteTheirKeysInOrder) {
    CreateBodyRadiologyStudyReport report(DateTime::local(2024, 3, 5, 13, 5));
    report.reportText = "No acute findings.";
    report.reportedById = "pr-7";
    CreateBodyRadiologyStudyStatus status;
    status.studyId = "st-1";
    status.status = "ON_PROGRESS";
    OtSurgeryTimeBody start;
    start.actualStartDateTime = DateTime::local(2024, 3, 5, 9, 30);
    start.id = "sg-1";
    OtStatusBody room;
    room.status = "TURNOVER_CLEANING";
    // Left without ids to show that an empty list is not an empty key: clearEmptyKeys keeps
    // "surgeryIds":[].
    CreateBodySurgeryConfirm none;
    const std::pair<Json, const char*> cases[] = {
        {report.toJson(), R"({"studyId":null,"reportText":"No acute findings.","reportedById":"pr-7",)"
                          R"("reportDate":"2024-03-05T13:05:00.000"})"},
        {status.toJson(), R"({"studyId":"st-1","status":"ON_PROGRESS"})"},
        {start.toJson(), R"({"actualStartDateTime":"2024-03-05T09:30:00.000","actualEndDateTime":null,"id":"sg-1"})"},
        {MapExtensions::clearEmptyKeys(start.toJson()), R"({"actualStartDateTime":"2024-03-05T09:30:00.000","id":"sg-1"})"},
        {room.toJson(), R"({"status":"TURNOVER_CLEANING"})"},
        {none.toJson(), R"({"surgeryIds":[]})"},
        {MapExtensions::clearEmptyKeys(none.toJson()), R"({"surgeryIds":[]})"},
    };
    for (const auto& [written, expected] : cases) EXPECT_EQ(written.dump(), expected);

    // The first pair is spelled out because the braced ones after it take their type from it.
    for (const auto& [option, wire] : {std::pair{"Week", "WEEKLY"}, {"Month", "MONTHLY"}, {"Year", "YEARLY"}}) {
        // The period is sent as days: the start at 10:00 is cut to 2024-03-01.
        OtDashboardPeriodBody period(DateTime::local(2024, 3, 1, 10, 0), DateTime::local(2024, 3, 31), option);
        EXPECT_EQ(period.toJson().dump(),
                  std::string(R"({"startDate":"2024-03-01","endDate":"2024-03-31","period":")") + wire + "\"}");
    }
}

} // namespace
