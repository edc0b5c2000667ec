// The pharmacy's records: what the drug joins read and how a joined drug is written back.
#include <gtest/gtest.h>

#include "core/base/record.h"
#include "core/erp/drug.h"
#include "core/pharmacy/pharmacy_records.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

TEST(PharmacyRecords, PrescriptionLineReadsItsIdProductAndDrug) {
    const auto line = PrescriptionDetails::fromJson(
        Json::parse(R"({"prescriptionId":"rx","odooId":12,"drug":{"id":12,"name":"Amoxicillin"},"dose":"500 mg","groupNumber":2})"));
    EXPECT_EQ(line.id, "");
    EXPECT_EQ(line.odooId, 12);
    ASSERT_TRUE(line.drug);
    EXPECT_EQ(line.drug->id, "12");
    EXPECT_EQ(line.drug->productId(), 12);
    EXPECT_EQ(line.toJson().dump(),
              R"({"prescriptionId":"rx","odooId":12,"drug":{"id":12,"name":"Amoxicillin"},"dose":"500 mg","groupNumber":2})");
}

TEST(PharmacyRecords, AReplacedDrugIsWrittenInItsPlace) {
    auto line = PrescriptionDetails::fromJson(Json::parse(R"({"id":"l1","odooId":3,"drug":null,"dose":"1"})"));
    EXPECT_FALSE(line.drug);
    line.drug = std::make_shared<const Drug>(Drug::fromJson(Json::parse(R"({"id":3,"name":"N"})")));
    EXPECT_EQ(line.toJson().dump(), R"({"id":"l1","odooId":3,"drug":{"id":3,"name":"N"},"dose":"1"})");
    line.drug = nullptr;
    EXPECT_EQ(line.toJson().dump(), R"({"id":"l1","odooId":3,"drug":null,"dose":"1"})");
}

TEST(PharmacyRecords, WrongKindsFailTheRecord) {
    for (const char* text : {R"({"odooId":"12"})", R"({"odooId":1.5})", R"({"id":7})", R"({"drug":[1]})", R"([])"}) {
        EXPECT_THROW(PrescriptionDetails::fromJson(Json::parse(text)), RecordReadError) << text;
    }
    EXPECT_THROW(Prescription::fromJson(Json::parse(R"({"details":{}})")), RecordReadError);
    EXPECT_THROW(PrescriptionPackage::fromJson(Json::parse(R"({"details":[5]})")), RecordReadError);
}

TEST(PharmacyRecords, PrescriptionWithoutLinesIsNotOneWithNoLines) {
    const auto none = Prescription::fromJson(Json::parse(R"({"id":"a","details":null,"status":"ACTIVE"})"));
    EXPECT_FALSE(none.details);
    EXPECT_EQ(none.toJson().dump(), R"({"id":"a","details":null,"status":"ACTIVE"})");
    const auto absent = PrescriptionPackage::fromJson(Json::parse(R"({"id":"b","name":"Flu"})"));
    EXPECT_FALSE(absent.details);
    EXPECT_EQ(absent.toJson().dump(), R"({"id":"b","name":"Flu","details":null})");
    const auto empty = Prescription::fromJson(Json::parse(R"({"id":"c","details":[]})"));
    ASSERT_TRUE(empty.details);
    EXPECT_TRUE(empty.details->empty());
    EXPECT_EQ(empty.toJson().dump(), R"({"id":"c","details":[]})");
}

TEST(PharmacyRecords, DrugIdIsTheTextFormOfTheProductId) {
    struct Case {
        const char* json;
        std::optional<std::string> id;
        std::optional<std::int64_t> productId;
    };
    for (const auto& c : {Case{R"({"id":12})", "12", 12}, Case{R"({"id":"40"})", "40", 40}, Case{R"({"id":"4x"})", "4x", std::nullopt},
                          Case{R"({"id":1.5})", "1.5", std::nullopt}, Case{R"({"name":"no id"})", std::nullopt, std::nullopt}}) {
        const auto drug = Drug::fromJson(Json::parse(c.json));
        EXPECT_EQ(drug.id, c.id) << c.json;
        EXPECT_EQ(drug.productId(), c.productId) << c.json;
    }
    EXPECT_EQ(Drug::getFields().size(), 25u);
    EXPECT_EQ(Drug::getFields().front(), "name");
    EXPECT_EQ(Drug::getFields().back(), "rp");
}

TEST(PharmacyRecords, MostPrescribedDrugRow) {
    const auto row = PharmacyDashboardMostPrescribedDrug::fromJson(Json::parse(R"({"drugId":"7","drugCount":12})"));
    EXPECT_EQ(row.drugId, "7");
    EXPECT_EQ(row.drugCount, Json(12));
    EXPECT_FALSE(row.drug);
    EXPECT_EQ(row.toJson().dump(), R"({"drugId":"7","drugCount":12,"drug":null})");
    EXPECT_THROW(PharmacyDashboardMostPrescribedDrug::fromJson(Json::parse(R"({"drugCount":"12"})")), RecordReadError);
}

TEST(PharmacyRecords, ADrugLineReadsItsDosesDatesAndQuantities) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const char* reply =
        R"({"id":"l1","dateCreated":"not a date","creatorUser":{"fullName":"Сараа"},"prescriptionId":"rx","odooId":4,)"
        R"("dose":"500mg","dailyDose":1500,"frequency":"TID","duration":7,"routeOfAdministration":"Oral",)"
        R"("requestedDate":"2024-03-05T00:00:00Z","stopDate":null,"quantity":20.0,"dispencedCount":3,)"
        R"("groupNumber":2,"serviceObj":{"id":"s1"}})";
    const auto line = PrescriptionDetails::fromJson(Json::parse(reply));
    EXPECT_FALSE(line.dateCreated);
    EXPECT_EQ(line.prescriptionId, "rx");
    EXPECT_EQ(line.dose, Json("500mg"));
    EXPECT_EQ(line.dailyDose, Json(1500));
    EXPECT_EQ(line.duration, "7");  // the text form of what the key holds
    ASSERT_TRUE(line.requestedDate);
    EXPECT_TRUE(line.requestedDate->isUtc());  // a line's dates keep the zone of the text
    EXPECT_FALSE(line.stopDate);
    EXPECT_EQ(line.quantity, Json(20.0));
    EXPECT_EQ(line.dispencedCount, Json(3));
    EXPECT_EQ(line.creatorUser->at("fullName"), "Сараа");
    Json written = Json::parse(reply);
    written["drug"] = nullptr;
    EXPECT_EQ(line.toJson().dump(), written.dump());

    for (const char* text : {R"({"stopDate":5})", R"({"quantity":"20"})", R"({"groupNumber":"2"})", R"({"serviceObj":[]})",
                             R"({"frequency":3})"})
        EXPECT_THROW(PrescriptionDetails::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(PharmacyRecords, APrescriptionReadsItsPeopleTypeAndVisit) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const char* reply =
        R"({"id":"rx","dateCreated":"2024-01-05T10:00:00","prescriptionType":"NARCOTICS","visitId":"v1","admissionId":"a1",)"
        R"("patient":{"id":"p1"},"practitioner":{"id":"d1","name":[{"lastName":"Ган","firstName":"Оюун"}]},)"
        R"("details":[{"id":"l1","odooId":4}],"status":"ACTIVE"})";
    const auto rx = Prescription::fromJson(Json::parse(reply));
    EXPECT_EQ(rx.prescriptionType, "NARCOTICS");
    EXPECT_EQ(rx.visitId, "v1");
    EXPECT_EQ(rx.admissionId, "a1");
    EXPECT_EQ(rx.dateCreated, DateTime::local(2024, 1, 5, 10, 0));
    EXPECT_EQ(rx.patient->id, "p1");
    EXPECT_EQ(rx.practitioner->id, "d1");
    ASSERT_TRUE(rx.details);
    EXPECT_EQ((*rx.details)[0].odooId, 4);
    Json written = Json::parse(reply);
    written["details"][0]["drug"] = nullptr;
    EXPECT_EQ(rx.toJson().dump(), written.dump());

    for (const char* text : {R"({"patient":"p1"})", R"({"prescriptionType":1})", R"({"dateCreated":"yesterday"})"})
        EXPECT_THROW(Prescription::fromJson(Json::parse(text)), RecordReadError) << text;
    EXPECT_THROW(PrescriptionPackage::fromJson(Json::parse(R"({"name":["Flu"]})")), RecordReadError);
}

// The ERP's false reads as no value; texts that are missing or of another kind read as "".
TEST(PharmacyRecords, ADrugIsReadLenientlyAsTheErpSendsIt) {
    const char* reply =
        R"({"id":12,"name":"Парацетамол","name_en":false,"latin_name":"Paracetamolum","dose":"500мг","rp":false,)"
        R"("qty_available":false,"drug_type_id":[3,"Шахмал"],"drug_active_components":[1,2],"drug_usage":[5,"Oral"],)"
        R"("drug_unit":false,"drug_active_components_names":"a, b, c","package_size":10,"dose_percent":2.5,)"
        R"("virtual_available":false,"categ_id":false})";
    const auto drug = Drug::fromJson(Json::parse(reply));
    EXPECT_EQ(drug.id, "12");
    EXPECT_EQ(drug.name, "Парацетамол");
    EXPECT_EQ(drug.nameEn, "");
    EXPECT_EQ(drug.latinName, "Paracetamolum");
    EXPECT_EQ(drug.rp, "");
    EXPECT_FALSE(drug.qtyAvailable);
    EXPECT_EQ(drug.drugTypeName, "Шахмал");
    EXPECT_EQ(drug.drugTypeId.size(), 2u);
    EXPECT_EQ(drug.drugActiveComponents.size(), 2u);
    EXPECT_EQ(drug.usageName, "Oral");
    EXPECT_FALSE(drug.unitName);
    EXPECT_FALSE(drug.drugUnit);
    EXPECT_EQ(drug.drugActiveComponentsNames, (std::vector<std::string>{"a", " b", " c"}));
    EXPECT_EQ(drug.packageSize, "10");
    EXPECT_EQ(drug.dosePercent, 2.5);
    EXPECT_EQ(drug.virtualAvailable, Json(0));
    EXPECT_TRUE(drug.categId.empty());
    EXPECT_EQ(drug.toJson().dump(), Json::parse(reply).dump());  // the map as the ERP sent it

    for (const char* text : {R"({"name":5})", R"({"drug_active_components":"1,2"})", R"({"qty_available":"3"})", R"([1])"})
        EXPECT_THROW(Drug::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(PharmacyRecords, AReactionReportWritesItsKeysInOrderWithItsOwnDatesInTheirZone) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json report = Json::parse(
        R"({"id":"se1","dateCreated":"2025-03-03T06:05:00.000Z","creatorUser":{"id":"u1"},"voided":false,)"
        R"("patientId":"p1","weight":72,"height":172,"previousSideEffectDrugId":null,"drugId":88,"drugType":"tab",)"
        R"("startDate":"2025-03-01T08:00:00.000Z","endDate":"soon","diagnosesId":"d1","singleDose":"1",)"
        R"("dailyDose":"3","sideEffectStartDate":"2025-03-02T09:30:00.000","sideEffectLevel":"MILD",)"
        R"("sideEffectSymptom":"rash","action":"stopped","changes":"none","endSideEffect":"recovered",)"
        R"("practitionerId":"d9"})");
    const auto e = SideEffect::fromJson(report);
    ASSERT_TRUE(e.dateCreated && e.startDate && e.sideEffectStartDate);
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
    for (const char* bad : {R"({"weight":72.5})", R"({"drugId":"88"})", R"({"dateCreated":"soon"})", R"({"action":1})"})
        EXPECT_THROW(SideEffect::fromJson(Json::parse(bad)), RecordReadError) << bad;
}

} // namespace
