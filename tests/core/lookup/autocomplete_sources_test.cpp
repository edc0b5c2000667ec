// The autocomplete sources against the loopback stub: what each one asks for and the suggestion it
// makes of a reply's first record.
#include <functional>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/lab/lab_records.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/orders/emd_repo.h"
#include "core/orders/solr_response.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

using namespace his::AutoCompleteFunctions;
using his::test::filterLine;

// Wraps one record in the envelope of a paged reply. The record is pasted in as text, so it has to
// be valid JSON by itself, and both counts stay at 1 whatever is passed.
std::string page(const std::string& record) { return R"({"data":[)" + record + R"(],"totalCount":1,"totalPage":1})"; }
// Wraps index documents in a select reply. The text goes between the array brackets as it is, so
// it may hold several objects separated by commas, or nothing. numFound stays 1 in each case:
// index("") claims one document and delivers none, and a two-document reply still claims one.
std::string index(const std::string& docs) {
    return R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[)" + docs + "]}}";
}

// An index query as one line: its "q" and "rows" parameters.
std::string queryLine(const RecordedRequest& r) {
    // Joins the values of a repeated parameter with commas instead of taking the first. If typed
    // text managed to add a second rows=1 to a request, the line would read "rows=100,1" or
    // similar and the exact comparison would fail. An absent parameter reads as empty text.
    const auto param = [&](const char* key) {
        const auto [from, to] = r.params.equal_range(key);
        std::string all;
        for (auto it = from; it != to; ++it) all += (all.empty() ? "" : ",") + it->second;
        return all;
    };
    return "q=" + param("q") + " rows=" + param("rows");
}

// One call of a source with the request it must send and the suggestion it must make of the canned
// reply. The texts are compared exactly, so a changed filter order, row limit or sort shows up as
// a failed row.
struct SourceRow {
    const char* name;
    const char* method;
    std::string path;
    std::string sent;  // filterLine of the body, or queryLine of an index GET
    // Served to whatever request the call makes, so it must have the envelope that the source
    // reads: page(), index() or the record list of the drug search.
    std::string reply;
    std::string label;
    std::string valueId;  // the value itself ("id" sources) or the "id" of the value's JSON
    // True where the suggestion's value is the bare id, false where the value is the JSON text of
    // a record and only its "id" is compared.
    bool valueIsId;
    // Held as a function so that the request starts only after check() has set up the stub for
    // this row. The lambdas capture the test's locals by reference, which works because check()
    // runs them before those locals go away.
    std::function<Suggestions()> call;
};

// Adds two helpers to the server fixture: one that finishes a suggestion task, and one that runs a
// table of sources against the stub.
class AutocompleteSourcesTest : public test::ServerFixture {
protected:
    // Moves the task in and runs the event loop until it ends, so the requests it made are already
    // recorded when the caller looks at the stub.
    std::vector<AutocompleteItem> run(Suggestions task) { return QCoro::waitFor(std::move(task)); }

    // Runs each row in turn: clear the record, set the reply, call the source, then compare the
    // request and the first suggestion. An ASSERT that fails returns from here, so the rows after
    // it are not run, while a failed EXPECT lets the table go on.
    void check(const std::vector<SourceRow>& rows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            // Without this the requests of earlier rows to the same path, such as the two
            // practitioner rows, would add up and break the count of one below.
            stub->clearRequests();
            // A copy of its own for the handler, which stays installed in the stub after this turn
            // of the loop.
            const std::string reply = row.reply;
            // Answers on any path. A source that asks at the wrong address still gets a good
            // reply, and the mistake is caught by the count for the expected method and path.
            stub->onAny([reply](const RecordedRequest&) { return StubReply::json(reply); });
            const auto items = run(row.call());
            const auto seen = stub->requestsTo(row.method, row.path);
            // Exactly one: none means a wrong method or path, two means the source asked again. It
            // also guards the front() calls that follow.
            ASSERT_EQ(seen.size(), 1u);
            if (std::string(row.method) == "POST") {
                const Json body = parseJsonOrThrow(seen.front().body);
                // Bodies with a "filter" are written as one line by filterLine. The drug search
                // has none: its conditions are the first element of "params", compared as compact
                // JSON text, so spacing and order count there too.
                EXPECT_EQ(body.contains("filter") ? filterLine(body) : body.at("params").at(0).dump(), row.sent);
            } else {
                EXPECT_EQ(queryLine(seen.front()), row.sent);
            }
            // An empty list ends the check here, since front() on it would be undefined.
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(items.front().label.toStdString(), row.label);
            if (row.valueIsId) {
                EXPECT_EQ(items.front().value.toStdString(), row.valueId);
            } else {
                const Json value = parseJsonOrThrow(items.front().value.toStdString());
                // textForm lets one expected string serve both kinds of id: the drug record has
                // the number 7 and the row expects "7". A value without an "id" falls back to a
                // null, which does not match "r1" or "7".
                EXPECT_EQ(textForm(value.value("id", Json())), row.valueId);
            }
        }
    }
};

constexpr const char* kNamed = R"({"id":"r1","name":"Alpha"})";
constexpr const char* kTemplate = R"({"id":"r1","voided":false,"name":"Alpha"})";
// Has no full name, only the two parts, so the expected label "Bat Dorj" shows that the source
// joins first name and last name with a space.
constexpr const char* kPerson = R"({"id":"r1","firstName":"Bat","lastName":"Dorj"})";
// Carries a different name in each language, so the label tells which one was used: the sample and
// type rows expect "Шээс", the Mongolian one.
constexpr const char* kNames = R"({"id":"r1","nameMn":"Шээс","nameEn":"Urine"})";

// Pins the request and the label of each source in the table. The row names are the source names,
// with a few words added where one source is called in several ways, so a failure trace leads
// straight to the call.
TEST_F(AutocompleteSourcesTest, EachSourceAsksForItsFilterAndLabelsTheReply) {
    // The same short text for nearly all rows. A paged source that uses it sends it between
    // percent signs as "%pa%"; an expected line without "pa" means that the source ignores what
    // was typed.
    const QString t = QStringLiteral("pa");
    // Sets the four scope fields used here, and each gives one condition in the expected filter.
    // The unscoped row passes no scope and gets the two text conditions alone.
    PractitionerScope doctors;
    doctors.role = "DOCTOR";
    doctors.organizationId = "o1";
    doctors.specialityId = "s1";
    doctors.serviceId = "v1";
    LocationScope wards;
    wards.baseType = "IPD";
    wards.type = "WARD";
    wards.parentId = "l0";
    // Only true turns into a condition, "isWh EQ true".
    wards.warehouse = true;
    LocationScope anyPlace;
    // False is sent as no condition at all, not as "isWh EQ false": the row using this scope
    // expects just the name and the limit.
    anyPlace.warehouse = false;
    // The scope stands in both halves of the OR, before the name match and again before the code
    // match. With it in one half only, the other half would also match practitioners outside the
    // role, organization, speciality and service.
    const std::string scoped = "code EQ DOCTOR @practitionerRole AND organizationId EQ o1 AND id EQ s1 @speciality AND id EQ v1 @services";
    // Some rows carry more than a filter. A bed without a type keeps the separator and reads " -
    // B-2". The sub-type reply lists code 3 "Beta" before code 2 "Alpha", yet "Alpha" must come
    // first, so the source reorders it. When both a sub-type code and a type code are given, the
    // query uses the sub-type code. The searchSnoMed row asks for all documents and filters them
    // afterwards without regard to case: "ТОЛГОЙ" drops "Ханиалга" and finds "Толгой өвдөх".
    check({
        {"searchAppointmentSlot", "POST", "/appointment/appointment-slot/search", "status EQ ACTIVE #30 sort startDateTime asc",
         page(R"({"id":"r1","startDateTime":"2024-05-01T09:30:00"})"), "2024-05-01 09:30", "r1", false, [&] { return searchAppointmentSlot(t); }},
        {"searchPractitioner", "POST", "/main/practitioner/search",
         scoped + " AND fullName LI %pa% OR " + scoped + " AND code LI %pa% #10", page(kPerson), "Bat Dorj", "r1", false,
         [&] { return searchPractitioner(t, doctors); }},
        {"searchPractitioner unscoped", "POST", "/main/practitioner/search", "fullName LI %pa% OR code LI %pa% #10", page(kPerson),
         "Bat Dorj", "r1", false, [&] { return searchPractitioner(t); }},
        {"searchPractitionerNoRole", "POST", "/main/practitioner/search", "fullName LI %pa% #10", page(kPerson), "Bat Dorj", "r1", false,
         [&] { return searchPractitionerNoRole(t); }},
        {"searchPatient", "POST", "/main/patient/search", "fullName li %pa% AND status EQ ACTIVE #10", page(kPerson), "Bat Dorj", "r1",
         false, [&] { return searchPatient(t); }},
        {"searchAdmissionPatient", "POST", "/ipd/admission/search", "status EQ ADMITTED #1000",
         page(R"({"id":"r1","voided":false,"patient":{"firstName":"Bat","lastName":"Dorj"}})"), "Bat Dorj", "r1", false,
         [&] { return searchAdmissionPatient(t); }},
        {"searchSpeciality", "POST", "/main/speciality/search", "name li %pa% #20", page(kNamed), "Alpha", "r1", false,
         [&] { return searchSpeciality(t); }},
        {"searchOrganization", "POST", "/main/organization/search", "name LI %pa% AND type EQ HOSPITAL #10", page(kNamed), "Alpha", "r1",
         false, [&] { return searchOrganization(t, "HOSPITAL"); }},
        {"searchLocation", "POST", "/main/location/search",
         "baseType EQ IPD AND type EQ WARD AND parentId EQ l0 AND isWh EQ true AND name LI %pa% #15", page(kNamed), "Alpha", "r1", false,
         [&] { return searchLocation(t, wards); }},
        {"searchLocation not a warehouse", "POST", "/main/location/search", "name LI %pa% #15", page(kNamed), "Alpha", "r1", false,
         [&] { return searchLocation(t, anyPlace); }},
        {"searchLocationService", "POST", "/main/location-service/search",
         "name LI %pa% @location AND type EQ ROOM @location AND baseType EQ OPD @location AND parentId EQ l0 @location #30",
         page(R"({"id":"r1","voided":false,"location":{"id":"l3","name":"Room 3"}})"), "Room 3", "r1", false, [&] { return searchLocationService(t, "OPD", "l0"); }},
        {"searchBed", "POST", "/ipd/bed/search", "locationId EQ l1 AND status EQ AVAILABLE AND code LI %pa% #15",
         page(R"({"id":"r1","voided":false,"code":"B-2","bedType":{"id":"t1","voided":false,"name":"VIP","displayName":"VIP bed"}})"), "VIP - B-2", "r1", false,
         [&] { return searchBed(t, "l1"); }},
        {"searchBed without a type", "POST", "/ipd/bed/search", "locationId EQ l1 AND status EQ AVAILABLE AND code LI %pa% #15",
         page(R"({"id":"r1","voided":false,"code":"B-2"})"), " - B-2", "r1", false, [&] { return searchBed(t, "l1"); }},
        {"searchIpdBed", "POST", "/ipd/bed/search", " #150", page(R"({"id":"r1","voided":false,"code":"B-2","bedType":{"id":"t1","voided":false,"displayName":"VIP bed"}})"),
         "VIP bed", "r1", true, [&] { return searchIpdBed(t); }},
        {"searchEquipment", "POST", "/main/equipment/search", "name li %pa% AND type EQ XRAY AND id EQ v1 @service #10", page(R"({"id":"r1","voided":false,"name":"Alpha"})"),
         "Alpha", "r1", false, [&] { return searchEquipment(t, "XRAY", "v1"); }},
        {"searchService", "POST", "/main/service/search", "name LI %pa% AND baseType EQ LAB AND serviceTypeId EQ 4 #30", page(kNamed),
         "Alpha", "r1", false, [&] { return searchService(t, "LAB", "4"); }},
        {"searchPhysioTherapyServices", "POST", "/main/service/search", "id EQ 11 @serviceType AND name LI %pa% #30", page(kNamed), "Alpha",
         "r1", false, [&] { return searchPhysioTherapyServices(t); }},
        {"searchOperationTheatre", "POST", "/ot/operation-theatre/search", "name LI %pa% #15", page(kNamed), "Alpha", "r1", false,
         [&] { return searchOperationTheatre(t); }},
        {"searchTemplate", "POST", "/encounter/template/search", "name li %pa% #10", page(kTemplate), "Alpha", "r1", false,
         [&] { return searchTemplate(t); }},
        {"searchDutyType", "POST", "/main/duty-Type/search", "name LI %pa% #10", page(kTemplate), "Alpha", "r1", false,
         [&] { return searchDutyType(t); }},
        {"searchUnit", "POST", "/laboratory/unit/search", "name LI %pa% #1000", page(kNamed), "Alpha", "r1", false, [&] { return searchUnit(t); }},
        {"searchTube", "POST", "/laboratory/tube/search", "name LI %pa% #1000", page(kNamed), "Alpha", "r1", false, [&] { return searchTube(t); }},
        {"searchLabEquipment", "POST", "/laboratory/equipment/search", "name LI %pa% #1000", page(kNamed), "Alpha", "r1", false,
         [&] { return searchLabEquipment(t); }},
        {"searchSample", "POST", "/laboratory/sample/search", "nameMn LI %pa% OR nameEn LI %pa% #1000", page(kNames), "Шээс", "r1", false,
         [&] { return searchSample(t); }},
        {"searchType", "POST", "/laboratory/type/search", "nameMn LI %pa% OR nameEn LI %pa% #1000", page(kNames), "Шээс", "r1", false,
         [&] { return searchType(t); }},
        {"searchMaker", "POST", "/laboratory/make/search", " #1000", page(kNamed), "Alpha", "r1", true, [&] { return searchMaker(t); }},
        {"searchLabResult", "POST", "/laboratory/result_value/search", "analyzeId EQ a1 #15",
         page(R"({"id":"r1","analyzeId":"a1","value":"Positive"})"), "Positive", "r1", false,
         [&] { return searchLabResult(QStringLiteral("a1")); }},
        {"searchDietCategory", "POST", "/diet/food_category/search", "name LI %pa% #100", page(kNamed), "Alpha", "r1", true,
         [&] { return searchDietCategory(t, "SOUP"); }},
        {"searchFeedingType", "POST", "/diet/feeding_type/search", " #100", page(kNamed), "Alpha", "r1", true, [&] { return searchFeedingType(t); }},
        {"searchDietRoom", "POST", "/diet/room/search", " #150", page(kNamed), "Alpha", "r1", true, [&] { return searchDietRoom(t); }},
        {"searchDietWard", "POST", "/diet/ward/search", " #15", page(kNamed), "Alpha", "r1", true, [&] { return searchDietWard(t); }},
        {"searchDrug", "POST", "/odoo/jsonrpc", R"([["e_general_type","=","drug"],["name","ilike","pa"]])",
         R"({"records":[{"id":7,"name":"Paracetamol"}],"length":1})", "Paracetamol", "7", false, [&] { return searchDrug(t); }},
        {"searchICD9", "GET", "/solr/ICD9/select", "q=ICD9PARENT:pa* rows=40",
         index(R"({"ICD9CODE":"01.2","ICD9NAMEL":"Гавал","ICD9NAMEF":"Craniotomy","id":"r1"})"), "01.2 - Craniotomy", "r1", false,
         [&] { return searchICD9(t); }},
        {"searchICD10", "GET", "/solr/ICDALL/select", "q=(_CODE:pa* OR NAMEL:*pa*) rows=40",
         index(R"({"id":"r1","_CODE":["A00"],"NAMEL":"Холер","NAMEF":"Cholera"})"), "A00 - Cholera", "r1", false,
         [&] { return searchICD10(t); }},
        {"searchDrgDiagnose", "GET", "/solr/drg1/select", "q=icd10code:PA* AND hssubtypecode:7 AND hssubtypecode:(1 2) rows=50",
         index(R"({"id":"r1","icd10code":"A00","drgnamel":"Infection"})"), "A00 - Infection", "r1", false,
         [&] { return searchDrgDiagnose(t, "7", {"1", "2"}); }},
        {"searchDrgDiagnose with no sub-types", "GET", "/solr/drg1/select", "q=icd10code:PA* rows=50",
         index(R"({"id":"r1","icd10code":"A00","drgnamel":"Infection"})"), "A00 - Infection", "r1", false,
         [&] { return searchDrgDiagnose(t, std::nullopt, {}); }},
        {"searchHsTypeSubTypeCode by name", "GET", "/solr/Constant_hsSubType/select", "q=hsSubTypeNameL:pa* rows=200",
         index(R"({"HsTypeSubTypeCode":"3","hsSubTypeNameL":["Beta"],"id":"r2"},{"HsTypeSubTypeCode":"2","hsSubTypeNameL":["Alpha"],"id":"r1"})"),
         "Alpha", "r1", false, [&] { return searchHsTypeSubTypeCode(t); }},
        {"searchHsTypeSubTypeCode by code", "GET", "/solr/Constant_hsSubType/select", "q=HsTypeSubTypeCode:2 rows=200",
         index(R"({"HsTypeSubTypeCode":"2","hsSubTypeNameL":["Alpha"],"id":"r1"})"), "Alpha", "r1", false,
         [&] { return searchHsTypeSubTypeCode(t, "2", "9"); }},
        {"searchHsTypeSubTypeCode by type code", "GET", "/solr/Constant_hsSubType/select", "q=_HsTypeCode:9 rows=200",
         index(R"({"HsTypeSubTypeCode":"2","hsSubTypeNameL":["Alpha"],"id":"r1"})"), "Alpha", "r1", false,
         [&] { return searchHsTypeSubTypeCode(t, std::nullopt, "9"); }},
        {"searchSnoMed", "GET", "/solr/findings/select", "q=*:* rows=100",
         index(R"({"id":"r2","his_value_mn":"Ханиалга"},{"id":"r1","his_value_mn":"Толгой өвдөх"})"), "Толгой өвдөх", "r1", false,
         [&] { return searchSnoMed("findings", QStringLiteral("ТОЛГОЙ")); }},
        {"searchSolrWithField", "GET", "/solr/findings/select", "q=his_value_mn:*толгой* rows=100",
         index(R"({"id":"r1","his_value_mn":"Толгой өвдөх"})"), "Толгой өвдөх", "r1", false,
         [&] { return searchSolrWithField("findings", QStringLiteral("толгой")); }},
    });
}

// Covers the two ways in which text can fail to narrow a search: it is empty, or the source does
// not send it.
TEST_F(AutocompleteSourcesTest, EmptyTextMatchesEverythingAndUnusedTextChangesNothing) {
    stub->onAny([](const RecordedRequest&) { return StubReply::json(page(kNamed)); });
    EXPECT_EQ(run(searchTube(QString())).size(), 1u);
    EXPECT_EQ(run(searchMaker(QStringLiteral("x"))).size(), 1u);
    EXPECT_EQ(run(searchMaker(QStringLiteral("other"))).size(), 1u);
    const auto tubes = stub->requestsTo("POST", "/laboratory/tube/search");
    ASSERT_EQ(tubes.size(), 1u);
    // Empty text keeps the condition and leaves the pattern as two percent signs with nothing
    // between them, which matches any name.
    EXPECT_EQ(filterLine(parseJsonOrThrow(tubes.front().body)), "name LI %% #1000");
    const auto makers = stub->requestsTo("POST", "/laboratory/make/search");
    ASSERT_EQ(makers.size(), 2u);
    // "x" and "other" must give byte-identical bodies, which shows that the text of the maker
    // search has no part in its request.
    EXPECT_EQ(makers[0].body, makers[1].body);

    // Two documents under a numFound of 1. Both are expected back, so the count decides whether to
    // ask for more and does not cut the page that was received.
    stub->onAny([](const RecordedRequest&) {
        return StubReply::json(index(R"({"id":"r1","his_value_mn":"A"},{"id":"r2","his_value_mn":"B"})"));
    });
    EXPECT_EQ(run(searchSnoMed("findings", QString())).size(), 2u);
}

// Feeds text full of query and address characters to two index sources. The suggestions are
// dropped; only the recorded requests matter.
TEST_F(AutocompleteSourcesTest, TypedTextStaysOneEscapedIndexTerm) {
    stub->onAny([](const RecordedRequest&) { return StubReply::json(index("")); });
    run(searchSolrWithField("../admin", QStringLiteral("a&rows=1 b:")));
    // The text is put in upper case before it is escaped, and the sub-type code goes through the
    // same escaping as the typed text.
    run(searchDrgDiagnose(QStringLiteral("a&q=*"), "1 OR *", {}));
    const auto seen = stub->requests();
    ASSERT_EQ(seen.size(), 2u);
    // The core name went as one encoded segment: the address was not folded to "/solr/admin".
    EXPECT_EQ(seen[0].path, "/solr/../admin/select");
    EXPECT_EQ(queryLine(seen[0]), "q=his_value_mn:*a\\&rows=1\\ b\\:* rows=100");
    // In "\**" the first star is the typed one, escaped, and the second is the wildcard that the
    // source appends. "1 OR *" becomes one term with escaped spaces, so its OR does not act as an
    // operator.
    EXPECT_EQ(queryLine(seen[1]), "q=icd10code:A\\&Q=\\** AND hssubtypecode:1\\ OR\\ \\* rows=50");
    // The printed address starts at the core name, without the "/solr" that the stub sees in front
    // of it.
    EXPECT_TRUE(printed("url: /drg1/select?"));
}

// Any failure has to end as an empty list and not as an exception, which would come out of waitFor
// and end the test.
TEST_F(AutocompleteSourcesTest, FailedOrUnreadableRepliesGiveNoSuggestions) {
    // Functions and not ready-made tasks, because a task gives its result once and each source is
    // started again for every reply. The list mixes paged searches, index searches with and
    // without paging, and the drug search.
    const std::vector<std::pair<const char*, std::function<Suggestions()>>> sources = {
        {"searchService", [] { return searchService(QStringLiteral("pa")); }},
        {"searchDietRoom", [] { return searchDietRoom(QString()); }},
        {"searchICD10", [] { return searchICD10(QStringLiteral("pa")); }},
        {"searchSnoMed", [] { return searchSnoMed("findings", QString()); }},
        {"searchDrug", [] { return searchDrug(QStringLiteral("pa")); }},
    };
    // Four ways to fail: an error status, JSON without the expected keys, an index reply that has
    // a count but no documents, and a body that is not JSON. With five sources this makes twenty
    // combinations.
    const std::vector<StubReply> replies = {StubReply::json(R"({"message":"down"})", 500), StubReply::json(R"({"other":1})"),
                                            StubReply::json(R"({"response":{"numFound":0}})"), StubReply::json("not json")};
    for (const auto& reply : replies) {
        stub->onAny([reply](const RecordedRequest&) { return reply; });
        for (const auto& [name, source] : sources) {
            // The reply body is part of the trace, since the source name alone would not tell
            // which of the four replies caused a failure.
            SCOPED_TRACE(std::string(name) + " " + reply.body);
            EXPECT_TRUE(run(source()).empty());
        }
    }
    stub->onAny([](const RecordedRequest&) { return StubReply::json(R"({"data":[],"totalCount":0,"totalPage":0})"); });
    // Checked apart from the table because this search returns typed records and not suggestions.
    // The reply here is a well-formed page with no records, so it covers the empty case and not a
    // failure.
    EXPECT_TRUE(QCoro::waitFor(searchLabTestType(QStringLiteral("pa"))).empty());
}

// An older index server leaves "numFoundExact" out and may keep the sub-type code as a number:
// the DRG document still gives its suggestion, and its cost check sends the code as text.
TEST_F(AutocompleteSourcesTest, ADrgDocumentWithANumberCodeGivesItsSuggestionAndCostCheck) {
    stub->on("GET", "/solr/drg1/select",
             StubReply::json(R"({"response":{"numFound":1,"start":0,"docs":[{"id":"g7","icd10code":"A00",)"
                             R"("drgnamel":"Infections","drgcode":"G1","hssubtypecode":20130}]}})"));
    // The reply's content is of no interest beyond being accepted as a success; the test looks at
    // what was sent to get it.
    stub->on("POST", "/emd/emd/getHicsCostList", StubReply::json(R"({"data":[]})"));
    const auto items = run(searchDrgDiagnose(QStringLiteral("a0"), std::nullopt, {}));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].label, QStringLiteral("A00 - Infections"));
    // Goes the way of a real choice: the suggestion's value is parsed back into a record, and that
    // record is passed to the cost check. A code lost or left as a number in either conversion
    // would show below.
    const auto chosen = DrgDiagnose::fromJson(parseJsonOrThrow(items[0].value.toStdString()));
    EXPECT_EQ(chosen.hssubtypecode, "20130");

    const auto cost = QCoro::waitFor(EmdRepoImpl::instance().getHicsCost(chosen));
    EXPECT_TRUE(cost.isSuccess);
    const auto sent = stub->requestsTo("POST", "/emd/emd/getHicsCostList");
    ASSERT_EQ(sent.size(), 1u);
    // Compared as JSON values, so key order is free but types are not: the number 20130 in place
    // of the text "20130" would fail. The sub-type code travels under the name "serviceId".
    EXPECT_EQ(parseJsonOrThrow(sent[0].body), Json::parse(R"({"serviceId":"20130","drgCode":"G1","icdCode":"A00"})"));
}

TEST_F(AutocompleteSourcesTest, TestTypeRecordsComeBackTyped) {
    stub->onAny([](const RecordedRequest&) { return StubReply::json(page(kNames)); });
    const auto types = QCoro::waitFor(searchLabTestType(QStringLiteral("pa")));
    const auto seen = stub->requestsTo("POST", "/laboratory/type/search");
    ASSERT_EQ(seen.size(), 1u);
    // The same path as searchType but a narrower request: only the Mongolian name is matched and
    // the limit is 20, where searchType matches either name with a limit of 1000.
    EXPECT_EQ(filterLine(parseJsonOrThrow(seen.front().body)), "nameMn LI %pa% #20");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types.front().id, "r1");
    EXPECT_EQ(types.front().nameMn, "Шээс");
    EXPECT_EQ(types.front().nameEn, "Urine");
}

// These lists are held locally, so the test needs no stub and uses no server fixture.
TEST(AutocompleteLocalLists, MatchTheKeysNotTheirTranslations) {
    const auto items = QCoro::waitFor(searchMaritalStatus(QStringLiteral("MARR")));
    // The match is on any part of the key and ignores case: "MARR" is found in both
    // "Never_married" and "Married", and they come back in that order.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].value, QStringLiteral("Never_married"));
    // The key is the value and the translation is only the label, so what gets stored does not
    // depend on the language shown.
    EXPECT_EQ(items[0].label, translate("Never_married"));
    EXPECT_EQ(items[1].value, QStringLiteral("Married"));
    EXPECT_TRUE(QCoro::waitFor(searchMaritalStatus(QStringLiteral("Гэрлэсэн"))).empty());
    // Empty text gives the whole list. The cast turns the list's size into the unsigned type of
    // the vector's size for the comparison.
    EXPECT_EQ(QCoro::waitFor(searchMaritalStatus(QString())).size(), static_cast<std::size_t>(maritalStatus().size()));
    const auto countries = QCoro::waitFor(searchCountries(QStringLiteral("mongol")));
    ASSERT_EQ(countries.size(), 1u);
    EXPECT_EQ(countries[0].value, QStringLiteral("Mongolia"));
}



// The documents from "start" on, up to "rows" of them, of a core holding `total` documents named
// "d<n>"; the page at `failAt` (when given) answers 500.
test::StubServer::Handler pagedCore(int total, int failAt = -1) {
    // Captures by value because the handler is called long after this function has returned.
    return [total, failAt](const RecordedRequest& r) {
        // Relies on the request having both parameters: find() is dereferenced without a check, so
        // this handler fits only sources that send "start" and "rows".
        const int start = std::stoi(r.params.find("start")->second);
        const int rows = std::stoi(r.params.find("rows")->second);
        // failAt is compared with the start offset, not with a page number: 100 fails the second
        // page of a hundred. The default of -1 matches no offset.
        if (start == failAt) return StubReply::json(R"({"message":"down"})", 500);
        Json docs = Json::array();
        // The last page is cut at the total. With 250 documents, start 200 and rows 100, it holds
        // d200 to d249, which is 50 documents.
        for (int n = start; n < std::min(total, start + rows); ++n)
            docs.push_back(Json{{"id", "d" + std::to_string(n)}, {"his_value_mn", "Утга " + std::to_string(n)}});
        // numFound is the size of the whole core on every page, which is how the reader can tell
        // that more is left.
        return StubReply::json(Json{{"response", {{"numFound", total}, {"start", start}, {"docs", docs}}}}.dump());
    };
}

TEST_F(AutocompleteSourcesTest, AWholeCoreIsReadPageByPageUntilItsCountIsReached) {
    stub->onAny(pagedCore(250));
    // The text is not sent to the server, as the "*:*" query below shows. It is matched against
    // the documents after all pages are in, so a match on the last page is found as well.
    const auto items = run(searchSnoMed("tsergiin_anglilal", QStringLiteral("утга 2")));
    const auto seen = stub->requests();
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].path, "/solr/tsergiin_anglilal/select");
        // Offsets 0, 100 and 200. After the third page 250 documents have been read, the count is
        // reached and no fourth request follows.
        EXPECT_EQ(seen[i].params.find("start")->second, std::to_string(i * 100));
        EXPECT_EQ(queryLine(seen[i]), "q=*:* rows=100");
    }
    // "Утга 2", "Утга 20".."29" and "Утга 200".."249": matches from every page, in order.
    ASSERT_EQ(items.size(), 1u + 10u + 50u);
    EXPECT_EQ(items.front().label, "Утга 2");
    EXPECT_EQ(items.back().label, "Утга 249");
    // The value holds the document itself, so the id must belong to the same document as the
    // label.
    EXPECT_EQ(parseJsonOrThrow(items.back().value.toStdString())["id"], "d249");

    stub->clearRequests();
    stub->onAny(pagedCore(100));
    EXPECT_EQ(run(searchSnoMed("hariyalal", QString())).size(), 100u);
    EXPECT_EQ(stub->requestCount(), 1u);  // exactly one full page: nothing more to ask

    stub->clearRequests();
    stub->onAny(pagedCore(250, 100));
    // The first page arrives with 100 documents and the second one fails. Those 100 are dropped,
    // and the third page is not asked for, hence two requests.
    EXPECT_TRUE(run(searchSnoMed("hariyalal", QString())).empty());  // a failed page: no partial list
    EXPECT_EQ(stub->requestCount(), 2u);

    // A field search asks once, whatever the count.
    stub->clearRequests();
    stub->onAny(pagedCore(250));
    // Takes the first hundred of the 250 and leaves the rest, unlike the whole-core reading above.
    // Here the query itself does the narrowing.
    EXPECT_EQ(run(searchSolrWithField("mergejil", QString())).size(), 100u);
    EXPECT_EQ(stub->requestCount(), 1u);
}

TEST_F(AutocompleteSourcesTest, TypedIndexTextCannotChangeTheRequest) {
    stub->onAny([](const RecordedRequest&) { return StubReply::json(index("")); });
    // What the user types and the exact "q" that must arrive after the stub has decoded the
    // address.
    struct Case {
        QString typed;
        std::string q;
    };
    // Two layers are at work. Characters with a meaning in the query, such as the colon, space,
    // star, braces and exclamation mark, get a backslash. Characters with a meaning only in the
    // address, such as # and %, come through unchanged. The typed "%26start=5" must arrive with
    // its percent sign, not decoded into an ampersand that starts a new parameter. The text
    // beginning "{!join" would otherwise look like Solr's local-parameter syntax.
    const Case cases[] = {
        {QStringLiteral("x&rows=1000"), "his_value_mn:*x\\&rows=1000*"},
        {QStringLiteral("a#b"), "his_value_mn:*a#b*"},
        {QStringLiteral("id:1"), "his_value_mn:*id\\:1*"},
        {QStringLiteral("a OR *"), "his_value_mn:*a\\ OR\\ \\**"},
        {QStringLiteral("{!join from=id to=id}x"), "his_value_mn:*\\{\\!join\\ from=id\\ to=id\\}x*"},
        {QStringLiteral("%26start=5"), "his_value_mn:*%26start=5*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        stub->clearRequests();
        run(searchSolrWithField("salbariin_angilal", c.typed));
        const auto seen = stub->requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].path, "/solr/salbariin_angilal/select");
        // The full set of parameters is compared, as a multimap, so an added parameter or a second
        // value for "rows" or "start" fails even when "q" is right.
        std::multimap<std::string, std::string> expected{{"indent", "true"}, {"q.op", "OR"}, {"q", c.q},
                                                         {"useParams", ""}, {"start", "0"}, {"rows", "100"}};
        EXPECT_EQ(seen[0].params, expected);
    }
}

} // namespace HIS_LOCAL
} // namespace
