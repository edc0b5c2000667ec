// The admitting order: the data map's dates and ids, the one completed line and the body that
// carries it under both list keys.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/app/form/form_values.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/inpatient/admit_order_builder.h"
#include "core/inpatient/inpatient_records.h"
#include "core/orders/order_bodies.h"

using namespace his;

namespace admit_order_builder_test {

// The stay is passed as a FormValue so that a test can give text, a number or nothing. The ids all
// differ, "ls-1" against "room-7" for example, so a value taken from the wrong field shows up in
// the result.
FormValues detailsAt(const DateTime& start, FormValue los) {
    FormValues details;
    details.set("baseType", "IPD");
    details.set("notes", "Шөнө ирнэ");
    details.set("startDate", FormValue(start));
    details.set("los", std::move(los));
    details.set("locationService", Json::parse(R"({"id":"ls-1","locationId":"room-7","serviceId":"svc-bed",
                                                   "specialityId":"sp-3","location":{"name":"Өрөө 7"}})"));
    details.set("locationService.location.name|LABEL", "Өрөө 7");
    details.set("bed", Json::parse(R"({"id":"bed-2","code":"7-2"})"));
    details.set("practitionerId", "doc-9");
    return details;
}

// The organization of the request is expected back as the order's "wardId", and its id as
// "admissionQueueId".
AdmissionQueue request() {
    AdmissionQueue queue;
    queue.id = "aq-1";
    queue.patientId = "pat-1";
    queue.organizationId = "ward-1";
    return queue;
}

TEST(AdmitOrderBuilderTest, ALateStartIsAdmittedOnItsOwnDayAndDischargedLosDaysLater) {
    // Five minutes before midnight, a conversion to another zone or a rounding of the time could
    // move the admission to a different day. The start must stay on 10 March, and three days added
    // to it give 13 March.
    const AdmitOrderBuilder builder{detailsAt(DateTime::local(2026, 3, 10, 23, 55), "3"), request(), "doc-1"};
    const Json data = builder.dataMap().toJson();
    EXPECT_EQ(data["admissionDate"], "2026-03-10");
    EXPECT_EQ(data["startDate"], "2026-03-10");
    EXPECT_EQ(data["dischargeDate"], "2026-03-13");
    // The room comes from inside "locationService", the bed from the "bed" object's id, and "note"
    // from the form's "notes".
    EXPECT_EQ(data["locationId"], "room-7");
    EXPECT_EQ(data["bedId"], "bed-2");
    EXPECT_EQ(data["note"], "Шөнө ирнэ");
    EXPECT_EQ(data["wardId"], "ward-1");
    EXPECT_EQ(data["admissionQueueId"], "aq-1");
    EXPECT_EQ(data["specialityId"], "sp-3");
    EXPECT_EQ(data["requestedBy"], "doc-1");
    // The form's own entries travel too.
    EXPECT_EQ(data["locationService.location.name|LABEL"], "Өрөө 7");
    EXPECT_EQ(data["los"], "3");
}

TEST(AdmitOrderBuilderTest, WithoutLosTheStayEndsOnTheStartDay) {
    FormValues details = detailsAt(DateTime::local(2026, 3, 10, 8, 0), FormValue());
    const Json data = AdmitOrderBuilder{details, request(), std::nullopt}.dataMap().toJson();
    // Two nulls would also be equal, so the next check makes sure that a date was produced.
    EXPECT_EQ(data["dischargeDate"], data["startDate"]);
    EXPECT_EQ(data["admissionDate"], "2026-03-10");
    EXPECT_TRUE(data["requestedBy"].is_null());
}

TEST(AdmitOrderBuilderTest, AStartGivenAsTextIsReadAndAnUnreadableOneGivesNoDates) {
    // Here the stay is the number 2, not text; both forms are accepted.
    FormValues details = detailsAt(DateTime::local(2026, 3, 10, 8, 0), Json(2));
    details.set("startDate", "2026-04-01T10:30:00");
    Json data = AdmitOrderBuilder{details, request(), std::nullopt}.dataMap().toJson();
    EXPECT_EQ(data["startDate"], "2026-04-01");
    // 1 April and two days give 3 April. The time of day in the text does not reach the dates.
    EXPECT_EQ(data["dischargeDate"], "2026-04-03");

    // The stay of 2 is still set, but without a readable start there is nothing to count from, so
    // the discharge date is null too and no other day stands in for it.
    details.set("startDate", "soon");
    data = AdmitOrderBuilder{details, request(), std::nullopt}.dataMap().toJson();
    EXPECT_TRUE(data["startDate"].is_null());
    EXPECT_TRUE(data["admissionDate"].is_null());
    EXPECT_TRUE(data["dischargeDate"].is_null());
}

// Text is trimmed and must then be a whole number: " 12 " gives 12, while "3.5" is refused instead
// of cut to 3. Negative values are refused as text and as a number. "99999999999" is beyond the
// range of a 32-bit int and gives no value instead of a wrapped one, and true is not taken for 1.
TEST(AdmitOrderBuilderTest, LosReadsOnlyWholeDays) {
    const struct {
        FormValue value;
        std::optional<int> days;
    } cases[] = {{"4", 4}, {" 12 ", 12}, {Json(5), 5}, {"", std::nullopt}, {"3.5", std::nullopt},
                 {"-2", std::nullopt}, {Json(-2), std::nullopt}, {"99999999999", std::nullopt},
                 {FormValue(), std::nullopt}, {Json(true), std::nullopt}};
    for (const auto& c : cases) {
        FormValues details;
        details.set("los", c.value);
        EXPECT_EQ(AdmitOrderBuilder::losOf(details), c.days) << c.value.toJson().dump();
    }
}

TEST(AdmitOrderBuilderTest, TheBodyCarriesOneLineUnderBothKeysForTheRequestsPatient) {
    const AdmitOrderBuilder builder{detailsAt(DateTime::local(2026, 3, 10, 9, 0), "1"), request(), "doc-1"};
    const Json body = builder.body().toJson();
    EXPECT_EQ(body["patientId"], "pat-1");
    // A fatal check, because the line at index 0 is read below.
    ASSERT_EQ(body["orderDetails"].size(), 1u);
    // Both keys must hold the same list; a change made under one key alone breaks this.
    EXPECT_EQ(body["orderDetails"], body["details"]);
    const Json& line = body["orderDetails"][0];
    EXPECT_EQ(line["serviceId"], "svc-bed");
    EXPECT_EQ(line["specialityId"], "sp-3");
    EXPECT_EQ(line["practitionerId"], "doc-9");
    EXPECT_EQ(line["locationId"], "room-7");
    EXPECT_EQ(line["primary"], false);
    EXPECT_EQ(line["bedId"], "bed-2");
    EXPECT_EQ(line["wardId"], "ward-1");
    // One day after 10 March.
    EXPECT_EQ(line["dischargeDate"], "2026-03-11");
    // These keys are expected to be null on the line. The request does have an organization, but
    // on the line it travels as "wardId" while "organizationId" stays null.
    for (const char* empty : {"serviceType", "quantity", "organizationId", "emd", "comment", "basedOnId", "episodeId",
                              "fromBaseType", "equipmentId"})
        EXPECT_TRUE(line[empty].is_null()) << empty;
    // "serviceId" and "specialityId" are null at the top of the body although the line carries
    // both.
    for (const char* empty : {"serviceId", "specialityId", "visitId", "episodeId", "parentId", "basedOnId", "emd"})
        EXPECT_TRUE(body[empty].is_null()) << empty;
    // The data map's maps go along as they are.
    EXPECT_EQ(line["bed"]["code"], "7-2");
}

} // namespace admit_order_builder_test
