#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/record.h"
#include "core/templates/template_records.h"

using namespace his;

namespace {

TEST(TemplateResult, KeepsTheReplyAndGivesEachTemplatesFirstResult) {
    const auto r = TemplateResult::fromJson(Json::parse(R"({"t1":[{"a":1},{"a":2}],"t2":[],"t3":null,"t4":"x","t5":[7]})"));
    EXPECT_FALSE(r.empty());
    EXPECT_TRUE(r.holds("t2"));
    EXPECT_FALSE(r.holds("t9"));
    ASSERT_NE(r.firstResult("t1"), nullptr);
    EXPECT_EQ(*r.firstResult("t1"), Json::parse(R"({"a":1})"));
    EXPECT_EQ(r.firstResult("t2"), nullptr);
    EXPECT_EQ(r.firstResult("t3"), nullptr);
    EXPECT_EQ(r.firstResult("t9"), nullptr);
    EXPECT_THROW(r.firstResult("t4"), RecordReadError);
    EXPECT_THROW(r.firstResult("t5"), RecordReadError);
    EXPECT_EQ(r.toJson(), Json::parse(R"({"t1":[{"a":1},{"a":2}],"t2":[],"t3":null,"t4":"x","t5":[7]})"));
}

TEST(TemplateResult, OnlyAReplyThatIsNotAnObjectFails) {
    EXPECT_TRUE(TemplateResult::fromJson(Json::object()).empty());
    for (const char* reply : {"[]", "null", "\"t1\"", "3"})
        EXPECT_THROW(TemplateResult::fromJson(Json::parse(reply)), RecordReadError) << reply;
}

TEST(ArcheTypeRecords, ResultsAndSummariesReadTheirKeysAndGiveTheReplyBackUnchanged) {
    const Json result = Json::parse(R"({"id":"r1","dateCreated":"2024-05-01T10:00:00.000Z","creatorUserId":"u1",)"
                                    R"("archetypeId":"a1","patientId":"p1","visitId":"v1","episodeId":null,)"
                                    R"("results":[{"a5":{"value":{"value":"A00 - Cholera"}}}],"summary":true})");
    const auto r = ArcheTypeResult::fromJson(result);
    EXPECT_EQ(r.id, "r1");
    EXPECT_EQ(r.dateCreated, "2024-05-01T10:00:00.000Z");
    EXPECT_EQ(r.creatorUserId, "u1");
    EXPECT_EQ(r.archetypeId, "a1");
    EXPECT_EQ(r.patientId, "p1");
    EXPECT_EQ(r.visitId, "v1");
    ASSERT_TRUE(r.results);
    EXPECT_EQ((*r.results)[0]["a5"]["value"]["value"], "A00 - Cholera");
    EXPECT_EQ(r.toJson().dump(), result.dump());

    const Json summary = Json::parse(R"({"archetypeId":"a1","archetypeCode":"c","type":"TEXT","label":"Weight",)"
                                     R"("code":"w","sort":2,"value":{"value":72.5},"results":[]})");
    const auto m = ArcheTypeSummary::fromJson(summary);
    EXPECT_EQ(m.label, "Weight");
    EXPECT_EQ(m.type, "TEXT");
    EXPECT_EQ(m.value, Json::parse(R"({"value":72.5})"));
    EXPECT_EQ(m.toJson().dump(), summary.dump());
    EXPECT_FALSE(ArcheTypeSummary::fromJson(Json::parse(R"({"value":null})")).value);

    for (const char* json : {R"({"archetypeId":5})", R"({"patientId":[]})", R"({"visitId":{}})",
                             R"({"dateCreated":1714557600000})", R"([])"})
        EXPECT_THROW(ArcheTypeResult::fromJson(Json::parse(json)), RecordReadError) << json;
    for (const char* json : {R"({"label":1})", R"({"archetypeId":true})", R"("x")"})
        EXPECT_THROW(ArcheTypeSummary::fromJson(Json::parse(json)), RecordReadError) << json;
}

TEST(TemplateRecords, TemplatesAndTheirEncounterGroupsReadTheirKeysAndKeepTheReply) {
    const Json templ = Json::parse(R"({"id":"t1","voided":false,"name":"Exam","abv":"ex","isRequired":true,)"
                                   R"("languages":["mn","en"],"localizedNames":[{"id":"en","value":"Exam"}],"isEmd":false})");
    const auto t = Template::fromJson(templ);
    EXPECT_EQ(t.id, "t1");
    EXPECT_EQ(t.name, "Exam");
    EXPECT_EQ(t.isRequired, true);
    EXPECT_EQ(t.languages, (std::vector<std::string>{"mn", "en"}));
    EXPECT_EQ(t.toJson().dump(), templ.dump());

    // Groups keep the order of the reply, not of their names.
    const Json grouped = Json::parse(R"({"v2":[{"id":"f1","name":"Exam","extra":1},{"id":"f2"}],"v1":[],"n":null,)"
                                     R"("v0":[{"id":"f3","name":"Plan","templateId":"t1"}],"voided":false})");
    const auto g = EncounterTemplateGrouped::fromJson(grouped);
    ASSERT_EQ(g.groups.size(), 3u);
    EXPECT_EQ(g.groups[0].first, "v2");
    ASSERT_EQ(g.groups[0].second.size(), 2u);
    EXPECT_EQ(g.groups[0].second[0].name, "Exam");
    EXPECT_FALSE(g.groups[0].second[1].name);
    EXPECT_TRUE(g.groups[1].second.empty());
    EXPECT_EQ(g.groups[2].first, "v0");
    EXPECT_EQ(g.groups[2].second[0].templateId, "t1");
    EXPECT_EQ(g.toJson().dump(), grouped.dump());

    for (const char* json : {R"({"name":1})", R"({"languages":"mn"})", R"({"isRequired":"yes"})", R"([])"})
        EXPECT_THROW(Template::fromJson(Json::parse(json)), RecordReadError) << json;
    for (const char* json : {R"({"v1":["f1"]})", R"({"v1":[{"id":1}]})", R"({"v1":[{"name":[]}]})", R"([])"})
        EXPECT_THROW(EncounterTemplateGrouped::fromJson(Json::parse(json)), RecordReadError) << json;
}

} // namespace
