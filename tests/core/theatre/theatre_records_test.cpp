// The theatre room: its fields and the map given back as it came.
#include <gtest/gtest.h>

#include "core/theatre/theatre_records.h"

using namespace his;

namespace {

TEST(OperationTheatre, ReadsItsNameAndStateAndGivesTheMapBack) {
    const char* room = R"({"id":"t1","name":"OR 1","status":"TURNOVER_CLEANING","description":null,"voided":false})";
    const auto theatre = OperationTheatre::fromJson(Json::parse(room));
    EXPECT_EQ(theatre.id, "t1");
    EXPECT_EQ(theatre.name, "OR 1");
    EXPECT_EQ(theatre.status, "TURNOVER_CLEANING");
    EXPECT_FALSE(theatre.description);
    EXPECT_EQ(theatre.toJson().dump(), room);
    for (const char* text : {R"({"name":"OR 1"})", R"({"id":"t1","status":3})", R"("t1")"})
        EXPECT_THROW(OperationTheatre::fromJson(Json::parse(text)), RecordReadError) << text;
}

} // namespace
