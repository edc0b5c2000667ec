/*
 * Checks how search-index replies become typed records and how they are written back. SolrResponse
 * reads the counts and docs nested under "response", hands the documents to the record type it is
 * made for, and writes one flat object. SnomedResponse does the same for the concepts inside a
 * value set's expansion. Other cases fix each record's own strictness: which codes may be numbers,
 * which keys are required, and what is ignored.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/orders/solr_response.h"
#include "support/record_keys.h"

using namespace his;
using his::test::keysOf;

namespace {

// Lists the keys in written order, because its dump is compared with the output. _version_ is
// above 2^53, so it survives unchanged only if it is kept as an integer and not as a double.
const char* kDrgDoc1 =
    R"({"hssubtypecode":"101","drgcode":"A01","drgnamel":"Уушгины хатгалгаа","icd10code":"J18.9",)"
    R"("icd9code":"","drgcost":"350000","id":"d1","_version_":1792345678901234567,"amounthi":"280000",)"
    R"("amountcit":"70000","amounttotal":"350000","specamounthi":null,"specamountcit":null,"specamounttotal":null})";
// The counterpart with gaps: nulls must come back as nulls, and _version_ is a fraction, so the
// field has to hold both kinds of number.
const char* kDrgDoc2 =
    R"({"hssubtypecode":"x","drgcode":"A02","drgnamel":null,"icd10code":"J20","icd9code":null,"drgcost":null,)"
    R"("id":"d2","_version_":2.5,"amounthi":null,"amountcit":null,"amounttotal":null,"specamounthi":null,)"
    R"("specamountcit":null,"specamounttotal":null})";

TEST(SolrResponse, DrgAnswerReadsDocsInOrderAndWritesFlat) {
    const Json in = Json::parse(std::string(R"({"responseHeader":{"status":0},"response":{"numFound":2,"start":0,)"
                                            R"("numFoundExact":true,"docs":[)") +
                                kDrgDoc1 + "," + kDrgDoc2 + "]}}");
    const auto r = SolrResponse<DrgDiagnose>::fromJson(in);
    ASSERT_EQ(r.docs.size(), 2u);
    EXPECT_EQ(r.docs[0].drgcode, "A01");
    EXPECT_EQ(r.docs[1].drgcode, "A02");
    const Json out = r.toJson();
    // The outer "response" level and the responseHeader are gone, so this output cannot be fed
    // back to fromJson, which needs "response".
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"numFound", "start", "numFoundExact", "docs"}));
    // Comparing dumps checks key order and the exact digits of _version_, not just equal values.
    EXPECT_EQ(out["docs"][0].dump(), Json::parse(kDrgDoc1).dump());
    EXPECT_EQ(out["docs"][1].dump(), Json::parse(kDrgDoc2).dump());
}

// "response" must be there and the counts must be numbers, while docs may be absent. numFoundExact
// may be absent or null, but text or the number 1 in its place fails. A document that cannot be
// read fails the whole reply.
TEST(SolrResponse, Shapes) {
    struct Case {
        const char* json;
        bool fails;
        // Looked at only when the read succeeds; for failing cases the 0 is a filler.
        std::size_t docs;
    };
    const Case cases[] = {
        {R"({"response":{"numFound":5,"start":10,"numFoundExact":false}})", false, 0},
        {R"({"response":{"numFound":0,"start":0,"numFoundExact":true,"docs":[]}})", false, 0},
        {R"({"responseHeader":{}})", true, 0},
        {R"({"response":null})", true, 0},
        {R"({"response":{"numFound":"5","start":0,"numFoundExact":true}})", true, 0},
        // Older index servers leave "numFoundExact" out.
        {R"({"response":{"numFound":5,"start":0}})", false, 0},
        {R"({"response":{"numFound":1,"start":0,"docs":[{"HsTypeSubTypeCode":"7"}]}})", false, 1},
        {R"({"response":{"numFound":1,"start":0,"numFoundExact":null,"docs":[{"HsTypeSubTypeCode":"7"}]}})", false, 1},
        {R"({"response":{"numFound":5,"start":0,"numFoundExact":"yes"}})", true, 0},
        {R"({"response":{"numFound":5,"start":0,"numFoundExact":1}})", true, 0},
        {R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[{"HsTypeSubTypeCode":"7"}]}})", false,
         1},
        {R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[{"id":"no code"}]}})", true, 0},
    };
    for (const auto& c : cases) {
        if (c.fails) {
            EXPECT_THROW(SolrResponse<HsSubType>::fromJson(Json::parse(c.json)), RecordReadError) << c.json;
        } else {
            const auto r = SolrResponse<HsSubType>::fromJson(Json::parse(c.json));
            EXPECT_EQ(r.docs.size(), c.docs) << c.json;
        }
    }
    const auto counted =
        SolrResponse<HsSubType>::fromJson(Json::parse(R"({"response":{"numFound":5,"start":10,"numFoundExact":false}})"));
    // numFound is the index's total, not the size of docs: here it is 5 with no documents at all.
    EXPECT_EQ(counted.numFound, 5);
    EXPECT_EQ(counted.start, 10);
    EXPECT_FALSE(counted.numFoundExact);
    // A missing mark counts as exact, while the explicit false above is kept.
    EXPECT_TRUE(SolrResponse<HsSubType>::fromJson(Json::parse(R"({"response":{"numFound":5,"start":10}})")).numFoundExact);
}

TEST(SolrResponse, AReplyWithoutTheExactMarkGivesItsDocuments) {
    const auto r = SolrResponse<DrgDiagnose>::fromJson(Json::parse(
        std::string(R"({"responseHeader":{"status":0},"response":{"numFound":2,"start":0,"docs":[)") + kDrgDoc1 + "," +
        kDrgDoc2 + "]}}"));
    ASSERT_EQ(r.docs.size(), 2u);
    EXPECT_EQ(r.docs[0].hssubtypecode, "101");
    EXPECT_EQ(r.numFound, 2);
    EXPECT_TRUE(r.numFoundExact);
    // The default is written out too, so the output has the key although the reply did not.
    EXPECT_EQ(r.toJson()["numFoundExact"], true);
}

// The index may keep a code as a number: it is read as its shortest decimal text, and a document
// of text codes writes back as it came.
TEST(DrgDiagnose, CodesReadAsTextFromNumbers) {
    struct Case {
        const char* doc;
        std::optional<std::string> subType;
        std::optional<std::string> drgCode;
    };
    // 20130.0 loses its decimal part and gives "20130", the same text as the integer, so both
    // match one code. 18446744073709551615 is the largest unsigned 64-bit number; going through a
    // double would change its last digits.
    const Case cases[] = {
        {R"({"hssubtypecode":20130,"drgcode":"G1"})", "20130", "G1"},
        {R"({"hssubtypecode":"20130","drgcode":17})", "20130", "17"},
        {R"({"hssubtypecode":20130.0})", "20130", std::nullopt},
        {R"({"hssubtypecode":1.5,"drgcode":-3})", "1.5", "-3"},
        {R"({"hssubtypecode":18446744073709551615})", "18446744073709551615", std::nullopt},
        {R"({"hssubtypecode":null,"drgcode":null})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto d = DrgDiagnose::fromJson(Json::parse(c.doc));
        EXPECT_EQ(d.hssubtypecode, c.subType) << c.doc;
        EXPECT_EQ(d.drgcode, c.drgCode) << c.doc;
        // Reading the written form again gives the same output, so the change from number to text
        // happens once and then holds.
        EXPECT_EQ(DrgDiagnose::fromJson(d.toJson()).toJson(), d.toJson()) << c.doc;
    }
    const Json written = DrgDiagnose::fromJson(Json::parse(R"({"hssubtypecode":20130})")).toJson();
    EXPECT_EQ(written["hssubtypecode"], "20130");
    // A document with one key writes the same keys in the same order as a full one.
    EXPECT_EQ(keysOf(written), keysOf(DrgDiagnose::fromJson(Json::parse(kDrgDoc1)).toJson()));
    // A flag, a list and an object are neither text nor number. A list is refused even when it
    // holds one valid code.
    for (const char* bad : {R"({"hssubtypecode":true})", R"({"hssubtypecode":["20130"]})", R"({"drgcode":{}})"}) {
        try {
            (void)DrgDiagnose::fromJson(Json::parse(bad));
            // Reached when nothing was thrown. ADD_FAILURE records it and lets the loop try the
            // remaining cases, where FAIL would leave the test.
            ADD_FAILURE() << bad;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.expected(), "text or number") << bad;
        }
    }
    // The parsed-reply road reads them alike.
    const auto page = readRecordList<DrgDiagnose>(R"([{"hssubtypecode":20130},{"hssubtypecode":"7"}])");
    // Asserted before the indexing below, which would run past the end of a shorter list.
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].hssubtypecode, "20130");
    EXPECT_EQ(page[1].hssubtypecode, "7");
}

// SolrDiagnose has no known document kind. That is noticed as soon as a docs list is present, even
// an empty one, so a wrong type shows up without waiting for a search that finds something.
TEST(SolrResponse, UnknownKindFailsEvenWithoutDocs) {
    const Json empty = Json::parse(R"({"response":{"numFound":0,"start":0,"numFoundExact":true,"docs":[]}})");
    try {
        SolrResponse<SolrDiagnose>::fromJson(empty);
        FAIL() << "read an unknown kind";
    } catch (const RecordReadError& e) {
        // The message text is checked because a bad value elsewhere in the reply would throw the
        // same exception type.
        EXPECT_EQ(e.actual(), "Unknown type");
    }
    // Without a docs list the kind is never asked for.
    EXPECT_NO_THROW(
        SolrResponse<SolrDiagnose>::fromJson(Json::parse(R"({"response":{"numFound":0,"start":0,"numFoundExact":true}})")));
}

// The label is the ICD-10 code, " - " and the name. The separator stays when either part is unset,
// so a record with neither gives just " - ".
TEST(DrgDiagnose, Label) {
    DrgDiagnose d;
    d.icd10code = "J18.9";
    EXPECT_EQ(d.getLabel(), "J18.9 - ");
    d.drgnamel = "Хатгалгаа";
    EXPECT_EQ(d.getLabel(), "J18.9 - Хатгалгаа");
    EXPECT_EQ(DrgDiagnose().getLabel(), " - ");
    // The tolerance for codes does not extend to _version_: a number in quotes fails.
    EXPECT_THROW(DrgDiagnose::fromJson(Json::parse(R"({"_version_":"1"})")), RecordReadError);
}

// Missing lists are written as [] but a missing _version_ as null. The code has no default, and a
// reply holding a document without it cannot be read.
TEST(HsSubType, ListsDefaultEmptyAndCodeIsRequired) {
    const Json out = HsSubType::fromJson(Json::parse(R"({"HsTypeSubTypeCode":"12","id":"h1"})")).toJson();
    EXPECT_EQ(out.dump(), R"({"HsTypeSubTypeCode":"12","hsSubTypeNameL":[],"id":"h1","_HsTypeCode":[],"_version_":null})");
    const char* full = R"({"HsTypeSubTypeCode":"12","hsSubTypeNameL":["Дотор","Мэдрэл"],"id":"h1","_HsTypeCode":[1,2.5],)"
                       R"("_version_":17})";
    EXPECT_EQ(HsSubType::fromJson(Json::parse(full)).toJson().dump(), Json::parse(full).dump());
    EXPECT_THROW(HsSubType::fromJson(Json::parse(R"({"HsTypeSubTypeCode":null})")), RecordReadError);
    // Unlike the codes of DrgDiagnose, this one must already be text; a number is not converted.
    EXPECT_THROW(HsSubType::fromJson(Json::parse(R"({"HsTypeSubTypeCode":12})")), RecordReadError);
    // The reverse holds inside _HsTypeCode, whose items must be numbers, fractions included.
    EXPECT_THROW(HsSubType::fromJson(Json::parse(R"({"HsTypeSubTypeCode":"1","_HsTypeCode":["1"]})")), RecordReadError);
}

// z comes before a in the input and must stay there, so the map keeps arrival order as well as
// unlisted keys.
TEST(SolrDiagnose, KeepsTheMapWhole) {
    const Json in = Json::parse(R"({"z":1,"a":[true],"drgcode":"A01"})");
    EXPECT_EQ(SolrDiagnose::fromJson(in).toJson().dump(), in.dump());
}

TEST(ElasticRecords, ReadOnlyTheirKeys) {
    const Json hit = Json::parse(R"({"id":"p1","name":"Болд","modelType":"PATIENT","dateCreated":"not a date"})");
    const auto e = ElasticSearchGeneral::fromJson(hit);
    EXPECT_EQ(e.id, "p1");
    EXPECT_EQ(e.modelType, "PATIENT");
    // The hit has a dateCreated that is no date, yet the read neither fails nor fills the field:
    // this record does not read that key.
    EXPECT_FALSE(e.dateCreated);
    const auto g = ElasticGeneral::fromJson(Json::parse(R"({"id":"x","data":{"id":"x","name":"Ward 3"}})"));
    ASSERT_TRUE(g.data);
    EXPECT_EQ((*g.data)["name"], "Ward 3");
    // A null data is simply absent, while a list in its place is an error.
    EXPECT_FALSE(ElasticGeneral::fromJson(Json::parse(R"({"id":"x","data":null})")).data);
    EXPECT_THROW(ElasticGeneral::fromJson(Json::parse(R"({"id":"x","data":[1]})")), RecordReadError);
}

TEST(SolrResponse, CodeKindsReadTheirDocuments) {
    const char* icd = R"({"id":"J18.9","_CODE":["J18.9"],"PARENT":"J18","NAMEL":"Хатгалгаа","NAMEF":"Pneumonia",)"
                      R"("DESCL":null,"DESCF":[]})";
    const auto icds = SolrResponse<ICD10>::fromJson(Json::parse(
        std::string(R"({"response":{"numFound":40,"start":0,"numFoundExact":true,"docs":[)") + icd + "]}}"));
    ASSERT_EQ(icds.docs.size(), 1u);
    EXPECT_EQ(icds.docs[0].id, "J18.9");
    // 40 matches against one document: the count is passed on as given and not checked against the
    // list.
    EXPECT_EQ(icds.numFound, 40);
    // The expected text comes from ICD10's own writer, so this checks that the wrapper leaves the
    // document alone, not which keys ICD10 writes.
    EXPECT_EQ(icds.toJson()["docs"][0].dump(), ICD10::fromJson(Json::parse(icd)).toJson().dump());

    const auto icd9 = SolrResponse<Icd9>::fromJson(Json::parse(
        R"({"response":{"numFound":2,"start":0,"numFoundExact":true,"docs":[{"ICD9CODE":"47.01","id":"47.01"},)"
        R"({"ICD9CODE":"47.09","id":"47.09","_version_":3}]}})"));
    ASSERT_EQ(icd9.docs.size(), 2u);
    EXPECT_EQ(icd9.docs[1].icd9Code, "47.09");
    // The ICD-9 code must be text. A bare 47 fails, though a drg code sent as a number would be
    // read.
    EXPECT_THROW(SolrResponse<Icd9>::fromJson(Json::parse(
                     R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[{"ICD9CODE":47}]}})")),
                 RecordReadError);

    // The names are C strings, so STREQ is needed to compare their characters; EXPECT_EQ would
    // compare addresses. Letter case counts.
    EXPECT_STREQ(SolrDocumentKind<ICD10>::collection, "ICDALL");
    EXPECT_STREQ(SolrDocumentKind<Icd9>::collection, "ICD9");
    EXPECT_STREQ(SolrDocumentKind<DrgDiagnose>::collection, "drg1");
    EXPECT_STREQ(SolrDocumentKind<HsSubType>::collection, "Constant_hsSubType");
}

// The total and a concept's version are read past and not written; a concept goes out with system,
// code and display. The expansion level is dropped, leaving contains at the top.
TEST(SnomedResponse, ReadsTheExpansionAndWritesTheConceptsFlat) {
    const Json in = Json::parse(
        R"({"resourceType":"ValueSet","expansion":{"total":2,"contains":[)"
        R"({"system":"http://snomed.info/sct","code":"80581009","display":"Upper abdomen structure"},)"
        R"({"system":"http://snomed.info/sct","code":"71854001","display":"Colon structure","version":"x"}]}})");
    const auto r = SnomedResponse::fromJson(in);
    ASSERT_EQ(r.contains.size(), 2u);
    EXPECT_EQ(r.contains[1].code, "71854001");
    EXPECT_EQ(r.toJson().dump(),
              R"({"contains":[{"system":"http://snomed.info/sct","code":"80581009","display":"Upper abdomen structure"},)"
              R"({"system":"http://snomed.info/sct","code":"71854001","display":"Colon structure"}]})");

    // An expansion that is missing, null or of the wrong shape counts as no results and does not
    // fail. That covers contains given as a single object and expansion given as a list.
    for (const char* empty : {R"({"resourceType":"ValueSet"})", R"({"expansion":null})", R"({"expansion":{"total":0}})",
                              R"({"expansion":{"contains":null}})", R"({"expansion":{"contains":{"code":"1"}}})",
                              R"({"expansion":[{"contains":[]}]})"}) {
        const auto e = SnomedResponse::fromJson(Json::parse(empty));
        EXPECT_TRUE(e.contains.empty()) << empty;
        EXPECT_EQ(e.toJson().dump(), R"({"contains":[]})") << empty;
    }
    // Once contains is a list, its items are checked: an item has to be an object, and its code
    // has to be text.
    EXPECT_THROW(SnomedResponse::fromJson(Json::parse(R"({"expansion":{"contains":["80581009"]}})")), RecordReadError);
    EXPECT_THROW(SnomedResponse::fromJson(Json::parse(R"({"expansion":{"contains":[{"code":1}]}})")), RecordReadError);
    // The leniency starts below the top level: the reply itself must be an object.
    EXPECT_THROW(SnomedResponse::fromJson(Json::array()), RecordReadError);
}

} // namespace
