// The nursing records built field by field: the shift type and the nursing problem plans (the
// care plan has its own file).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/nursing/nursing_records.h"

using namespace his;

namespace {

TEST(NursingRecords, AShiftTypeReadsItsFieldsAndGivesTheMapBack) {
    const char* type = R"({"id":"dt1","dateCreated":"later","creatorUser":5,"name":"Night","description":null})";
    const auto dutyType = DutyType::fromJson(Json::parse(type));
    EXPECT_EQ(dutyType.name, "Night");
    EXPECT_FALSE(dutyType.dateCreated);
    EXPECT_EQ(dutyType.toJson().dump(), type);

    for (const char* text : {R"({"name":"Night"})", R"({"id":"dt1","name":1})"})
        EXPECT_THROW(DutyType::fromJson(Json::parse(text)), RecordReadError) << text;
}

// A problem entry as the search gives it: entry → plans → evaluations, each with its own keys.
constexpr const char* kProblemEntry = R"({"id":"np1","dateCreated":"2024-03-05T01:00:00Z","creatorUser":{"id":"u1"},
    "voided":false,"problemNumber":"#39. Pain","plans":[
    {"id":"pl1","dateCreated":"2024-03-05T01:00:00Z","dateChanged":"not a date","nursingProblemId":"np1",
     "locationId":"w1","plan":"Ease the pain","nursingProblemEvaluation":[
        {"id":"ev1","evaluation":"Pain 3 of 10","nursingProblemPlanId":"pl1","nursingProblemPlan":null}]},
    {"id":"pl2","voided":true,"nursingProblemEvaluation":null}]})";

TEST(NursingRecords, AProblemEntryReadsItsPlansAndEvaluationsThreeDeep) {
    const NursingPlan entry = NursingPlan::fromJson(Json::parse(kProblemEntry));
    EXPECT_EQ(entry.problemNumber, "#39. Pain");
    ASSERT_TRUE(entry.dateCreated);
    EXPECT_FALSE(entry.dateCreated->isUtc()) << "the entry's audit dates are turned into local time";
    ASSERT_EQ(entry.plans.size(), 2u);
    const Plan& first = entry.plans[0];
    EXPECT_EQ(first.locationId, "w1");
    EXPECT_EQ(first.plan, "Ease the pain");
    ASSERT_TRUE(first.dateCreated);
    EXPECT_TRUE(first.dateCreated->isUtc()) << "a plan keeps its dates as parsed";
    EXPECT_FALSE(first.dateChanged) << "unreadable text gives none";
    EXPECT_FALSE(first.voided) << "no default for a plan's voided";
    ASSERT_EQ(first.nursingProblemEvaluation.size(), 1u);
    EXPECT_EQ(first.nursingProblemEvaluation[0].evaluation, "Pain 3 of 10");
    EXPECT_EQ(first.nursingProblemEvaluation[0].nursingProblemPlanId, "pl1");
    EXPECT_EQ(first.nursingProblemEvaluation[0].voided, false) << "the base reader's default";
    EXPECT_EQ(entry.plans[1].voided, true);
    EXPECT_TRUE(entry.plans[1].nursingProblemEvaluation.empty()) << "null gives an empty list";

    const NursingPlan bare = NursingPlan::fromJson(Json::parse(R"({"plans":null})"));
    EXPECT_TRUE(bare.plans.empty());
    for (const char* text : {R"({"plans":{}})", R"({"plans":[{"plan":7}]})", R"({"evaluation":[]})"})
        EXPECT_THROW(NursingPlan::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(NursingRecords, ProblemEntriesAndPlansWriteTheirKeysInOrder) {
    const NursingPlan entry = NursingPlan::fromJson(Json::parse(kProblemEntry));
    const Json written = entry.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId",
                                              "uuid", "dateVoided", "invalidatorUserId", "voidReason", "voided",
                                              "problemNumber", "plans", "evaluation", "nursingProblemPlanId",
                                              "nursingProblemPlan"}));
    EXPECT_TRUE(written["dateVoided"].is_null());
    ASSERT_EQ(written["plans"].size(), 2u);
    std::vector<std::string> planKeys;
    for (const auto& [key, value] : written["plans"][0].items()) planKeys.push_back(key);
    EXPECT_EQ(planKeys, (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged",
                                                  "modifierUserId", "uuid", "dateVoided", "invalidatorUserId",
                                                  "voidReason", "voided", "nursingProblemId", "locationId", "plan",
                                                  "nursingProblemEvaluation"}));
    EXPECT_EQ(written["plans"][0]["dateCreated"], "2024-03-05T01:00:00.000Z") << "kept in its zone";
    EXPECT_TRUE(written["plans"][0]["voided"].is_null());
    EXPECT_EQ(written["plans"][0]["nursingProblemEvaluation"][0]["evaluation"], "Pain 3 of 10");
    EXPECT_EQ(written["plans"][0]["nursingProblemEvaluation"][0].size(), 15u);
    // Read back, the entry writes the same map.
    EXPECT_EQ(NursingPlan::fromJson(written).toJson(), written);
}

} // namespace
