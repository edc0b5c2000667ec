// The encounter card against the stub.
#include <QTest>

#include <gtest/gtest.h>

#include "core/emr/record_info_states.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// Shows that an encounter state built from an id loads its encounter by itself, and holds nothing
// when the server answers 404.
class RecordInfoStatesTest : public test::ServerFixture {};

TEST_F(RecordInfoStatesTest, TheEncounterCardIsFilledOrLeftEmpty) {
    stub->on("GET", "/encounter/encounter/e1", StubReply::json(R"({"id":"e1","voided":false,"purpose":"check"})"));
    stub->on("GET", "/encounter/encounter/e2", StubReply::json(R"({"message":"gone"})", 404));
    EncounterSmallInfoState filled("e1");
    EncounterSmallInfoState empty("e2");
    ASSERT_TRUE(his::test::waitFor([&] { return filled.encounter().has_value(); }, 5000));
    // The wait above ends with e1 alone. This one lets the 404 for e2 arrive too, so its emptiness
    // is a result and not an early look.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(filled.encounter()->purpose, "check");
    EXPECT_FALSE(empty.encounter().has_value());
}

} // namespace
} // namespace his
