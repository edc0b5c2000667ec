// The pharmacy's records: what the drug joins read and how a joined drug is written back.
#include <gtest/gtest.h>

#include "core/base/record.h"
#include "core/erp/drug.h"
#include "core/pharmacy/pharmacy_records.h"

using namespace his;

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

} // namespace
