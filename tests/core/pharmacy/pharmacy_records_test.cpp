// The pharmacy's records: what the drug joins read and how a joined drug is written back.
#include <gtest/gtest.h>

#include "core/base/record.h"
#include "core/erp/drug.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

// The key lists are compared as vectors, so these ten names must stay in the order in which a
// record writes its audit block ahead of its own keys.
const std::vector<std::string> kAuditKeys = {"id",         "dateCreated", "creatorUserId",     "dateChanged", "modifierUserId",
                                              "uuid",       "dateVoided",  "invalidatorUserId", "voidReason",  "voided"};

// The copy leaves kAuditKeys untouched for the next caller, and the record's own keys follow in
// the order given: a drug line has 10 + 23 = 33.
std::vector<std::string> withAudit(std::vector<std::string> own) {
    std::vector<std::string> keys = kAuditKeys;
    keys.insert(keys.end(), own.begin(), own.end());
    return keys;
}

// Switches the translator's table for one test.
struct ScopedLanguage {
    // Both tables are installed whichever language is asked for, so a label taken from the wrong
    // one shows up as a wrong text. The status tables are reset last, once the new language is
    // set, so that nothing they held before the switch is used in the test.
    explicit ScopedLanguage(const char* language) {
        Translator::instance().install("en", {{"Twice_a_day", "Twice a day"}});
        Translator::instance().install("mn", {{"Twice_a_day", "Өдөрт 2 удаа"}});
        Translator::instance().setLanguage(language);
        resetStatusTables();
    }
    // The translator is one shared instance, so the switch must be undone when the scope ends. As
    // a destructor this also runs when an ASSERT leaves the test early.
    ~ScopedLanguage() {
        Translator::instance().clear();
        resetStatusTables();
    }
};

TEST(PharmacyRecords, ADrugLineIsWrittenBackKeyForKey) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedLanguage en("en");
    const char* reply =
        R"({"dateCreated":"2024-03-05T01:00:00Z","creatorUser":{"fullName":"Сараа"},"modifierUser":{"fullName":"Бат"},)"
        R"("voided":false,"prescriptionId":"rx","odooId":4,"drug":{"id":4,"name":"N"},"dose":"500mg","dailyDose":1500,)"
        R"("frequency":"BID","duration":7,"routeOfAdministration":"Oral","requestedDate":"2024-03-05T00:00:00Z",)"
        R"("stopDate":"2024-03-12T00:00:00.000","quantity":20,"dispencedCount":3.5,"groupNumber":2,"serviceObj":{"id":"s1"}})";
    const auto line = PrescriptionDetails::fromJson(Json::parse(reply));
    EXPECT_EQ(line.id, "");
    EXPECT_EQ(line.groupNumber, 2);  // kept for the dosing dialog
    EXPECT_EQ(line.creatorUser->at("fullName"), "Сараа");
    ASSERT_TRUE(line.requestedDate);
    EXPECT_TRUE(line.requestedDate->isUtc());  // a line's dates keep the zone of the text
    const Json out = line.toJson();
    // Keys without a value in the reply, such as stopType or infuseRate, are still expected in the
    // output, so a line has the same keys in the same order whether or not they are filled.
    EXPECT_EQ(test::keysOf(out),
              withAudit({"prescriptionId", "odooId", "drug", "dose", "dailyDose", "frequency", "duration",
                         "routeOfAdministration", "specialInstruction", "requestedDate", "stopType", "stopDate",
                         "priority", "prnTermOfUse", "infuseOver", "infuseRate", "infuseVolume", "status", "quantity",
                         "patientId", "serviceId", "dispencedCount", "frequencyMapped"}));
    EXPECT_EQ(out.size(), 33u);
    EXPECT_EQ(out["id"], "");
    // The UTC mark survives although the local zone is Ulaanbaatar, and milliseconds are added:
    // 01:00:00Z becomes 01:00:00.000Z. The stop date came without a zone and must be written
    // without one.
    EXPECT_EQ(out["dateCreated"], "2024-03-05T01:00:00.000Z");
    EXPECT_EQ(out["stopDate"], "2024-03-12T00:00:00.000");
    EXPECT_EQ(out["drug"], line.drug->toJson());
    EXPECT_EQ(out["dailyDose"], 1500);
    EXPECT_EQ(out["duration"], "7");
    // The dumped text is compared because the spelling matters as well as the value: quantity is
    // held as a real, so 20 goes out as 20.0.
    EXPECT_EQ(out["quantity"].dump(), "20.0");
    EXPECT_EQ(out["dispencedCount"].dump(), "3.5");
    // The code BID leads to the translator key Twice_a_day, whose English text is written. The
    // label is derived from frequency and has no counterpart in the reply.
    EXPECT_EQ(out["frequencyMapped"], "Twice a day");
    EXPECT_EQ(out.dump().find("groupNumber"), std::string::npos);
    EXPECT_EQ(out.dump().find("serviceObj"), std::string::npos);
}

TEST(PharmacyRecords, ALineReadsItsDurationDatesAndFrequencyLabel) {
    struct Case {
        const char* json;
        const char* duration;
    };
    // A number keeps its own spelling, so 7 and 7.0 give different texts. A null or absent
    // duration becomes the four-letter text "null", so code that looks for a missing duration has
    // to compare with that word.
    for (const auto& c : {Case{R"({"duration":7})", "7"}, Case{R"({"duration":7.0})", "7.0"}, Case{R"({"duration":"5"})", "5"},
                          Case{R"({"duration":null})", "null"}, Case{R"({})", "null"}})
        EXPECT_EQ(PrescriptionDetails::fromJson(Json::parse(c.json)).duration, c.duration) << c.json;

    // Unreadable text in a line's date, even in dateCreated, means no date, and the line is still
    // read. A prescription is stricter: there the same key with unreadable text fails the record.
    const auto undated = PrescriptionDetails::fromJson(Json::parse(R"({"dateCreated":"not a date","stopDate":null})"));
    EXPECT_FALSE(undated.dateCreated);
    EXPECT_FALSE(undated.stopDate);

    struct Label {
        const char* language;
        const char* json;
        const char* mapped;
    };
    for (const auto& c : {Label{"en", R"({"frequency":"BID"})", "Twice a day"}, Label{"mn", R"({"frequency":"BID"})", "Өдөрт 2 удаа"},
                          Label{"en", R"({"frequency":"Q2W"})", ""}, Label{"mn", R"({"frequency":"Q2W"})", ""},
                          Label{"en", R"({})", ""}, Label{"mn", R"({})", ""}}) {
        // The language must hold through both the reading and the writing, as the label is looked
        // up somewhere between the two. It ends with the iteration, so the next case starts from
        // cleared tables.
        ScopedLanguage language(c.language);
        EXPECT_EQ(PrescriptionDetails::fromJson(Json::parse(c.json)).toJson()["frequencyMapped"], c.mapped)
            << c.language << " " << c.json;
    }
}

TEST(PharmacyRecords, AReplacedDrugIsWrittenInItsPlace) {
    auto line = PrescriptionDetails::fromJson(Json::parse(R"({"id":"l1","odooId":3,"drug":null,"dose":"1"})"));
    EXPECT_FALSE(line.drug);
    EXPECT_EQ(line.toJson()["drug"], Json());
    // The drug is held as a shared pointer to const: replacing it points the line at another
    // record and does not edit the old one, which other lines may share.
    line.drug = std::make_shared<const Drug>(Drug::fromJson(Json::parse(R"({"id":3,"name":"N"})")));
    EXPECT_EQ(line.toJson()["drug"], line.drug->toJson());
}

TEST(PharmacyRecords, WrongKindsFailTheRecord) {
    // Nothing is converted to fit: "12" is not taken as 12, 1.5 is not cut to 1, and true is not a
    // count. groupNumber and serviceObj are checked too, although they are not written back, so a
    // bad value there still costs the whole line.
    for (const char* text : {R"({"odooId":"12"})", R"({"odooId":1.5})", R"({"id":7})", R"({"drug":[1]})", R"([])",
                             R"({"stopDate":5})", R"({"quantity":"20"})", R"({"dispencedCount":true})",
                             R"({"groupNumber":"2"})", R"({"serviceObj":[]})", R"({"frequency":3})"})
        EXPECT_THROW(PrescriptionDetails::fromJson(Json::parse(text)), RecordReadError) << text;
    for (const char* text : {R"({"details":{}})", R"({"patient":"p1"})", R"({"prescriptionType":1})",
                             R"({"dateCreated":"yesterday"})"})
        EXPECT_THROW(Prescription::fromJson(Json::parse(text)), RecordReadError) << text;
    // A bad element fails the package that holds it: a line given as 5 is not skipped.
    for (const char* text : {R"({"details":[5]})", R"({"name":["Flu"]})"})
        EXPECT_THROW(PrescriptionPackage::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(PharmacyRecords, APrescriptionWritesItsKeysInOrderAndItsDatesAsText) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const char* reply =
        R"({"id":"rx","dateCreated":"2024-01-05T10:00:00","creatorUser":{"id":"u1"},"prescriptionType":"NARCOTICS",)"
        R"("visitId":"v1","admissionId":"a1","patient":{"id":"p1"},)"
        R"("practitioner":{"id":"d1","name":[{"lastName":"Ган","firstName":"Оюун"}]},)"
        R"("details":[{"id":"l1","odooId":4}],"status":"ACTIVE","compositionId":"c1"})";
    const auto rx = Prescription::fromJson(Json::parse(reply));
    // Text without a zone is taken as local time, so 10:00 in the reply is 10:00 in Ulaanbaatar,
    // with no shift of eight hours.
    EXPECT_EQ(rx.dateCreated, DateTime::local(2024, 1, 5, 10, 0));
    EXPECT_EQ(rx.patient->id, "p1");
    EXPECT_EQ(rx.practitioner->id, "d1");
    ASSERT_TRUE(rx.details);
    EXPECT_EQ((*rx.details)[0].odooId, 4);
    const Json out = rx.toJson();
    // The order is the record's own, not the reply's: status and details come late in the reply
    // but are written ahead of prescriptionType, and patientId is written although the reply has
    // only the patient object.
    EXPECT_EQ(test::keysOf(out),
              withAudit({"patientId", "status", "practitionerId", "patient", "practitioner", "compositionId",
                         "details", "prescriptionType", "visitId", "admissionId"}));
    EXPECT_EQ(out["dateCreated"], rx.dateCreated->toIsoString());
    EXPECT_EQ(out["patient"], rx.patient->toJson());
    EXPECT_EQ(out["details"], Json::array({(*rx.details)[0].toJson()}));
    EXPECT_EQ(out["admissionId"], "a1");
}

TEST(PharmacyRecords, PrescriptionWithoutLinesIsNotOneWithNoLines) {
    // Null and absent lists both read as no list and are written as null, while an empty list
    // stays empty. If the two were merged, a prescription whose lines were not sent would look
    // like one that has none.
    const auto none = Prescription::fromJson(Json::parse(R"({"id":"a","details":null})"));
    EXPECT_FALSE(none.details);
    EXPECT_EQ(none.toJson()["details"], Json());
    const auto absent = PrescriptionPackage::fromJson(Json::parse(R"({"id":"b","name":"Flu"})"));
    EXPECT_FALSE(absent.details);
    EXPECT_EQ(absent.toJson()["details"], Json());
    const auto empty = Prescription::fromJson(Json::parse(R"({"id":"c","details":[]})"));
    ASSERT_TRUE(empty.details);
    EXPECT_EQ(empty.toJson()["details"], Json::array());
}

TEST(PharmacyRecords, ATemplateWritesNoDates) {
    const auto package = PrescriptionPackage::fromJson(Json::parse(
        R"({"id":"t1","dateCreated":"2024-01-05T10:00:00","dateChanged":"2024-01-06T10:00:00","practitionerId":"d1",)"
        R"("details":[{"id":"l1"}],"name":"Flu","description":"winter"})"));
    ASSERT_TRUE(package.dateCreated);
    const Json out = package.toJson();
    // The three date keys are left out altogether, not written as null, although the dates were
    // read. The other seven audit keys remain, followed by the template's five own keys.
    EXPECT_EQ(test::keysOf(out),
              (std::vector<std::string>{"id", "creatorUserId", "modifierUserId", "uuid", "invalidatorUserId", "voidReason",
                                        "voided", "practitionerId", "practitioner", "details", "name", "description"}));
    EXPECT_EQ(out["details"][0]["id"], "l1");
}

TEST(PharmacyRecords, MostPrescribedDrugRow) {
    // The count is kept as the JSON number that came in, and the drug stays null until a join
    // supplies it. A count given as text fails the row and is not parsed.
    const auto row = PharmacyDashboardMostPrescribedDrug::fromJson(Json::parse(R"({"drugId":"7","drugCount":12})"));
    EXPECT_EQ(row.drugId, "7");
    EXPECT_EQ(row.drugCount, Json(12));
    EXPECT_FALSE(row.drug);
    EXPECT_EQ(row.toJson().dump(), R"({"drugId":"7","drugCount":12,"drug":null})");
    EXPECT_THROW(PharmacyDashboardMostPrescribedDrug::fromJson(Json::parse(R"({"drugCount":"12"})")), RecordReadError);
}

TEST(PharmacyRecords, AReactionReportWritesItsKeysInOrderWithItsOwnDatesInTheirZone) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json report = Json::parse(
        R"({"id":"se1","dateCreated":"2025-03-03T06:05:00.000Z","creatorUser":{"id":"u1"},"voided":false,)"
        R"("patientId":"p1","weight":72.5,"height":172,"previousSideEffectDrugId":null,"drugId":88,"drugType":"tab",)"
        R"("startDate":"2025-03-01T08:00:00.000Z","endDate":"soon","diagnosesId":"d1","singleDose":"1",)"
        R"("dailyDose":"3","sideEffectStartDate":"2025-03-02T09:30:00.000","sideEffectLevel":"MILD",)"
        R"("sideEffectSymptom":"rash","action":"stopped","changes":"none","endSideEffect":"recovered",)"
        R"("practitionerId":"d9"})");
    const auto e = SideEffect::fromJson(report);
    ASSERT_TRUE(e.dateCreated && e.startDate && e.sideEffectStartDate);
    // Ulaanbaatar is eight hours ahead of UTC, so 06:05Z becomes 14:05 local time.
    EXPECT_EQ(e.dateCreated->hour(), 14);  // the base's dates turn into local time
    EXPECT_TRUE(e.startDate->isUtc());     // its own keep their zone
    EXPECT_FALSE(e.endDate);
    const Json out = e.toJson();
    EXPECT_EQ(test::keysOf(out),
              (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid",
                                        "dateVoided", "invalidatorUserId", "voidReason", "voided", "patientId",
                                        "weight", "height", "previousSideEffectDrugId", "drugId", "drugType",
                                        "startDate", "endDate", "diagnosesId", "singleDose", "dailyDose",
                                        "sideEffectStartDate", "sideEffectLevel", "sideEffectSymptom", "action",
                                        "changes", "endSideEffect", "practitionerId"}));
    EXPECT_EQ(out["startDate"], "2025-03-01T08:00:00.000Z");
    EXPECT_EQ(out["sideEffectStartDate"], "2025-03-02T09:30:00.000");
    EXPECT_EQ(e.weight, 72.5);
    EXPECT_EQ(e.height, 172.0);
    // The word "soon" gives no date in endDate but fails the record in dateCreated, because the
    // base's dates are read strictly. Numbers are strict as well: "72.5" in quotes is not a
    // weight, while the whole number 172 is accepted as a real.
    for (const char* bad : {R"({"weight":"72.5"})", R"({"height":true})", R"({"drugId":"88"})", R"({"dateCreated":"soon"})", R"({"action":1})"})
        EXPECT_THROW(SideEffect::fromJson(Json::parse(bad)), RecordReadError) << bad;
}


TEST(PharmacyRecords, AnOrderCollectionRoundTripKeepsItsWireSpellingsAndItsLenientDates) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // Spellings such as recievedQuantity, recievedBy and targetLocationid are the keys of the
    // reply itself. Correcting one in the record would make its value read as absent.
    const Json reply = Json::parse(
        R"({"id":"oc1","dateCreated":"2025-03-03T06:05:00.000Z","creatorUser":{"fullName":"Сараа"},"voided":false,)"
        R"("locationId":"w1","startDate":"2025-03-01T08:00:00.000","endDate":"soon","approvedBy":"d9",)"
        R"("status":"REQUESTED","details":[{"id":"l1","voided":false,"creatorUser":{"fullName":"Бат"},)"
        R"("locationOrderCollectionId":"oc1","odooDrugId":42,"requestedQuantity":3,"recievedQuantity":2.5,)"
        R"("recievedBy":"n1","status":"REQUESTED","patientId":"P1","service":{"id":"S11","name":"Парацетамол"}}],)"
        R"("location":{"id":"w1","name":"Ward 1"},"approvedByPractitioner":null,"mainPickingId":7,)"
        R"("transitPickingId":8,"sourceLocationId":"wh1","targetLocationid":"wh2",)"
        R"("prescriptionDetails":[{"patientId":"P1","serviceId":"S11","odooId":42,"quantity":2}]})");
    const auto collection = PharmacyOrderCollection::fromJson(reply);
    EXPECT_EQ(collection.targetLocationid, "wh2");
    ASSERT_TRUE(collection.startDate);
    EXPECT_FALSE(collection.startDate->isUtc());  // kept as sent, not turned into local time
    EXPECT_FALSE(collection.endDate);             // unreadable text is no date
    ASSERT_EQ(collection.details.size(), 1u);
    EXPECT_EQ(collection.details[0].recievedBy, "n1");
    const Json out = collection.toJson();
    // Unlike a line or a prescription, a collection writes the user objects after the audit keys,
    // next to their ids. transitPickingId closes the list although the reply has it before
    // sourceLocationId.
    EXPECT_EQ(test::keysOf(out),
              (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid",
                                        "dateVoided", "invalidatorUserId", "voidReason", "voided", "creatorUser",
                                        "modifierUser", "locationId", "startDate", "endDate", "approvedBy", "status",
                                        "details", "prescriptionDetails", "location", "approvedByPractitioner",
                                        "mainPickingId", "sourceLocationId", "targetLocationid", "transitPickingId"}));
    EXPECT_EQ(out["startDate"], "2025-03-01T08:00:00.000");
    EXPECT_TRUE(out["endDate"].is_null());
    EXPECT_TRUE(out["approvedByPractitioner"].is_null());
    EXPECT_EQ(out["creatorUser"]["fullName"], "Сараа");
    EXPECT_EQ(out.dump().find("targetLocationId"), std::string::npos);
    const Json line = out["details"][0];
    EXPECT_EQ(test::keysOf(line),
              withAudit({"locationOrderCollectionId", "odooDrugId", "requestedQuantity", "recievedQuantity", "recievedBy",
                         "status", "patientId", "service"}));
    EXPECT_EQ(line["requestedQuantity"].dump(), "3");  // numbers as sent
    EXPECT_EQ(line["recievedQuantity"].dump(), "2.5");
    EXPECT_EQ(line["service"]["name"], "Парацетамол");
    EXPECT_EQ(out["prescriptionDetails"][0]["serviceId"], "S11");
    // The output is compared with a second round trip, not with the reply, whose "soon" has
    // already become null and whose missing keys have been filled in. From there on, reading and
    // writing must change nothing.
    EXPECT_EQ(PharmacyOrderCollection::fromJson(out).toJson(), out);
}

TEST(PharmacyRecords, AnOrderCollectionWithoutListsWritesThemEmptyAndRefusesWrongTypes) {
    const Json out = PharmacyOrderCollection::fromJson(Json::parse(R"({"id":"oc1","startDate":""})")).toJson();
    // An absent list is written as an empty one here, whereas a prescription without lines writes
    // null.
    EXPECT_EQ(out["details"], Json::array());
    EXPECT_EQ(out["prescriptionDetails"], Json::array());
    EXPECT_TRUE(out["startDate"].is_null());
    EXPECT_TRUE(out["location"].is_null());
    struct Case {
        const char* json;
        const char* key;
    };
    for (const auto& c : {Case{R"({"mainPickingId":"7"})", "mainPickingId"}, Case{R"({"targetLocationid":3})", "targetLocationid"},
                          Case{R"({"details":{}})", "details"}, Case{R"({"details":[{"odooDrugId":"42"}]})", "odooDrugId"}}) {
        try {
            PharmacyOrderCollection::fromJson(Json::parse(c.json));
            ADD_FAILURE() << c.json;
        } catch (const RecordReadError& e) {
            // A fragment is enough, as the reported key can be a path that leads to the nested
            // value.
            EXPECT_NE(e.key().find(c.key), std::string::npos) << c.json << " " << e.key();
        }
    }
}

TEST(PharmacyRecords, APreviewKeepsItsSumsAsRealsInReplyOrderAndNeedsEachLinesPatient) {
    // S12 stands before S11, so a map that sorted its keys would be noticed in the dump below.
    const Json reply = Json::parse(
        R"({"detail":[{"patientId":"P1","serviceId":"S12","odooId":12,"quantity":1},)"
        R"({"patientId":"P2","serviceId":"S11","odooId":11,"quantity":3}],"quantitySumByDrug":{"S12":1,"S11":5.5}})");
    const auto preview = PharmacyOrderCollectionResponse::fromJson(reply);
    ASSERT_EQ(preview.detail.size(), 2u);
    ASSERT_TRUE(preview.quantitySumByDrug);
    EXPECT_EQ(preview.sumFor("S12"), 1.0);
    // A drug with no sum gives nullopt, distinct from a sum of zero. The total adds the sums, 1 +
    // 5.5 = 6.5, not the quantities of the lines, which come to 1 + 3 = 4.
    EXPECT_EQ(preview.sumFor("S13"), std::nullopt);
    EXPECT_EQ(preview.totalQuantity(), 6.5);
    const Json out = preview.toJson();
    EXPECT_EQ(test::keysOf(out), (std::vector<std::string>{"detail", "quantitySumByDrug"}));
    EXPECT_EQ(out["quantitySumByDrug"].dump(), R"({"S12":1.0,"S11":5.5})");
    EXPECT_EQ(out["detail"][1]["patientId"], "P2");

    // Without sums the total is still a number, 0.0, but the map stays absent and is written as
    // null.
    const auto bare = PharmacyOrderCollectionResponse::fromJson(Json::object());
    EXPECT_TRUE(bare.detail.empty());
    EXPECT_FALSE(bare.quantitySumByDrug);
    EXPECT_EQ(bare.totalQuantity(), 0.0);
    EXPECT_TRUE(bare.toJson()["quantitySumByDrug"].is_null());

    struct Case {
        const char* json;
        const char* key;
    };
    // These are exact paths with a zero-based index: the first line has its patient, so the
    // failure is at detail[1]. One line without a patient refuses the whole preview, not just that
    // line.
    for (const auto& c : {Case{R"({"detail":[{"patientId":"P1"},{"serviceId":"S11"}]})", "detail[1].patientId"},
                          Case{R"({"quantitySumByDrug":{"S11":"5"}})", "quantitySumByDrug.S11"},
                          Case{R"({"quantitySumByDrug":[1]})", "quantitySumByDrug"}}) {
        try {
            PharmacyOrderCollectionResponse::fromJson(Json::parse(c.json));
            ADD_FAILURE() << c.json;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.key(), c.key) << c.json;
        }
    }
}

} // namespace
