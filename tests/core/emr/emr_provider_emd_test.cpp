// The record state's visit and insurance operations against the loopback stub: starting the
// examination, the insurance service built from the diagnosis results (its checks, the
// indication, the episode it may need, the endpoint and the body), the episode's seal and the
// cancel of the claim line.
#include <map>
#include <memory>

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/emr_dialogs.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/emr/emr_provider.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/record_keys.h"
#include "support/recording_emd_popups.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

constexpr const char* kResults = "/report/tm/archetype-result/search";
// Looked up by the start of the document's id, for example "id:A01*".
constexpr const char* kDrgIndex = "/solr/drg1/select";
constexpr const char* kComplete = "/emd/insurance/";
// Takes the place of kComplete when the visit's episode holds two visits.
constexpr const char* kAddVisit = "/emd/insurance/add-visit";
constexpr const char* kEpisodes = "/main/episode/";

// A visit in episode e1 of the given status, practitioner pr1, at l1.
std::string visitJson(const char* status = "IN_PROGRESS", const char* episode = R"("e1")") {
    // The episode is inserted as raw JSON, so a caller passes either a quoted id or the word null.
    return std::string(R"({"id":"v2","status":")") + status + R"(","episodeId":)" + episode +
           R"(,"locationId":"l1","practitionerId":"pr1","specialityId":"sp1","serviceName":"Checkup"})";
}

std::string episodeJson(int visits) {
    // The visits are v1, v2 and so on, created on successive days from 2024-04-01. The day is
    // written as "0" and the number, so the dates are valid for up to nine visits; zero gives an
    // empty list.
    std::string list;
    for (int i = 1; i <= visits; ++i)
        list += (i > 1 ? "," : "") + std::string(R"({"id":"v)") + std::to_string(i) +
                R"(","dateCreated":"2024-04-0)" + std::to_string(i) + R"(T10:00:00Z"})";
    return R"({"id":"e1","voided":false,"visits":[)" + list + "]}";
}

// One result of the archetype with its "a5" value after an item without it.
std::string result(const char* archetype, const std::string& a5) {
    // The value is raw JSON too, which allows an object without a code. Since the first item has
    // no "a5", the reader has to go past it to find the value.
    return std::string(R"({"archetypeId":")") + archetype + R"(","results":[{"a1":{}},{"a5":{"value":)" + a5 + "}}]}";
}
// The code stands in a field of its own here, unlike in an additional diagnosis.
std::string mainDiagnosis(const char* code) {
    return result(emd_service::kMainDiagnosisArchetype, std::string(R"({"code":")") + code + R"(","value":"x"})");
}
// An additional diagnosis has no code field. Its code is the part of the text before " - ", so
// "B02 - Zoster" gives B02.
std::string additionalDiagnosis(const char* text) {
    return result(emd_service::kAdditionalDiagnosisArchetype, std::string(R"({"value":")") + text + R"("})");
}

// One document of the group index. The id begins with the diagnosis code, which is what the prefix
// lookup relies on. The sub-type is text here and goes out as the number hicsServiceId.
std::string drgDoc(const char* subType, const char* drgCode, const char* icd10 = "A01") {
    return std::string(R"({"id":")") + icd10 + R"(_1","hssubtypecode":")" + subType + R"(","drgcode":")" + drgCode +
           R"(","drgnamel":"Typhoid fever","icd10code":")" + icd10 + R"(","icd9code":"89.0","_version_":1})";
}

// Counts characters, not bytes. The letter takes two bytes in UTF-8, so 299 of them are 598 bytes:
// a check that counted bytes would let them pass the limit of 300.
std::string text(std::size_t characters) {
    std::string out;
    for (std::size_t i = 0; i < characters; ++i) out += "ү";
    return out;
}

// The default replies describe a service that can be sent: a patient of twelve, an episode of one
// visit, and one main diagnosis that has a group. Each test changes only the replies it is about,
// mostly before open, since opening loads the visit, the patient, the episode and the claim line.
class EmrProviderEmdTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Differs on purpose from the visit's practitioner pr1, so the bodies show which one was
        // used: the service carries pr1, while starting the examination and creating an episode
        // carry doc-1.
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "doc-1"}});
        stub->on("GET", "/main/visit/v2", StubReply::json(visitJson()));
        stub->on("GET", "/main/episode/e1", StubReply::json(episodeJson(1)));
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1","ageDuration":{"years":12}})"));
        // The claim line's description "t" becomes the examination text when the line loads or
        // reloads, so a test has to set a long text again before it sends a second time.
        stub->on("POST", "/emd/emdDiagnosis/search",
                 StubReply::json(R"({"data":[{"id":"d2","parentServiceNumber":"SN-7","description":"t"}],"totalCount":1})"));
        stub->on("POST", kResults, StubReply::json("[" + mainDiagnosis("A01") + "]"));
        drgs = {{"A01", drgDoc("12", "D55")}};
        // The handler reads the map at each request, so a test can change the groups after SetUp
        // without stubbing the index again.
        stub->on("GET", kDrgIndex, [this](const test::RecordedRequest& request) {
            std::string code = request.params.count("q") ? request.params.find("q")->second : "";
            // Cuts three characters from the front and one from the end: "id:A01*" has seven, so
            // the three from position 3 remain, "A01".
            code = code.substr(3, code.size() - 4);  // "id:" code "*"
            const auto it = drgs.find(code);
            // An unknown code gets an empty document list while numFound stays 1, so the record
            // has to go by the documents.
            const std::string docs = it == drgs.end() ? "" : it->second;
            return StubReply::json(R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[)" + docs + "]}}");
        });
        stub->on("POST", kComplete, StubReply::json(R"({"id":"ip1"})"));
        stub->on("POST", kAddVisit, StubReply::json("{}"));
    }

    // Takes the arguments by value so that a test can preset others, such as the navigation path;
    // the two ids and the insurance flag are overwritten here.
    void open(EmrRecordArgs a = {}) {
        a.patientId = "p1";
        a.visitId = "v2";
        a.emd = true;
        record = std::make_unique<EmrProvider>(std::move(a));
        ASSERT_TRUE(his::test::waitFor([&] { return !record->isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        // Has to follow the loading, which would otherwise replace it with the claim line's short
        // text. A length of 300 just meets the minimum, so by default this check does not stop the
        // send.
        record->setEmdDescription(text(300));
        stub->clearRequests();
        tabs.marked.clear();
    }
    // Gives true for a service that was sent and no value when something stopped it. It also waits
    // for the reloads that the send starts without awaiting.
    std::optional<bool> save() {
        auto answer = QCoro::waitFor(record->saveEmdService(&screen));
        // An expectation rather than an assertion, because ASSERT_TRUE cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(waitForReplies());
        return answer;
    }
    std::vector<test::RecordedRequest> sent(const char* method, const std::string& path) const {
        return stub->requestsTo(method, path);
    }
    Json bodyTo(const char* path) const {
        const auto requests = sent("POST", path);
        // Anything but exactly one request gives null, so a service sent twice fails the
        // comparison instead of passing on its first body.
        return requests.size() == 1 ? Json::parse(requests[0].body) : Json();
    }
    // Signs in a practitioner with the register number (none: without one).
    void signIn(std::optional<std::string> registerNumber) {
        Json practitioner{{"id", "doc-1"}};
        if (registerNumber) practitioner["nationalityId"] = *registerNumber;
        stub->on("GET", "/main/practitioner/doc-1/full", StubReply::json(practitioner.dump()));
        providers.makeCurrent();
        // Drops the practitioner kept from an earlier sign-in, so the new reply is fetched. The
        // cancel test needs this when it signs in again without a register number.
        providers.app().clearLoggedPractitioner();
        ASSERT_TRUE(QCoro::waitFor(providers.app().getLoggedUser()));
    }

    // The index documents by diagnosis code; a code that is not here has no group.
    std::map<std::string, std::string> drgs;
    // Stands for the screen that asked. Popups are tied to it, and the tests compare its address.
    QObject screen;
    AppProviders providers;
    test::RecordingEmdPopups popups;
    test::RecordingNotifier toasts;
    test::RecordingTabPort tabs;
    test::ScriptedDialogPort dialogs;
    // Declared last and so destroyed first, while the ports and providers above still exist.
    std::unique_ptr<EmrProvider> record;
};

TEST_F(EmrProviderEmdTest, TheServiceIsSentKeyForKeyAndTheClaimLineAndVisitReload) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    const DateTime now = DateTime::local(2025, 3, 3, 14, 5);
    // Fixes the present moment, which the service uses for both its start and its end date.
    ScopedClock clock(now);
    signIn("УБ80010101");
    // The additional diagnosis comes first here, so the record must sort the results by archetype
    // and not by position.
    stub->on("POST", kResults,
             StubReply::json("[" + additionalDiagnosis("B02 - Zoster") + "," + mainDiagnosis("A01") + "]"));
    stub->on("GET", "/main/patient/p1",
             StubReply::json(R"({"id":"p1","emdType":"Хөгжлийн бэрхшээлтэй иргэн","ageDuration":{"years":40}})"));
    open();
    // Checks the starting point: the patient's category text has to give code 7, which the body
    // later carries as freeTypeId.
    ASSERT_EQ(record->insuredTypeCode(), 7);

    EXPECT_EQ(save(), true);
    // Both archetypes are asked for in a single search, limited to this visit. The ids are written
    // out instead of taken from the constants, so a changed constant would show up here.
    const Json search = bodyTo(kResults);
    EXPECT_EQ(search["archetypeIds"],
              Json::array({"6857e577d590854ab8815b41", "6858cb42d590854ab8816fac"}));
    EXPECT_EQ(search["visitIds"], Json::array({"v2"}));
    const auto lookups = sent("GET", kDrgIndex);
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].params.find("q")->second, "id:A01*");
    EXPECT_EQ(lookups[0].params.find("rows")->second, "1");

    // The empty keys do not cross the wire; the diagnosis part keeps its own.
    const Json body = bodyTo(kComplete);
    // The keys are compared as a list, so their order counts too.
    EXPECT_EQ(test::keysOf(body), (std::vector<std::string>{"episodeId", "visitId", "patientId", "locationId",
                                                            "practitionerId", "startDate", "endDate", "hicsServiceId",
                                                            "freeTypeId", "ageType", "paymentType", "diagnosis"}));
    // Where the values come from: hicsServiceId is the sub-type "12" as a number, ageType 2
    // follows from an age of 40, and icdAddCode is cut from "B02 - Zoster". The unfilled fields of
    // the diagnosis stay in as null, while empty keys at the top level are left out.
    const Json expected = Json::parse(R"({"episodeId":"e1","visitId":"v2","patientId":"p1","locationId":"l1",
        "practitionerId":"pr1","startDate":")" + now.toIsoString() + R"(","endDate":")" + now.toIsoString() + R"(",
        "hicsServiceId":12,"freeTypeId":7,"ageType":2,"paymentType":0,
        "diagnosis":{"icdGroup":12,"icdGroupName":null,"icdCode":"A01","icdCode1":null,"icdCodeName":"Typhoid fever",
                     "icdAddCode":"B02","icdAddName":null,"icd9Code":"89.0","icd9Name":null,"abcType":null,
                     "drgCode":"D55","examCode":null,"description":")" + text(300) + R"("}})");
    EXPECT_EQ(body, expected);
    EXPECT_EQ(test::keysOf(body["diagnosis"]), test::keysOf(expected["diagnosis"]));
    // The episode holds one visit, so the endpoint for further visits must stay unused.
    EXPECT_TRUE(sent("POST", kAddVisit).empty());

    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, translate("Successfully"));
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_TRUE(dialogs.opened.empty());
    // Both reloads went out (not awaited by the send).
    EXPECT_EQ(sent("POST", "/emd/emdDiagnosis/search").size(), 1u);
    EXPECT_EQ(sent("GET", "/main/visit/v2").size(), 1u);
}

// The checks run in a fixed order. The insured category and the text's length are tested before
// the diagnosis search, so failing there costs no request; whether a diagnosis has a group is only
// known after it. Each stop shows one popup and returns no value.
TEST_F(EmrProviderEmdTest, ChecksBeforeTheSendStopItAndSayWhy) {
    struct Case {
        const char* name;
        const char* patient;
        std::size_t characters;
        std::string results;
        QString popup;  // empty: sent
        // Tells whether the check that stops the send comes after the diagnosis search.
        bool searched;
    };
    const std::vector<Case> cases = {
        {"no insured category", R"({"id":"p1","ageDuration":{"years":40}})", 300, "[" + mainDiagnosis("A01") + "]",
         translate("Даатгуулагчийн төрлөө тохируулна уу"), false},
        // Shown as it stands, without the table.
        {"299 characters", nullptr, 299, "[" + mainDiagnosis("A01") + "]",
         QStringLiteral("Даатгалд зориулсан үзлэгийн 300 тэмдэгт оруулна уу"), false},
        {"300 characters", nullptr, 300, "[" + mainDiagnosis("A01") + "]", {}, true},
        {"no DRG group for the code", nullptr, 300, "[" + mainDiagnosis("Z99") + "]", translate("Онош сонгоно уу"), true},
        {"a main diagnosis without a code", nullptr, 300,
         "[" + result(emd_service::kMainDiagnosisArchetype, R"({"value":"A01 - x"})") + "]", translate("Онош сонгоно уу"),
         true},
        {"only an additional diagnosis", nullptr, 300, "[" + additionalDiagnosis("A01 - x") + "]",
         translate("Онош сонгоно уу"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The popups add up across the rows, so each row starts with none.
        popups.shown.clear();
        stub->on("GET", "/main/patient/p1",
                 StubReply::json(c.patient ? c.patient : R"({"id":"p1","ageDuration":{"years":12}})"));
        stub->on("POST", kResults, StubReply::json(c.results));
        open();
        // Replaces the 300 characters that open has just set, so it has to come after it.
        record->setEmdDescription(text(c.characters));
        const auto answer = save();
        EXPECT_EQ(sent("POST", kResults).size(), c.searched ? 1u : 0u);
        // An empty code is not looked up: it would match any group.
        for (const auto& lookup : sent("GET", kDrgIndex)) EXPECT_NE(lookup.params.find("q")->second, "id:*");
        if (c.popup.isEmpty()) {
            EXPECT_EQ(answer, true);
            EXPECT_EQ(sent("POST", kComplete).size(), 1u);
            EXPECT_TRUE(popups.shown.empty());
            continue;
        }
        EXPECT_FALSE(answer.has_value());
        EXPECT_TRUE(sent("POST", kComplete).empty());
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "info");
        // The popup must belong to the screen passed to the call.
        EXPECT_EQ(popups.shown[0].screen, &screen);
        EXPECT_EQ(popups.shown[0].message, c.popup);
    }
}

// Tests the boundary from both sides: five years gives 1 and six gives 2.
TEST_F(EmrProviderEmdTest, TheAgeTypeIsOneBelowSixYears) {
    struct Case {
        const char* patient;
        int ageType;
    } cases[] = {
        {R"({"id":"p1","ageDuration":{"years":5}})", 1},
        {R"({"id":"p1","ageDuration":{"years":6}})", 2},
        {R"({"id":"p1"})", 2},  // no age counts as an adult
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patient);
        stub->on("GET", "/main/patient/p1", StubReply::json(c.patient));
        open();
        ASSERT_EQ(save(), true);
        EXPECT_EQ(bodyTo(kComplete)["ageType"], c.ageType);
        // These patients have no category text, yet the service goes out with free type 1. A
        // patient of 40 without one is stopped, as the checks above show.
        EXPECT_EQ(bodyTo(kComplete)["freeTypeId"], 1);
    }
}

// The two kinds of diagnosis follow different rules. Each main diagnosis replaces the one before
// it, so A02 wins over A01. An additional one replaces the earlier only if it yields a code: "no
// code here" leaves B02 in place.
TEST_F(EmrProviderEmdTest, TheLastMainDiagnosisDecidesAndTheLastCodedAdditionalOne) {
    drgs["A02"] = drgDoc("14", "D60", "A02");
    stub->on("POST", kResults,
             StubReply::json("[" + mainDiagnosis("A01") + "," + additionalDiagnosis("B02 - Zoster") + "," +
                             mainDiagnosis("A02") + "," + additionalDiagnosis("no code here") + "]"));
    open();
    ASSERT_EQ(save(), true);
    const auto lookups = sent("GET", kDrgIndex);
    // Each main diagnosis is looked up, also the one that is later replaced, and in the order of
    // the results.
    ASSERT_EQ(lookups.size(), 2u);
    EXPECT_EQ(lookups[1].params.find("q")->second, "id:A02*");
    const Json body = bodyTo(kComplete);
    EXPECT_EQ(body["hicsServiceId"], 14);
    EXPECT_EQ(body["diagnosis"]["icdCode"], "A02");
    EXPECT_EQ(body["diagnosis"]["drgCode"], "D60");
    EXPECT_EQ(body["diagnosis"]["icdAddCode"], "B02");

    // A later main diagnosis without a group replaces the earlier group with none.
    stub->on("POST", kResults, StubReply::json("[" + mainDiagnosis("A01") + "," + mainDiagnosis("Z99") + "]"));
    popups.shown.clear();
    stub->clearRequests();
    record->setEmdDescription(text(300));  // the claim-line reload brought the line's own text
    // A01 has a group but Z99, which comes later, has none. Falling back to the earlier group
    // would send a service for the wrong diagnosis, so the send stops.
    EXPECT_FALSE(save().has_value());
    EXPECT_TRUE(sent("POST", kComplete).empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].message, translate("Онош сонгоно уу"));

    // Without " - " the additional diagnosis gives no code.
    stub->on("POST", kResults, StubReply::json("[" + mainDiagnosis("A01") + "," + additionalDiagnosis("B02") + "]"));
    stub->clearRequests();
    record->setEmdDescription(text(300));
    ASSERT_EQ(save(), true);
    EXPECT_TRUE(bodyTo(kComplete)["diagnosis"]["icdAddCode"].is_null());
}

// Some group codes may only be sent with an indication, which a dialog asks for. The service then
// needs all three parts of the answer; closing the dialog or leaving out the sub-type stops it
// with a popup.
TEST_F(EmrProviderEmdTest, ControlledDrgCodesAskForTheIndication) {
    struct Case {
        const char* name;
        const char* drgCode;
        // No value means that no answer is scripted: the dialog is either closed without one or
        // not opened at all.
        std::optional<Json> answer;
        bool sent;
    };
    const Case cases[] = {
        {"code outside the set", "D55", std::nullopt, true},
        {"code in the set, answered", "611300024",
         Json{{"typeCode", 3}, {"subTypeCode", 11}, {"description", "Referred on"}}, true},
        {"code in the set, closed", "621350019", std::nullopt, false},
        {"code in the set, half answered", "621300029", Json{{"typeCode", 3}, {"description", "x"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drgs["A01"] = drgDoc("12", c.drgCode);
        dialogs.opened.clear();
        // Removes the answer of the row before; otherwise the row whose dialog is closed would
        // receive it.
        dialogs.results.clear();
        if (c.answer) dialogs.results[emr_dialogs::kZaalt.name] = *c.answer;
        popups.shown.clear();
        open();
        const auto answer = save();
        // In this table only D55 lies outside the controlled set.
        const bool controlled = std::string(c.drgCode) != "D55";
        ASSERT_EQ(dialogs.opened.size(), controlled ? 1u : 0u);
        if (controlled) {
            EXPECT_EQ(dialogs.opened[0].name, "EmrZaaltDialog");
            // The dialog receives the examination text, so the indication can be written with it
            // at hand.
            EXPECT_EQ(dialogs.opened[0].arguments, (Json{{"descriptions", text(300)}}));
        }
        EXPECT_EQ(answer.has_value(), c.sent);
        EXPECT_EQ(sent("POST", kComplete).size(), c.sent ? 1u : 0u);
        if (!c.sent) {
            ASSERT_EQ(popups.shown.size(), 1u);
            EXPECT_EQ(popups.shown[0].message, translate("Заалт гүйцэт оруулна уу"));
            continue;
        }
        const Json body = bodyTo(kComplete);
        if (c.answer) {
            // The typeCode 3 goes out as fromServiceId, the subTypeCode 11 as toServiceId and the
            // description as approvalDesc.
            EXPECT_EQ(body["fromServiceId"], 3);
            EXPECT_EQ(body["toServiceId"], 11);
            EXPECT_EQ(body["approvalDesc"], "Referred on");
        } else {
            // For a code outside the set the three keys must be absent, not null.
            for (const char* key : {"fromServiceId", "toServiceId", "approvalDesc"}) EXPECT_FALSE(body.contains(key)) << key;
        }
    }
}

// Two separate decisions. Sub-type 20120 needs an episode, so one is created if the visit has
// none; other sub-types go out without. The number of visits in the episode then chooses the
// endpoint: one visit uses kComplete, two use kAddVisit.
TEST_F(EmrProviderEmdTest, TheEpisodeSubTypeNeedsAnEpisodeAndTheEpisodeSizeChoosesTheEndpoint) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    const DateTime now = DateTime::local(2025, 3, 3, 14, 5);
    ScopedClock clock(now);
    // The reloaded visit still has a null episode in the stub, so the e9 expected in the body can
    // only come from this answer.
    stub->on("POST", kEpisodes, StubReply::json(R"({"id":"e9","voided":false})"));
    struct Case {
        const char* name;
        const char* subType;
        const char* episode;  // the visit's episode id
        int episodeVisits;
        const char* endpoint;
        // No value means that the body must not contain the key.
        std::optional<std::string> episodeId;  // sent in the body
        bool created;
    };
    const Case cases[] = {
        {"20120 without an episode", "20120", "null", 0, kComplete, "e9", true},
        {"20120 in an episode", "20120", R"("e1")", 1, kComplete, "e1", false},
        {"another sub-type without an episode", "12", "null", 0, kComplete, std::nullopt, false},
        {"an episode of one visit", "12", R"("e1")", 1, kComplete, "e1", false},
        {"an episode of two visits", "12", R"("e1")", 2, kAddVisit, "e1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changing the map is enough, because the stubbed index reads it at each request.
        drgs["A01"] = drgDoc(c.subType, "D55");
        stub->on("GET", "/main/visit/v2", StubReply::json(visitJson("IN_PROGRESS", c.episode)));
        stub->on("GET", "/main/episode/e1", StubReply::json(episodeJson(c.episodeVisits)));
        open();
        ASSERT_EQ(save(), true);
        ASSERT_EQ(sent("POST", c.endpoint).size(), 1u);
        // Compares pointers, not text. It works because the rows use the constants themselves; a
        // path written out as a literal in a row could choose the wrong branch.
        EXPECT_EQ(sent("POST", c.endpoint == kComplete ? kAddVisit : kComplete).size(), 0u);
        const Json body = bodyTo(c.endpoint);
        EXPECT_EQ(body.contains("episodeId") ? std::optional<std::string>(body["episodeId"].get<std::string>())
                                             : std::nullopt,
                  c.episodeId);
        ASSERT_EQ(sent("POST", kEpisodes).size(), c.created ? 1u : 0u);
        if (!c.created) continue;
        // The planned end lies 2592000 seconds after the start, which is 30 days of 86400 seconds.
        // The practitioner is the signed-in doc-1, not the visit's pr1, while place and speciality
        // come from the visit.
        EXPECT_EQ(bodyTo(kEpisodes),
                  Json::parse(R"({"plannedStartDate":")" + now.toIsoString() + R"(","plannedEndDate":")" +
                              now.addSeconds(2592000).toIsoString() +
                              R"(","title":"Цогцын үзлэг","emd":true,"patientId":"p1","locationId":"l1",)"
                              R"("practitionerId":"doc-1","specialityId":"sp1","visitIds":["v2"]})"));
        // The creation reloads the visit, and so does the send.
        EXPECT_EQ(sent("GET", "/main/visit/v2").size(), 2u);
    }

    // A failed creation stops before the send.
    drgs["A01"] = drgDoc("20120", "D55");
    // Sub-type 20120 on a visit without an episode forces the creation, which fails here. Sending
    // anyway would give a service without the episode it needs.
    stub->on("GET", "/main/visit/v2", StubReply::json(visitJson("IN_PROGRESS", "null")));
    stub->on("POST", kEpisodes, StubReply::json(R"({"message":"down"})", 500));
    open();
    popups.shown.clear();
    EXPECT_FALSE(save().has_value());
    EXPECT_TRUE(sent("POST", kComplete).empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].message, translate("Failed_to_create_episode"));
}

// The whole text has to be an integer: the leading 12 of "12a" is not accepted. This failure
// appears as an error toast and a printed line, not as a popup like the failed checks.
TEST_F(EmrProviderEmdTest, ASubTypeThatIsNoIntegerEndsInTheErrorToast) {
    drgs["A01"] = drgDoc("12a", "D55");
    open();
    EXPECT_FALSE(save().has_value());
    EXPECT_TRUE(sent("POST", kComplete).empty());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    const QString reason = QStringLiteral("hssubtypecode is not an integer: \"12a\"");
    EXPECT_EQ(toasts.entries[0].description, translate("Error") + ": " + reason);
    EXPECT_TRUE(printed("ERROR: " + reason.toStdString()));
    EXPECT_TRUE(popups.shown.empty());
}

// Popups depend on the screen, toasts and reloads on the record, and either may go while the
// answer is on its way. In both cases the task still runs to its end and returns no value.
TEST_F(EmrProviderEmdTest, ARefusalIsShownOnlyWhileTheScreenIsShownAndAClosedRecordChangesNothing) {
    stub->on("POST", kComplete, StubReply::json(R"({"message":"Budget exceeded"})", 400));
    open();
    EXPECT_FALSE(save().has_value());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].message, "Budget exceeded");
    EXPECT_TRUE(toasts.entries.empty());

    // The screen closed during the send: nothing is shown.
    popups.shown.clear();
    // A screen of its own, because the fixture's screen lives as long as the test and could not be
    // closed halfway.
    auto gone = std::make_unique<QObject>();
    stub->on("POST", kComplete, [](const test::RecordedRequest&) {
        StubReply reply = StubReply::json(R"({"message":"Budget exceeded"})", 400);
        reply.delay = std::chrono::milliseconds(200);
        return reply;
    });
    auto task = record->saveEmdService(gone.get());
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("POST", kComplete).empty(); }, 3000));
    gone.reset();
    EXPECT_FALSE(QCoro::waitFor(std::move(task)).has_value());
    EXPECT_TRUE(popups.shown.empty());

    // The record closed during the send: no toast, no reload.
    stub->on("POST", kComplete, [](const test::RecordedRequest&) {
        // An accepted service this time, since that is the answer which would bring a success
        // toast and both reloads if the record were still there.
        StubReply reply = StubReply::json(R"({"id":"ip1"})");
        reply.delay = std::chrono::milliseconds(200);
        return reply;
    });
    // Forgets the earlier services, so the wait below is met by the new request and not by an old
    // one.
    stub->clearRequests();
    auto late = record->saveEmdService(&screen);
    // The record may only go once the stub has the request; closed earlier, the test would not
    // cover an answer that comes too late.
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("POST", kComplete).empty(); }, 3000));
    record.reset();
    EXPECT_FALSE(QCoro::waitFor(std::move(late)).has_value());
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(toasts.entries.empty());
    EXPECT_TRUE(sent("GET", "/main/visit/v2").empty());
    EXPECT_TRUE(sent("POST", "/emd/emdDiagnosis/search").empty());
}

// A start is sent from "SCHEDULED" and "ON_HOLD" only. The status and the tab's mark change after
// the server has accepted it, so the failed row keeps its old status and an unmarked tab.
TEST_F(EmrProviderEmdTest, StartingTheExaminationMarksTheTabOnceTheServerTookIt) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    stub->on("GET", "/main/system-date/", StubReply::json(R"("2026-03-04T05:06:07Z")"));
    struct Case {
        const char* status;
        int reply;  // 0: nothing is sent
    } cases[] = {{"SCHEDULED", 200}, {"ON_HOLD", 500}, {"COMPLETE", 0}, {"IN_PROGRESS", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        stub->on("GET", "/main/visit/v2", StubReply::json(visitJson(c.status)));
        stub->on("PUT", "/main/visit/v2",
                 StubReply::json(c.reply == 200 ? visitJson("IN_PROGRESS") : R"({"message":"no"})", c.reply ? c.reply : 200));
        EmrRecordArgs a;
        // The tab to be marked is found by this address, so it must arrive unchanged in the mark.
        a.navigationPath = "/emr-home?visitId=v2";
        open(a);
        QCoro::waitFor(record->encounterToProgress());
        ASSERT_TRUE(waitForReplies());
        const auto puts = sent("PUT", "/main/visit/v2");
        if (!c.reply) {
            EXPECT_TRUE(puts.empty());
            // The status is checked before the server is asked for its time, so a visit that
            // cannot be started costs no request.
            EXPECT_TRUE(sent("GET", "/main/system-date/").empty());
            EXPECT_EQ(record->visitStatusText(), c.status);
            EXPECT_TRUE(tabs.marked.empty());
            continue;
        }
        ASSERT_EQ(puts.size(), 1u);
        const Json body = Json::parse(puts[0].body);
        // The start time is the server's, written in the same way as the record writes it; doc-1
        // is the signed-in practitioner.
        EXPECT_EQ(body, Json::parse(R"({"id":"v2","voided":false,"status":"IN_PROGRESS","practitionerId":"doc-1",)"
                                    R"("actualStartDateTime":")" +
                                    DateTime::parseIso("2026-03-04T05:06:07Z")->toIsoString() + R"("})"));
        if (c.reply != 200) {
            EXPECT_EQ(record->visitStatusText(), c.status);
            EXPECT_TRUE(tabs.marked.empty());
            continue;
        }
        EXPECT_EQ(record->visitStatusText(), "IN_PROGRESS");
        ASSERT_EQ(tabs.marked.size(), 1u);
        EXPECT_EQ(tabs.marked[0].address, "/emr-home?visitId=v2");
        EXPECT_EQ(tabs.marked[0].start, DateTime::parseIso("2026-03-04T05:06:07Z"));
        EXPECT_EQ(tabs.marked[0].color, 0xFFFAA219u);
    }
}

// Success is told by a toast and a refusal by an error popup with the server's message. The same
// record is used for both calls.
TEST_F(EmrProviderEmdTest, SendingTheEpisodeTellsItsOutcome) {
    open();
    stub->on("POST", "/emd/insurance/send-episode", StubReply::json("{}"));
    QCoro::waitFor(record->sendEpisode(&screen));
    // The sales name is the visit's serviceName, and the episode is the one the visit belongs to.
    EXPECT_EQ(bodyTo("/emd/insurance/send-episode"), (Json{{"episodeId", "e1"}, {"salesName", "Checkup"}}));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");

    stub->on("POST", "/emd/insurance/send-episode", StubReply::json(R"({"message":"Not closed"})", 400));
    QCoro::waitFor(record->sendEpisode(&screen));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].message, "Not closed");
}

// The outcome is read from the code in the body, as both replies arrive with the same HTTP
// success. The code "400" keeps the claim line and the stored start code; 200 drops both.
TEST_F(EmrProviderEmdTest, CancellingSendsTheClaimLineIdAndDropsTheLineOnlyWhenCancelled) {
    // Stored start codes are kept by visit id, each as JSON text. The second entry belongs to
    // another visit and has to survive the cancel.
    const std::string startCode = Json{{"v2", R"({"code":"S1"})"}, {"v9", R"({"code":"S9"})"}}.dump();
    popups.answer = EmdCancelReason{"Wrong patient entered here by mistake, sorry", false};
    struct Case {
        const char* reply;
        bool cancelled;
    } cases[] = {{R"({"code":"400","description":"Already paid"})", false}, {R"({"code":200})", true}};
    signIn("УБ80010101");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Stored again for each row, so a row does not depend on what the one before it removed.
        prefs().set(pref::kHicsStartCode, startCode);
        stub->on("POST", "/emd/emd/cancelService", StubReply::json(c.reply));
        open();
        // The cancel works on the loaded claim line, so the test cannot go on without one.
        ASSERT_TRUE(record->emdDiagnosis());
        QCoro::waitFor(record->cancelEmdService(&screen));
        const Json body = bodyTo("/emd/emd/cancelService");
        // The register number comes from the signed-in practitioner, not from the patient.
        EXPECT_EQ(body["regNo"], "УБ80010101");
        EXPECT_EQ(body["serviceNumber"], "SN-7");
        EXPECT_EQ(body["visitId"], "d2");  // the claim line's own id
        EXPECT_EQ(record->emdDiagnosis().has_value(), !c.cancelled);
        EXPECT_EQ(prefs().getSaveHicsStartCode().contains("v2"), !c.cancelled);
        EXPECT_TRUE(prefs().getSaveHicsStartCode().contains("v9"));
    }

    // Without a register number nothing is asked or sent.
    signIn(std::nullopt);
    open();
    popups.shown.clear();
    // Both rows above have asked for a reason; without this the check for no question would find
    // theirs.
    popups.asked.clear();
    QCoro::waitFor(record->cancelEmdService(&screen));
    // The register number is checked before the reason is asked for, so the user is not questioned
    // about a cancel that could not be sent.
    EXPECT_TRUE(popups.asked.empty());
    EXPECT_TRUE(sent("POST", "/emd/emd/cancelService").empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].message, translate("Please_configure_the_nationality_id"));
    EXPECT_TRUE(record->emdDiagnosis());
}

} // namespace
} // namespace his
