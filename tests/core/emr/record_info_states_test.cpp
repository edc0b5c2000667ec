// The visit's files tab and the encounter card against the stub.
#include <QTest>

#include <gtest/gtest.h>

#include "core/emr/record_info_states.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

class RecordInfoStatesTest : public test::ServerFixture {};

TEST_F(RecordInfoStatesTest, TwoFilesAndOnePictureCountThreeWithTheFilesFirst) {
    stub->on("GET", "/file/exam/list/v1", StubReply::json(R"([{"name":"a.pdf"},{"name":"b.pdf"}])"));
    stub->on("GET", "/file/exam/list/base64/v1_endoscopy", StubReply::json(R"([{"name":"scope.png","base64":"AA=="}])"));
    std::vector<int> counts;
    UploadedFilesState files("v1", [&](int n) { counts.push_back(n); });
    ASSERT_TRUE(his::test::waitFor([&] { return !counts.empty(); }, 5000));
    EXPECT_EQ(counts, std::vector<int>{3});
    ASSERT_EQ(files.files().size(), 3u);
    EXPECT_EQ(files.files()[0].name, "a.pdf");
    EXPECT_EQ(files.files()[1].name, "b.pdf");
    EXPECT_EQ(files.files()[2].name, "scope.png");
    // The pictures are asked for first.
    const auto sent = stub->requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, "/file/exam/list/base64/v1_endoscopy");
    EXPECT_EQ(sent[1].path, "/file/exam/list/v1");
}

TEST_F(RecordInfoStatesTest, FailedFileRequestsGiveFewerFilesWithoutAMessage) {
    stub->on("GET", "/file/exam/list/v1", StubReply::json(R"({"message":"down"})", 500));
    stub->on("GET", "/file/exam/list/base64/v1_endoscopy", StubReply::json(R"([{"name":"scope.png"}])"));
    std::vector<int> counts;
    UploadedFilesState files("v1", [&](int n) { counts.push_back(n); });
    ASSERT_TRUE(his::test::waitFor([&] { return !counts.empty(); }, 5000));
    EXPECT_EQ(counts, std::vector<int>{1});
    EXPECT_EQ(files.files()[0].name, "scope.png");
}

TEST_F(RecordInfoStatesTest, TheEncounterCardIsFilledOrLeftEmpty) {
    stub->on("GET", "/encounter/encounter/e1", StubReply::json(R"({"id":"e1","voided":false,"purpose":"check"})"));
    stub->on("GET", "/encounter/encounter/e2", StubReply::json(R"({"message":"gone"})", 404));
    EncounterSmallInfoState filled("e1");
    EncounterSmallInfoState empty("e2");
    ASSERT_TRUE(his::test::waitFor([&] { return filled.encounter().has_value(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(filled.encounter()->purpose, "check");
    EXPECT_FALSE(empty.encounter().has_value());
}

} // namespace
} // namespace his
