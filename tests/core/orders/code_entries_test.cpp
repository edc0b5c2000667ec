/*
 * Checks how diagnosis and procedure code records are read from JSON, written back and shown as
 * text. Literal documents go through fromJson, and the results of toJson and the display methods
 * are compared with fixed values, often including the order of the keys. An ICD10 record writes
 * more than it reads, because its display keys and CODE are derived from the stored fields, and
 * reading its own output must give the same record. Display texts follow the language of the
 * shared Translator, so a test that changes it must not leave it changed for the next.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/orders/code_entries.h"
#include "core/store/translator.h"
#include "support/record_keys.h"

using namespace his;
using his::test::keysOf;

namespace {

// Both lists have two entries so that joining them can be seen, and there is no CODE key, so a
// written CODE can only come from _CODE.
const char* kPneumonia =
    R"({"id":"J18.9","_CODE":["J18","J18.9"],"PARENT":"J18","NAMEL":"Уушгины хатгалгаа",)"
    R"("NAMEF":"Pneumonia, unspecified","DESCL":"Тодорхойгүй","DESCF":["Pneumonia","unspecified organism"]})";

class CodeEntries : public ::testing::Test {
protected:
    // The translator is one shared instance, and this also runs after a failed check, so a test
    // that stops in "mn" or "de" does not affect the next.
    void TearDown() override { Translator::instance().setLanguage(QStringLiteral("en")); }
};

TEST_F(CodeEntries, Icd10WritesDisplayKeysThenTheDocumentItReadsBack) {
    const ICD10 entry = ICD10::fromJson(Json::parse(kPneumonia));
    const Json written = entry.toJson();
    // The six display keys come first, then id and the document's own keys; the order is part of
    // what is checked.
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"parentValue", "codeValue", "nameLValue", "nameFValue",
                                                         "desclValue", "descfValue", "id", "CODE", "_CODE", "PARENT",
                                                         "NAMEL", "NAMEF", "DESCL", "DESCF"}));
    // List entries are joined without a separator: "J18" and "J18.9" become "J18J18.9".
    EXPECT_EQ(written["codeValue"], "J18J18.9");
    EXPECT_EQ(written["descfValue"], "Pneumoniaunspecified organism");
    EXPECT_EQ(written["nameLValue"], "Уушгины хатгалгаа");
    EXPECT_EQ(written["CODE"], written["_CODE"]);
    EXPECT_EQ(written["_CODE"], Json::parse(R"(["J18","J18.9"])"));

    // The written text now also holds the display keys and CODE. Were they read as data, the
    // second writing could differ from the first.
    const ICD10 again = ICD10::fromJson(written);
    EXPECT_EQ(again.toJson(), written);
    EXPECT_EQ(again.id, "J18.9");
    EXPECT_EQ(again.code, (std::vector<std::string>{"J18", "J18.9"}));
    EXPECT_EQ(again.descF, (std::vector<std::string>{"Pneumonia", "unspecified organism"}));
    EXPECT_EQ(again.getIcd10WithCode(), "J18J18.9 - Pneumonia, unspecified");
}

TEST_F(CodeEntries, DisplayKeysAndCodeAreNotRead) {
    // CODE and codeValue come without _CODE, and nameFValue contradicts NAMEF, so a value taken
    // from a derived key would show up below.
    const ICD10 entry = ICD10::fromJson(Json::parse(R"({"id":"A00","CODE":["X"],"codeValue":"X","nameFValue":"Y",)"
                                                    R"("NAMEF":"Cholera"})"));
    EXPECT_TRUE(entry.code.empty());
    EXPECT_TRUE(entry.descF.empty());
    const Json written = entry.toJson();
    // A missing list gives an empty text and an empty array, not null.
    EXPECT_EQ(written["codeValue"], "");
    EXPECT_EQ(written["_CODE"], Json::array());
    EXPECT_EQ(written["nameFValue"], "Cholera");
    // The separator is written even when there is no code before it.
    EXPECT_EQ(entry.getIcd10WithCode(), " - Cholera");
    // Null lists read as empty too.
    EXPECT_TRUE(ICD10::fromJson(Json::parse(R"({"_CODE":null,"DESCF":null})")).code.empty());
}

TEST_F(CodeEntries, DisplayTextsFollowTheLanguageWithoutRebuilding) {
    // Both records are made once, before the language changes, so their texts have to be put
    // together at each call.
    const ICD10 icd = ICD10::fromJson(Json::parse(kPneumonia));
    const Icd9 icd9 = Icd9::fromJson(Json::parse(R"({"ICD9CODE":"47.01","ICD9NAMEL":"Мухар олгой","ICD9NAMEF":"Appendectomy"})"));
    struct Case {
        const char* language;
        const char* icd10;
        const char* icd9;
    };
    // "mn" takes the NAMEL names; "en" and also "de" take the NAMEF names.
    const Case cases[] = {
        {"en", "J18J18.9 - Pneumonia, unspecified", "47.01 - Appendectomy"},
        {"mn", "J18J18.9 - Уушгины хатгалгаа", "47.01 - Мухар олгой"},
        {"de", "J18J18.9 - Pneumonia, unspecified", "47.01 - Appendectomy"},
    };
    for (const auto& c : cases) {
        Translator::instance().setLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(icd.getIcd10WithCode(), c.icd10) << c.language;
        EXPECT_EQ(icd9.getIcd9WithCode(), c.icd9) << c.language;
    }
}

TEST_F(CodeEntries, Icd9AndSnomedWriteTheirKeysInOrder) {
    // The keys stand in the order Icd9 writes them, because the dumps are compared as text. The
    // version is far above 2 to the power of 53, so passing it through a double would change its
    // last digit.
    const char* icd9Text =
        R"({"ICD9PARENT":"47.0","ICD9NAMEL":"Мухар олгойг дурангаар авах","ICD9DESCL":null,)"
        R"("ICD9NAMEF":"Laparoscopic appendectomy","ICD9DESCF":"Appendectomy","id":"47.01","ICD9CODE":"47.01",)"
        R"("_version_":1790000000000000001})";
    const Json icd9 = Icd9::fromJson(Json::parse(icd9Text)).toJson();
    EXPECT_EQ(icd9.dump(), Json::parse(icd9Text).dump());
    EXPECT_TRUE(icd9["_version_"].is_number_integer());
    EXPECT_TRUE(Icd9::fromJson(Json::parse(R"({"_version_":1.5})")).toJson()["_version_"].is_number_float());
    // An empty object still writes all eight keys.
    EXPECT_EQ(keysOf(Icd9::fromJson(Json::object()).toJson()),
              (std::vector<std::string>{"ICD9PARENT", "ICD9NAMEL", "ICD9DESCL", "ICD9NAMEF", "ICD9DESCF", "id",
                                        "ICD9CODE", "_version_"}));

    const char* valueSetEntry = R"({"system":"http://snomed.info/sct","code":"80581009","display":"Upper abdomen structure"})";
    EXPECT_EQ(SnomedItem::fromJson(Json::parse(valueSetEntry)).toJson().dump(), Json::parse(valueSetEntry).dump());
    // Keys that were not given are written as null instead of being left out.
    EXPECT_EQ(SnomedItem::fromJson(Json::parse(R"({"code":"1"})")).toJson().dump(),
              R"({"system":null,"code":"1","display":null})");
}

TEST_F(CodeEntries, WrongTypesFailTheRead) {
    // Each text has one value of the wrong type. Lists are checked entry by entry, so [1] and
    // [null] fail, although null in place of a whole list is accepted.
    for (const char* json : {R"({"id":1})", R"({"_CODE":"J18"})", R"({"_CODE":[1]})", R"({"PARENT":2})",
                             R"({"NAMEL":["a"]})", R"({"NAMEF":true})", R"({"DESCL":{}})", R"({"DESCF":"text"})",
                             R"({"DESCF":[null]})"})
        EXPECT_THROW(ICD10::fromJson(Json::parse(json)), RecordReadError) << json;
    // A version given as text is refused even when the text is a number.
    for (const char* json : {R"({"_version_":"1"})", R"({"ICD9CODE":47})", R"({"ICD9PARENT":[]})",
                             R"({"ICD9NAMEL":1})", R"({"ICD9DESCL":1})", R"({"ICD9NAMEF":1})",
                             R"({"ICD9DESCF":1})", R"({"id":1})"})
        EXPECT_THROW(Icd9::fromJson(Json::parse(json)), RecordReadError) << json;
    // The last text is an array, which is no record at all.
    for (const char* json : {R"({"code":80581009})", R"({"system":1})", R"({"display":[]})", "[]"})
        EXPECT_THROW(SnomedItem::fromJson(Json::parse(json)), RecordReadError) << json;
}

} // namespace
