// The templates column's holder and the visit's filled templates against the loopback stub: the
// two workstation settings, the mandatory search and its order, the results filed under the
// first template holding their archetype and kept over a second load, the failures; and the
// filled templates with their elements and inputs handed on.
#include <QTest>

#include "core/base/json_parse.h"
#include "core/base/workstation_keys.h"
#include "core/emr/record_explorer_provider.h"
#include "core/emr/record_templates_state.h"
#include "core/store/shared_pref.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// Drives two holders of a record's templates against a stub server and checks both what they keep
// and what they post. EmrArchTypeTemplatesState searches the mandatory templates, sorts them, then
// searches the visit's results for their archetypes. EmrTemplatesState reads the templates filled
// in a visit, flattens them into one list, then posts their ids for elements and for inputs, and
// the inputs also reach a RecordExplorerProvider. A later request depends on an earlier reply, so
// replies are registered before start() and the tests wait for the whole chain.
constexpr const char* kTemplateSearch = "/report/tm/template/search";
constexpr const char* kResultSearch = "/report/tm/archetype-result/search";
constexpr const char* kFilled = "/encounter/encounter/templates";
constexpr const char* kElements = "/encounter/template/elements";
constexpr const char* kInputs = "/encounter/template/elements/inputs-by-abv";

// Two templates named out of order; "a2" belongs to both.
constexpr const char* kTemplates = R"([
    {"id":"t2","name":"Vitals","archetypes":[{"archetypeId":"a2"},{"archetypeId":"a3"}]},
    {"id":"t1","name":"Anamnesis","archetypes":[{"archetypeId":"a1"},{"archetypeId":"a2"}]}])";

class RecordTemplatesStateTest : public test::ServerFixture {
protected:
    // Bodies are parsed before they are compared, so spacing in the sent text does not matter.
    // Returning the whole list also exposes a request sent twice.
    std::vector<Json> bodies(const char* path) const {
        std::vector<Json> out;
        for (const auto& request : stub->requestsTo("POST", path)) out.push_back(parseJsonOrThrow(request.body));
        return out;
    }
    // Waits for the loading flag first, then for outstanding replies and what they set off, so a
    // test can also check that something did not happen. A failed ASSERT leaves this helper only;
    // the calling test carries on.
    void started(EmrArchTypeTemplatesState& state) {
        (void)state.start();
        ASSERT_TRUE(his::test::waitFor([&] { return !state.isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    static std::vector<std::string> names(const EmrArchTypeTemplatesState& state) {
        std::vector<std::string> out;
        // The dash keeps a nameless template visible in the list, so positions still match
        // templates().
        for (const auto& t : state.templates()) out.push_back(t.name.value_or("-"));
        return out;
    }
};

} // namespace HIS_LOCAL

using HIS_LOCAL::RecordTemplatesStateTest;

// The setting needs a JSON boolean: the text "true" and the number 1 both leave it off, as does a
// missing key.
TEST_F(RecordTemplatesStateTest, OnlyAStoredTrueTurnsASettingOn) {
    struct Case {
        Json stored;
        bool on;
    };
    const Case cases[] = {{true, true}, {false, false}, {"true", false}, {1, false}, {Json(), false}};
    stub->on("POST", HIS_LOCAL::kTemplateSearch, StubReply::json("[]"));
    for (const Case& c : cases) {
        Json config = Json::object();
        // The null row writes no key at all, so it stands for a workstation where the setting was
        // not stored.
        if (!c.stored.is_null()) {
            config[workstation::emrTemplateAutoSave.key] = c.stored;
            config[workstation::emrTemplateShowAsDialog.key] = c.stored;
        }
        // Stored before the state is built, so the row's value is in place whenever the state
        // reads it.
        prefs().setUserLocalConfig(config);
        EmrArchTypeTemplatesState state(EMRType::outpatient, "v1");
        started(state);
        EXPECT_EQ(state.autoSave(), c.on) << c.stored.dump();
        EXPECT_EQ(state.showAsDialog(), c.on) << c.stored.dump();
    }
}

// The server sends "Vitals" (t2) before "Anamnesis" (t1), and sorting by name turns them round.
// That order then decides where a shared archetype is filed: "a2" belongs to both, so its result
// goes to t1 and t2 stays unfilled.
TEST_F(RecordTemplatesStateTest, MandatoryTemplatesAreSortedByNameAndTheirResultsFiledUnderTheFirstHolder) {
    stub->on("POST", HIS_LOCAL::kTemplateSearch, StubReply::json(HIS_LOCAL::kTemplates));
    stub->on("POST", HIS_LOCAL::kResultSearch,
             StubReply::json(R"([{"archetypeId":"a2","results":[],"dateCreated":"2025-03-07"},
                                 {"archetypeId":"zz","results":[]}])"));
    EmrArchTypeTemplatesState state(EMRType::ipd, "v1");
    EXPECT_TRUE(state.isLoading());
    started(state);
    EXPECT_EQ(bodies(HIS_LOCAL::kTemplateSearch), std::vector<Json>{parseJsonOrThrow(R"({"mandatory":true,"deleted":false})")});
    EXPECT_EQ(names(state), (std::vector<std::string>{"Anamnesis", "Vitals"}));
    // A list of pairs and not a map, so the ids keep the sorted order of the templates.
    ASSERT_EQ(state.archetypeIdsByTemplate().size(), 2u);
    EXPECT_EQ(state.archetypeIdsByTemplate()[0].first, "t1");
    EXPECT_EQ(state.archetypeIdsByTemplate()[0].second, (std::vector<std::string>{"a1", "a2"}));

    const auto searches = bodies(HIS_LOCAL::kResultSearch);
    ASSERT_EQ(searches.size(), 1u);
    // Ids are joined template by template without removing repeats: a1 and a2 from t1, then a2 and
    // a3 from t2.
    EXPECT_EQ(searches[0], parseJsonOrThrow(R"({"archetypeIds":["a1","a2","a2","a3"],"visitIds":["v1"]})"));
    // "a2" is held by both: only the first (by name) gets it; an unknown archetype goes under "".
    EXPECT_TRUE(state.isFilled("t1"));
    EXPECT_FALSE(state.isFilled("t2"));
    // The stored result is not the raw reply: the plain date has gained a midnight time on the way
    // in.
    EXPECT_EQ(state.resultsByTemplate().at("t1").at("a2")["dateCreated"], "2025-03-07T00:00:00.000");
    EXPECT_TRUE(state.isFilled(""));
}

// The first load returns "a3", which t2 alone holds, and the second returns "a2", which goes to
// t1. Both templates end with one result, so a load merges into the map instead of starting it
// anew.
TEST_F(RecordTemplatesStateTest, ASecondLoadKeepsTheEarlierResultsAndAddsTheNewOne) {
    stub->on("POST", HIS_LOCAL::kTemplateSearch, StubReply::json(HIS_LOCAL::kTemplates));
    stub->on("POST", HIS_LOCAL::kResultSearch, StubReply::json(R"([{"archetypeId":"a3","results":[]}])"));
    EmrArchTypeTemplatesState state(EMRType::outpatient, "v1");
    started(state);
    ASSERT_TRUE(state.isFilled("t2"));
    // Swapped before getResult(), so the second search sees "a2" and no longer "a3". A lasting
    // "a3" can then come from the first load alone.
    stub->on("POST", HIS_LOCAL::kResultSearch, StubReply::json(R"([{"archetypeId":"a2","results":[{"k":{"value":1}}]}])"));
    (void)state.getResult();
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(state.isFilled("t2"));
    EXPECT_EQ(state.resultsByTemplate().at("t2").size(), 1u);
    EXPECT_EQ(state.resultsByTemplate().at("t1").size(), 1u);
}

// Covers three ways to end without results: no templates, a failing search and no visit. In the
// second the templates themselves stay, as they were loaded before the failure.
TEST_F(RecordTemplatesStateTest, NoTemplatesOrAFailedResultSearchLeaveNothingMarked) {
    stub->on("POST", HIS_LOCAL::kTemplateSearch, StubReply::json("[]"));
    EmrArchTypeTemplatesState none(EMRType::outpatient, "v1");
    started(none);
    EXPECT_TRUE(none.templates().empty());
    // Without templates there are no archetype ids to ask about, so the second request is left out
    // altogether.
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kResultSearch).empty());

    stub->on("POST", HIS_LOCAL::kTemplateSearch, StubReply::json(HIS_LOCAL::kTemplates));
    stub->on("POST", HIS_LOCAL::kResultSearch, StubReply::json(R"({"message":"down"})", 500));
    EmrArchTypeTemplatesState failed(EMRType::outpatient, "v1");
    started(failed);
    EXPECT_EQ(failed.templates().size(), 2u);
    EXPECT_TRUE(failed.resultsByTemplate().empty());

    // Without a visit there is no result search.
    stub->clearRequests();
    EmrArchTypeTemplatesState noVisit(EMRType::outpatient, std::nullopt);
    started(noVisit);
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kResultSearch).empty());
}

// The reply groups templates under g1 and g2; they are flattened in order to t1, t2, t3. Both
// follow-up requests carry that same list of ids.
TEST_F(RecordTemplatesStateTest, TheVisitsFilledTemplatesLoadTheirElementsAndHandOnTheInputs) {
    stub->on("POST", HIS_LOCAL::kFilled,
             StubReply::json(R"({"g1":[{"id":"t1","name":"Exam"},{"id":"t2"}],"g2":[{"id":"t3","name":"Plan"}]})"));
    stub->on("POST", HIS_LOCAL::kElements, StubReply::json(R"({"t1":{"abv":"root"}})"));
    stub->on("POST", HIS_LOCAL::kInputs, StubReply::json(R"({"bp":{"inputs":[]}})"));
    prefs().setUserLocalConfig(Json{{workstation::emrTemplateAutoSave.key, true}});
    RecordExplorerArgs args;
    args.visitId = "v1";
    // Declared before the state that receives its address, so it is destroyed after it.
    RecordExplorerProvider explorer(args);
    EmrTemplatesState state("v1", &explorer);
    (void)state.start();
    // Inputs may arrive before the elements do, hence the further wait for all replies.
    ASSERT_TRUE(his::test::waitFor([&] { return state.inputs().has_value(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(state.autoSave());
    EXPECT_FALSE(state.isLoading());
    EXPECT_EQ(bodies(HIS_LOCAL::kFilled), std::vector<Json>{parseJsonOrThrow(R"({"encounterId":["v1"]})")});
    const Json ids = parseJsonOrThrow(R"({"templateIds":["t1","t2","t3"]})");
    EXPECT_EQ(bodies(HIS_LOCAL::kElements), std::vector<Json>{ids});
    EXPECT_EQ(bodies(HIS_LOCAL::kInputs), std::vector<Json>{ids});
    ASSERT_EQ(state.items().size(), 3u);
    EXPECT_EQ(state.items()[1].childId, "t2");
    EXPECT_EQ(state.items()[1].name, "");
    EXPECT_EQ((*state.elements())["t1"]["abv"], "root");
    EXPECT_EQ(explorer.templateInputs().count("bp"), 1u);
}

// A failed first read ends the chain: no elements are requested, but the loading flag still goes
// down. The state also accepts a null explorer.
TEST_F(RecordTemplatesStateTest, AFailedFilledTemplateReadStopsThere) {
    stub->on("POST", HIS_LOCAL::kFilled, StubReply::json(R"({"message":"no"})", 500));
    EmrTemplatesState state("v1", nullptr);
    (void)state.start();
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(state.items().empty());
    EXPECT_FALSE(state.isLoading());
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kElements).empty());
}

} // namespace
