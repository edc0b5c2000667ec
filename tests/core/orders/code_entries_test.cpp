#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/orders/code_entries.h"
#include "support/record_keys.h"

using namespace his;
using his::test::keysOf;

namespace {

TEST(CodeEntries, ReadAndWriteBackKeyForKey) {
    struct Case {
        const char* name;
        const char* json;
        Json (*roundTrip)(const Json&);
    };
    const Case cases[] = {
        {"ICD10",
         R"({"id":"J18.9","_CODE":["J18.9","J18"],"PARENT":"J18","NAMEL":"Уушгины хатгалгаа, тодорхойгүй",)"
         R"("NAMEF":"Pneumonia, unspecified","DESCL":"Үүсгэгч нь тодорхойгүй","DESCF":["Pneumonia","unspecified organism"]})",
         [](const Json& j) { return ICD10::fromJson(j).toJson(); }},
        {"ICD10 empty", R"({"id":"A00","_CODE":null,"PARENT":null,"NAMEL":null,"NAMEF":null,"DESCL":null,"DESCF":null})",
         [](const Json& j) { return ICD10::fromJson(j).toJson(); }},
        {"Icd9",
         R"({"ICD9CODE":"47.01","ICD9PARENT":"47.0","ICD9NAMEL":"Мухар олгойг дурангаар авах",)"
         R"("ICD9NAMEF":"Laparoscopic appendectomy","ICD9DESCL":null,"ICD9DESCF":"Appendectomy","id":"47.01",)"
         R"("_version_":1790000000000000001})",
         [](const Json& j) { return Icd9::fromJson(j).toJson(); }},
        {"SnomedItem", R"({"system":"http://snomed.info/sct","code":"80581009","display":"Upper abdomen structure"})",
         [](const Json& j) { return SnomedItem::fromJson(j).toJson(); }},
    };
    for (const auto& c : cases) {
        const Json in = Json::parse(c.json);
        EXPECT_EQ(c.roundTrip(in).dump(), in.dump()) << c.name;
    }
}

TEST(CodeEntries, AbsentKeysWriteNullAndOtherKeysAreDropped) {
    const Json icd = ICD10::fromJson(Json::parse(R"({"id":"J20","_version_":5,"score":1.5})")).toJson();
    EXPECT_EQ(keysOf(icd), (std::vector<std::string>{"id", "_CODE", "PARENT", "NAMEL", "NAMEF", "DESCL", "DESCF"}));
    EXPECT_TRUE(icd["_CODE"].is_null());
    const Json icd9 = Icd9::fromJson(Json::object()).toJson();
    EXPECT_EQ(keysOf(icd9), (std::vector<std::string>{"ICD9CODE", "ICD9PARENT", "ICD9NAMEL", "ICD9NAMEF", "ICD9DESCL",
                                                      "ICD9DESCF", "id", "_version_"}));
    EXPECT_EQ(SnomedItem::fromJson(Json::parse(R"({"code":"1"})")).toJson().dump(),
              R"({"system":null,"code":"1","display":null})");
}

TEST(CodeEntries, WrongTypesFailTheRead) {
    for (const char* json : {R"({"_CODE":"J18"})", R"({"DESCF":"text"})", R"({"NAMEL":["a"]})", R"({"_CODE":[1]})"})
        EXPECT_THROW(ICD10::fromJson(Json::parse(json)), RecordReadError) << json;
    for (const char* json : {R"({"_version_":"1"})", R"({"ICD9CODE":47})"})
        EXPECT_THROW(Icd9::fromJson(Json::parse(json)), RecordReadError) << json;
    EXPECT_THROW(SnomedItem::fromJson(Json::parse(R"({"code":80581009})")), RecordReadError);
    EXPECT_THROW(SnomedItem::fromJson(Json::array()), RecordReadError);
}

} // namespace
