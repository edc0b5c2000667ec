// The laboratory and radiology order entries and bodies made from an order form's values: key
// order, the priority mapping, the service id in place, and date-times as local text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/lookup/order_entry.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

namespace his {
namespace {

namespace HIS_LOCAL {

// Visit, patient and practitioner ids differ from one another, so an order body that swapped two
// of them would fail the comparisons below.
const OrderEntryParties kParties{"v1", "p1", "d-7"};
const Json kService = Json::parse(R"({"id":"s1","name":"CBC","price":15000})");

} // namespace HIS_LOCAL

// With neither priority nor specimen chosen, the laboratory body still carries the full set of
// keys; what the form lacks is sent as null or as a default, not left out.
TEST(OrderEntryBuilder, AnUnchangedLabFormGivesTheManyInputBody) {
    const FormValues values{{"transportMode", "Outpatient/Self"}, {"service", HIS_LOCAL::kService}};
    const Json body = OrderEntryBuilder::labOrder(HIS_LOCAL::kParties, values, "s1").toJson();
    // The vectors are compared element by element, so a missing, additional or moved key fails
    // here.
    EXPECT_EQ(test::keysOf(body), (std::vector<std::string>{"visitId", "patientId", "locationId", "organizationId", "barcode",
                                                      "barcodeDate", "specimenId", "specialityId", "practitionerId",
                                                      "serviceId", "services", "parentVisitId"}));
    EXPECT_EQ(body["visitId"], "v1");
    EXPECT_EQ(body["patientId"], "p1");
    EXPECT_EQ(body["practitionerId"], "d-7");
    // The chosen service travels inside the one entry of services; the body's own serviceId key
    // stays present but null.
    EXPECT_TRUE(body["serviceId"].is_null());
    ASSERT_EQ(body["services"].size(), 1u);
    const Json& entry = body["services"][0];
    // The form's two values keep their order and the two keys the builder supplies follow them,
    // priority with its default of R.
    EXPECT_EQ(test::keysOf(entry), (std::vector<std::string>{"transportMode", "service", "priority", "serviceId"}));
    EXPECT_EQ(entry["service"], HIS_LOCAL::kService);
    EXPECT_EQ(entry["priority"], "R");
    EXPECT_EQ(entry["serviceId"], "s1");
}

TEST(OrderEntryBuilder, OnlyUrgentMapsToU) {
    // The match is exact and case-sensitive: "urgent" gives R, and so do an empty value and a
    // boolean, which must not throw.
    const std::pair<FormValue, const char*> cases[] = {
        {FormValue("Urgent"), "U"}, {FormValue("urgent"), "R"}, {FormValue("Routine"), "R"}, {FormValue(), "R"},
        {FormValue(Json(true)), "R"},
    };
    for (const auto& [priority, code] : cases) {
        const FormValues entry = OrderEntryBuilder::labEntry(FormValues{{"priority", priority}}, "s1");
        EXPECT_EQ(entry.toJson()["priority"], code) << priority.json().dump();
        EXPECT_EQ(test::keysOf(entry.toJson()).front(), "priority");  // an existing key keeps its place
    }
}

TEST(OrderEntryBuilder, TheRadiologyEntryLiesOverTheFixedKeysWithTheServiceIdInPlace) {
    const FormValues values{{"service", HIS_LOCAL::kService}, {"priority", "ASAP"}, {"transportMode", "Other"}, {"sendTo", "d-2"}};
    const CreateBodyRadiologyOrder body = OrderEntryBuilder::radiologyOrder(HIS_LOCAL::kParties, values, "s1");
    const Json json = body.toJson();
    // The seven fixed keys come first. serviceId also comes from the entry, yet its value s1 lands
    // in the existing fifth place; the form's four other keys are appended in form order.
    EXPECT_EQ(test::keysOf(json), (std::vector<std::string>{"patientId", "practitionerId", "visitId", "specialityId", "serviceId",
                                                      "parentVisitId", "organizationId", "service", "priority",
                                                      "transportMode", "sendTo"}));
    EXPECT_EQ(json["serviceId"], "s1");
    EXPECT_EQ(json["priority"], "ASAP");  // sent as chosen
    EXPECT_TRUE(json["specialityId"].is_null());
    EXPECT_EQ(test::keysOf(OrderEntryBuilder::radiologyEntry(values, "s1").toJson()).front(), "serviceId");
    // A value under "serviceId" wins in the entry.
    EXPECT_EQ(OrderEntryBuilder::radiologyEntry(FormValues{{"serviceId", "x"}}, "s1").toJson(), Json::parse(R"({"serviceId":"x"})"));
}

TEST(OrderEntryBuilder, DateTimesBecomeLocalTextWithoutAZone) {
    // Declared before the values, so the zone is in force both when the local DateTime is built
    // and when the text is made.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    const FormValues values{{"requestedDate", DateTime::local(2024, 5, 1, 14, 30)},
                            {"lastPeriod", DateTime::utc(2024, 4, 1, 16, 0)},
                            {"note", "x"}};
    const Json entry = OrderEntryBuilder::radiologyEntry(values, "s1").toJson();
    EXPECT_EQ(entry["requestedDate"], "2024-05-01T14:30:00.000");
    // Ulaanbaatar is eight hours ahead of UTC on this date, so 16:00 on 1 April becomes midnight
    // on 2 April: the day changes too.
    EXPECT_EQ(entry["lastPeriod"], "2024-04-02T00:00:00.000");
    EXPECT_EQ(OrderEntryBuilder::labEntry(values, "s1").toJson()["requestedDate"], "2024-05-01T14:30:00.000");
    // Values that are not date-times pass through the conversion unchanged.
    EXPECT_EQ(OrderEntryBuilder::datesAsText(values).toJson()["note"], "x");
}

} // namespace
} // namespace his
