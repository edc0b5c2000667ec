// Every record reader takes a JSON number where text is expected as its text, and a text that
// spells a number where a number is expected as that number, on the tree road and on the
// parsed-reply road alike; text that spells no number still fails where a number is expected.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/base/schema.h"
#include "core/fhir/fhir_people.h"
#include "core/lab/lab_records.h"
#include "core/orders/solr_response.h"
#include "core/reception/visit.h"

namespace text_number_rule_test {

using namespace his;

// A record read from one JSON object, written back: by the tree and by the parsed reply.
using Road = std::function<Json(const std::string& object)>;
// The text becomes a Json tree first and R::fromJson reads that tree. The returned lambda captures
// nothing; the record type lives only in the template argument, so one table can hold roads of
// different records side by side.
template <class R> Road treeRoad() {
    return [](const std::string& object) { return R::fromJson(Json::parse(object)).toJson(); };
}
// The text goes straight to readRecordList, with no tree built here. That reader takes a list,
// hence the brackets: {"id":41} is read as [{"id":41}].
template <class R> Road replyRoad() {
    return [](const std::string& object) {
        // Exactly one row is expected. If none came back, at(0) throws, and the caller reports it
        // instead of reading past the end.
        const auto rows = readRecordList<R>("[" + object + "]");
        return rows.at(0).toJson();
    };
}

// One input object tried on both roads. Both must write the same value under the key, so changing
// one reader without the other fails with the name of the road that differs.
struct Case {
    const char* what;
    Road tree, reply;
    const char* object;
    const char* key;
    // Compared as Json, where the string "7" and the number 7 differ. The kind of the literal is
    // therefore part of the check: "350000" demands text, 12 demands a number.
    Json written;  // the key's value written back
};

TEST(TextNumberRule, NumbersAreReadAsTextAndNumericTextAsNumbersInEveryRecordKind) {
    // Decimals keep their digits as text, so 1250.5 becomes "1250.5". The version row needs a
    // 64-bit integer, as its value is far above the 32-bit limit. The last row reaches into a list
    // within nested objects and expects the whole contact back, with keys the input left out
    // written as null or an empty list.
    const Case cases[] = {
        {"DRG cost as a number", treeRoad<DrgDiagnose>(), replyRoad<DrgDiagnose>(), R"({"drgcost":350000,"drgcode":"A1"})",
         "drgcost", "350000"},
        {"DRG amount as a decimal", treeRoad<DrgDiagnose>(), replyRoad<DrgDiagnose>(), R"({"amounthi":1250.5})", "amounthi",
         "1250.5"},
        {"DRG codes as numbers", treeRoad<DrgDiagnose>(), replyRoad<DrgDiagnose>(), R"({"hssubtypecode":20130,"drgcode":7})",
         "drgcode", "7"},
        {"sub-type code as a number", treeRoad<HsSubType>(), replyRoad<HsSubType>(),
         R"({"HsTypeSubTypeCode":8,"hsSubTypeNameL":"Day care"})", "HsTypeSubTypeCode", "8"},
        {"sub-type version as text", treeRoad<HsSubType>(), replyRoad<HsSubType>(),
         R"({"HsTypeSubTypeCode":"8","_version_":"1790000000000000000"})", "_version_", 1790000000000000000LL},
        {"visit id as a number", treeRoad<Visit>(), replyRoad<Visit>(), R"({"id":41})", "id", "41"},
        {"visit duration as text", treeRoad<Visit>(), replyRoad<Visit>(), R"({"duration":"12"})", "duration", 12},
        {"visit amount as text", treeRoad<Visit>(), replyRoad<Visit>(), R"({"totalAmount":"5000"})", "totalAmount", 5000},
        {"visit sale order as negative text", treeRoad<Visit>(), replyRoad<Visit>(), R"({"saleOrderId":"-3"})", "saleOrderId", -3},
        {"analysis order as text", treeRoad<LabAnalyze>(), replyRoad<LabAnalyze>(), R"({"displayNum":"3"})", "displayNum", 3},
        {"analysis name as a number", treeRoad<LabAnalyze>(), replyRoad<LabAnalyze>(), R"({"name":5})", "name", "5"},
        {"patient gender as a number", treeRoad<FhirPatient>(), replyRoad<FhirPatient>(), R"({"gender":1})", "gender", "1"},
        {"patient families as text", treeRoad<FhirPatient>(), replyRoad<FhirPatient>(), R"({"numberOfFamilies":"4"})",
         "numberOfFamilies", 4},
        {"nested given name as a number", treeRoad<FhirPatient>(), replyRoad<FhirPatient>(),
         R"({"contact":[{"name":{"given":["A",2]}}]})", "contact", Json::parse(R"([{"relationship":[],
           "name":{"use":null,"family":null,"given":["A","2"],"text":null,"prefix":null,"suffix":null,"period":null},
           "telecom":[],"address":null,"gender":null,"organization":null,"period":null}])")},
    };
    for (const auto& c : cases) {
        // The first half of the pair serves only to name the road in a failure message.
        for (const auto& [road, read] : {std::pair{"tree", c.tree}, std::pair{"reply", c.reply}}) {
            try {
                const Json written = read(c.object);
                // at() throws if the writer left the key out. The catch turns that, like a failed
                // read, into a failure of this row alone, so the remaining rows still run.
                EXPECT_EQ(written.at(c.key), c.written) << c.what << " (" << road << ")";
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.what << " (" << road << "): " << e.what();
            }
        }
    }
}

TEST(TextNumberRule, TextThatSpellsNoNumberStillFailsWhereANumberIsExpected) {
    struct Bad {
        const char* what;
        Road tree, reply;
        const char* object;
        const char* key;
    };
    // The whole text must be a JSON number, so one blank or a leading zero is enough to refuse it.
    // "7.5" is a number but not an integer, and 99999999999999999999 exceeds the largest unsigned
    // 64-bit value, 18446744073709551615. The last two rows show that a boolean or a list is not
    // turned into text.
    const Bad cases[] = {
        {"words", treeRoad<Visit>(), replyRoad<Visit>(), R"({"duration":"twelve"})", "duration"},
        {"empty text", treeRoad<Visit>(), replyRoad<Visit>(), R"({"duration":""})", "duration"},
        {"leading zero", treeRoad<Visit>(), replyRoad<Visit>(), R"({"duration":"012"})", "duration"},
        {"blank around", treeRoad<Visit>(), replyRoad<Visit>(), R"({"duration":" 12"})", "duration"},
        {"a decimal for an integer", treeRoad<Visit>(), replyRoad<Visit>(), R"({"saleOrderId":"7.5"})", "saleOrderId"},
        {"a comma", treeRoad<LabAnalyze>(), replyRoad<LabAnalyze>(), R"({"displayNum":"1,5"})", "displayNum"},
        {"beyond the integer", treeRoad<LabAnalyze>(), replyRoad<LabAnalyze>(), R"({"displayNum":"99999999999999999999"})",
         "displayNum"},
        {"an amount in words", treeRoad<Visit>(), replyRoad<Visit>(), R"({"totalAmount":"five"})", "totalAmount"},
        {"a boolean for text", treeRoad<DrgDiagnose>(), replyRoad<DrgDiagnose>(), R"({"drgcost":true})", "drgcost"},
        {"a list for a sub-type code", treeRoad<HsSubType>(), replyRoad<HsSubType>(), R"({"HsTypeSubTypeCode":[8]})",
         "HsTypeSubTypeCode"},
    };
    for (const auto& c : cases) {
        for (const auto& [road, read] : {std::pair{"tree", c.tree}, std::pair{"reply", c.reply}}) {
            try {
                (void)read(c.object);
                // Reached only when the read did not throw, which is the failure this test looks
                // for.
                ADD_FAILURE() << c.what << " (" << road << ") was read";
            } catch (const RecordReadError& e) {
                // The error must name the offending key on either road. An exception of another
                // type is not caught here and would end the whole test, skipping the later rows.
                EXPECT_EQ(e.key(), c.key) << c.what << " (" << road << ")";
            }
        }
    }
}

TEST(TextNumberRule, NumberTextFollowsTheJsonNumberGrammar) {
    // Digits are required after a point and after an exponent mark, so "1." and "1e" are refused.
    // "1e999" fits the grammar but is too large for a double, and it too gives no number instead
    // of infinity.
    const std::pair<const char*, std::optional<Json>> cases[] = {
        {"0", Json(0)},          {"-0", Json(0)},    {"350000", Json(350000)}, {"-12", Json(-12)},
        {"1.5", Json(1.5)},      {"1e3", Json(1000.0)}, {"2E-1", Json(0.2)},   {"", std::nullopt},
        {"-", std::nullopt},     {"01", std::nullopt}, {"1.", std::nullopt},   {".5", std::nullopt},
        {"+1", std::nullopt},    {"1e", std::nullopt}, {"0x10", std::nullopt}, {"NaN", std::nullopt},
        {"1 ", std::nullopt},    {"1e999", std::nullopt},
    };
    // Json compares integers and floating numbers by value, so 1000 would also match the 1000.0
    // expected for "1e3". The quotes in the message make an empty text or a trailing blank
    // visible.
    for (const auto& [text, number] : cases) EXPECT_EQ(numberFromText(text), number) << '"' << text << '"';
}

} // namespace text_number_rule_test
