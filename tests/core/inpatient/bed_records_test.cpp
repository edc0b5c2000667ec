// The bed records: their keys in order, the occupancy a bed keeps, the grid positions, the zones
// their dates keep, the bed statuses and the kinds of bed board.
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/wire_enum.h"
#include "core/inpatient/inpatient_records.h"
#include "core/store/color_tables.h"
#include "support/record_keys.h"
#include "support/record_round_trip.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

namespace HIS_LOCAL {

// Parses the text and sends it through R, giving the JSON that R writes after reading it. The
// tests compare this result with the reply they started from.
template <class R> Json rewritten(const std::string& text) { return test::roundTrip<R>(Json::parse(text)); }

} // namespace HIS_LOCAL

TEST(BedRecords, EachRecordWritesItsKeysInItsOrder) {
    // The smallest reply the bed records accept: an id and a voided flag with nothing else. Each
    // remaining key must therefore be written from an absent value.
    const std::string bare = test::withIdAndVoided("");
    // Each entry pairs a name for the failure message with a function that produces the JSON. The
    // lambdas capture bare by reference, so it has to outlive the loop below. The BedCount reply
    // carries an id and a date on purpose, since neither may appear among its written keys.
    // BedWithSlots is written from a default object.
    const std::vector<std::pair<const char*, std::function<Json()>>> written = {
        {"Bed", [&] { return HIS_LOCAL::rewritten<Bed>(bare); }},
        {"BedType", [&] { return HIS_LOCAL::rewritten<BedType>(bare); }},
        {"BedTag", [&] { return HIS_LOCAL::rewritten<BedTag>(bare); }},
        {"BedCount", [] { return HIS_LOCAL::rewritten<BedCount>(R"({"id":"c1","voided":false,"dateCreated":"2025-01-01T00:00:00","count":4,"status":"OCCUPIED"})"); }},
        {"BedPatient", [&] { return HIS_LOCAL::rewritten<BedPatient>(bare); }},
        {"BedPatientClass", [&] { return HIS_LOCAL::rewritten<BedPatientClass>(bare); }},
        {"BedPatientAssignmentMap", [&] { return HIS_LOCAL::rewritten<BedPatientAssignmentMap>(bare); }},
        {"BedWithSlots", [] { return BedWithSlots().toJson(); }},
        {"ProductUsage", [] { return HIS_LOCAL::rewritten<ProductUsage>("{}"); }},
        {"ProductDispense", [] { return HIS_LOCAL::rewritten<ProductDispense>("{}"); }},
    };
    // Rows are matched to the list above by position alone, so a new record must be inserted at
    // the same place in both. BedCount and BedWithSlots are the two rows without audit keys.
    const std::vector<std::vector<std::string>> expected = {
        test::auditKeysThen({"locationId", "bedTypeId", "bedType", "code", "wardId", "bedTagId", "locationRow", "locationColumn",
                  "status", "baseType", "bedTag", "service", "bedPatientAssignmentMap", "location", "room", "ward",
                  "fullBed"}),
        test::auditKeysThen({"name", "displayName", "description"}),
        test::auditKeysThen({"name"}),
        {"count", "status"},
        test::auditKeysThen({"locationId", "bedTypeId", "bedType", "code", "locationRow", "locationColumn", "status", "bedTagId",
                  "bedPatient", "bedTag", "patientId", "patient", "location"}),
        test::auditKeysThen({"admissionId", "admission", "locationId", "patientId", "patient", "bedId", "encounterId",
                  "startDatetime", "endDateTime", "status"}),
        test::auditKeysThen({"admissionId", "admission", "patientId", "patient", "bedId", "bed", "encounterId", "startDatetime",
                  "endDateTime", "locationId", "status", "location"}),
        {"bed", "slots"},
        test::auditKeysThen({"admissionId", "patientId", "locationId", "prescriptionDetailId", "plannedDate", "serviceId", "usedBy",
                  "usedDate", "usedBodySite", "isDisposed", "witness", "sideEffect", "status", "visitId",
                  "orderDetailId", "note", "prescriptionDetail", "patient", "service"},
                 true),
        test::auditKeysThen({"admissionId", "serviceId", "dispensedDate", "dispensedBy", "orderDetailId", "prescriptionId", "status"},
                 true),
    };
    // The loop indexes expected by the size of written, so unequal lists must stop the test here
    // before it reads past the end.
    ASSERT_EQ(written.size(), expected.size());
    // The keys are compared as ordered lists, so moving a key fails the test just as dropping one
    // does.
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(test::keysOf(written[i].second()), expected[i]) << written[i].first;
}

// The occupancy is kept only on an occupied bed; the grid position is 0 on a board's bed and
// none on a plain bed.
TEST(BedRecords, ABoardBedKeepsItsOccupantOnlyWhenOccupied) {
    // This is a fragment without outer braces, to be placed inside a record by withIdAndVoided.
    // Its encounterId is a number on purpose, because an occupancy must keep that type.
    const std::string occupant = R"("bedPatient":{"id":"o1","voided":false,"admissionId":"a1","encounterId":17,)"
                                 R"("patient":{"id":"p1"},"admission":{"id":"a1","voided":false}})";
    struct Case {
        const char* status;
        bool kept;
    };
    // The last row shows that the match is exact: "occupied" in lower case does not count as
    // occupied, so the occupant is dropped.
    const Case cases[] = {{"OCCUPIED", true}, {"AVAILABLE", false}, {"CLEANING", false}, {"occupied", false}};
    for (const Case& c : cases) {
        const auto bed = BedPatient::fromJson(Json::parse(test::withIdAndVoided(std::string(R"("status":")") + c.status + "\"," + occupant)));
        EXPECT_EQ(bed.bedPatient.has_value(), c.kept) << c.status;
        // A dropped occupant must also be missing from the output, where the key reads as null.
        EXPECT_EQ(bed.toJson()["bedPatient"].is_null(), !c.kept) << c.status;
    }
    // An occupancy of a free bed is dropped unread, whatever it holds.
    EXPECT_NO_THROW(BedPatient::fromJson(Json::parse(test::withIdAndVoided(R"("status":"AVAILABLE","bedPatient":{"id":5})"))));
    // The same occupant with a numeric id that passed on a free bed fails here, because "OCCUPIED"
    // makes the reader go into it.
    EXPECT_THROW(BedPatient::fromJson(Json::parse(test::withIdAndVoided(R"("status":"OCCUPIED","bedPatient":{"id":5})"))), RecordReadError);

    const auto occupied = BedPatient::fromJson(Json::parse(test::withIdAndVoided(R"("status":"OCCUPIED",)" + occupant)));
    ASSERT_TRUE(occupied.bedPatient);
    // encounterId is held as Json, so the number 17 is written back as a number and not as text.
    EXPECT_EQ(occupied.bedPatient->encounterId, Json(17));
    EXPECT_EQ(occupied.toJson()["bedPatient"]["encounterId"], 17);
    // The admission in this reply names no bed, so its full bed name is just the separator with a
    // space on either side.
    EXPECT_EQ(occupied.toJson()["bedPatient"]["admission"]["fullBed"], " - ");
    EXPECT_EQ(occupied.bedStatus(), BedStatus::Occupied);

    // The reply gives a column but no row, which shows the default and a real value side by side:
    // the board's bed writes 0 and 3, the plain bed below writes null and 3.
    const Json board = HIS_LOCAL::rewritten<BedPatient>(test::withIdAndVoided(R"("locationColumn":3)"));
    EXPECT_EQ(board["locationRow"], 0);
    EXPECT_EQ(board["locationColumn"], 3);
    const Json plain = HIS_LOCAL::rewritten<Bed>(test::withIdAndVoided(R"("locationColumn":3)"));
    EXPECT_TRUE(plain["locationRow"].is_null());
    EXPECT_EQ(plain["locationColumn"], 3);
}

// fullBed is the type's name, one space, then the code, and a missing part counts as empty text.
// So "VIP" and "12" give "VIP 12", a code alone gives " 12", and neither gives a single space. The
// spaces are part of the expected value and must not be trimmed.
TEST(BedRecords, ABedWritesItsFullNameAndNoAssignment) {
    struct Case {
        const char* name;
        std::string reply;
        const char* fullBed;
    };
    const Case cases[] = {
        {"type and code", test::withIdAndVoided(R"("code":"12","bedType":{"id":"t","voided":false,"name":"VIP"})"), "VIP 12"},
        {"no type", test::withIdAndVoided(R"("code":"12")"), " 12"},
        {"no code", test::withIdAndVoided(R"("bedType":{"id":"t","voided":false,"name":"VIP"})"), "VIP "},
        {"neither", test::withIdAndVoided(""), " "},
        {"an assignment in the reply", test::withIdAndVoided(R"("code":"3","bedPatientAssignmentMap":{"id":"m1"})"), " 3"},
    };
    for (const Case& c : cases) {
        const Json written = HIS_LOCAL::rewritten<Bed>(c.reply);
        EXPECT_EQ(written["fullBed"], c.fullBed) << c.name;
        // The key has to be present and null, even in the last case where the reply did hold an
        // assignment. Readers of the output see the key in either case.
        EXPECT_TRUE(written.contains("bedPatientAssignmentMap")) << c.name;
        EXPECT_TRUE(written["bedPatientAssignmentMap"].is_null()) << c.name;
    }
}

TEST(BedRecords, BedsAndTheirPartsNeedIdAndVoided) {
    // The records are discarded because only success or failure of the read matters. Wrapping each
    // fromJson in one function type lets a single loop put the same texts to all six records.
    const std::vector<std::pair<const char*, std::function<void(const Json&)>>> readers = {
        {"Bed", [](const Json& j) { (void)Bed::fromJson(j); }},
        {"BedType", [](const Json& j) { (void)BedType::fromJson(j); }},
        {"BedTag", [](const Json& j) { (void)BedTag::fromJson(j); }},
        {"BedPatient", [](const Json& j) { (void)BedPatient::fromJson(j); }},
        {"BedPatientClass", [](const Json& j) { (void)BedPatientClass::fromJson(j); }},
        {"BedPatientAssignmentMap", [](const Json& j) { (void)BedPatientAssignmentMap::fromJson(j); }},
    };
    for (const auto& [name, read] : readers) {
        // Each text breaks one rule and keeps the other key good: no id, no voided, a numeric id,
        // and 0 where a boolean is needed. A failure therefore points at a single check.
        for (const char* text : {R"({"voided":false})", R"({"id":"b1"})", R"({"id":1,"voided":false})", R"({"id":"b1","voided":0})"})
            EXPECT_THROW(read(Json::parse(text)), RecordReadError) << name << " " << text;
        EXPECT_NO_THROW(read(Json::parse(test::withIdAndVoided("")))) << name;
    }
    // A count and the shared-reading records take no audit key as required.
    EXPECT_NO_THROW(BedCount::fromJson(Json::parse(R"({"count":2})")));
    EXPECT_NO_THROW(ProductUsage::fromJson(Json::parse("{}")));
    EXPECT_NO_THROW(ProductDispense::fromJson(Json::parse("{}")));
    // A key that may be absent is still checked for its type when present: "2" is not accepted as
    // a count, nor 3 as the text of dispensedBy.
    EXPECT_THROW(BedCount::fromJson(Json::parse(R"({"count":"2"})")), RecordReadError);
    EXPECT_THROW(ProductDispense::fromJson(Json::parse(R"({"dispensedBy":3})")), RecordReadError);
}

// Ulaanbaatar is eight hours ahead: 00:30 universal time is 08:30 local.
TEST(BedRecords, ZonedDatesStayAsParsedOrTurnLocalByRecord) {
    // The zone is fixed so that the expected local times do not depend on the machine. tz must
    // stay in scope until the last check, since the conversions happen during the calls below.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const char* zoned = "2025-03-01T00:30:00Z";
    // The two outcomes differ in more than the hour. A date kept as parsed ends in "Z", a local
    // one has no zone mark, and both gain milliseconds that the reply did not have.
    const std::string asParsed = "2025-03-01T00:30:00.000Z";
    const std::string asLocal = "2025-03-01T08:30:00.000";
    // key is used twice: it names the field where the date is put into the reply and the field
    // read back from the output.
    struct Case {
        const char* name;
        std::function<Json(const std::string&)> write;
        const char* key;
        std::string expected;
    };
    // Builds a minimal record with one zoned date under the given key. For "usedDate" it holds the
    // id, the voided flag and "usedDate":"2025-03-01T00:30:00Z".
    const auto dated = [zoned](const char* key, const char* extra = "") {
        return test::withIdAndVoided(std::string("\"") + key + "\":\"" + zoned + "\"" + extra);
    };
    // The same key can behave differently by record: startDatetime turns local in a booking but
    // stays in an occupancy, and dateCreated stays in a booking but turns local in a dose or a
    // dispense. The conversion belongs to the record's field, so a change to shared date reading
    // must keep both kinds of row passing.
    const Case cases[] = {
        {"a booking's start turns local", [](const std::string& t) { return HIS_LOCAL::rewritten<BedPatientAssignmentMap>(t); }, "startDatetime", asLocal},
        {"a booking's end turns local", [](const std::string& t) { return HIS_LOCAL::rewritten<BedPatientAssignmentMap>(t); }, "endDateTime", asLocal},
        {"a booking's audit date stays", [](const std::string& t) { return HIS_LOCAL::rewritten<BedPatientAssignmentMap>(t); }, "dateCreated", asParsed},
        {"an occupancy's start stays", [](const std::string& t) { return HIS_LOCAL::rewritten<BedPatientClass>(t); }, "startDatetime", asParsed},
        {"an occupancy's end stays", [](const std::string& t) { return HIS_LOCAL::rewritten<BedPatientClass>(t); }, "endDateTime", asParsed},
        {"a board bed's audit date is read", [](const std::string& t) { return HIS_LOCAL::rewritten<BedPatient>(t); }, "dateChanged", asParsed},
        {"a bed's audit date stays", [](const std::string& t) { return HIS_LOCAL::rewritten<Bed>(t); }, "dateVoided", asParsed},
        {"a bed type's audit date stays", [](const std::string& t) { return HIS_LOCAL::rewritten<BedType>(t); }, "dateCreated", asParsed},
        {"a dose's use is read", [](const std::string& t) { return HIS_LOCAL::rewritten<ProductUsage>(t); }, "usedDate", asParsed},
        {"a dose's plan stays", [](const std::string& t) { return HIS_LOCAL::rewritten<ProductUsage>(t); }, "plannedDate", asParsed},
        {"a dose's audit date turns local", [](const std::string& t) { return HIS_LOCAL::rewritten<ProductUsage>(t); }, "dateCreated", asLocal},
        {"a dispense stays", [](const std::string& t) { return HIS_LOCAL::rewritten<ProductDispense>(t); }, "dispensedDate", asParsed},
        {"a dispense's audit date turns local", [](const std::string& t) { return HIS_LOCAL::rewritten<ProductDispense>(t); }, "dateCreated", asLocal},
    };
    for (const Case& c : cases) EXPECT_EQ(c.write(dated(c.key))[c.key], c.expected) << c.name;

    // Unzoned text is local time, written back as it came; bad or empty text gives none.
    EXPECT_EQ(HIS_LOCAL::rewritten<BedPatientAssignmentMap>(test::withIdAndVoided(R"("startDatetime":"2025-03-01T08:30:00")"))["startDatetime"], asLocal);
    // Empty text, unreadable text and null each leave the date unset without an exception. Both
    // dates are checked every time, so the key that is absent from the text is covered as well.
    for (const char* text : {R"("startDatetime":"")", R"("startDatetime":"soon")", R"("endDateTime":null)"}) {
        const auto booking = BedPatientAssignmentMap::fromJson(Json::parse(test::withIdAndVoided(text)));
        EXPECT_FALSE(booking.startDatetime) << text;
        EXPECT_FALSE(booking.endDateTime) << text;
    }
    // Text that is no date is tolerated, but a value that is not text fails the whole record.
    EXPECT_THROW(BedPatientAssignmentMap::fromJson(Json::parse(test::withIdAndVoided(R"("startDatetime":5)"))), RecordReadError);
}

TEST(BedRecords, ABookingReadsItsStayBedAndPeople) {
    const auto booking = BedPatientAssignmentMap::fromJson(Json::parse(test::withIdAndVoided(
        R"("admission":{"id":"a1","voided":false},"bed":{"id":"b1","voided":false,"code":"4"},"encounterId":"e1",)"
        R"("patient":{"id":"p1"},"location":{"id":"w1","name":"Ward 1"},"status":"PENDING")")));
    // The four nested parts are optional, so their presence is settled before the written form is
    // examined.
    ASSERT_TRUE(booking.admission && booking.bed && booking.patient && booking.location);
    // In a booking encounterId is text, and the number 5 is refused at the end of this block. An
    // occupancy, by contrast, takes the number 17.
    EXPECT_EQ(booking.encounterId, "e1");
    const Json written = booking.toJson();
    EXPECT_EQ(written["bed"]["fullBed"], " 4");
    EXPECT_EQ(written["location"]["name"], "Ward 1");
    EXPECT_EQ(written["status"], "PENDING");
    EXPECT_THROW(BedPatientAssignmentMap::fromJson(Json::parse(test::withIdAndVoided(R"("encounterId":5)"))), RecordReadError);

    // A row is put together from its fields here, and its bookings are written under the key
    // "slots". The same booking is added twice to show that duplicates are kept, so index 1 must
    // exist and carry the status.
    BedWithSlots row;
    row.bed = Bed::fromJson(Json::parse(test::withIdAndVoided(R"("code":"4")")));
    row.bookings = {booking, booking};
    const Json rowMap = row.toJson();
    EXPECT_EQ(rowMap["bed"]["code"], "4");
    ASSERT_EQ(rowMap["slots"].size(), 2u);
    EXPECT_EQ(rowMap["slots"][1]["status"], "PENDING");
}

TEST(BedRecords, ACountWritesOnlyItsCountAndStatus) {
    // The id, voided and uuid of the reply are left out. Comparing the whole object catches any
    // extra key.
    const Json written = HIS_LOCAL::rewritten<BedCount>(R"({"id":"c1","voided":false,"uuid":"u","count":4,"status":"OCCUPIED"})");
    EXPECT_EQ(written, Json::parse(R"({"count":4,"status":"OCCUPIED"})"));
    // With nothing to read, both keys are still written, each as null.
    EXPECT_EQ(HIS_LOCAL::rewritten<BedCount>("{}"), Json::parse(R"({"count":null,"status":null})"));
}

TEST(BedRecords, BedStatusesHaveTheirWireWordsAndLandedColours) {
    struct Case {
        const char* word;
        BedStatus status;
        bool coloured;
    };
    // Status and colour are separate lookups, and the rows cover each mix. "RESERVED" is a known
    // status without a colour. "available" is no known status, since the words match by exact
    // case, yet it has a colour because that lookup works on the lowered word. "BROKEN" has
    // neither.
    const Case cases[] = {{"AVAILABLE", BedStatus::Available, true},     {"OCCUPIED", BedStatus::Occupied, true},
                          {"MAINTENANCE", BedStatus::Maintenance, true}, {"CLEANING", BedStatus::Cleaning, true},
                          {"RESERVED", BedStatus::Reserved, false},      {"available", BedStatus::Unknown, true},
                          {"BROKEN", BedStatus::Unknown, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(fromWire<BedStatus>(std::string(c.word)), c.status) << c.word;
        // Unknown is skipped because it cannot be turned back into its word: both "available" and
        // "BROKEN" lead to it.
        if (c.status != BedStatus::Unknown) {
            EXPECT_EQ(toWire(c.status), c.word);
        }
        EXPECT_EQ(colorOfLowered(bedStatusColor(), QString::fromLatin1(c.word)).has_value(), c.coloured) << c.word;
    }
    // A bed keeps an unknown status as it came.
    const auto bed = Bed::fromJson(Json::parse(test::withIdAndVoided(R"("status":"BROKEN")")));
    // bedStatus() interprets the stored word each time it matters here, while the record holds the
    // word itself. That is why "BROKEN" survives being read and written although it maps to
    // Unknown.
    EXPECT_EQ(bed.bedStatus(), BedStatus::Unknown);
    EXPECT_EQ(bed.toJson()["status"], "BROKEN");
}

// A bed position reads its ids as numbers and its dates as written; an id that is not text, a
// "voided" that is not a boolean and text ids fail the record.
TEST(BedRecords, ABedPositionReadsNumberIdsAndKeepsItsDatesAsWritten) {
    // A zone away from universal time makes an unwanted conversion visible: 02:00 would become
    // 10:00.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto map = BedLocationMapModel::fromJson(Json::parse(
        R"({"id":"m1","voided":false,"dateCreated":"2025-03-01T02:00:00Z","dateChanged":"soon","locationId":7,"bedId":31,)"
        R"("row":2,"column":3,"bed":{"id":"b31","voided":false,"code":"4"}})"));
    // locationId and bedId are read as numbers, while the position's own id is text.
    EXPECT_EQ(map.locationId, 7);
    EXPECT_EQ(map.bedId, 31);
    EXPECT_EQ(map.row, 2);
    EXPECT_EQ(map.column, 3);
    ASSERT_TRUE(map.bed);
    EXPECT_EQ(map.bed->code, "4");
    EXPECT_FALSE(map.dateChanged);  // unreadable: none
    const Json written = map.toJson();
    EXPECT_EQ(test::keysOf(written), test::auditKeysThen({"locationId", "bedId", "bed", "row", "column"}));
    // The first 19 characters run to the seconds, so the check ignores the fraction and zone mark
    // and looks only at whether the hour moved.
    EXPECT_EQ(written["dateCreated"].get<std::string>().substr(0, 19), "2025-03-01T02:00:00") << "not turned local";
    EXPECT_EQ(written["bed"]["fullBed"], " 4");
    // Again one fault per text: a numeric id, voided as text, voided missing, and a bedId given as
    // text although it looks like a number.
    for (const char* bad : {R"({"id":5,"voided":false})", R"({"id":"m1","voided":"no"})", R"({"id":"m1"})",
                            R"({"id":"m1","voided":false,"bedId":"31"})"})
        EXPECT_THROW(BedLocationMapModel::fromJson(Json::parse(bad)), RecordReadError) << bad;
}

TEST(BedRecords, TheKindsOfBedBoardNameTheirBaseType) {
    // Each kind has two texts that are not interchangeable: a dotted name with a lower-case
    // ending, and the upper-case base type. A new kind needs a row here for both.
    const std::tuple<BedListType, const char*, const char*> kinds[] = {
        {BedListType::Ipd, "BedListType.ipd", "IPD"},
        {BedListType::Emergency, "BedListType.emergency", "EMERGENCY"},
        {BedListType::Icu, "BedListType.icu", "ICU"},
    };
    for (const auto& [kind, text, baseType] : kinds) {
        EXPECT_EQ(bedListTypeText(kind), text);
        EXPECT_EQ(bedListBaseType(kind), baseType);
    }
}

} // namespace
