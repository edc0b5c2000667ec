// The visit look-ups against the loopback stub: what each asks for and what it makes of the reply.
#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/erp/odoo_records.h"
#include "core/lookup/history_providers.h"
#include "core/lookup/visit_lookups.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/erp_calls.h"
#include "support/recording_notifier.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

using namespace his::Helper;
using his::test::filterLine;

// Form ids and the paths of the values inside them. A segment with replaceIndex stands for a
// repeat, so gb1:0/gb2:replaceIndex/gb7 meets the reply key gb1:0/gb2:0/gb7|value. A path ending
// in replaceThis meets keys with a suffix, such as cw39/cw60|value and cw39/cw60|code.
constexpr const char* kFormKeys =
    "DIAGNOSE_ID=dg\nCHIEF_COMPLAINT_ID=cc\nPROGRESS_NOTE_ID=pn\nADVICE_ID=ad\n"
    "DIAGNOSE_PRIMARY_KEY=gb1:0/gb2:replaceIndex/gb7\nDIAGNOSE_SECONDARY_KEY=gb1:0/gb565:replaceIndex/gb639\n"
    "CHIEF_COMPLAINT_TYPE_KEY=cw39/cw60:replaceThis\nCHIEF_COMPLAINT_KEY=cw39/cw54:replaceThis\n"
    "PROGRESS_NOTE_KEY=fo5/fo22:replaceIndex/fo34\nADVICE_KEY=ad1:replaceIndex/ad3\n";

// A 26-character record id.
std::string rid(char c) { return std::string(25, '0') + c; }

class VisitLookupsTest : public test::ServerFixture {
protected:
    test::RecordingNotifier toasts;

    void SetUp() override {
        // The base set-up comes first, because useFormKeys asks for the stub's address.
        ServerFixture::SetUp();
        useFormKeys(kFormKeys);
    }
    // Loads the settings from text, with BASE_URL pointing at the stub. The given keys follow it,
    // so a test can add a line for a key that is already set to override it, or pass an empty text
    // to do without form keys.
    void useFormKeys(const std::string& keys) { Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n" + keys); }
    // Expects exactly one request to the path since the log was last cleared, so a test that calls
    // the same path twice has to clear the log in between. With no request it reports the failure
    // and returns a null value instead of reading an empty list.
    Json bodyOf(const char* method, const char* path) const {
        const auto seen = stub->requestsTo(method, path);
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? Json() : parseJsonOrThrow(seen.front().body);
    }
};

TEST_F(VisitLookupsTest, FormValuesOfSeveralEncounters) {
    // Without encounters the result is an empty object, and the request count shows that the
    // server is not asked.
    EXPECT_EQ(QCoro::waitFor(getOpenEhrDataByVisit({})), Json::object());
    EXPECT_EQ(stub->requestCount(), 0u);

    stub->on("POST", "/encounter/encounter/composition/results-many", StubReply::json(R"({
        "e1": {"dg": [{"gb1:0/gb2:0/gb7|value": "old"}, {"gb1:0/gb2:0/gb7|value": "A00 - Cholera", "x": 1}],
               "cc": [{"cw39/cw60|value": "Initial", "cw39/cw54|value": "Fever"}],
               "pn": [{"fo5/fo22:0/fo34": "Rest"}]},
        "e2": {"dg": [{"other": 2}], "cc": []},
        "e3": {}
    })"));
    // The plain keys come from the first entry of a form, which is why gb7 stays "old" and x is
    // missing, while primaryDiagnosis is taken from the second entry. In e2 the diagnosis path is
    // absent, so the text is empty, and its empty cc adds nothing. e3 has no forms and is left out
    // altogether.
    const Json values = QCoro::waitFor(getOpenEhrDataByVisit({"e1", "e2", "e3"}));
    EXPECT_EQ(bodyOf("POST", "/encounter/encounter/composition/results-many"),
              Json::parse(R"({"templateIds":["dg","cc","pn"],"encounterIds":["e1","e2","e3"]})"));
    EXPECT_EQ(values, Json::parse(R"({
        "e1": {"gb1:0/gb2:0/gb7|value": "old", "cw39/cw60|value": "Initial", "cw39/cw54|value": "Fever",
               "fo5/fo22:0/fo34": "Rest", "primaryDiagnosis": "A00 - Cholera", "consultationType": "Initial",
               "chiefComplaint": "Fever", "note": "Rest"},
        "e2": {"other": 2, "primaryDiagnosis": ""}
    })"));

    stub->on("POST", "/encounter/encounter/composition/results-many", StubReply::json(R"({"e1":{"dg":["not a map"]}})"));
    // An entry that is not a map leaves nothing for the encounter. The result is the same empty
    // object as after the failed request below.
    EXPECT_EQ(QCoro::waitFor(getOpenEhrDataByVisit({"e1"})), Json::object());
    stub->on("POST", "/encounter/encounter/composition/results-many", StubReply::json("{}", 500));
    EXPECT_EQ(QCoro::waitFor(getOpenEhrDataByVisit({"e1"})), Json::object());
}

TEST_F(VisitLookupsTest, MainFormValuesOfOneEncounter) {
    // Holds two complaint entries, two repeats each of the advice and the note, and keys outside
    // the configured paths marked "skip", which must not show up in the lists.
    stub->on("POST", "/encounter/encounter/composition/results-by-patient", StubReply::json(R"({
        "dg": [{"gb1:0/gb2:0/gb7|value": "A00 - Cholera", "gb1:0/gb565:0/gb639|value": "B01 - Varicella"}],
        "ad": [{"ad1:0/ad3": "Drink water", "ad1:1/ad3": "Sleep", "ad1:0/ad2": "skip"}],
        "pn": [{"fo5/fo22:0/fo34": "Better", "fo5/fo22:1/fo34": 37.5, "fo5/fo21": "skip"}],
        "cc": [{"cw39/cw60|value": "old"}, {"cw39/cw60|value": "Repeat"}]
    })"));
    const Json values = QCoro::waitFor(getVisitMainOpenEhrData("p1", "e1"));
    EXPECT_EQ(bodyOf("POST", "/encounter/encounter/composition/results-by-patient"),
              Json::parse(R"({"templateIds":["cc","pn","dg","ad"],"encounterId":"e1","patientId":"p1"})"));
    // The type is "Repeat" from the later complaint entry, and the complaint is null because no
    // entry has cw39/cw54. The numeric note 37.5 is turned into text, so the list holds strings
    // only.
    EXPECT_EQ(values.dump(), Json::parse(R"({"type":"Repeat","complaint":null,"note":["Better","37.5"],
        "advices":["Drink water","Sleep"],"primary_diagnosis":"A00 - Cholera","secondary_diagnosis":"B01 - Varicella"})").dump());

    // A note path without a repeat collects only the values under the whole path.
    useFormKeys(std::string(kFormKeys) + "PROGRESS_NOTE_KEY=fo5/fo22:0/fo34\n");
    // With the index fixed at 0, "Better" under fo22:0 still matches, while 37.5 under fo22:1 no
    // longer does.
    EXPECT_EQ(QCoro::waitFor(getVisitMainOpenEhrData("p1", "e1"))["note"], Json::parse(R"(["Better"])"));

    // A reply without forms gives an empty object, not one with the six keys set to null.
    stub->on("POST", "/encounter/encounter/composition/results-by-patient", StubReply::json("{}"));
    EXPECT_EQ(QCoro::waitFor(getVisitMainOpenEhrData("p1", "e1")), Json::object());
}

// The diagnosis form's id and its primary path: the settings, or the built-in ones without them.
TEST_F(VisitLookupsTest, PrimaryDiagnosisWithAndWithoutTheSettings) {
    struct Case {
        const char* name;
        std::string keys;
        const char* templateId;
        const char* path;
    } cases[] = {
        {"settings", kFormKeys, "dg", "gb1:0/gb2:0/gb7|value"},
        {"defaults", "", "01J1SFQ2BVE7AT1DQK11QV7KEK", "gb1:0/gb2:0/gb7/gb88/gb90|value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case leaves only BASE_URL in the settings, so both the form id and the path
        // must come from the built-in values.
        useFormKeys(c.keys);
        Json forms = Json::object();
        // The form is stored under the id the case expects. Had the code asked with another id or
        // path, the diagnosis below would not be found.
        forms[c.templateId] = Json::array({Json{{c.path, "A00 - Cholera"}}});
        stub->clearRequests();
        stub->on("POST", "/encounter/encounter/composition/results-many", StubReply::json(Json{{"e1", forms}}.dump()));
        const Json byVisit = QCoro::waitFor(getOpenEhrDataByVisit({"e1"}));
        // The diagnosis form is the first id in this request. The request for a single encounter
        // lists the complaint form first, so the position holds only here.
        EXPECT_EQ(bodyOf("POST", "/encounter/encounter/composition/results-many")["templateIds"][0], c.templateId);
        EXPECT_EQ(byVisit["e1"]["primaryDiagnosis"], "A00 - Cholera");

        stub->on("POST", "/encounter/encounter/composition/results-by-patient", StubReply::json(forms.dump()));
        EXPECT_EQ(QCoro::waitFor(getVisitMainOpenEhrData("p1", "e1"))["primary_diagnosis"], "A00 - Cholera");
    }
    // The settings of the last case are still loaded, so this reads the built-in path. It has no
    // |value suffix, though the reply key it matches does.
    EXPECT_EQ(ClinicalFormKeys::fromEnv().diagnosePrimaryKey, "gb1:0/gb2:0/gb7/gb88/gb90");
}

TEST_F(VisitLookupsTest, PrimaryDiagnosisFromTheArchetypeResults) {
    const std::string first = kDiagnosisArchetype, other = kOtherDiagnosisArchetype;
    // Builds one element of the reply. The items are inserted as raw JSON text, so they must
    // already be a valid array.
    const auto result = [](const std::string& archetype, const std::string& items) {
        return R"({"archetypeId":")" + archetype + R"(","results":)" + items + "}";
    };
    // The first item has no a5 and has to be passed over. The diagnosis is two levels down, at
    // a5.value.value of the second item.
    const std::string cholera = R"([{"a1":{}},{"a5":{"value":{"value":"A00 - Cholera"}}}])";
    struct Case {
        const char* name;
        std::string reply;
        std::optional<bool> onlyCode;
        // No value and an empty text are different results: an a5 without a value gives "", while
        // a missing a5 or a failed search gives no value.
        std::optional<std::string> want;
    };
    // With onlyCode the text is cut at the dash, so "A00 - Cholera" gives "A00", and a text
    // without a dash is returned whole. The two archetypes are not treated alike: the first one
    // without an a5 ends the walk even when a usable result follows, while the other one lets it
    // go on.
    const std::vector<Case> cases = {
        {"whole text", "[" + result(first, cholera) + "]", std::nullopt, "A00 - Cholera"},
        {"code only", "[" + result(first, cholera) + "]", true, "A00"},
        {"code only without a dash", "[" + result(other, R"([{"a5":{"value":{"value":"A00"}}}])") + "]", true, "A00"},
        {"no value", "[" + result(first, R"([{"a5":{}}])") + "]", std::nullopt, ""},
        {"first archetype without a5 ends the walk", "[" + result(first, R"([{"a1":{}}])") + "," + result(other, cholera) + "]",
         std::nullopt, std::nullopt},
        {"other archetype without a5 goes on", "[" + result(other, "[]") + "," + result(first, cholera) + "]", std::nullopt,
         "A00 - Cholera"},
        {"unknown archetypes are skipped", "[" + result("x", cholera) + "]", std::nullopt, std::nullopt},
        {"a diagnosis that is not text", "[" + result(first, R"([{"a5":{"value":{"value":5}}}])") + "]", std::nullopt, std::nullopt},
        {"failed search", "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        // An empty reply text marks the failing case and is sent as status 500.
        stub->on("POST", "/report/tm/archetype-result/search", c.reply.empty() ? StubReply::json("{}", 500) : StubReply::json(c.reply));
        EXPECT_EQ(QCoro::waitFor(getPrimaryDiagnose("v1", c.onlyCode)), c.want);
        const Json body = bodyOf("POST", "/report/tm/archetype-result/search");
        // Both archetypes are requested in every case, in this order, whatever the reply holds.
        EXPECT_EQ(body["archetypeIds"], Json::array({first, other}));
        EXPECT_EQ(body["visitIds"], Json::array({"v1"}));
    }
    stub->clearRequests();
    // An empty visit id ends the look-up before any request is made.
    EXPECT_EQ(QCoro::waitFor(getPrimaryDiagnose("")), std::nullopt);
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(VisitLookupsTest, AuditHistoryResolvesTheIdsItHolds) {
    const std::string ward = rid('1'), doctor = rid('2');
    // Each row is an array of the record's data, the revision with its id and time stamp, and the
    // action. The ward appears in both rows. The note holds a 26-character value and shortId a
    // short one, and neither may be looked up.
    const Json rows = Json::array({
        Json::array({Json{{"locationId", ward}, {"note", rid('9')}, {"shortId", "s1"}}, Json{{"id", 1}, {"timestamp", 1}}, "ADD"}),
        Json::array({Json{{"practitionerId", doctor}, {"locationId", ward}}, Json{{"id", 2}, {"timestamp", 2}}, "MOD"}),
    });
    stub->on("GET", "/main/patient-audit/entity/audit/p1", StubReply::json(Json{{"data", rows}, {"totalCount", 2}}.dump()));
    // The index knows the doctor under the name "index", so the final record shows which source
    // wins. The last document has no data.
    stub->on("POST", "/elastic/general/search",
             StubReply::json(R"({"data":[{"id":")" + ward + R"(","data":{"name":"Ward"}},{"id":")" + doctor +
                             R"(","data":{"name":"index"}},{"id":"x"}],"totalCount":3})"));
    stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"practitioners":{")" + doctor + R"(":{"id":")" + doctor + R"(","code":"D1"}}})"));

    const AuditHistory history = QCoro::waitFor(getAudits("main/patient-audit/entity/audit/p1"));
    ASSERT_EQ(history.entries.size(), 2u);
    EXPECT_EQ(history.entries[1].action, "MOD");
    // The ward is listed once although two rows name it. Both look-ups receive the same list, so
    // the ward's id is sent among the practitioner ids too.
    const Json ids = Json::array({ward, doctor});
    EXPECT_EQ(filterLine(bodyOf("POST", "/elastic/general/search")), "id EQ [" + ward + ", " + doctor + "] #100");
    EXPECT_EQ(bodyOf("POST", "/main/app/entity-map")["practitionerIds"], ids);
    // The doctor's record from the entity map replaces the one from the index as a whole, so no
    // name is left in it. The document without data is kept as an empty object.
    const std::map<std::string, Json> want = {{ward, Json{{"name", "Ward"}}},
                                              {doctor, Json{{"id", doctor}, {"code", "D1"}}},
                                              {"x", Json::object()}};
    EXPECT_EQ(history.records, want);

    stub->on("GET", "/main/patient-audit/entity/audit/p1", StubReply::json("{}", 500));
    // Clearing the log lets the count below show that a failed history is not followed by any
    // look-up.
    stub->clearRequests();
    const AuditHistory failed = QCoro::waitFor(getAudits("main/patient-audit/entity/audit/p1"));
    EXPECT_TRUE(failed.entries.empty());
    EXPECT_TRUE(failed.records.empty());
    EXPECT_EQ(stub->requestCount(), 1u);
}

// The history dialog's holder: a revision that does not read is left out, the others are shown and
// one warning toast tells of the dropped one.
TEST_F(VisitLookupsTest, TheAuditHistoryShowsItsOtherRevisionsAndTellsOfTheDroppedOne) {
    test::RecordingNotifier toasts;
    const Json rows = Json::array({
        Json::array({Json{{"status", "REGISTERED"}}, Json{{"id", 1}, {"timestamp", 1000}}, "ADD"}),
        Json::array({Json{{"status", "ACTIVE"}}, Json{{"id", 2}}, "MOD"}),  // no time stamp
        Json::array({Json{{"status", "CLOSED"}}, Json{{"id", 3}, {"timestamp", 3000}}, "MOD"}),
    });
    stub->on("GET", "/main/patient-audit/entity/audit/p1", StubReply::json(Json{{"data", rows}}.dump()));
    AuditHistoryProvider history("main/patient-audit/entity/audit/p1");
    // The holder starts loading when it is constructed, so the test only waits for the end.
    ASSERT_TRUE(test::waitFor([&] { return !history.isLoading(); }));
    ASSERT_EQ(history.audits().size(), 2u);
    // The second revision was dropped, so index 1 now holds the third one, with status CLOSED.
    EXPECT_EQ((*history.audits()[1].data)["status"], "CLOSED");
    EXPECT_EQ(history.feed().size(), 2u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "warning");
    EXPECT_EQ(toasts.entries[0].description, translatePlural("Rows_not_read", 1));
    // The printed index is the row's position in the reply counted from zero, so item 1 is the
    // second row.
    EXPECT_TRUE(printedError("Page item 1 left out: AuditTime: \"timestamp\""));
}

TEST_F(VisitLookupsTest, AuditHistoryLooksUpNothingWithoutIdsAndEveryIdInPages) {
    // Wraps each data object in a row of its own and uses its position as both the revision id and
    // the time stamp, so every row can be read.
    const auto audit = [](const std::vector<Json>& data) {
        Json rows = Json::array();
        for (std::size_t i = 0; i < data.size(); ++i)
            rows.push_back(Json::array({data[i], Json{{"id", i}, {"timestamp", i}}, "MOD"}));
        return StubReply::json(Json{{"data", rows}, {"totalCount", rows.size()}}.dump());
    };
    // The key wardId looks like a reference, but its value does not have the form of an id, so
    // nothing is left to look up.
    stub->on("GET", "/main/patient-audit/entity/audit/p1", audit({Json{{"note", "short"}, {"wardId", "not an id"}}}));
    const AuditHistory none = QCoro::waitFor(getAudits("main/patient-audit/entity/audit/p1"));
    EXPECT_EQ(none.entries.size(), 1u);
    EXPECT_TRUE(none.records.empty());
    EXPECT_EQ(stub->requestCount(), 1u) << "no look-up without a referenced id";

    // 250 distinct ids, one of them named twice: the index is asked for each once, in pages.
    const auto idOf = [](int n) {
        // Pads the number with zeros to 26 characters: 7 becomes 25 zeros and a 7. The equal
        // length also makes the order of the texts the same as that of the numbers.
        const std::string digits = std::to_string(n);
        return std::string(26 - digits.size(), '0') + digits;
    };
    std::vector<Json> data;
    for (int n = 0; n < 250; ++n) data.push_back(Json{{"locationId", idOf(n)}});
    // Repeats id 7 under another key, which makes 251 rows but still 250 distinct ids.
    data.push_back(Json{{"practitionerId", idOf(7)}});
    stub->on("GET", "/main/patient-audit/entity/audit/p1", audit(data));
    // Returns one document for each id in the request, so the records are complete only if every
    // id was really asked for.
    stub->on("POST", "/elastic/general/search", [](const RecordedRequest& request) {
        const Json body = parseJsonOrThrow(request.body);
        Json docs = Json::array();
        for (const Json& id : body["filter"][0][0]["value"])
            docs.push_back(Json{{"id", id}, {"data", Json{{"name", "Ward " + id.get<std::string>()}}}});
        return StubReply::json(Json{{"data", docs}, {"totalCount", docs.size()}}.dump());
    });
    stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"practitioners":{}})"));
    // The first half of the test has already asked for the audit, and the checks below should see
    // the requests of this run alone.
    stub->clearRequests();
    const AuditHistory all = QCoro::waitFor(getAudits("main/patient-audit/entity/audit/p1"));
    std::vector<std::string> asked;
    for (const RecordedRequest& search : stub->requestsTo("POST", "/elastic/general/search")) {
        const Json body = parseJsonOrThrow(search.body);
        const Json& ids = body["filter"][0][0]["value"];
        // A search may name at most 100 ids, so 250 ids need at least three searches.
        EXPECT_LE(ids.size(), 100u);
        // Cuts off the end of the filter line, where the count of the range stands. It is 100 in
        // each search, also in one that names fewer ids.
        EXPECT_EQ(filterLine(body).substr(filterLine(body).rfind(" #")), " #100");
        for (const Json& id : ids) asked.push_back(id.get<std::string>());
    }
    std::vector<std::string> want;
    for (int n = 0; n < 250; ++n) want.push_back(idOf(n));
    // Comparing the joined lists checks three things at once: no id is missing, id 7 is not asked
    // for twice, and the order is kept across the pages.
    EXPECT_EQ(asked, want);
    // The entity map is not paged. bodyOf expects a single request, and that one carries all 250
    // ids.
    EXPECT_EQ(bodyOf("POST", "/main/app/entity-map")["practitionerIds"].size(), 250u);
    ASSERT_EQ(all.records.size(), 250u);
    // The last id stands for the final page, so its record shows that the pages are merged and do
    // not replace one another.
    EXPECT_EQ(all.records.at(idOf(249)), (Json{{"name", "Ward " + idOf(249)}}));
}

TEST_F(VisitLookupsTest, InvoiceToPatientAndVisitNeedsExactlyOneSaleOrder) {
    // The length stays 1 whether there are no, one or two records, so the cases differ only in the
    // records themselves.
    const auto erp = [](const char* records) { return StubReply::json(R"({"records":)" + std::string(records) + R"(,"length":1})"); };
    struct Case {
        const char* name;
        StubReply orders;
        std::string invoice;
        std::string hisIds;  // empty: the ids are never asked for
        std::optional<std::string> patient, visit;
        std::vector<std::string> toasts;
    };
    // The partner is a pair of number and name, of which only the 5 is used. The origin S0009 is
    // the name by which the sale order is searched.
    const std::string invoice = R"({"id":3,"invoice_origin":"S0009","partner_id":[5,"Bat"]})";
    // A missing visit still returns the patient, but a missing patient drops the visit as well,
    // even though v1 was found. No order and two orders each show their own message and end the
    // look-up. A partner of false ends it too, without a toast.
    const std::vector<Case> cases = {
        {"found", erp(R"([{"id":9}])"), invoice, R"({"patients":{"5":"p1"},"visits":{"9":"v1"}})", "p1", "v1", {}},
        {"no visit", erp(R"([{"id":9}])"), invoice, R"({"patients":{"5":"p1"},"visits":{}})", "p1", std::nullopt, {}},
        {"no patient", erp(R"([{"id":9}])"), invoice, R"({"patients":{},"visits":{"9":"v1"}})", std::nullopt, std::nullopt, {}},
        {"no order", erp("[]"), invoice, "", std::nullopt, std::nullopt, {translate("Sale_order_not_found").toStdString()}},
        {"two orders", erp(R"([{"id":9},{"id":10}])"), invoice, "", std::nullopt, std::nullopt,
         {translate("Sale_order_not_unique").toStdString()}},
        {"a partner that is not a number", erp(R"([{"id":9}])"), R"({"invoice_origin":"S0009","partner_id":false})", "",
         std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        toasts.entries.clear();
        stub->on("POST", "/odoo/jsonrpc", c.orders);
        // The route also answers when no id look-up is expected, so an unwanted request is caught
        // by the count below.
        stub->on("POST", "/odoo/idmap/get-his-ids", StubReply::json(c.hisIds.empty() ? "{}" : c.hisIds));
        const auto found = QCoro::waitFor(getPatientAndVisitIdByOdooId(AccountMove::fromJson(Json::parse(c.invoice))));
        EXPECT_EQ(found.patientId, c.patient);
        EXPECT_EQ(found.visitId, c.visit);
        std::vector<std::string> shown;
        // A toast of another kind is noted as "?", so the comparison of texts fails for a wrong
        // kind as well.
        for (const auto& t : toasts.entries) shown.push_back(t.kind.toStdString() == "info" ? t.description.toStdString() : "?");
        EXPECT_EQ(shown, c.toasts);
        // The order search goes out exactly once in every case, including the one whose partner
        // cannot be used.
        const Json search = bodyOf("POST", "/odoo/jsonrpc");
        EXPECT_EQ(search["model"], "sale.order");
        EXPECT_EQ(search["params"][0], Json::parse(R"([["name","=","S0009"]])"));
        EXPECT_EQ(search["params"][1], Json::parse(R"(["id"])"));
        const auto asked = stub->requestsTo("POST", "/odoo/idmap/get-his-ids");
        ASSERT_EQ(asked.size(), c.hisIds.empty() ? 0u : 1u);
        if (!asked.empty()) {
            const Json body = parseJsonOrThrow(asked.front().body);
            // The patient is asked for by the partner's number 5 and the visit by the id 9 of the
            // order found, each sent as a list of one.
            EXPECT_EQ(body["patientIds"], Json::array({5}));
            EXPECT_EQ(body["visitIds"], Json::array({9}));
        }
    }
}

TEST_F(VisitLookupsTest, DuplicateBookingWithinTheSlot) {
    stub->on("POST", "/appointment/appointment/search", StubReply::json(R"({"data":[{"id":"a1"},{"id":"a2"}],"totalCount":2})"));
    const auto slot = AppointmentSlot::fromJson(Json::parse(R"({"startDateTime":"2024-05-01T09:00:00","endDateTime":"2024-05-01T09:30:00"})"));
    // Two appointments lie in the slot, and the first of the reply is the one returned.
    const auto found = QCoro::waitFor(getDuplicatedAppointment("p1", slot));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "a1");
    EXPECT_EQ(filterLine(bodyOf("POST", "/appointment/appointment/search")),
              "patientId EQ p1 AND dateTime BET 2024-05-01 09:00:00 - 2024-05-01 09:30:00 #100");

    stub->clearRequests();
    stub->on("POST", "/appointment/appointment/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    // A slot without an end still sends the search, with null as the upper bound, and an empty
    // reply gives no appointment.
    const auto open = AppointmentSlot::fromJson(Json::parse(R"({"startDateTime":"2024-05-01T09:00:00"})"));
    EXPECT_FALSE(QCoro::waitFor(getDuplicatedAppointment("p1", open)));
    EXPECT_EQ(filterLine(bodyOf("POST", "/appointment/appointment/search")),
              "patientId EQ p1 AND dateTime BET 2024-05-01 09:00:00 - null #100");
}

TEST_F(VisitLookupsTest, EncounterTypesCountEachPractitionersVisits) {
    // v9 is missing from the reply although it will be asked for, which stands for a visit without
    // a filled form.
    stub->on("POST", "/encounter/encounter/composition/results", StubReply::json(R"({
        "v1": {"cc": [{"cw39/cw60|code": "at0010"}]},
        "v2": {"cc": [{"cw39/cw60|code": "at0011"}]},
        "v3": {"cc": [{"cw39/cw60|code": "at0010"}]}
    })"));
    const auto appointment = [](const char* practitioner, const char* visit) {
        return Appointment::fromJson(Json{{"id", visit}, {"practitionerId", practitioner}, {"visitId", visit}});
    };
    // d1 has v1 twice, yet the id is sent once and counted once, so at0010 stays at 1. v9 has no
    // form and adds nothing to the counts of d2.
    const auto counts = QCoro::waitFor(getAppointmentsEncounterTypes(
        {appointment("d1", "v1"), appointment("d1", "v2"), appointment("d1", "v1"), appointment("d2", "v3"), appointment("d2", "v9")}));
    EXPECT_EQ(bodyOf("POST", "/encounter/encounter/composition/results"),
              Json::parse(R"({"templateIds":["cc"],"encounterIds":["v1","v2","v3","v9"]})"));
    const EncounterTypeCounts want = {{"d1", {{"at0010", 1}, {"at0011", 1}}}, {"d2", {{"at0010", 1}}}};
    EXPECT_EQ(counts, want);
}

TEST(VisitLookupGroups, GroupAppointmentsByTheirIds) {
    // Without a slot the key is left out of the JSON, so the appointment has no slot id at all.
    const auto a = [](const char* id, const char* practitioner, const char* slot) {
        Json j{{"id", id}, {"practitionerId", practitioner}, {"specialityId", "s1"}};
        if (slot) j["appointmentSlotId"] = slot;
        return Appointment::fromJson(j);
    };
    const std::vector<Appointment> list = {a("1", "d2", "t1"), a("2", "d1", nullptr), a("3", "d2", "t1")};
    // Writes each group as its id followed by the ids of its members, so that one text shows the
    // order of the groups and of the members in them. Each member must have an id, as it is
    // dereferenced unchecked.
    const auto shape = [](const AppointmentGroups& groups) {
        std::string out;
        for (const auto& [id, members] : groups) {
            out += "[" + id + ":";
            for (const auto& m : members) out += *m.id;
            out += "]";
        }
        return out;
    };
    // Groups stand in the order in which their id first appears, so d2 comes before d1, and the
    // members keep the order of the list.
    EXPECT_EQ(shape(groupAppointmentBy("practitioner", list)), "[d2:13][d1:2]");
    EXPECT_EQ(shape(groupAppointmentBy("specialty", list)), "[s1:123]");
    // None of the appointments has a service, so all three fall into one group with an empty id.
    // The same happens below to the one without a slot.
    EXPECT_EQ(shape(groupAppointmentBy("service", list)), "[:123]");
    EXPECT_EQ(shape(groupAppointmentBy("slot", list)), "[t1:13][:2]");
    // The kind has to be spelled "specialty". An unknown word gives no groups, not one group with
    // an empty id.
    EXPECT_EQ(shape(groupAppointmentBy("speciality", list)), "");
    EXPECT_EQ(shape(groupAppointmentBy("slot", {})), "");
}

TEST(VisitLookupDays, WholeDaysOfOneDay) {
    const auto day = DateTime::parseIso("2024-05-01T13:45:00");
    // The parser returns an optional, so the test stops here if the text was not read, before the
    // value is used.
    ASSERT_TRUE(day);
    // Both ends are the same moment, 13:45. The start is moved back to midnight and the end
    // forward to 23:59:59, so a single day is covered in full.
    EXPECT_EQ(dateToBaseFilterBet(*day, *day), "2024-05-01 00:00:00 - 2024-05-01 23:59:59");
}

} // namespace HIS_LOCAL
} // namespace
