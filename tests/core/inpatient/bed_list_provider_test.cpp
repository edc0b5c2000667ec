// The bed list's holder: the ward's rooms then their beds a page at a time, the header search
// back to the first page, the tags, and a bed's tag change with its popups.
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/directory/location.h"
#include "core/inpatient/bed_list_provider.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace bed_list_provider_test {

using namespace his;
using his::test::StubReply;

// These paths serve twice: SetUp registers a reply under each one, and the tests look up the sent
// requests by the same text. If the provider's path changes, the constant must change with it, or
// the lookup finds nothing.
constexpr const char* kRooms = "/main/location/search";
constexpr const char* kBeds = "/ipd/bed-patient/search";
constexpr const char* kTags = "/ipd/bed-tag/search";

// Only the id is filled in, and it comes back as the "parentId" value "w1" in the room search.
Location ward() {
    Location w;
    w.id = "w1";
    return w;
}

class BedListProviderTest : public test::ServerFixture {
protected:
    // The replies are registered before open() builds the holder, because the holder sends its
    // first requests as soon as it is constructed.
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", kRooms, StubReply::json(R"({"data":[{"id":"r1","name":"1","voided":false},
            {"id":"r2","name":"2","voided":false}],"totalCount":2})"));
        // The reply holds one bed but claims 40 over three pages (16 + 16 + 8), so a test can tell
        // totals taken from the reply from totals counted off the rows.
        stub->on("POST", kBeds, StubReply::json(R"({"data":[{"id":"b1","voided":false,"locationId":"r1","code":"101",
            "status":"AVAILABLE"}],"totalCount":40,"totalPage":3})"));
        stub->on("POST", kTags, StubReply::json(R"({"data":[{"id":"t1","name":"VIP","voided":false}],"totalCount":1})"));
    }
    // Builds the holder and waits until its first requests are answered. Passing std::nullopt
    // opens it without a ward. A failed ASSERT_TRUE here leaves only this helper, and the calling
    // test goes on.
    void open(std::optional<Location> chosen = ward()) {
        holder = std::make_unique<BedListProvider>(BedListType::Ipd, std::move(chosen));
        ASSERT_TRUE(test::ServerFixture::waitForReplies());
    }
    // Gives the body of the latest request to that path, so after paging or a search it shows the
    // newest one. With no request it gives a null Json, which keeps back() from being called on an
    // empty list.
    Json lastBody(const char* method, const std::string& path) const {
        const auto sent = stub->requestsTo(method, path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    std::unique_ptr<BedListProvider> holder;
    test::RecordingPopupPort popups;
};

TEST_F(BedListProviderTest, LoadsTheRoomsBedsSixteenAPageNewestFirst) {
    open();
    EXPECT_EQ(lastBody("POST", kRooms)["filter"][0][0], Json::parse(R"({"key":"parentId","operation":"EQ","value":"w1","obj":null})"));
    // The values "r1" and "r2" come from the room reply, so this request can only follow it. The
    // whole body is compared, which means an extra key fails the test too.
    EXPECT_EQ(lastBody("POST", kBeds), Json::parse(R"({"filter":[[{"key":"locationId","operation":"EQ","value":["r1","r2"],"obj":null}]],
        "range":{"count":16,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})"));
    // The tag search has an empty filter: it depends on neither the ward nor its rooms.
    EXPECT_EQ(lastBody("POST", kTags), Json::parse(R"({"filter":[],"range":{"count":100,"page":0},"sort":[]})"));
    ASSERT_EQ(holder->beds().size(), 1u);
    EXPECT_EQ(holder->totalCount(), 40);
    EXPECT_EQ(holder->totalPage(), 3);
    EXPECT_EQ(holder->bedTags().size(), 1u);
    EXPECT_FALSE(holder->isLoading());
}

TEST_F(BedListProviderTest, WithoutAWardNoBedIsAskedFor) {
    // The tags are still requested, so there is a reply to wait for and one tag to find below.
    open(std::nullopt);
    EXPECT_TRUE(stub->requestsTo("POST", kRooms).empty());
    EXPECT_TRUE(stub->requestsTo("POST", kBeds).empty());
    EXPECT_TRUE(holder->beds().empty());
    EXPECT_EQ(holder->bedTags().size(), 1u);
}

// Paging to page 3, then a header search asks for page 0 of the new search, with the rooms kept.
TEST_F(BedListProviderTest, AHeaderSearchStartsAtTheFirstPage) {
    open();
    // The number goes out unchanged as range.page. The stub answers each page with the same reply,
    // so only the sent body shows the paging.
    holder->onChangePage(3);
    ASSERT_TRUE(test::ServerFixture::waitForReplies());
    EXPECT_EQ(lastBody("POST", kBeds)["range"]["page"], 3);
    BaseFilter search;
    search.setFilterAnd("code", "LIKE", Json("10"));
    // This sort is set in order to be overruled: the request below still sorts by dateCreated,
    // descending.
    search.setSort(true, "code");
    holder->setSearchBody(search);
    ASSERT_TRUE(test::ServerFixture::waitForReplies());
    EXPECT_EQ(holder->page(), 0);
    const Json sent = lastBody("POST", kBeds);
    EXPECT_EQ(sent["range"], Json::parse(R"({"count":16,"page":0})"));
    // The header's condition comes first and the room condition joins it in the same inner list,
    // so a search stays within the ward's rooms.
    EXPECT_EQ(sent["filter"][0][0]["key"], "code");
    EXPECT_EQ(sent["filter"][0][1]["value"], Json::parse(R"(["r1","r2"])"));
    EXPECT_EQ(sent["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
}

TEST_F(BedListProviderTest, ATagChangeSendsTheBedUpdateAndSaysSo) {
    stub->on("PUT", "/ipd/bed/b1", StubReply::json(R"({"id":"b1","voided":false})"));
    open();
    // updateTag is a coroutine. waitFor runs the event loop until it finishes and hands back its
    // bool, so the popup can be checked straight after.
    EXPECT_TRUE(QCoro::waitFor(holder->updateTag("b1", "t1")));
    // The key is compared exactly as spelled, "bedTagid", which differs from the "bedTagId" that a
    // bed record writes.
    EXPECT_EQ(lastBody("PUT", "/ipd/bed/b1"), Json::parse(R"({"requestType":"bedUpdate","bedTagid":"t1"})"));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, translate("Successfully"));
}

TEST_F(BedListProviderTest, AFailedTagChangeShowsTheServersMessage) {
    // The second argument is the HTTP status. With 400 the update returns false, and the reply's
    // "message" becomes the popup text in place of a general one.
    stub->on("PUT", "/ipd/bed/b1", StubReply::json(R"({"message":"Tag is locked"})", 400));
    open();
    EXPECT_FALSE(QCoro::waitFor(holder->updateTag("b1", "t1")));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Tag is locked"));
}

} // namespace bed_list_provider_test
