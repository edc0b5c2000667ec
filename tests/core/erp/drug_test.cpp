// The drug of the ERP catalogue: its lenient reading, the map it writes and its display name.
#include <gtest/gtest.h>

#include "core/base/record.h"
#include "core/erp/drug.h"
#include "core/store/env.h"
#include "support/record_keys.h"

using namespace his;

namespace {

// Json::parse throws on malformed text, so a slip in a test's literal ends that test before the
// drug is read.
Drug drugOf(const char* text) { return Drug::fromJson(Json::parse(text)); }

// Loads an environment file for one test.
struct ScopedEnv {
    explicit ScopedEnv(const std::string& text) { Env::loadFromText(text); }
    // The environment is shared by the whole process, so it is reset here even when a check in the
    // test fails; otherwise its settings would reach the tests that run later.
    ~ScopedEnv() { Env::reset(); }
};

// The id keeps whatever text or number came, as text. productId() gives a number only if all of
// that text is a whole number: "40" gives 40, while "4x" and "1.5" give nothing. Without an id
// both are empty.
TEST(Drug, IdIsTheTextFormOfTheProductId) {
    struct Case {
        const char* json;
        std::optional<std::string> id;
        std::optional<std::int64_t> productId;
    };
    for (const auto& c : {Case{R"({"id":12})", "12", 12}, Case{R"({"id":"40"})", "40", 40}, Case{R"({"id":"4x"})", "4x", std::nullopt},
                          Case{R"({"id":1.5})", "1.5", std::nullopt}, Case{R"({"name":"no id"})", std::nullopt, std::nullopt}}) {
        const auto drug = drugOf(c.json);
        EXPECT_EQ(drug.id, c.id) << c.json;
        EXPECT_EQ(drug.productId(), c.productId) << c.json;
    }
    // The order is compared as well. "id" is not among these 25 names, though the drug reads and
    // writes it.
    EXPECT_EQ(Drug::getFields(),
              (std::vector<std::string>{"name", "qty_available", "name_en", "name_mn", "drug_storage_condition",
                                        "drug_sell_condition", "drug_other_components", "drug_otc_category",
                                        "drug_dose_unit_text", "drug_dose_unit", "drug_active_components_names",
                                        "drug_active_components", "dose", "atc_code", "package_type_text", "package_size",
                                        "drug_type_id", "service_code", "categ_id", "latin_name", "virtual_available",
                                        "dose_percent", "drug_usage", "drug_unit", "rp"}));
}

// The ERP's false is dropped first: a text then reads "", a number 0, "name" and the stock nothing.
TEST(Drug, FalseAndOtherKindsReadAsTheEmptyValueOfTheField) {
    const auto drug = drugOf(
        R"({"id":12,"name":false,"qty_available":false,"name_en":false,"dose":false,"rp":false,"latin_name":7,)"
        R"("drug_dose_unit":false,"dose_percent":"5","drug_type_id":false,"categ_id":"x","drug_usage":"Oral",)"
        R"("drug_unit":false})");
    // Nothing at all, not an empty text: the name and the stock can be absent, while the texts
    // below fall back to "".
    EXPECT_FALSE(drug.name);
    EXPECT_FALSE(drug.qtyAvailable);
    EXPECT_EQ(drug.nameEn, "");
    EXPECT_EQ(drug.dose, "");
    EXPECT_EQ(drug.rp, "");
    // The 7 is not turned into text here, unlike a numeric package_size, which becomes "10" in the
    // next test.
    EXPECT_EQ(drug.latinName, "");
    EXPECT_EQ(drug.drugDoseUnit, Json(0));
    EXPECT_EQ(drug.virtualAvailable, Json(0));  // absent
    // The reply had the text "5"; a text is not converted to a strength and reads as 0.
    EXPECT_EQ(drug.dosePercent, 0);
    EXPECT_TRUE(drug.drugTypeId.empty());
    EXPECT_EQ(drug.drugTypeName, "");
    EXPECT_TRUE(drug.categId.empty());
    // A bare "Oral" is not the pair of id and label that a reference needs, so both the reference
    // and its name stay empty.
    EXPECT_FALSE(drug.drugUsage);
    EXPECT_FALSE(drug.usageName);
    EXPECT_FALSE(drug.drugUnit);
    EXPECT_TRUE(drug.drugActiveComponentsNames.empty());
    EXPECT_EQ(drug.packageSize, "");

    // Some kinds are refused instead of being read as empty: a number as the name, a text as the
    // stock, components that are not a list or hold a text where numbers belong, and a reply that
    // is not an object.
    for (const char* text : {R"({"name":5})", R"({"qty_available":"3"})", R"({"drug_active_components":"1,2"})",
                             R"({"drug_active_components":["a"]})", R"({"drug_other_components":{}})", R"([1])"})
        EXPECT_THROW(Drug::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(Drug, ReferencesAndComponentNames) {
    const auto drug = drugOf(
        R"({"drug_type_id":[3,"Шахмал"],"categ_id":[8,"Эм"],"drug_usage":[5,"Oral"],"drug_unit":[2,"мг"],)"
        R"("drug_active_components_names":"Amoxicillin, Clavulanate, X","package_size":10,"drug_dose_unit":2.5})");
    // The pair is kept as it came, and the name is taken from its second item.
    EXPECT_EQ(drug.drugTypeId, (std::vector<Json>{3, "Шахмал"}));
    EXPECT_EQ(drug.drugTypeName, "Шахмал");
    EXPECT_EQ(drug.usageName, "Oral");
    EXPECT_EQ(drug.unitName, "мг");
    // The text is split at the comma alone, so the names after the first keep their leading space.
    // The round trip below depends on the names coming back exactly like this.
    EXPECT_EQ(drug.drugActiveComponentsNames, (std::vector<std::string>{"Amoxicillin", " Clavulanate", " X"}));
    EXPECT_EQ(drug.packageSize, "10");
    EXPECT_EQ(drug.drugDoseUnit, Json(2.5));
    const Json out = drug.toJson();
    EXPECT_EQ(out["drugTypeName"], "Шахмал");
    EXPECT_EQ(out["category"], "Эм");

    // An empty list has no second item to take a label from; the name and the category must then
    // be "" and the missing usage null.
    const auto empty = drugOf(R"({"drug_type_id":[]})");
    EXPECT_TRUE(empty.drugTypeId.empty());
    EXPECT_EQ(empty.toJson()["drugTypeName"], "");
    EXPECT_EQ(empty.toJson()["category"], "");
    EXPECT_TRUE(empty.toJson()["drug_usage"].is_null());
}

// The order dialog redraws every line from the map the drug wrote.
TEST(Drug, WritesItsTwentyEightKeysAndReadsThemBack) {
    // message_ids is not a field of the drug and must not appear in the map it writes.
    const char* reply =
        R"({"id":12,"name":"Амоксиклав","qty_available":40,"name_en":"Amoxiclav","name_mn":"Амоксиклав",)"
        R"("drug_storage_condition":"cool","drug_sell_condition":"RX","drug_other_components":["talc"],)"
        R"("drug_otc_category":"A","drug_dose_unit_text":"мг","drug_dose_unit":500,)"
        R"("drug_active_components_names":"A, B","drug_active_components":[1,2],"dose":"500мг","atc_code":"J01CR02",)"
        R"("package_type_text":"Blister","package_size":"10","drug_type_id":[3,"Шахмал"],"service_code":"S1",)"
        R"("categ_id":[8,"Эм"],"latin_name":"Amoxicillinum","virtual_available":35.5,"dose_percent":2.5,)"
        R"("drug_usage":[5,"Oral"],"drug_unit":[2,"мг"],"rp":"Tab. Amoxiclav","message_ids":[1]})";
    const auto drug = drugOf(reply);
    const Json out = drug.toJson();
    // The id, the 25 requested fields and two derived labels, drugTypeName and category, make the
    // 28 keys. Their order is checked and differs from that of getFields().
    EXPECT_EQ(test::keysOf(out),
              (std::vector<std::string>{"id", "name", "qty_available", "name_en", "name_mn", "drug_storage_condition",
                                        "drug_sell_condition", "drug_other_components", "drug_otc_category",
                                        "drug_dose_unit_text", "drug_dose_unit", "drug_active_components_names",
                                        "drug_active_components", "dose", "atc_code", "dose_percent",
                                        "package_type_text", "package_size", "drugTypeName", "service_code", "categ_id",
                                        "category", "latin_name", "rp", "virtual_available", "drug_usage", "drug_unit",
                                        "drug_type_id"}));
    // The number has become text, which the reader also accepts, so writing and reading again
    // gives the same id.
    EXPECT_EQ(out["id"], "12");
    EXPECT_EQ(out["drug_active_components_names"], Json::parse(R"(["A"," B"])"));

    // This time the component names come in as a list, not as one text with commas, and the reader
    // has to take both forms.
    const Drug again = Drug::fromJson(out);
    EXPECT_EQ(again.toJson(), out);  // the list of names stays a list of the same names
    EXPECT_EQ(again.drugActiveComponentsNames, drug.drugActiveComponentsNames);
    EXPECT_EQ(again.usageName, "Oral");
    EXPECT_EQ(again.unitName, "мг");
    EXPECT_EQ(again.drugTypeName, "Шахмал");
    EXPECT_EQ(again.dosePercent, 2.5);
    EXPECT_EQ(again.qtyAvailable, Json(40));

    // A drug with nothing set still writes all its keys, and its empty values must be ones the
    // reader accepts without throwing.
    const Json bare = Drug().toJson();
    EXPECT_EQ(bare.size(), 28u);
    EXPECT_EQ(Drug::fromJson(bare).toJson(), bare);
}

TEST(Drug, DisplayName) {
    // The name is name_mn, then a strength other than 0 with "%", then the dose, then " - " with
    // the dose again and the unit. SHORT_DRUG_NAMES=true leaves out the first dose, but not the
    // strength. An empty unit drops the whole part after the name and dose. A whole strength
    // prints as 5%, a fractional one with two decimals, so 12.5 gives 12.50%.
    const struct {
        const char* name;
        const char* env;
        const char* json;
        std::string want;
    } cases[] = {
        {"by default", "", R"({"name_mn":"Парацетамол","dose":"500мг","drug_unit":[1,"ширхэг"]})",
         "Парацетамол 500мг - 500мг ширхэг"},
        {"short names", "SHORT_DRUG_NAMES=true\n", R"({"name_mn":"Парацетамол","dose":"500мг","drug_unit":[1,"ширхэг"]})",
         "Парацетамол - 500мг ширхэг"},
        {"short names not true", "SHORT_DRUG_NAMES=yes\n", R"({"name_mn":"N","dose":"D"})", "N D"},
        {"whole strength", "", R"({"name_mn":"Глюкоз","dose_percent":5,"dose":"500мл"})", "Глюкоз 5% 500мл"},
        {"fractional strength", "", R"({"name_mn":"Глюкоз","dose_percent":12.5,"dose":"500мл"})", "Глюкоз 12.50% 500мл"},
        {"small strength", "SHORT_DRUG_NAMES=true\n", R"({"name_mn":"N","dose_percent":0.5})", "N 0.50%"},
        {"strength 0", "", R"({"name_mn":"N","dose_percent":0,"dose":"D"})", "N D"},
        {"empty unit", "", R"({"name_mn":"N","dose":"D","drug_unit":[1,""]})", "N D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round of the loop, so the settings of one case are gone before the next
        // are loaded.
        ScopedEnv env(c.env);
        EXPECT_EQ(drugOf(c.json).uiName(), c.want);
    }
    // The last case has been reset by now, so the line below tests the name with no environment
    // loaded, which is different from the empty text the first case loads.
    EXPECT_FALSE(Env::isLoaded());
    EXPECT_EQ(drugOf(R"({"name_mn":"N","dose":"D"})").uiName(), "N D");  // no environment file
}

} // namespace
