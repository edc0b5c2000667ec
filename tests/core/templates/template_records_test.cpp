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

} // namespace
