// The encounter repository against the loopback stub: every endpoint, and the summary readers of
// the fixed templates.
#include <gtest/gtest.h>

#include "core/base/base_filter.h"
#include "core/emr/emr_records.h"
#include "core/emr/encounter.h"
#include "core/emr/encounter_bodies.h"
#include "core/emr/encounter_repo.h"
#include "core/patient/patient.h"
#include "core/store/env.h"
#include "core/templates/template_bodies.h"
#include "core/templates/template_records.h"
#include "support/request_table.h"

using namespace his;
using his::test::SentCall;
using his::test::sentCall;
using his::test::StubReply;

namespace {

// Holds "voided" because the encounter reader refuses a record without it, as
// RepliesOfTheWrongShapeAreNotRead shows. With that key present, one small reply can serve many
// rows of the endpoint table, which then look for the id "r1".
constexpr const char* kClinicalRecord = R"({"id":"r1","voided":false})";
// The search rows need the records in a list under "data"; an object there makes the search fail.
constexpr const char* kClinicalPage = R"({"data":[{"id":"r1","voided":false}],"totalCount":1,"totalPage":1})";
// Red flags, template results, the parsed summary and the last vital sign are all posted to this
// one path. A stub reply set here answers whichever of them is called next, so a test sets its own
// before calling.
constexpr const char* kResultsPath = "/encounter/encounter/composition/results-by-patient";
constexpr const char* kCompositionPath = "/encounter/encounter/composition";
// Asked by getCompositionResults and getCurrentFill. It differs from kResultsPath only in its
// ending, so a reply registered on one path does not answer the other.
constexpr const char* kVisitResultsPath = "/encounter/encounter/composition/results";

// A reply of the composition-result endpoints: the template's results, the first one given.
std::string templateReply(const std::string& templateId, const std::string& firstResult) {
    // Puts a second, unrelated result after the given one, so a reader that took the last entry
    // would be caught. With "t9" and {"id":"x1"} the reply is
    // {"t9":[{"id":"x1"},{"older":"result"}]}. The first result is pasted in as raw text and must
    // be valid JSON itself.
    return R"({")" + templateId + R"(":[)" + firstResult + R"(,{"older":"result"}]})";
}

// The base class supplies the stub, its url() and checkRows; this fixture adds what the repository
// calls need.
class EncounterRepoTest : public test::RequestTableTest {
protected:
    // Left at its defaults by the tests, so its own toJson() is the body a search is expected to
    // send.
    BaseFilter filter;
    // The repository is one shared instance that outlives a single test. What varies between tests
    // is therefore set on the stub or in Env, not on the repository.
    EncounterRepoImpl& encounters = EncounterRepoImpl::instance();

    Json lastBodyTo(const std::string& path) {
        // Looks only at POST requests and takes the newest. If none was sent the result is a null
        // Json, so a comparison with an expected body fails cleanly instead of reading the back of
        // an empty list.
        const auto seen = stub->requestsTo("POST", path);
        return seen.empty() ? Json() : Json::parse(seen.back().body);
    }
};

// Runs the repository's calls through one table, checking for each the verb, path and body that go
// out and one value read from the reply.
TEST_F(EncounterRepoTest, EncounterRepositoryEndpoints) {
    const Json f = filter.toJson();
    CreateBodyTemplateIds templates;
    templates.templateIds = std::vector<std::string>{"t1"};
    templates.encounterId = "enc1";
    // An empty patient id must be left out of the body, not sent as "". The expected body below
    // therefore has only "templateIds" and "encounterId".
    templates.patientId = "";
    const Json templatesSent = Json::parse(R"({"templateIds":["t1"],"encounterId":"enc1"})");
    const UpdateBodyEncounterStatus duration(125);
    const CreateBodyEncounterIds encounterIds(std::vector<std::string>{"enc1", "enc2"});
    CreateBodyEpisode episode;
    episode.title = "Checkup";
    // The same rule for an episode: with an empty comment, both the create and the update row
    // expect just {"title":"Checkup"}.
    episode.comment = "";
    CreateBodyTemplateLibrary library;
    library.name = "Mine";
    library.templateId = "t1";
    // A flag is made of two entries that share the group index, here bg27:0: the name and its
    // status. Both are needed for "Bleeding" to come back.
    const std::string flagsReply =
        templateReply(kRedFlagTemplateId, R"({"bg27:0/bg55/bg63/bg64":"Bleeding","bg27:0/bg55/bg68/bg71|value":"Active"})");
    const std::string vitalReply = templateReply(kVitalSignTemplateId, R"({"dateCreated":"2025-01-02T03:04:05Z"})");
    // Builds the body for the calls that take only a patient id and choose the template
    // themselves. The template id goes out as a list of one.
    const auto patientTemplates = [](const char* id) {
        Json body = Json::object();
        body["templateIds"] = Json::array({id});
        body["patientId"] = "p1";
        return body;
    };
    // A row holds a name, the verb, the path, the expected body (std::nullopt for a GET), the
    // stub's reply, the text expected back and the call itself. The call's answer is reduced to a
    // SentCall: success, whether there is a result, and the text found in it.
    checkRows({
        {"getPatientRedFlags", "POST", kResultsPath, patientTemplates(kRedFlagTemplateId), flagsReply, "Bleeding",
         [&] {
             // This call returns a pair of flags and raw results with no success mark, so the row
             // reports true and lets the first flag prove that the reply was read. The empty check
             // comes before the access to element 0.
             const auto flags = QCoro::waitFor(encounters.getPatientRedFlags("p1"));
             return SentCall{true, !flags.first.empty(), flags.first.empty() ? std::nullopt : std::optional(flags.first[0])};
         }},
        {"getTemplateResults", "POST", kResultsPath, templatesSent, kClinicalRecord, "r1",
         [&] { return sentCall(encounters.getTemplateResults(templates)); }},
        {"getCompositionResults", "POST", "/encounter/encounter/composition/results", templatesSent, kClinicalRecord, "r1",
         [&] { return sentCall(encounters.getCompositionResults(templates)); }},
        {"getResultsMany", "POST", "/encounter/encounter/composition/results-many", templatesSent, kClinicalRecord, "r1",
         [&] { return sentCall(encounters.getResultsMany(templates)); }},
        {"getDataByParsed", "POST", kResultsPath, Json::parse(R"({"templateIds":["t9","t8"],"patientId":"p1"})"),
         templateReply("t9", R"({"id":"x1"})"), "x1",
         [&] {
             const auto data = QCoro::waitFor(encounters.getDataByParsed("p1", {"t9", "t8"}));
             // Two templates are asked for but the reply holds only "t9", so the answer is
             // searched instead of indexed. std::get<Json> also checks that a template without a
             // reader of its own stays plain JSON; another type would throw.
             const auto it = data.find("t9");
             if (it == data.end()) return SentCall{true, false, std::nullopt};
             return SentCall{true, true, std::get<Json>(it->second).value("id", "")};
         }},
        {"updateEncounterDuration", "PUT", "/encounter/encounter/enc1/duration", Json::parse(R"({"duration":125})"),
         kClinicalRecord, "r1", [&] { return sentCall(encounters.updateEncounterDuration("enc1", duration)); }},
        {"getEncounterTemplateElementsInputsByAbv", "POST", "/encounter/template/elements/inputs-by-abv", templatesSent,
         kClinicalRecord, "r1", [&] { return sentCall(encounters.getEncounterTemplateElementsInputsByAbv(templates)); }},
        {"getEncounterTemplateElements", "POST", "/encounter/template/elements", templatesSent, kClinicalRecord, "r1",
         [&] { return sentCall(encounters.getEncounterTemplateElements(templates)); }},
        {"getEncounterTemplates", "POST", "/encounter/encounter/templates",
         Json::parse(R"({"encounterId":["enc1","enc2"]})"), kClinicalRecord, "r1",
         [&] { return sentCall(encounters.getEncounterTemplates(encounterIds)); }},
        {"getEncounter", "GET", "/encounter/encounter/enc1", std::nullopt, kClinicalRecord, "r1",
         [&] { return sentCall(encounters.getEncounter("enc1")); }},
        {"getLastVitalSign", "POST", kResultsPath, patientTemplates(kVitalSignTemplateId), vitalReply, "2025-01-02",
         [&] {
             const auto vital = QCoro::waitFor(encounters.getLastVitalSign("p1"));
             // The date is optional inside an optional vital sign, so both are tested before it is
             // read. Only the day is compared, which leaves the time in the reply out of the
             // check.
             const bool dated = vital && vital->date;
             return SentCall{true, vital.has_value(), dated ? std::optional(vital->date->toDateString()) : std::nullopt};
         }},
        {"searchOpenEhrForm", "POST", "/encounter/form/search", f, kClinicalPage, "r1",
         [&] { return sentCall(encounters.searchOpenEhrForm(filter)); }},
        {"searchTemplate", "POST", "/encounter/template/search", f, kClinicalPage, "r1",
         [&] { return sentCall(encounters.searchTemplate(filter)); }},
        {"getEpisode", "GET", "/main/episode/ep1", std::nullopt, kClinicalRecord, "r1",
         [&] { return sentCall(encounters.getEpisode("ep1")); }},
        {"createEpisode", "POST", "/main/episode/", Json::parse(R"({"title":"Checkup"})"), kClinicalRecord, "r1",
         [&] { return sentCall(encounters.createEpisode(episode)); }},
        {"updateEpisode", "PUT", "/main/episode/ep1", Json::parse(R"({"title":"Checkup"})"), kClinicalRecord, "r1",
         [&] { return sentCall(encounters.updateEpisode("ep1", episode)); }},
        {"searchEpisode", "POST", "/main/episode/search", f, kClinicalPage, "r1",
         [&] { return sentCall(encounters.searchEpisode(filter)); }},
        {"getTemplate", "GET", "/encounter/template/t1", std::nullopt, kClinicalRecord, "r1",
         [&] { return sentCall(encounters.getTemplate("t1")); }},
        {"searchTemplateLibrary", "POST", "/encounter/template-library/search", f, kClinicalPage, "r1",
         [&] { return sentCall(encounters.searchTemplateLibrary(filter)); }},
        {"createTemplateLibrary", "POST", "/encounter/template-library/",
         Json::parse(R"({"name":"Mine","templateId":"t1"})"), kClinicalRecord, "r1",
         [&] { return sentCall(encounters.createTemplateLibrary(library)); }},
        {"getPatientByIhrIds", "POST", "/encounter/patient/patients", Json::parse(R"(["e1","e2"])"),
         R"([{"id":"r1","ehrId":"e1"}])", "r1",
         [&] {
             // Both directions use a bare list here: the ids go out as ["e1","e2"] with no key
             // around them, and the patients come back without a "data" wrapper.
             const auto patients = QCoro::waitFor(encounters.getPatientByIhrIds({"e1", "e2"}));
             return SentCall{true, !patients.empty(), patients.empty() ? std::nullopt : patients[0].id};
         }},
        {"aqlQuery", "POST", "/encounter/ehrbase/aql",
         Json::parse(R"({"offset":0,"fetch":50,"q":"SELECT e/ehr_id/value FROM EHR e"})"), R"({"q":"r1","rows":[]})", "r1",
         [&] {
             // The second argument is the fetch size. With no third argument the offset is still
             // written to the body, as 0.
             const auto r = QCoro::waitFor(encounters.aqlQuery("SELECT e/ehr_id/value FROM EHR e", 50));
             return SentCall{r.isSuccess, r.result.has_value(), r.result ? r.result->q : std::nullopt};
         }},
        {"aqlQuery from an offset", "POST", "/encounter/ehrbase/aql",
         Json::parse(R"({"offset":100,"fetch":50,"q":"SELECT e/ehr_id/value FROM EHR e"})"), R"({"q":"r1"})", "r1",
         [&] {
             // With 50 and 100 the body has "fetch":50 and "offset":100, which pins the argument
             // order. The reply has no "rows" and must still be read.
             const auto r = QCoro::waitFor(encounters.aqlQuery("SELECT e/ehr_id/value FROM EHR e", 50, 100));
             return SentCall{r.isSuccess, r.result.has_value(), r.result ? r.result->q : std::nullopt};
         }},
        {"searchEncounter", "POST", "/encounter/encounter/search", f, kClinicalPage, "r1",
         [&] { return sentCall(encounters.searchEncounter(filter)); }},
    });
}

// Checks the choice of flags on several groups, and that the raw results are handed back beside
// them.
TEST_F(EncounterRepoTest, RedFlagsAreTheActiveGroupsOfTheFirstResult) {
    // Group bg27:0 is Active and kept, bg27:1 is Resolved and dropped, bg27:2 is Active and kept.
    // The dp6 entry is Active too, but getPatientRedFlags does not read those paths;
    // getDataByParsed does.
    const std::string first = R"({"bg27:0/bg55/bg63/bg64":"Bleeding","bg27:0/bg55/bg68/bg71|value":"Active",)"
                              R"("bg27:1/bg55/bg63/bg64":"Fall risk","bg27:1/bg55/bg68/bg71|value":"Resolved",)"
                              R"("bg27:2/bg55/bg63/bg64":"Sepsis","bg27:2/bg55/bg68/bg71|value":"Active",)"
                              R"("dp6:0/dp16/dp30/dp33":"Other paths","dp6:0/dp16/dp17/dp21|value":"Active"})";
    stub->on("POST", kResultsPath, StubReply::json(templateReply(kRedFlagTemplateId, first)));
    const auto [flags, results] = QCoro::waitFor(encounters.getPatientRedFlags("p1"));
    EXPECT_EQ(flags, (std::vector<std::string>{"Bleeding", "Sepsis"}));
    ASSERT_TRUE(results.is_object());
    // The results are the whole reply and not just the entry the flags came from: the first result
    // plus the one templateReply adds make 2.
    EXPECT_EQ(results[kRedFlagTemplateId].size(), 2u);
}

TEST_F(EncounterRepoTest, RedFlagsAreEmptyOnFailureAndUnreadableReplies) {
    struct Case {
        // The replies are held as plain pointers, so the strings built below must live as long as
        // the table that points into them.
        const char* reply;
        int status;
        // Tells apart two kinds of empty answer: a readable reply without flags, whose raw map is
        // still returned, and an unreadable one, where the map is empty too.
        bool keepsMap;
    };
    const std::string missing = templateReply("other", R"({"bg27:0/bg55/bg63/bg64":"Bleeding"})");
    const std::string emptyList = std::string(R"({")") + kRedFlagTemplateId + R"(":[]})";
    // The status is Active but the name is the number 7. One value of the wrong type makes the
    // whole reply unreadable, so the raw map is dropped as well.
    const std::string notText =
        templateReply(kRedFlagTemplateId, R"({"bg27:0/bg55/bg63/bg64":7,"bg27:0/bg55/bg68/bg71|value":"Active"})");
    const std::string notList = std::string(R"({")") + kRedFlagTemplateId + R"(":{"a":1}})";
    const std::string notMaps = std::string(R"({")") + kRedFlagTemplateId + R"(":["a"]})";
    const Case cases[] = {
        {R"({"message":"down"})", 500, false}, {"{}", 200, false},      {"[]", 200, false},
        {"not json", 200, false},              {missing.c_str(), 200, true}, {emptyList.c_str(), 200, true},
        {notText.c_str(), 200, false},         {notList.c_str(), 200, false}, {notMaps.c_str(), 200, false},
    };
    for (const auto& c : cases) {
        stub->on("POST", kResultsPath, StubReply::json(c.reply, c.status));
        const auto [flags, results] = QCoro::waitFor(encounters.getPatientRedFlags("p1"));
        EXPECT_TRUE(flags.empty()) << c.reply;
        // Even after a failure the second half of the pair is an object, not null, so a caller can
        // look up a template in it without checking the type first.
        ASSERT_TRUE(results.is_object()) << c.reply;
        EXPECT_EQ(!results.empty(), c.keepsMap) << c.reply;
    }
}

// Sends one reply with several templates and checks that the template id decides both the paths
// that are read and the type that comes out.
TEST_F(EncounterRepoTest, SummaryReadsEachFixedTemplateByItsOwnPaths) {
    // Three groups, do31:0 to do31:2. The first has all its fields, the second has a criticality
    // and a reaction but no name, and the third has a name and a null comment. Only the first and
    // third become allergies, in that order.
    const std::string allergies =
        R"({"do27/do31:0/do83/do86/do90":"Penicillin","do27/do31:0/do83/do110/do111|value":"High",)"
        R"("do27/do31:0/do83/do135/do138":"Rash","do27/do31:0/do83/do116/do118|value":"Medication",)"
        R"("do27/do31:0/do83/do125/do129":"Since 2019",)"
        R"("do27/do31:1/do83/do110/do111|value":"Low","do27/do31:1/do83/do135/do138":"Itch",)"
        R"("do27/do31:2/do83/do86/do90":"Latex","do27/do31:2/do83/do125/do129":null})";
    // The mirror image of the getPatientRedFlags data: here the dp6 paths count and the bg27 paths
    // are ignored, although the template id is the same. A change to one reader's paths must not
    // be copied to the other.
    const std::string flags = R"({"dp6:0/dp16/dp30/dp33":"Bleeding","dp6:0/dp16/dp17/dp21|value":"Active",)"
                              R"("dp6:1/dp16/dp30/dp33":"Old","dp6:1/dp16/dp17/dp21|value":"Inactive",)"
                              R"("bg27:0/bg55/bg63/bg64":"Other paths","bg27:0/bg55/bg68/bg71|value":"Active"})";
    // Adds one diagnosis, a template "t9" that has no reader, and "t8" with an empty list, so that
    // a single call meets these cases together.
    const std::string reply = std::string("{") + R"(")" + kAllergyTemplateId + R"(":[)" + allergies + R"(],")" +
                              kRedFlagTemplateId + R"(":[)" + flags + R"(],")" + kDiagnosisTemplateId +
                              R"(":[{"gb1:0/gb565:0/gb590/gb636/gb639|value":"J06","creatorUserId":"u1"}],"t9":[{"x":1,"y":"z"}],"t8":[]})";
    stub->on("POST", kResultsPath, StubReply::json(reply));
    const auto data = QCoro::waitFor(
        encounters.getDataByParsed("p1", {kAllergyTemplateId, kRedFlagTemplateId, kDiagnosisTemplateId, "t9", "t8"}));
    ASSERT_EQ(data.size(), 4u);  // "t8" has no result

    // The map holds a variant, and std::get throws if the reader produced another type. Each read
    // below therefore checks the type as well as the content.
    const auto& found = std::get<std::vector<Allergy>>(data.at(kAllergyTemplateId));
    ASSERT_EQ(found.size(), 2u);  // the group without a name gives no allergy
    EXPECT_EQ(found[0].toJson(), Json::parse(R"({"name":"Penicillin","reaction":"Rash","category":"Medication",)"
                                             R"("criticality":"High","comment":"Since 2019"})"));
    // Fields with no entry in the group are written as null, and so is the comment that was null
    // in the reply; the keys themselves stay.
    EXPECT_EQ(found[1].toJson(), Json::parse(R"({"name":"Latex","reaction":null,"category":null,"criticality":null,)"
                                             R"("comment":null})"));
    // A list of names only: "Old" is dropped for being Inactive and "Other paths" for its bg27
    // paths.
    EXPECT_EQ(std::get<std::vector<std::string>>(data.at(kRedFlagTemplateId)), std::vector<std::string>{"Bleeding"});
    // The value at gb565:0 lands in the secondary diagnoses and the other lists stay empty. The
    // creator is taken from the same result, and the date is null because the reply has none.
    EXPECT_EQ(std::get<LcDiagnose>(data.at(kDiagnosisTemplateId)).toJson(),
              Json::parse(R"({"primaryDiagnoses":[],"secondaryDiagnoses":["J06"],"complication":[],)"
                          R"("differentialDiagnosis":[],"creatorUserId":"u1","dateCreated":null})"));
    // Without a reader of its own, a template gives its first result unchanged, as an object and
    // not as the list it came in.
    EXPECT_EQ(std::get<Json>(data.at("t9")), Json::parse(R"({"x":1,"y":"z"})"));
}

// The diagnoses are read from the template the DIAGNOSE_ID setting names, the fixed id without it.
TEST_F(EncounterRepoTest, SummaryReadsTheDiagnosisTemplateOfTheSetting) {
    const std::string diagnosis = R"([{"gb1:0/gb565:0/gb590/gb636/gb639|value":"J06"}])";
    // The configured pass runs first, so the second one also shows that loading new settings drops
    // the earlier DIAGNOSE_ID.
    for (const bool configured : {true, false}) {
        SCOPED_TRACE(configured);
        // BASE_URL is repeated because the text replaces the settings; requests would otherwise
        // lose the stub's address.
        Env::loadFromText("BASE_URL=" + url("").toStdString() + (configured ? "\nDIAGNOSE_ID=dgX\n" : "\n"));
        const std::string id = configured ? "dgX" : kDiagnosisTemplateId;
        EXPECT_EQ(diagnosisTemplateId(), id);
        // DIAGNOSE_ID moves the diagnosis template alone; the chief complaint keeps its fixed id
        // in both passes.
        EXPECT_EQ(chiefComplaintTemplateId(), kChiefComplaintTemplateId);
        const std::string other = configured ? kDiagnosisTemplateId : "dgX";
        // Both ids carry the same diagnosis text, so the only thing that can decide how an entry
        // is read is its id.
        stub->on("POST", kResultsPath, StubReply::json(R"({")" + id + R"(":)" + diagnosis + R"(,")" + other + R"(":)" +
                                                       diagnosis + "}"));
        const auto data = QCoro::waitFor(encounters.getDataByParsed("p1", {id, other}));
        ASSERT_EQ(data.size(), 2u);
        ASSERT_TRUE(std::holds_alternative<LcDiagnose>(data.at(id)));
        EXPECT_EQ(std::get<LcDiagnose>(data.at(id)).secondaryDiagnoses, std::vector<std::string>{"J06"});
        // While dgX is set, even the fixed diagnosis id is treated as an ordinary template and
        // comes back as plain JSON.
        EXPECT_TRUE(std::holds_alternative<Json>(data.at(other)));
    }
}

TEST_F(EncounterRepoTest, SummaryIsEmptyOnFailureAndUnreadableReplies) {
    // A list stands where the name should be text. Like the number in the comment below, it must
    // empty the whole answer.
    const std::string nameNotText = templateReply(kAllergyTemplateId, R"({"do27/do31:0/do83/do86/do90":["a"]})");
    // The name "Latex" could be read, yet the comment is the number 5. No allergy is returned
    // without its comment: the answer is all or nothing.
    const std::string commentNotText = templateReply(
        kAllergyTemplateId, R"({"do27/do31:0/do83/do86/do90":"Latex","do27/do31:0/do83/do125/do129":5})");
    const std::string diagnosisNotMap = std::string(R"({")") + kDiagnosisTemplateId + R"(":[3]})";
    for (const auto& [reply, status] : std::vector<std::pair<std::string, int>>{
             {R"({"message":"down"})", 500}, {"{}", 200}, {"[1]", 200}, {nameNotText, 200}, {commentNotText, 200},
             {diagnosisNotMap, 200}}) {
        stub->on("POST", kResultsPath, StubReply::json(reply, status));
        EXPECT_TRUE(QCoro::waitFor(encounters.getDataByParsed("p1", {kAllergyTemplateId})).empty()) << reply;
    }
}

TEST_F(EncounterRepoTest, LastVitalSignNeedsTheVitalSignTemplate) {
    // The setting writes the path with a colon, weight:magnitude, while the reply's key has a bar,
    // weight|magnitude. The reader has to match the two forms.
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nVITAL_SIGN_WEIGHT=weight:magnitude\n");
    struct Case {
        std::string reply;
        int status;
        // Whether a vital sign is expected at all. An unanswered, missing, empty or malformed
        // template gives none.
        bool found;
    };
    // Only the first reply has a usable result under the vital sign id. The third holds a weight
    // too, but under another template, so it must not be picked up.
    const Case cases[] = {
        {templateReply(kVitalSignTemplateId, R"({"weight|magnitude":"70"})"), 200, true},
        {"{}", 200, false},
        {templateReply("other", R"({"weight|magnitude":70})"), 200, false},
        {std::string(R"({")") + kVitalSignTemplateId + R"(":[]})", 200, false},
        {std::string(R"({")") + kVitalSignTemplateId + R"(":"x"})", 200, false},
        {R"({"message":"down"})", 503, false},
    };
    for (const auto& c : cases) {
        stub->on("POST", kResultsPath, StubReply::json(c.reply, c.status));
        const auto vital = QCoro::waitFor(encounters.getLastVitalSign("p1"));
        EXPECT_EQ(vital.has_value(), c.found) << c.reply;
        if (vital) {
            // The weight arrives as the text "70" and is shown as a number with one decimal,
            // followed by a space.
            EXPECT_EQ(vital->weightFull, "70.0 ");
        }
    }
}

TEST_F(EncounterRepoTest, LastVitalSignAsksForTheTemplateOfTheSetting) {
    // Here the pulse path is written with a bar, the form the reply uses, so both spellings are
    // accepted.
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nVITAL_SIGN_ID=vsX\nVITAL_SIGN_PULSE=p|magnitude\n");
    stub->on("POST", kResultsPath, StubReply::json(templateReply("vsX", R"({"p|magnitude":"61"})")));
    const auto vital = QCoro::waitFor(encounters.getLastVitalSign("p1"));
    ASSERT_TRUE(vital);
    EXPECT_EQ(vital->pulse, "61");
    // The id from the setting must be used twice, in the request as well as in the lookup.
    // Checking the pulse alone would not show what had been asked for.
    EXPECT_EQ(lastBodyTo(kResultsPath), Json::parse(R"({"templateIds":["vsX"],"patientId":"p1"})"));
}

TEST_F(EncounterRepoTest, PatientsByEhrIdsComeInReplyOrder) {
    // The ids are asked for as e1, e2 but e2 answers first, and the second patient has no "ehrId".
    // The list is neither sorted nor matched back to the ids, so callers must not pair them by
    // position.
    stub->on("POST", "/encounter/patient/patients", StubReply::json(R"([{"id":"p2","ehrId":"e2"},{"id":"p1"}])"));
    const auto patients = QCoro::waitFor(encounters.getPatientByIhrIds({"e1", "e2"}));
    ASSERT_EQ(patients.size(), 2u);
    EXPECT_EQ(patients[0].id, "p2");
    EXPECT_EQ(patients[1].id, "p1");

    stub->on("POST", "/encounter/patient/patients", StubReply::json("[]"));
    // An empty id list is still sent, as "[]", unlike the empty single ids in EmptyIdsSendNothing.
    EXPECT_TRUE(QCoro::waitFor(encounters.getPatientByIhrIds({})).empty());
    EXPECT_EQ(stub->requestsTo("POST", "/encounter/patient/patients").back().body, "[]");

    // One bad element discards the whole list: [{"id":"p1"},"p2"] gives no patients, not one. A
    // wrapped list, an empty body and a readable list with status 500 give none either.
    for (const auto& [reply, status] : std::vector<std::pair<std::string, int>>{
             {R"({"data":[{"id":"p1"}]})", 200}, {R"([{"id":"p1"},"p2"])", 200}, {"", 200}, {"not json", 200},
             {R"([{"id":"p1"}])", 500}, {R"([{"id":5}])", 200}}) {
        stub->on("POST", "/encounter/patient/patients", StubReply::json(reply, status));
        EXPECT_TRUE(QCoro::waitFor(encounters.getPatientByIhrIds({"e1"})).empty()) << reply;
    }
}

TEST_F(EncounterRepoTest, EmptyIdsSendNothing) {
    // Answers whatever is asked with a good record. If a call did go out it would succeed, so a
    // failure here has to come from the repository itself.
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json(kClinicalRecord); });
    EXPECT_FALSE(QCoro::waitFor(encounters.getEpisode("")).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(encounters.getEncounter("")).isSuccess);
    // An empty id would leave the path "/main/episode/", which is the one createEpisode uses, so
    // the check has to come before the request.
    EXPECT_FALSE(QCoro::waitFor(encounters.updateEpisode("", CreateBodyEpisode())).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(encounters.getTemplate("")).isSuccess);
    // The real proof: the calls failed without reaching the stub.
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(EncounterRepoTest, RepliesOfTheWrongShapeAreNotRead) {
    // "data" is a single object instead of a list, so the page as a whole is refused.
    stub->on("POST", "/main/episode/search", StubReply::json(R"({"data":{"id":"r1"}})"));
    EXPECT_FALSE(QCoro::waitFor(encounters.searchEpisode(filter)).isSuccess);
    stub->on("GET", "/encounter/encounter/enc1", StubReply::json(R"({"id":"enc1"})"));  // "voided" is required
    const auto encounter = QCoro::waitFor(encounters.getEncounter("enc1"));
    EXPECT_FALSE(encounter.isSuccess);
    EXPECT_FALSE(encounter.result);
    // Here the reply is a list where an object of templates is expected. Only the missing result
    // is checked, not the success mark.
    stub->on("POST", "/encounter/encounter/composition/results", StubReply::json(R"(["r1"])"));
    EXPECT_FALSE(QCoro::waitFor(encounters.getCompositionResults(CreateBodyTemplateIds())).result);
}

TEST_F(EncounterRepoTest, SaveSendsTheBodyKeyForKeyAndReadsTheStoredMap) {
    CreateBodyEncounterComposition composition;
    composition.templateId = "t1";
    composition.visitId = "v1";
    // Covers what must survive the trip: a leading slash, a null, a nested map, an empty string
    // and keys out of alphabetical order. The dropping of empty fields seen in other bodies must
    // not reach inside "data".
    composition.data = Json::parse(R"({"/z/b|code":"at1","a/b:1/c":null,"m":{"k":1},"a/b":""})");
    // The save answers with a list, of which the first entry is the stored map. The second is
    // there to be ignored.
    stub->on("POST", kCompositionPath,
             StubReply::json(R"([{"z/b|code":"at1","dateCreated":"2025-03-07T10:00:00","a/b":{"n":2}},{"older":"1"}])"));
    const auto saved = QCoro::waitFor(encounters.createEncounterComposition(composition));
    const auto sent = stub->requestsTo("POST", kCompositionPath);
    ASSERT_EQ(sent.size(), 1u);
    // Top-level keys in order; the data as given, its empty entries and order kept.
    EXPECT_EQ(Json::parse(sent.front().body).dump(),
              R"({"templateId":"t1","visitId":"v1","data":{"/z/b|code":"at1","a/b:1/c":null,"m":{"k":1},"a/b":""}})");
    ASSERT_TRUE(saved.isSuccess);
    ASSERT_TRUE(saved.result);
    // Comparing the dumped text makes key order count. The paths come back as the reply spells
    // them, so "z/b|code" has no leading slash although it was sent with one.
    EXPECT_EQ(saved.result->values.dump(), R"({"z/b|code":"at1","dateCreated":"2025-03-07T10:00:00","a/b":{"n":2}})");
}

TEST_F(EncounterRepoTest, SaveRepliesWithoutAStoredMapGiveNone) {
    struct Case {
        const char* reply;
        int status;
    };
    // Replies with status 200 that hold no map at the front of a list. In ["x",{"a":1}] the first
    // entry is not a map and the second is not tried. The last case is readable but has status
    // 500.
    const Case cases[] = {{"", 200},     {"null", 200},         {R"({"id":"c1"})", 200}, {"[]", 200},
                          {"[3]", 200},  {R"(["x",{"a":1}])", 200}, {"not json", 200},    {R"([{"a":1}])", 500}};
    CreateBodyEncounterComposition composition;
    composition.templateId = "t1";
    composition.data = Json::object();
    for (const auto& c : cases) {
        stub->on("POST", kCompositionPath, StubReply::json(c.reply, c.status));
        const auto saved = QCoro::waitFor(encounters.createEncounterComposition(composition));
        // Success follows the status alone: once the save was accepted, an unreadable reply must
        // not make it look failed. Callers have to check the result separately.
        EXPECT_EQ(saved.isSuccess, c.status == 200) << c.reply;
        EXPECT_FALSE(saved.result) << c.reply;
    }
    // The visit id was not set and is left out, while the empty data object is still sent.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kCompositionPath).back().body).dump(),
              R"({"templateId":"t1","data":{}})");
}

TEST_F(EncounterRepoTest, CurrentFillIsTheLastStoredMapOfTheTemplate) {
    // The last entry of "t1" counts here, whereas the summary readers take the first. The other
    // template's map must not be mixed in.
    stub->on("POST", kVisitResultsPath,
             StubReply::json(R"({"t1":[{"a":"first"},{"b":"2","a":"last"}],"t2":[{"a":"other"}]})"));
    const auto fill = QCoro::waitFor(encounters.getCurrentFill("t1", "v1"));
    ASSERT_TRUE(fill.isSuccess);
    ASSERT_TRUE(fill.result);
    EXPECT_EQ(fill.result->values.dump(), R"({"b":"2","a":"last"})");
    // The visit id travels under the key "encounterId". The raw body is compared, so the order of
    // the keys is fixed too.
    EXPECT_EQ(stub->requestsTo("POST", kVisitResultsPath).back().body, R"({"templateIds":["t1"],"encounterId":"v1"})");

    struct Case {
        const char* reply;
        int status;
        // Separates "nothing stored yet", a success without a result, from a reply that could not
        // be read, a failure.
        bool success;
    };
    // A missing template, an empty list and null mean nothing is stored. For [{"a":1},"x"] the
    // last entry is not a map, and the call fails instead of falling back to the one before.
    const Case cases[] = {
        {R"({"t2":[{"a":"other"}]})", 200, true}, {R"({"t1":[]})", 200, true},   {R"({"t1":null})", 200, true},
        {R"({"t1":{"a":"x"}})", 200, false},      {R"({"t1":[{"a":1},"x"]})", 200, false},
        {R"({"message":"down"})", 500, false},
    };
    for (const auto& c : cases) {
        stub->on("POST", kVisitResultsPath, StubReply::json(c.reply, c.status));
        const auto none = QCoro::waitFor(encounters.getCurrentFill("t1", "v1"));
        EXPECT_EQ(none.isSuccess, c.success) << c.reply;
        EXPECT_FALSE(none.result) << c.reply;
    }
}

} // namespace
