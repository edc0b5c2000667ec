// The inpatient records of stays, requests and transfers: their typed keys, the order they are
// written in, their derived texts, the audit keys they require and their type errors.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/inpatient/allergy.h"
#include "core/inpatient/inpatient_records.h"
#include "core/orders/code_entries.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

namespace HIS_LOCAL {

// Gives the lambdas of the key order table below a short way to build a record from literal text.
Json parsed(const char* text) { return Json::parse(text); }

} // namespace HIS_LOCAL

// A joined record is held as a typed value and written back under its own key, not merged into its
// parent. The read side is checked through the typed fields and the write side through the map, so
// a key that is read but lost on writing shows up here.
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

    // A request without its diagnosis still writes the key, with null as value. The check on
    // begin() also depends on Json keeping the order of writing: in a map sorted by name,
    // accompanyingDiagnosisIcd10 would come before id.
    AdmissionQueue bare = AdmissionQueue::fromJson(Json::parse(R"({"id":"q2"})"));
    EXPECT_TRUE(bare.toJson()["primaryDiagnosis"].is_null());
    EXPECT_EQ(bare.toJson().begin().key(), "id");

    // A usage treats its joined detail the same way: the detail keeps its own typed fields, and a
    // null in the reply is read as no detail and written as null again.
    const auto usage = ProductUsage::fromJson(Json::parse(
        R"({"id":"u1","prescriptionDetailId":"d1","prescriptionDetail":{"id":"d1","odooId":4}})"));
    ASSERT_TRUE(usage.prescriptionDetail);
    EXPECT_EQ(usage.prescriptionDetail->odooId, 4);
    EXPECT_EQ(usage.toJson()["prescriptionDetail"]["id"], "d1");
    EXPECT_TRUE(ProductUsage::fromJson(Json::parse(R"({"prescriptionDetail":null})")).toJson()["prescriptionDetail"].is_null());
}

// Each text breaks one rule: the top level is no object, a text key holds a number, boolean or
// list, or a joined record is no object. Nothing is converted on the way, so an id of 5 fails and
// does not become "5". The text is printed on failure because the loop shares one line.
TEST(InpatientRecords, WrongTypesFailTheRead) {
    const char* admissionRequests[] = {R"([])", R"({"id":5})", R"({"primaryDiagnosisIcd10":["A01"]})", R"({"primaryDiagnosis":"A01"})"};
    for (const char* text : admissionRequests) EXPECT_THROW(AdmissionQueue::fromJson(Json::parse(text)), RecordReadError) << text;
    const char* usages[] = {R"("u1")", R"({"id":true})", R"({"prescriptionDetailId":12})", R"({"prescriptionDetail":[1]})"};
    for (const char* text : usages) EXPECT_THROW(ProductUsage::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(InpatientRecords, AnAdmissionWithItsBedRequestAndPatientReadsAndWritesItsKeys) {
    // The zone is fixed before the read, since fromJson itself turns an admission's dates into
    // local time. Ulaanbaatar is eight hours ahead of UTC; without the fixed zone the expected
    // hours would depend on the machine that runs the test.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The reply mixes the forms a date can take: one in UTC with a Z, one without a zone, and one
    // empty. dayOfStay comes as the text "7", and creatorUser is a key the admission ignores.
    const char* reply =
        R"({"id":"a1","voided":false,"dateCreated":"2024-03-01T00:30:00Z","admissionDate":"2024-03-01T09:00:00",)"
        R"("dischargeDate":"","status":"ADMITTED","admittingPractitionerId":"d1","baseType":"IPD","dayOfStay":"7",)"
        R"("patient":{"id":"p1","name":[{"lastName":"Батсүх","firstName":"Дорж"}]},)"
        R"("details":[{"id":"e1","voided":false,"eventTime":"2024-03-01T01:00:00Z","eventType":"ADMIT"}],)"
        R"("bed":{"id":"b1","voided":false,"code":"12","locationRow":2,"bedType":{"id":"bt1","voided":false,"name":"Энгийн","displayName":"Standard"},)"
        R"("bedTag":{"id":"tg1","voided":false,"name":"VIP"},"service":{"id":"s1","name":"Bed day"}},)"
        R"("admissionQueue":{"id":"q1","status":"COMPLETED","requestedDate":"2024-02-29T08:00:00"},)"
        R"("location":{"id":"l1","name":"Ward 2"},"bedFull":"Энгийн - 12","creatorUser":{"id":"u1"}})";
    const auto admission = Admission::fromJson(Json::parse(reply));
    EXPECT_EQ(admission.id, "a1");
    EXPECT_EQ(admission.admittingPractitionerId, "d1");
    EXPECT_EQ(admission.dayOfStay, 7);
    ASSERT_TRUE(admission.dateCreated);
    EXPECT_FALSE(admission.dateCreated->isUtc());  // an admission's dates turn into local time
    EXPECT_EQ(admission.admissionDate, DateTime::local(2024, 3, 1, 9, 0));
    // An empty date text reads as no date and does not fail the read. It is then written as null,
    // and the date text below ends right after its tilde.
    EXPECT_FALSE(admission.dischargeDate);
    ASSERT_TRUE(admission.patient);
    EXPECT_EQ(admission.patient->id, "p1");
    ASSERT_EQ(admission.details.size(), 1u);
    EXPECT_TRUE(admission.details[0].eventTime->isUtc());  // the log keeps the zone of the text
    // Both pointers are checked in one ASSERT, which ends the test on failure, so the lines on the
    // bed and its type never follow an empty pointer.
    ASSERT_TRUE(admission.bed && admission.bed->bedType);
    EXPECT_EQ(admission.bed->code, "12");
    EXPECT_EQ(admission.bed->locationRow, 2);
    EXPECT_EQ(admission.bed->bedType->displayName, "Standard");
    EXPECT_EQ(admission.admissionQueue->status, "COMPLETED");
    EXPECT_EQ(admission.location->name, "Ward 2");

    // The map is read back at the end and the two dumps are compared as text, so a changed key
    // order would fail as well as a changed value. That also requires the local dates, written
    // without a Z, to come back as the same local times and not to be shifted again.
    const Json written = admission.toJson();
    // 00:30 in UTC plus eight hours is 08:30, written with milliseconds and without a Z because
    // the value is now local. The detail's eventTime stayed in UTC, so it keeps both its hour and
    // its Z.
    EXPECT_EQ(written["dateCreated"], "2024-03-01T08:30:00.000");
    EXPECT_EQ(written["admissionDate"], "2024-03-01T09:00:00.000");
    EXPECT_TRUE(written["dischargeDate"].is_null());
    EXPECT_EQ(written["details"][0]["eventTime"], "2024-03-01T01:00:00.000Z");
    EXPECT_EQ(written["bed"]["bedType"]["name"], "Энгийн");
    EXPECT_EQ(written["bed"]["bedTag"]["name"], "VIP");
    // Both keys carry the same text: the bed type's name, " - " and the bed's code, here "Энгийн"
    // and "12". The type's displayName, "Standard", plays no part in it.
    EXPECT_EQ(written["bedFull"], "Энгийн - 12");
    EXPECT_EQ(written["fullBed"], "Энгийн - 12");
    EXPECT_EQ(written["dayOfStay"], 7);
    EXPECT_EQ(written["date"], "2024-03-01 ~ ");
    EXPECT_EQ(written["patient"]["id"], "p1");
    EXPECT_EQ(written["admissionQueue"]["status"], "COMPLETED");
    EXPECT_FALSE(written.contains("creatorUser"));  // an admission reads no joined users
    // Read again, the written map gives the same map.
    EXPECT_EQ(Admission::fromJson(written).toJson().dump(), written.dump());
}

// The records are built with as little input as they accept, so the test also shows that a key
// without a value is still written. AdmissionQueue reads from an empty object, while the other
// four that are read need id and voided; Allergy is built directly.
TEST(InpatientRecords, EachRecordWritesItsKeysInItsOrder) {
    const std::vector<std::pair<const char*, std::function<Json()>>> written = {
        {"Admission", [] { return Admission::fromJson(HIS_LOCAL::parsed(R"({"id":"a","voided":false})")).toJson(); }},
        {"AdmissionDetail", [] { return AdmissionDetail::fromJson(HIS_LOCAL::parsed(R"({"id":"a","voided":false})")).toJson(); }},
        {"AdmissionQueue", [] { return AdmissionQueue::fromJson(HIS_LOCAL::parsed("{}")).toJson(); }},
        {"TransferRequest", [] { return TransferRequest::fromJson(HIS_LOCAL::parsed(R"({"id":"a","voided":false})")).toJson(); }},
        {"IpdTransfer", [] { return IpdTransfer::fromJson(HIS_LOCAL::parsed(R"({"id":"a","voided":false})")).toJson(); }},
        {"Allergy", [] { return Allergy().toJson(); }},
    };
    // The rows match the table above by position alone, so a record added to one table needs its
    // row at the same place in the other. Within a row the order counts too: moving a key in a
    // toJson means moving it here.
    const std::vector<std::vector<std::string>> expected = {
        test::auditKeysThen({"patientId", "admissionDate", "dischargeDate", "reasonForAdmission", "status",
                   "admittingPractitionerId", "bedId", "details", "patient", "baseType", "practitioner", "bed", "emrNo",
                   "admissionQueueId", "admissionQueue", "bedFull", "orderDetailId", "emergencyCaseId", "serviceId",
                   "service", "fullBed", "location", "visitId", "dayOfStay", "locationId", "fromLocationId",
                   "fromLocation", "specialityId", "bookingId", "bedPatientAssignmentMapId", "speciality", "allergies",
                   "redFlags", "wardId", "date", "ward"}),
        test::auditKeysThen({"admissionId", "eventTime", "eventType", "notes", "practitionerId", "bedId"}),
        test::auditKeysThen({"organizationId", "patientId", "status", "requestedBy", "requestedDate", "priority", "type", "note",
                   "accompanyingDiagnosisIcd10", "primaryDiagnosisIcd10", "diagnosisOfComplicationsIcd10", "patient",
                   "practitioner", "location", "admissionDate", "requested", "fromLocationId", "fromLocation",
                   "organizationName", "organization", "primaryDiagnosis", "primaryDiagnosisLabel", "cancelledReason",
                   "threeA", "threeB", "threeV"},
                  true),
        test::auditKeysThen({"patientId", "toBedId", "fromBedId", "fromPractitionerId", "toPractitionerId", "transferDateTime",
                   "transferType", "requestedBy", "approvedBy", "fromLocationId", "toLocationId", "admissionId", "reason",
                   "status", "fromBaseType", "toBaseType", "priority", "patient", "fromPractitioner", "fromLocation",
                   "toLocation"}),
        test::auditKeysThen({"fromAdmissionId", "toAdmissionId", "toBedId", "fromBedId", "fromPractitionerId", "toPractitionerId",
                   "transferDate", "reason", "status", "requestedBy", "approvedBy", "fromLocationId", "toLocationId",
                   "transferType", "diagnosisCode", "dayOfStay", "priority", "toAdmission", "fromAdmission", "patientId",
                   "patient", "transferDateTime", "fromLocation", "toLocation", "requested", "fromPractitioner"}),
        {"name", "reaction", "category", "criticality", "comment"},
    };
    // The sizes are compared first, because the loop takes its index from the first table and uses
    // it in the second. The record's name is printed with a mismatch, as the index alone would say
    // little.
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(test::keysOf(written[i].second()), expected[i]) << written[i].first;
}

// A stay's derived texts, one row per case.
TEST(InpatientRecords, AnAdmissionDerivesItsBedDateAndTitleTexts) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // One row gives a reply and the texts it must produce. A null title means the row's title is
    // not compared in the loop; it is checked after it, where the patient's full name can be used.
    struct Case {
        const char* name;
        std::string reply;
        const char* fullBed;
        const char* date;
        const char* title;
    };
    // The title is the start day, a space, the patient's name, "~", the end day, " - " and the
    // ward's name. Missing parts leave their separators standing, so a stay with nothing set gives
    // " ~ - ", and one with only a start gives "2024-03-01 ~ - ". In the zoned row, 17:00 UTC on
    // 28 February is 01:00 on 1 March in the fixed zone, so the written day moves on by one.
    const Case cases[] = {
        {"no bed, no dates", test::withIdAndVoided(""), " - ", " ~ ", " ~ - "},
        {"a bed with type and code",
         test::withIdAndVoided(R"("bed":{"id":"b","voided":false,"code":"12","bedType":{"id":"t","voided":false,"name":"VIP"}})"), "VIP - 12", " ~ ",
         " ~ - "},
        {"a bed without type", test::withIdAndVoided(R"("bed":{"id":"b","voided":false,"code":"12"})"), " - 12", " ~ ", " ~ - "},
        {"a stay of five days",
         test::withIdAndVoided(R"("admissionDate":"2025-03-01T10:00:00","dischargeDate":"2025-03-05T09:00:00",)"
                R"("patient":{"id":"p","lastName":"Дорж","firstName":"Бат"},"location":{"id":"l","name":"Ward 2"})"),
         " - ", "2025-03-01 ~ 2025-03-05", nullptr},
        {"a stay not discharged", test::withIdAndVoided(R"("admissionDate":"2024-03-01T10:00:00")"), " - ", "2024-03-01 ~ ", "2024-03-01 ~ - "},
        {"a zoned admission date turns local", test::withIdAndVoided(R"("admissionDate":"2025-02-28T17:00:00Z")"), " - ", "2025-03-01 ~ ",
         "2025-03-01 ~ - "},
    };
    for (const Case& c : cases) {
        const auto admission = Admission::fromJson(Json::parse(c.reply));
        const Json written = admission.toJson();
        EXPECT_EQ(written["fullBed"], c.fullBed) << c.name;
        // None of the replies holds bedFull, yet it equals fullBed in each row, so it is worked
        // out from the bed when the reply gives none.
        EXPECT_EQ(written["bedFull"], c.fullBed) << c.name;
        EXPECT_EQ(written["date"], c.date) << c.name;
        // The accessor and the written key must agree, so that a screen using one and a map using
        // the other show the same period.
        EXPECT_EQ(admission.date(), c.date) << c.name;
        if (c.title) {
            EXPECT_EQ(admission.getTitle(), c.title) << c.name;
        }
    }
    // Takes the row of the five day stay by its position, so a row inserted before it shifts this
    // index. The expected title asks fullName() for the name, which leaves the order of first and
    // last name to the patient record; only the parts around it are fixed here.
    const auto stay = Admission::fromJson(Json::parse(cases[3].reply));
    EXPECT_EQ(stay.getTitle(), "2025-03-01 " + stay.patient->fullName() + "~2025-03-05 - Ward 2");
}

// The two records treat the same key differently. An admission accepts a whole number or a text
// holding one, and reads anything else in the table as no value. A transfer accepts numbers with
// or without a fraction, and null, but throws on text.
TEST(InpatientRecords, DayOfStayIsAWholeNumberOnAnAdmissionAndAnyNumberOnATransfer) {
    struct Case {
        Json value;
        std::optional<std::int64_t> admission;
        // Only compared for rows whose value is no text. The null in the text rows is a filler,
        // since the loop leaves those rows before the comparison.
        Json transfer;  // as written back
    };
    const Case cases[] = {
        {Json("7"), 7, nullptr},
        {Json(7), 7, Json(7)},
        {Json(7.5), std::nullopt, Json(7.5)},
        {Json("7.5"), std::nullopt, nullptr},
        {Json("x"), std::nullopt, nullptr},
        {Json(nullptr), std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        // Starts from a map that reads well, with id and voided in place, so a throw further down
        // can only come from dayOfStay.
        Json map = Json::parse(test::withIdAndVoided(""));
        map["dayOfStay"] = c.value;
        const auto admission = Admission::fromJson(map);
        EXPECT_EQ(admission.dayOfStay, c.admission) << c.value.dump();
        // An empty optional must be written as null, which is what a default Json holds; the key
        // is not left out.
        EXPECT_EQ(admission.toJson()["dayOfStay"], c.admission ? Json(*c.admission) : Json()) << c.value.dump();
        // Even "7", which the admission turns into 7, fails the whole transfer.
        if (c.value.is_string()) {
            EXPECT_THROW(IpdTransfer::fromJson(map), RecordReadError) << c.value.dump();
            continue;
        }
        const Json transfer = IpdTransfer::fromJson(map).toJson()["dayOfStay"];
        EXPECT_EQ(transfer, c.transfer) << c.value.dump();
        // Json compares 7 and 7.0 as equal, so the comparison above would miss a whole number that
        // came back as a float. The kind is therefore checked apart: 7 must stay an integer and
        // 7.5 a float.
        EXPECT_EQ(transfer.is_number_float(), c.transfer.is_number_float()) << c.value.dump();
    }
}

// The records that read their audit keys themselves need "id" as text and "voided" as a boolean;
// an admission request reads without them.
// The request's insurance texts, with the Cyrillic letters; empty values without a request.
TEST(InpatientRecords, TheThreeInsuranceTextsComeFromTheRequest) {
    // The labels stay whatever is missing. With only threeA set to "A1" the first line reads "3а:
    // A1" and the other two end after their colon; without a request all three do. The second and
    // third lines start with a space, which belongs to the text.
    const std::pair<std::string, const char*> cases[] = {
        {test::withIdAndVoided(R"("admissionQueue":{"threeA":"A1","threeB":"B2","threeV":"V3"})"), "3а: A1\n 3б: B2\n 3в: V3"},
        {test::withIdAndVoided(R"("admissionQueue":{"threeA":"A1"})"), "3а: A1\n 3б: \n 3в: "},
        {test::withIdAndVoided(""), "3а: \n 3б: \n 3в: "},
    };
    for (const auto& [reply, expected] : cases) EXPECT_EQ(Admission::fromJson(Json::parse(reply)).get3abv(), expected) << reply;
}

TEST(InpatientRecords, StaysAndTransfersWithoutIdOrVoidedDoNotRead) {
    // Wraps each fromJson in one common signature, so that the same unreadable texts can be run
    // against all four records. The cast to void drops the result, as only the throw matters.
    const std::vector<std::pair<const char*, std::function<void(const Json&)>>> readers = {
        {"Admission", [](const Json& j) { (void)Admission::fromJson(j); }},
        {"AdmissionDetail", [](const Json& j) { (void)AdmissionDetail::fromJson(j); }},
        {"TransferRequest", [](const Json& j) { (void)TransferRequest::fromJson(j); }},
        {"IpdTransfer", [](const Json& j) { (void)IpdTransfer::fromJson(j); }},
    };
    // Both keys are tried missing, null and of a wrong kind, each time with the other one correct,
    // so neither check can hide behind the other. The text "false" is refused and not turned into
    // a boolean.
    const char* unreadable[] = {R"({"voided":false})", R"({"id":"a1"})", R"({"id":null,"voided":false})",
                                R"({"id":5,"voided":false})", R"({"id":"a1","voided":"false"})", R"({"id":"a1","voided":null})"};
    for (const auto& [name, read] : readers) {
        for (const char* text : unreadable) EXPECT_THROW(read(Json::parse(text)), RecordReadError) << name << " " << text;
        // The counterpart of the loop above: the two keys alone are enough, so the throws came
        // from them and not from some other missing key. A voided record reads like any other.
        EXPECT_NO_THROW(read(Json::parse(R"({"id":"a1","voided":true})"))) << name;
    }

    // A request keeps the difference between unread and written values: voided is empty after
    // reading but goes out as false, while an absent id goes out as null. The three insurance
    // texts are never empty optionals; they start as empty text and are written that way, and the
    // label is null without a diagnosis.
    const auto request = AdmissionQueue::fromJson(Json::parse(R"({"status":"REQUESTED"})"));
    EXPECT_FALSE(request.id);
    EXPECT_FALSE(request.voided);
    EXPECT_EQ(request.threeA, "");
    const Json written = request.toJson();
    EXPECT_EQ(written["threeA"], "");
    EXPECT_EQ(written["threeB"], "");
    EXPECT_EQ(written["threeV"], "");
    EXPECT_EQ(written["voided"], false);
    EXPECT_TRUE(written["id"].is_null());
    EXPECT_TRUE(written["primaryDiagnosisLabel"].is_null());
}

TEST(InpatientRecords, AnAdmissionRequestReadsItsPeopleWardsAndSections) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // requestedDate holds a text that is no date. It reads as no date, whereas a value of the
    // wrong kind elsewhere in the record throws. The admission date, 01:00 in UTC, becomes 09:00
    // local.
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
    EXPECT_EQ(entry.toJson()["admissionDate"], "2024-03-02T09:00:00.000");

    // A usage does not turn its date into local time, even with the zone fixed above: 02:00 UTC is
    // held as UTC and written with its Z. Compare the request's admissionDate, which is written as
    // local time without one.
    const char* usage = R"({"id":"u1","status":"GIVEN","usedDate":"2024-03-05T02:00:00Z","isDisposed":true,"witness":"n2"})";
    const auto given = ProductUsage::fromJson(Json::parse(usage));
    EXPECT_TRUE(given.usedDate->isUtc());
    EXPECT_EQ(given.isDisposed, true);
    EXPECT_EQ(given.witness, "n2");
    const Json written = given.toJson();
    EXPECT_EQ(written["usedDate"], "2024-03-05T02:00:00.000Z");
    EXPECT_EQ(written["isDisposed"], true);
    EXPECT_EQ(written["witness"], "n2");
    EXPECT_TRUE(written["sideEffect"].is_null());
}

// The label has no format of its own: both the accessor and the written key must give exactly what
// the attached entry's getIcd10WithCode() gives.
TEST(InpatientRecords, TheDiagnosisLabelIsTheAttachedEntrysCodeAndName) {
    const auto entry = AdmissionQueue::fromJson(
        Json::parse(R"({"id":"q1","primaryDiagnosis":{"id":"A01","_CODE":["A01"],"NAMEL":"Хижиг","NAMEF":"Typhoid"}})"));
    ASSERT_TRUE(entry.primaryDiagnosis);
    EXPECT_EQ(entry.primaryDiagnosisLabel(), entry.primaryDiagnosis->getIcd10WithCode());
    EXPECT_EQ(entry.toJson()["primaryDiagnosisLabel"], entry.primaryDiagnosis->getIcd10WithCode());
    // Fixes only the start of the label, "A01" and " - ", six characters in all. What follows is
    // left open, since the entry carries two names. Those six are plain ASCII, so cutting by bytes
    // does not split a Cyrillic letter.
    EXPECT_EQ(entry.toJson()["primaryDiagnosisLabel"].get<std::string>().substr(0, 6), "A01 - ");
}

TEST(InpatientRecords, TransfersKeepTheirLooseKeysAndReadTheirStays) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // approvedBy is an object in this reply and a plain number further down. A transfer keeps
    // whatever Json it is given there, and writes it back unchanged.
    const auto transfer = IpdTransfer::fromJson(Json::parse(
        R"({"id":"t1","voided":false,"dateCreated":"2025-03-01T00:30:00Z","transferDate":"2025-03-01T01:00:00Z",)"
        R"("transferDateTime":"2025-03-01T02:00:00Z","approvedBy":{"id":"d9"},"dayOfStay":3,)"
        R"("toAdmission":{"id":"a2","voided":false,"status":"ADMITTED"},"fromAdmission":{"id":"a1","voided":false},)"
        R"("patient":{"id":"p1"},"requested":{"id":"d1"},"toLocation":{"id":"w2","name":"Ward 2"}})"));
    ASSERT_TRUE(transfer.toAdmission);
    EXPECT_EQ(transfer.toAdmission->status, "ADMITTED");
    EXPECT_EQ(transfer.fromAdmission->id, "a1");
    // Both transfer dates move by eight hours, 01:00 UTC to 09:00 and 02:00 UTC to 10:00, and are
    // held separately although their names are close.
    EXPECT_EQ(transfer.transferDate, DateTime::local(2025, 3, 1, 9, 0));
    EXPECT_EQ(transfer.transferDateTime, DateTime::local(2025, 3, 1, 10, 0));
    EXPECT_TRUE(transfer.dateCreated->isUtc());  // the audit dates keep their zone
    const Json written = transfer.toJson();
    EXPECT_EQ(written["approvedBy"], Json::parse(R"({"id":"d9"})"));
    EXPECT_EQ(written["dateCreated"], "2025-03-01T00:30:00.000Z");
    EXPECT_EQ(written["transferDate"], "2025-03-01T09:00:00.000");
    // A joined stay is written with the derived keys of a full admission. It has no bed here, so
    // only the separator is left.
    EXPECT_EQ(written["toAdmission"]["fullBed"], " - ");
    EXPECT_EQ(written["toLocation"]["name"], "Ward 2");
    EXPECT_EQ(written["requested"]["id"], "d1");
    EXPECT_EQ(IpdTransfer::fromJson(Json::parse(test::withIdAndVoided(R"("approvedBy":7)"))).toJson()["approvedBy"], 7);
    // The joined stay is bound by the same rule as one read alone: its voided is missing, and that
    // fails the whole transfer even though the transfer's own keys are in order.
    EXPECT_THROW(IpdTransfer::fromJson(Json::parse(test::withIdAndVoided(R"("toAdmission":{"id":"a2"})"))), RecordReadError);

    // On a request, approvedBy is a text, unlike the loose value a transfer keeps. As on the
    // transfer, the audit date stays in UTC while transferDateTime turns local, from 03:00 to
    // 11:00.
    const auto request = TransferRequest::fromJson(Json::parse(
        R"({"id":"r1","voided":false,"dateChanged":"2025-03-01T00:30:00Z","transferDateTime":"2025-03-01T03:00:00Z",)"
        R"("transferType":"PRACTITIONER","diagnoseId":"A01","approvedBy":"d2","fromPractitioner":{"id":"d1"}})"));
    EXPECT_EQ(request.transferDateTime, DateTime::local(2025, 3, 1, 11, 0));
    EXPECT_TRUE(request.dateChanged->isUtc());
    EXPECT_EQ(request.approvedBy, "d2");
    const Json sent = request.toJson();
    // diagnoseId is checked on reading but not written. A number in it still fails the read, as
    // the lines below show, while null is accepted, so dropping the key from the output does not
    // make it free of rules.
    EXPECT_FALSE(sent.contains("diagnoseId"));
    EXPECT_EQ(sent["fromPractitioner"]["id"], "d1");
    EXPECT_EQ(sent["transferDateTime"], "2025-03-01T11:00:00.000");
    EXPECT_THROW(TransferRequest::fromJson(Json::parse(test::withIdAndVoided(R"("diagnoseId":12)"))), RecordReadError);
    EXPECT_NO_THROW(TransferRequest::fromJson(Json::parse(test::withIdAndVoided(R"("diagnoseId":null)"))));
}

TEST(InpatientRecords, AnAdmissionWritesItsDetailsAllergiesAndRedFlags) {
    Admission admission = Admission::fromJson(Json::parse(test::withIdAndVoided("")));
    // The empty cases differ: details without entries are written as an empty list, while
    // allergies and red flags that were never set are written as null. A reader of the map can
    // thus tell "not loaded" from "none".
    Json written = admission.toJson();
    EXPECT_EQ(written["details"], Json::array());
    EXPECT_TRUE(written["allergies"].is_null());
    EXPECT_TRUE(written["redFlags"].is_null());

    Allergy nuts;
    nuts.name = "Peanut";
    nuts.criticality = "high";
    // The two lists are filled in by code and not by the read. The map has to be written again
    // afterwards, since the earlier one is a snapshot that does not follow the record.
    admission.allergies = std::vector<Allergy>{nuts};
    admission.redFlags = std::vector<std::string>{"Fall risk"};
    written = admission.toJson();
    EXPECT_EQ(written["allergies"], Json::parse(R"([{"name":"Peanut","reaction":null,"category":null,"criticality":"high","comment":null}])"));
    EXPECT_EQ(written["redFlags"], Json::parse(R"(["Fall risk"])"));
    // Never read back: a reply's lists are not the stay's.
    const Admission again = Admission::fromJson(written);
    EXPECT_FALSE(again.allergies);
    EXPECT_FALSE(again.redFlags);
}

TEST(InpatientRecords, WrongKindsInStaysAndBedsFailTheRead) {
    // The wrong value sits at several depths: on the stay itself, in its bed, in its request and
    // in an entry of its details. Wherever it is, the outer read throws RecordReadError and gives
    // no half-filled stay. locationRow refuses the text "2", although dayOfStay on the same stay
    // accepts "7". The last two rows lack only voided in the joined record.
    const std::string admissions[] = {test::withIdAndVoided(R"("patient":"p1")"), test::withIdAndVoided(R"("bed":{"id":"b","voided":false,"locationRow":"2"})"),
                                      test::withIdAndVoided(R"("details":[5])"), test::withIdAndVoided(R"("admissionQueue":{"threeA":1})"),
                                      test::withIdAndVoided(R"("status":true)"), test::withIdAndVoided(R"("details":[{"id":"e1"}])"),
                                      test::withIdAndVoided(R"("bed":{"id":"b"})")};
    for (const std::string& text : admissions) EXPECT_THROW(Admission::fromJson(Json::parse(text)), RecordReadError) << text;
    // Beds read on their own keep the same rules, down to the name of the bed type. A list in
    // place of the ward or of the whole bed is refused as well.
    const std::string beds[] = {test::withIdAndVoided(R"("code":12)"), test::withIdAndVoided(R"("bedType":{"id":"t","voided":false,"name":5})"), test::withIdAndVoided(R"("ward":[])"),
                                "[]"};
    for (const std::string& text : beds) EXPECT_THROW(Bed::fromJson(Json::parse(text)), RecordReadError) << text;
    EXPECT_THROW(ProductUsage::fromJson(Json::parse(R"({"isDisposed":"yes"})")), RecordReadError);
    EXPECT_THROW(AdmissionQueue::fromJson(Json::parse(R"({"location":"Ward"})")), RecordReadError);
}

} // namespace
