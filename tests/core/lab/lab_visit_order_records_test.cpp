// The laboratory visit row and order line: key orders, nested records written only when present,
// the derived "duration", wrong kinds, and the order table's cells.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/lab/lab_order_lines.h"
#include "core/lab/lab_records.h"
#include "core/store/translator.h"
#include "support/record_keys.h"
#include "support/record_round_trip.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::roundTrip;
using his::test::ScopedTimeZone;

namespace {

// The row carries twenty keys but LabVisit writes seventeen back: "uuid", "voided" and
// "creatorUser" are the three that do not return. A key added here belongs to one of these two
// groups.
const char* kVisitRow = R"({"id":"v-1","dateCreated":"2024-03-05T08:10:00.000","creatorUserId":"u-1",
    "dateChanged":"2024-03-05T09:00:00.000","modifierUserId":"u-2","uuid":"7f1c","voided":false,
    "creatorUser":{"fullName":"Bold"},"visitId":"v-1","patientId":"p-1","locationId":"l-1","organizationId":"o-1",
    "specimenId":"sp-1","patient":{"id":"p-1","lastName":"Bat","firstName":"Saraa","gender":"FEMALE"},
    "visit":{"id":"v-1","saleOrderName":"S0042"},"department":{"id":"d-1","name":"Internal"},
    "ward":{"id":"w-1","name":"Ward 2"},"statusId":"PAID","speciality":{"id":"sp","name":"Cardiology"},
    "urgent":true})";

TEST(LabVisit, ARowReadsAndWritesItsSeventeenKeysInOrder) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json json = Json::parse(kVisitRow);
    const LabVisit row = LabVisit::fromJson(json);
    EXPECT_EQ(row.id, "v-1");
    EXPECT_EQ(row.uuid, "7f1c");
    EXPECT_EQ(row.patient->firstName, "Saraa");
    EXPECT_EQ(row.visit->saleOrderName, "S0042");
    EXPECT_EQ(row.ward->name, "Ward 2");
    EXPECT_EQ(row.speciality->name, "Cardiology");
    EXPECT_EQ(row.urgent, true);
    const Json written = row.toJson();
    // The comparison is by position as well as by name, so moving a key in the writer fails here.
    // "uuid" was read above as "7f1c" and is still absent from this list.
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged",
                                                         "modifierUserId", "visitId", "patientId", "locationId",
                                                         "organizationId", "specimenId", "patient", "visit",
                                                         "department", "ward", "statusId", "speciality", "urgent"}));
    EXPECT_EQ(written["dateCreated"], "2024-03-05T08:10:00.000");
    EXPECT_EQ(written["patient"], Patient::fromJson(json["patient"]).toJson());
    EXPECT_EQ(written["visit"], Visit::fromJson(json["visit"]).toJson());
    EXPECT_EQ(written["department"], json["department"]);
    EXPECT_EQ(written["speciality"], Specialty::fromJson(json["speciality"]).toJson());
    EXPECT_EQ(written["statusId"], "PAID");
}

// Twelve plain keys are written in both cases, as null when nothing was read, while the five
// record keys (patient, visit, department, ward, speciality) disappear when empty.
TEST(LabVisit, ARowWithoutJoinedRecordsLeavesThemOutAndStillWritesStatusAndUrgent) {
    // In the second case an explicit null record counts the same as a missing one. Empty text and
    // false are values, not gaps: "statusId" stays "" and "urgent" stays false instead of turning
    // into null.
    test::expectRoundTrips({
        {"bare row", roundTrip<LabVisit>, R"({"id":"v-2","visitId":"v-2"})",
         R"({"id":"v-2","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,
             "visitId":"v-2","patientId":null,"locationId":null,"organizationId":null,"specimenId":null,
             "statusId":null,"urgent":null})"},
        {"null records", roundTrip<LabVisit>, R"({"patient":null,"visit":null,"ward":null,"statusId":"","urgent":false})",
         R"({"id":null,"dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,
             "visitId":null,"patientId":null,"locationId":null,"organizationId":null,"specimenId":null,
             "statusId":"","urgent":false})"},
    });
}

// The order line as the main order search answers it, in the writer's order.
const char* kOrderLine = R"({"id":"mo-1","dateCreated":"2024-03-05T08:10:00.000","creatorUserId":"u-1",
    "dateChanged":"2024-03-05T08:20:00.000","modifierUserId":"u-2","dateVoided":null,"invalidatorUserId":null,
    "uuid":"9a1","voidReason":null,"voided":false,"visitId":"v-1","patientId":"p-1","locationId":"l-1",
    "organizationId":"o-1","paymentStatus":"PAID","barcode":"2403050012","barcodeDate":"2024-03-05 08:15",
    "note":"fasting","specimenId":"sp-1",
    "specimen":{"id":"sp-1","barcode":"2403050012","status":{"id":"$collected","nameMn":"Сорьц авсан","nameEn":"Collected"}},
    "service":{"id":"s-1","code":"HGB","name":"Hemoglobin","duration":15,"type":{"id":"t-1","nameMn":"Биохими"},
               "tube":{"id":"t-1","name":"Улаан"},"sample":{"id":"sa-1","nameMn":"Цус"}},
    "department":{"id":"d-1","name":"Internal"},"ward":{"id":"w-1","name":"Ward 2"},"isPregnant":false,
    "pregnancyWeek":null,"lastPeriod":null,"transportMode":"walking","sendTo":"doctor",
    "patient":{"id":"p-1","firstName":"Saraa"},"urgent":true,"scheduledDate":"2024-03-05T09:30:00.000"})";

TEST(LabMainOrder, ALineReadsAndWritesKeyForKeyWithTheDurationFirst) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The line's "duration" is computed from the current time, so the clock must be frozen before
    // toJson() runs; with the real clock the dump compared below would change by the second.
    const ScopedClock clock(DateTime::local(2024, 3, 5, 8, 35));
    Json reply = Json::parse(kOrderLine);
    reply["creatorUser"] = {{"fullName", "Bold"}};  // joined: read, not written
    const LabMainOrder order = LabMainOrder::fromJson(reply);
    EXPECT_EQ(order.creatorUser->at("fullName"), "Bold");
    EXPECT_EQ(order.scheduledDate, DateTime::local(2024, 3, 5, 9, 30));
    EXPECT_EQ(order.specimen->status->nameMn, "СОРЬЦ АВСАН");

    // The expected object is built by insertion because key order is part of the comparison;
    // "duration" goes in first to take the front place.
    Json expected = Json::object();
    expected["duration"] = 600;  // created 8:10, due 8:25, now 8:35
    // Parsed afresh instead of reusing reply, which by now holds the joined "creatorUser" that
    // must not appear in the output.
    const Json sent = Json::parse(kOrderLine);
    for (const auto& [key, value] : sent.items()) expected[key] = value;
    // Assigning to a key that is already present replaces its value and keeps its place, so these
    // three lines do not disturb the order set by the loop.
    expected["specimen"] = Specimen::fromJson(reply["specimen"]).toJson();
    expected["service"] = LabService::fromJson(reply["service"]).toJson();
    expected["patient"] = Patient::fromJson(reply["patient"]).toJson();
    const Json written = order.toJson();
    EXPECT_EQ(keysOf(written), keysOf(expected));
    EXPECT_EQ(written.dump(), expected.dump());
}

// The round trip is not an identity for these names: "Биохими" is sent, "БИОХИМИ" is held and
// "биохими" is written, so the leading capital is lost.
TEST(LabMainOrder, AServiceFromAnOrderHoldsItsTypeNamesUpperCasedAndWritesThemLowerCased) {
    const LabMainOrder order = LabMainOrder::fromJson(Json::parse(kOrderLine));
    ASSERT_TRUE(order.service && order.service->type && order.service->sample);
    EXPECT_EQ(order.service->type->nameMn, "БИОХИМИ");
    EXPECT_EQ(order.service->sample->nameMn, "ЦУС");
    const Json service = order.toJson()["service"];
    EXPECT_EQ(service["type"]["nameMn"], "биохими");
    EXPECT_EQ(service["sample"]["nameMn"], "цус");
}

TEST(LabMainOrder, AbsentRecordsAndAnUnreadableScheduleAreLeftOut) {
    // "soon" is text of the right kind that holds no date, so the field is left empty and the rest
    // of the line is still read. A number in the same key is refused, as the wrong-kind test below
    // expects.
    const LabMainOrder lenient = LabMainOrder::fromJson(Json::parse(R"({"id":"mo-2","scheduledDate":"soon","urgent":null})"));
    EXPECT_FALSE(lenient.scheduledDate);
    EXPECT_EQ(lenient.id, "mo-2");
    const Json written = lenient.toJson();
    // "scheduledDate" is left out when empty, like the nested records, and not written as null.
    // "duration" is missing because there is neither a service nor a creation time to compute it
    // from.
    EXPECT_EQ(keysOf(written),
              (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId",
                                        "dateVoided", "invalidatorUserId", "uuid", "voidReason", "voided", "visitId",
                                        "patientId", "locationId", "organizationId", "paymentStatus", "barcode",
                                        "barcodeDate", "note", "specimenId", "isPregnant", "pregnancyWeek",
                                        "lastPeriod", "transportMode", "sendTo", "urgent"}));
}

// The value is the time since creation minus the service's length, in seconds: negative while
// there is time left, zero at the moment it is due, positive once it is overdue.
TEST(LabMainOrder, DurationIsTheWholeSecondsPastTheServicesEnd) {
    const DateTime now = DateTime::local(2024, 3, 5, 12, 0);
    const ScopedClock clock(now);
    constexpr std::int64_t kSecond = 1'000'000;
    struct Case {
        const char* name;
        std::optional<std::int64_t> serviceMinutes;
        std::optional<std::int64_t> createdMicrosAgo;
        std::optional<std::int64_t> duration;
    };
    // Ten minutes into 15 is 600 - 900 = -300. Fractions are cut toward zero: 600.5 - 900 = -299.5
    // gives -299, where rounding down would give -300, and 1200.5 - 900 = 300.5 gives 300. In the
    // last case the minutes times 60 no longer fit in 64 bits, so the answer is no value instead
    // of a wrapped number.
    const Case cases[] = {
        {"10 minutes into 15", 15, 600 * kSecond, -300},
        {"20 minutes into 15", 15, 1200 * kSecond, 300},
        {"due now", 15, 900 * kSecond, 0},
        {"half a second short", 15, 600 * kSecond + kSecond / 2, -299},
        {"half a second past", 15, 1200 * kSecond + kSecond / 2, 300},
        {"no service duration", std::nullopt, 600 * kSecond, std::nullopt},
        {"no dateCreated", 15, std::nullopt, std::nullopt},
        {"a duration beyond any clock", INT64_MAX / 2, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        LabMainOrder order;
        // The service exists in each case, so "no service duration" tests an empty field inside a
        // present service; the order with no service at all follows after the loop.
        order.service.emplace();
        order.service->duration = c.serviceMinutes;
        if (c.createdMicrosAgo) order.dateCreated = now.addMicros(-*c.createdMicrosAgo);
        EXPECT_EQ(order.duration(), c.duration) << c.name;
        const Json written = order.toJson();
        // Zero is a value here: the "due now" case must still write the key, and only an order
        // without a computable duration leaves it out.
        EXPECT_EQ(written.contains("duration"), c.duration.has_value()) << c.name;
        if (c.duration) {
            EXPECT_EQ(written.begin().key(), "duration") << c.name;
            EXPECT_EQ(written["duration"], *c.duration) << c.name;
        }
    }
    LabMainOrder withoutService;
    withoutService.dateCreated = now;
    EXPECT_FALSE(withoutService.toJson().contains("duration"));
}

TEST(LabVisitAndOrder, AValueOfAnotherKindNamesRecordAndKey) {
    // Each row gives the reader, the input, the record and key the error must name, then the
    // wanted and the found kind. Nothing is converted on the way: digits without quotes are not a
    // barcode. The last row names LabService and not LabMainOrder, because the error belongs to
    // the record that holds the bad key.
    test::expectReadErrors({
        {"visit status", roundTrip<LabVisit>, R"({"statusId":3})", "LabVisit", "statusId", "text", "integer"},
        {"visit urgent", roundTrip<LabVisit>, R"({"urgent":"yes"})", "LabVisit", "urgent", "boolean", "text"},
        {"visit patient", roundTrip<LabVisit>, R"({"patient":"p-1"})", "LabVisit", "patient", "object", "text"},
        {"visit ward", roundTrip<LabVisit>, R"({"ward":[]})", "LabVisit", "ward", "object", "list"},
        {"visit speciality", roundTrip<LabVisit>, R"({"speciality":1})", "LabVisit", "speciality", "object", "integer"},
        {"order barcode", roundTrip<LabMainOrder>, R"({"barcode":2403050012})", "LabMainOrder", "barcode", "text", "integer"},
        {"order urgent", roundTrip<LabMainOrder>, R"({"urgent":"yes"})", "LabMainOrder", "urgent", "boolean", "text"},
        {"order specimen", roundTrip<LabMainOrder>, R"({"specimen":[]})", "LabMainOrder", "specimen", "object", "list"},
        {"order schedule", roundTrip<LabMainOrder>, R"({"scheduledDate":20240305})", "LabMainOrder", "scheduledDate",
         "date-time text", "integer"},
        {"service duration", roundTrip<LabMainOrder>, R"({"service":{"duration":"15"}})", "LabService", "duration",
         "integer", "text"},
    });
}

std::vector<std::string> cellTexts(const std::vector<EmrTableRowItem>& cells) {
    std::vector<std::string> out;
    for (const auto& cell : cells) out.push_back(cell.text);
    return out;
}

TEST(LabMainOrderCells, SevenCellsByUrgencyServiceStatusAndSchedule) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const std::string urgent = translate("Urgent").toStdString();
    const std::string routine = translate("Routine").toStdString();
    const std::string draft = translate("Draft").toStdString();
    using Colour = std::optional<std::uint32_t>;
    struct Case {
        const char* json;
        std::vector<std::string> texts;
        Colour urgency, status;
    };
    // The first row shows "name" winning over "nameEn" and one "scheduledDate" feeding two cells,
    // the day and the time. The second falls back to "nameEn". In the third the status has just an
    // English name, which is not used: the cell says draft, as it does with no status or no
    // specimen. Status names come out with each word capitalised, whether they arrive small or in
    // capitals.
    const Case cases[] = {
        {R"({"urgent":true,"service":{"code":"HGB","name":"Hemoglobin","nameEn":"Hgb"},
             "specimen":{"status":{"nameMn":"сорьц авсан"}},"creatorUser":{"fullName":"Bold"},
             "scheduledDate":"2024-03-05T09:30:00"})",
         {urgent, "HGB", "Hemoglobin", "Сорьц Авсан", "Mar 05 2024", "Bold", "09:30"}, 0xFFF44336u, 0xFF2DC0E5u},
        {R"({"urgent":false,"service":{"nameEn":"Glucose"},"specimen":{"status":{"nameMn":"ШИНЭ ТӨЛӨВ"}}})",
         {routine, "", "Glucose", "Шинэ Төлөв", "", "", ""}, std::nullopt, std::nullopt},
        {R"({"service":{},"specimen":{"status":{"nameEn":"Collected"}}})", {routine, "", "", draft, "", "", ""},
         std::nullopt, std::nullopt},
        {R"({"specimen":{}})", {routine, "", "", draft, "", "", ""}, std::nullopt, std::nullopt},
        {"{}", {routine, "", "", draft, "", "", ""}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto order = LabMainOrder::fromJson(Json::parse(c.json));
        const auto cells = toStringLineList(order, std::string("yyyy.MM.dd"));  // the format changes nothing
        EXPECT_EQ(cellTexts(cells), c.texts) << c.json;
        ASSERT_EQ(cells.size(), 7u);
        EXPECT_EQ(cells[0].color, c.urgency) << c.json;
        EXPECT_EQ(cells[3].color, c.status) << c.json;
        for (int i : {1, 2, 4, 5, 6}) EXPECT_FALSE(cells[i].color) << c.json << " cell " << i;
        std::vector<int> weights;
        for (const auto& cell : cells) weights.push_back(cell.flex);
        // The third cell, the service name, gets twice the share of the others.
        EXPECT_EQ(weights, (std::vector<int>{1, 1, 2, 1, 1, 1, 1}));
        EXPECT_EQ(cellTexts(toStringLineList(order)), c.texts);
    }
}

} // namespace
