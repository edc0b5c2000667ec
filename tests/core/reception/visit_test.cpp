// The visit record: a server visit read and written back in the server's order, the lenient
// readers, the partial visit of the status changes, and the order's request record.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/reception/visit.h"
#include "support/record_keys.h"
#include "support/record_round_trip.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

// The keys a written visit must have, in writing order. They are compared as a list, so a moved
// key fails as surely as a missing one. creatorUser and modifierUser are absent because they are
// read but not written back.
const std::vector<std::string> kVisitKeys = {
    "id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid", "dateVoided",
    "invalidatorUserId", "voidReason", "voided", "locationId", "visitDate", "type", "purpose", "status",
    "saleOrderName", "outcome", "patient", "practitioner", "location", "startDate", "serviceName",
    "totalAmount", "totalPaidAmount", "user", "notes", "patientId", "practitionerId", "serviceTypeId",
    "serviceId", "organizationId", "parentId", "specialityId", "speciality", "emd", "saleOrderId",
    "paymentStatus", "orderDetails", "basedOnId", "saleOrder", "episodeId", "emdDiagnosis", "urgent",
    "actualStartDateTime", "actualEndDateTime", "duration", "nurseId", "nurse"};

// A visit as the server sends it: its keys in an order of the server's own, joined users included.
const char* kServerVisit = R"({
  "id": "v1", "uuid": "u-1", "voided": false, "dateCreated": "2025-03-03T14:05:00.000",
  "creatorUserId": "usr1", "creatorUser": {"id": "usr1", "username": "desk"},
  "dateChanged": "2025-03-03T14:30:00.000", "modifierUserId": "usr2", "modifierUser": {"id": "usr2"},
  "patientId": "p1", "patient": {"id": "p1", "code": "P-0042"},
  "practitionerId": "d1", "practitioner": {"id": "d1", "code": "D-7"},
  "nurseId": "n1", "nurse": {"id": "n1"}, "user": {"id": "d9"},
  "locationId": "l1", "location": {"id": "l1", "name": "Room 12", "voided": false},
  "specialityId": "sp1", "speciality": {"id": "sp1", "name": "Cardiology", "voided": false},
  "visitDate": "2025-03-03T14:05:00.000", "startDate": "2025-03-03T06:05:00.000Z",
  "actualStartDateTime": "2025-03-03T14:10:00.000", "actualEndDateTime": "2025-03-03T14:40:00.000",
  "duration": 1800, "type": "OUTPATIENT", "purpose": "CHECKUP",
  "status": {"id": "st3", "nameEn": "COMPLETE", "nameMn": "Дууссан"}, "outcome": "RECOVERED",
  "serviceName": "Зүрхний үзлэг", "totalAmount": 25000, "totalPaidAmount": 12500.5, "notes": "Follow up",
  "serviceTypeId": "t1", "serviceId": "s1", "organizationId": "o1", "parentId": "v0", "basedOnId": "a1",
  "episodeId": "e1", "paymentStatus": "PAID", "emd": true, "urgent": false,
  "saleOrderId": 77, "saleOrderName": "S00077", "saleOrder": {"id": 77, "name": "S00077", "state": "sale"},
  "emdDiagnosis": {"id": "ed1", "parentServiceNumber": "123", "isComplete": false},
  "orderDetails": [{"id": "od1", "serviceName": "ECG", "quantity": 1}, {"id": "od2", "paymentStatus": "PAID"}]
})";

TEST(VisitRecord, AServerVisitIsWrittenBackKeyForKeyInTheServerOrder) {
    // The zone is fixed so that local times do not depend on the machine running the test.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json sent = Json::parse(kServerVisit);
    const Visit v = Visit::fromJson(sent);
    // The server sends the status as an object; the record keeps just its nameEn text.
    EXPECT_EQ(v.status, "COMPLETE");
    EXPECT_EQ(v.saleOrderId, 77);
    EXPECT_EQ(v.duration, 1800);
    ASSERT_EQ(v.orderDetails.size(), 2u);
    EXPECT_EQ(v.orderDetails[1].paymentStatus, "PAID");
    // The nested records are optional, so their presence is asserted before one is dereferenced.
    // creatorUser is checked here because the written form cannot show that it was read.
    ASSERT_TRUE(v.patient && v.nurse && v.creatorUser);
    EXPECT_EQ(v.patient->code, "P-0042");

    const Json written = v.toJson();
    EXPECT_EQ(keysOf(written), kVisitKeys);
    for (const std::string& key : kVisitKeys) {
        // The status came as an object and leaves as text, so it cannot equal what was sent; it
        // has its own check after the loop.
        if (key == "status") continue;
        // A key the server left out, such as dateVoided, is expected as null instead of being
        // missing. The reference keeps the temporary null alive for the rest of this pass.
        const Json& came = sent.contains(key) ? sent[key] : Json();
        if (came.is_object() || came.is_array()) continue;  // nested records: below
        EXPECT_EQ(written[key], came) << key;
    }
    EXPECT_EQ(written["status"], "COMPLETE");
    // Nested values are compared with what their own type writes, not with the raw input, since a
    // record type may write more keys than it was sent.
    EXPECT_EQ(written["patient"], Patient::fromJson(sent["patient"]).toJson());
    EXPECT_EQ(written["practitioner"], Practitioner::fromJson(sent["practitioner"]).toJson());
    EXPECT_EQ(written["location"], Location::fromJson(sent["location"]).toJson());
    EXPECT_EQ(written["speciality"], Specialty::fromJson(sent["speciality"]).toJson());
    EXPECT_EQ(written["saleOrder"], SaleOrder::fromJson(sent["saleOrder"]).toJson());
    EXPECT_EQ(written["emdDiagnosis"], EmdDiagnosis::fromJson(sent["emdDiagnosis"]).toJson());
    EXPECT_EQ(written["orderDetails"], JsonCodec<std::vector<OrderDetails>>::write(JsonCodec<std::vector<OrderDetails>>::read(sent["orderDetails"])));
    // A second pass must change nothing. It also reads the status in its text form, where the
    // first pass read the object form.
    EXPECT_EQ(Visit::fromJson(written).toJson(), written);
}

// Each row reads a visit holding little more than the key under test, writes it back and looks at
// that key. Text that cannot be understood turns into null here, whereas a value of the wrong JSON
// type is an error, as AValueOfTheWrongTypeNamesItsKey shows.
TEST(VisitRecord, LenientReadersAndWhatTheyWrite) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    struct Case {
        const char* name;
        const char* json;
        const char* key;
        // A nullptr in a row stands for JSON null.
        Json written;
    };
    // The zone is eight hours ahead of universal time, so 06:05Z in visitDate or actualEndDateTime
    // is written as 14:05 without a zone mark, while startDate stays at 06:05Z. Absent, null and
    // empty orderDetails are all written as null, so a reader of the output cannot tell them
    // apart.
    const Case cases[] = {
        {"status object", R"({"status":{"nameEn":"COMPLETE","id":"s"}})", "status", "COMPLETE"},
        {"status text", R"({"status":"COMPLETE"})", "status", "COMPLETE"},
        {"status object without nameEn", R"({"status":{"nameMn":"Дууссан"}})", "status", nullptr},
        {"visitDate in universal time", R"({"visitDate":"2025-03-03T06:05:00.000Z"})", "visitDate",
         "2025-03-03T14:05:00.000"},
        {"startDate in universal time", R"({"startDate":"2025-03-03T06:05:00.000Z"})", "startDate",
         "2025-03-03T06:05:00.000Z"},
        {"actual end in universal time", R"({"actualEndDateTime":"2025-03-03T06:05:00.000Z"})",
         "actualEndDateTime", "2025-03-03T14:05:00.000"},
        {"visitDate that does not read", R"({"visitDate":"tomorrow"})", "visitDate", nullptr},
        {"startDate that does not read", R"({"startDate":""})", "startDate", nullptr},
        {"no orderDetails", R"({})", "orderDetails", nullptr},
        {"null orderDetails", R"({"orderDetails":null})", "orderDetails", nullptr},
        {"empty orderDetails", R"({"orderDetails":[]})", "orderDetails", nullptr},
        {"two orderDetails", R"({"orderDetails":[{"id":"a"},{"id":"b"}]})", "orderDetails",
         Json::array({OrderDetails::fromJson(Json{{"id", "a"}}).toJson(), OrderDetails::fromJson(Json{{"id", "b"}}).toJson()})},
        {"whole amount", R"({"totalAmount":5000})", "totalAmount", 5000},
        {"decimal amount", R"({"totalPaidAmount":5000.0})", "totalPaidAmount", 5000.0},
        {"joined user", R"({"creatorUserId":"u1","creatorUser":{"id":"u1"}})", "creatorUserId", "u1"},
    };
    for (const Case& c : cases) {
        const Json written = Visit::fromJson(Json::parse(c.json)).toJson();
        // Even the empty object must produce the full set of keys.
        EXPECT_EQ(written.size(), kVisitKeys.size()) << c.name;
        EXPECT_EQ(written[c.key], c.written) << c.name;
        EXPECT_FALSE(written.contains("creatorUser") || written.contains("modifierUser")) << c.name;
    }
    // The same instant is given to both fields to show that the difference lies in the record's
    // readers and not in the text: visitDate becomes local with hour 14, startDate keeps universal
    // time with hour 6.
    const Visit utc = Visit::fromJson(Json::parse(R"({"visitDate":"2025-03-03T06:05:00.000Z",)"
                                                  R"("startDate":"2025-03-03T06:05:00.000Z"})"));
    ASSERT_TRUE(utc.visitDate && utc.startDate);
    EXPECT_FALSE(utc.visitDate->isUtc());
    EXPECT_EQ(utc.visitDate->hour(), 14);
    EXPECT_TRUE(utc.startDate->isUtc());
    EXPECT_EQ(utc.startDate->hour(), 6);
    // An amount reads to the same value whether the server sends it whole or with a decimal point.
    EXPECT_EQ(Visit::fromJson(Json::parse(R"({"totalAmount":5000})")).totalAmount,
              Visit::fromJson(Json::parse(R"({"totalAmount":5000.0})")).totalAmount);
    // In memory a null list is simply an empty one, so callers can loop over it without a null
    // check.
    EXPECT_TRUE(Visit::fromJson(Json::parse(R"({"orderDetails":null})")).orderDetails.empty());
}

TEST(VisitRecord, AValueOfTheWrongTypeNamesItsKey) {
    using test::roundTrip;
    // A row gives its name, the reader, the input, then the record, key, expected kind and found
    // kind that the error must name. A fault inside a nested object is reported with a dotted
    // path, as in status.nameEn. Nothing is converted on the way: the text "12" is no integer, and
    // 7.5 is refused as an id instead of being cut to 7.
    test::expectReadErrors({
        {"id", roundTrip<Visit>, R"({"id":1})", "Visit", "id", "text", "integer"},
        {"status list", roundTrip<Visit>, R"({"status":["COMPLETE"]})", "Visit", "status", "text or status object", "list"},
        {"status name", roundTrip<Visit>, R"({"status":{"nameEn":3}})", "Visit", "status.nameEn", "text", "integer"},
        {"visitDate", roundTrip<Visit>, R"({"visitDate":20250303})", "Visit", "visitDate", "date-time text", "integer"},
        {"startDate", roundTrip<Visit>, R"({"startDate":true})", "Visit", "startDate", "date-time text", "boolean"},
        {"amount", roundTrip<Visit>, R"({"totalAmount":"5000"})", "Visit", "totalAmount", "amount", "text"},
        {"sale order id", roundTrip<Visit>, R"({"saleOrderId":7.5})", "Visit", "saleOrderId", "integer", "decimal"},
        {"duration", roundTrip<Visit>, R"({"duration":"12"})", "Visit", "duration", "integer", "text"},
        {"emd", roundTrip<Visit>, R"({"emd":"yes"})", "Visit", "emd", "boolean", "text"},
        {"orderDetails", roundTrip<Visit>, R"({"orderDetails":{}})", "Visit", "orderDetails", "list", "object"},
        {"patient", roundTrip<Visit>, R"({"patient":[]})", "Visit", "patient", "object", "list"},
        {"nurse", roundTrip<Visit>, R"({"nurseId":false})", "Visit", "nurseId", "text", "boolean"},
    });
    // A list in place of the whole record belongs to no key, so only the kind of exception is
    // checked.
    EXPECT_THROW(Visit::fromJson(Json::array()), RecordReadError);
}

// Fields not named in the call stay unset and are written as null. The exception is voided, which
// is written as false although nobody gave it.
TEST(VisitRecord, APartialVisitWritesEveryKeyWithOnlyItsValues) {
    const Visit v = Visit::partial("v1", {.status = "IN_PROGRESS"});
    const Json written = v.toJson();
    EXPECT_EQ(keysOf(written), kVisitKeys);
    for (const std::string& key : kVisitKeys) {
        if (key == "id") { EXPECT_EQ(written[key], "v1"); }
        else if (key == "status") EXPECT_EQ(written[key], "IN_PROGRESS");
        else if (key == "voided") EXPECT_EQ(written[key], false);
        else EXPECT_TRUE(written[key].is_null()) << key;
    }
    // An empty id is kept as empty text and not turned into null. No zone is fixed here because
    // the time is built and written as local time, so 14:40 comes out as 14:40 in whatever zone
    // the test runs.
    const Visit done = Visit::partial("", {.status = "COMPLETE", .actualEndDateTime = DateTime::local(2025, 3, 3, 14, 40),
                                           .duration = 600});
    EXPECT_EQ(done.id, "");
    EXPECT_EQ(done.duration, 600);
    EXPECT_EQ(done.toJson()["actualEndDateTime"], "2025-03-03T14:40:00.000");
}

// Unlike visitDate in a visit, both dates of this record keep the zone they came with: dateCreated
// stays at 06:05Z and dateChanged stays at 14:05 without a mark.
TEST(RequestRecord, DatesKeepTheirZoneAndEveryKeyIsWrittenInOrder) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The first row sends its keys shuffled, with an unknown "extra"; the output has the fixed
    // order and drops the unknown key. In the second row empty or unreadable date text becomes
    // null, and the other keys are still written.
    test::expectRoundTrips({
        {"whole", test::roundTrip<Request>,
         R"({"status":"ACTIVE","serviceId":"s1","id":"r1","dateCreated":"2025-03-03T06:05:00.000Z",)"
         R"("dateChanged":"2025-03-03T14:05:00.000","creatorUserId":"u1","modifierUserId":"u2","uuid":"x",)"
         R"("patientId":"p1","practitionerId":"d1","organizationId":"o1","locationId":"l1","extra":1})",
         R"({"id":"r1","dateCreated":"2025-03-03T06:05:00.000Z","creatorUserId":"u1",)"
         R"("dateChanged":"2025-03-03T14:05:00.000","modifierUserId":"u2","uuid":"x","patientId":"p1",)"
         R"("practitionerId":"d1","organizationId":"o1","locationId":"l1","serviceId":"s1","status":"ACTIVE"})"},
        {"empty and unreadable dates", test::roundTrip<Request>, R"({"dateCreated":"","dateChanged":"soon"})",
         R"({"id":null,"dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,)"
         R"("uuid":null,"patientId":null,"practitionerId":null,"organizationId":null,"locationId":null,)"
         R"("serviceId":null,"status":null})"},
    });
    // A date of the wrong JSON type is an error, although unreadable date text is not.
    test::expectReadErrors({
        {"status", test::roundTrip<Request>, R"({"status":1})", "Request", "status", "text", "integer"},
        {"date", test::roundTrip<Request>, R"({"dateCreated":[]})", "Request", "dateCreated", "date-time text", "list"},
    });
}

} // namespace
