// The free-bed choice of a bed transfer: the ward's rooms, one bed search per room, the room
// suggestions and the chosen bed.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/directory/location.h"
#include "core/inpatient/bed_transfer_state.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace bed_transfer_state_test {

constexpr const char* kLocationSearch = "/main/location/search";
constexpr const char* kBedSearch = "/ipd/bed/search";

// The id and name stay fixed and only the parent varies. With nullopt the parentId key is left
// out, while an empty string is written as an empty parentId, so the two ways of having no ward
// stay distinct.
his::Location roomIn(std::optional<std::string> wardId) {
    Json j = Json::object();
    j["id"] = "roomA";
    j["name"] = "Room A";
    if (wardId) j["parentId"] = *wardId;
    return his::Location::fromJson(j);
}

class BedTransferStateTest : public test::ServerFixture {
protected:
    // Rooms A (two available beds), B (none), C (one) and D (its bed search fails).
    void SetUp() override {
        test::ServerFixture::SetUp();
        // These replies are registered after the base SetUp has run. A test that needs another
        // answer registers its own on the same path, as the failed room search does.
        stub->on("POST", kLocationSearch, StubReply::json(R"({"data":[
            {"id":"roomA","name":"Room A","parentId":"ward1"},
            {"id":"roomB","name":"Room B","parentId":"ward1"},
            {"id":"roomC","name":"Room C","parentId":"ward1"},
            {"id":"roomD","name":"Room D","parentId":"ward1"}],"totalCount":4})"));
        // One handler answers all the bed searches, telling them apart by the second term of the
        // first filter group. That only works while the status term comes first and the locationId
        // term second, an order the first test pins down.
        stub->on("POST", kBedSearch, [](const test::RecordedRequest& r) {
            const std::string room = Json::parse(r.body)["filter"][0][1]["value"].get<std::string>();
            if (room == "roomA") return StubReply::json(R"({"data":[{"id":"bedA1","voided":false},{"id":"bedA2","voided":false}],"totalCount":2})");
            if (room == "roomC") return StubReply::json(R"({"data":[{"id":"bedC1","voided":false}],"totalCount":1})");
            if (room == "roomD") return StubReply::json(R"({"message":"down"})", 500);
            // Room B lands here: a successful but empty reply. Room D above gets a 500 instead, so
            // "no beds" and "no answer" are two separate cases.
            return StubReply::json(R"({"data":[],"totalCount":0})");
        });
    }
    // Opens on room A of ward1 and waits for the four bed searches.
    std::unique_ptr<BedTransferState> opened() {
        // The connection is made before the search starts, so no notification is missed. The task
        // itself is dropped and progress is read from the counter alone: one change for the rooms
        // plus four for the bed searches makes 5. Room D's failed search has to notify as well, or
        // the wait would run out at 4.
        auto state = std::make_unique<BedTransferState>(roomIn("ward1"));
        QObject::connect(state.get(), &BedTransferState::changed, [this] { ++changes; });
        (void)state->searchLocation();
        // The rooms, then each room's bed search.
        EXPECT_TRUE(test::waitFor([&] { return changes == 5; }, 5000));
        return state;
    }
    // Counts the changed signals over the whole test and is not reset. GoogleTest builds a new
    // fixture for each test, so it starts at 0 every time.
    int changes = 0;
    // Keeps the order of the items; a caller comparing against a fixed list sorts first where the
    // order depends on the replies.
    static std::vector<QString> labels(const std::vector<AutocompleteItem>& items) {
        std::vector<QString> out;
        for (const auto& item : items) out.push_back(item.label);
        return out;
    }
};

TEST_F(BedTransferStateTest, SearchesTheWardsRoomsAndOneAvailableBedSearchPerRoom) {
    const auto state = opened();
    const auto rooms = stub->requestsTo("POST", kLocationSearch);
    // A fatal check, because the next statement reads rooms[0].
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(Json::parse(rooms[0].body), Json::parse(R"({
        "filter":[[{"key":"parentId","operation":"EQ","value":"ward1","obj":null}]],
        "range":{"count":100,"page":0},"sort":[]})"));
    // The searches run at the same time: they reach the server in any order.
    std::vector<std::string> searched;
    for (const auto& sent : stub->requestsTo("POST", kBedSearch)) {
        const Json body = Json::parse(sent.body);
        const std::string room = body["filter"][0][1]["value"].get<std::string>();
        searched.push_back(room);
        // The null locationId is a placeholder, filled in below with the room this request named.
        // The comparison then pins the shape and the AVAILABLE term of each search, while the ids
        // themselves are checked by the sorted list after the loop. That list would also expose a
        // loop that never ran.
        Json expected = Json::parse(R"([[
            {"key":"status","operation":"EQ","value":"AVAILABLE","obj":null},
            {"key":"locationId","operation":"EQ","value":null,"obj":null}]])");
        expected[0][1]["value"] = room;
        EXPECT_EQ(body["filter"], expected);
        EXPECT_EQ(body["range"], Json::parse(R"({"count":100,"page":0})"));
    }
    std::sort(searched.begin(), searched.end());
    EXPECT_EQ(searched, (std::vector<std::string>{"roomA", "roomB", "roomC", "roomD"}));
    // All four rooms stay in rooms(), including the one without beds and the one whose search
    // failed. Leaving those out is done by the suggestions.
    EXPECT_EQ(state->rooms().size(), 4u);
}

TEST_F(BedTransferStateTest, OffersOnlyRoomsWithAFreeBedAndReturnsTheirFirstBed) {
    const auto state = opened();
    // Empty text filters nothing by name, so what is missing here is missing for lack of a bed: B
    // had an empty reply and D an error.
    auto offered = labels(state->fetchSuggestions(""));
    std::sort(offered.begin(), offered.end());  // in the order the replies came
    EXPECT_EQ(offered, (std::vector<QString>{"Room A", "Room C"}));

    const auto a = state->fetchSuggestions("A");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].value, QString("roomA"));
    // The ids "roomA" and "roomC" do contain "room", so the empty result also shows that the text
    // is matched against the label and not the value.
    EXPECT_TRUE(state->fetchSuggestions("room").empty());  // as typed: "Room" only upper case
    EXPECT_TRUE(state->fetchSuggestions("a").empty());
    EXPECT_EQ(labels(state->fetchSuggestions("C")), (std::vector<QString>{"Room C"}));

    // Room A has bedA1 and bedA2, in that order in the reply; the first one is taken.
    state->onSelectLocation(a[0]);
    EXPECT_EQ(state->chosenBedId(), std::optional<std::string>("bedA1"));
    state->onSelectLocation(std::nullopt);  // the field cleared
    EXPECT_EQ(state->chosenBedId(), std::nullopt);
    // This item is built by hand, since the suggestions never offer Room B. Choosing it must leave
    // no bed rather than one from another room.
    state->onSelectLocation(AutocompleteItem{"Room B", "roomB"});  // no free bed there
    EXPECT_EQ(state->chosenBedId(), std::nullopt);
}

TEST_F(BedTransferStateTest, ARoomWithoutAWardSearchesNothing) {
    // Three ways to have no ward: no room at all, a room without a parent, and a room whose parent
    // is an empty string.
    for (const auto& room : {std::optional<his::Location>(), std::optional<his::Location>(roomIn(std::nullopt)),
                             std::optional<his::Location>(roomIn(""))}) {
        BedTransferState state(room);
        EXPECT_FALSE(state.hasWard());
        // The task is awaited directly here. opened() would not do, as it waits for five changes
        // that a search without a ward has no requests to produce.
        QCoro::waitFor(state.searchLocation());
        EXPECT_TRUE(state.fetchSuggestions("").empty());
    }
    // Counts requests on every path, after all three cases, so neither a room search nor a bed
    // search can have slipped out.
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(BedTransferStateTest, AFailedRoomSearchOffersNothing) {
    // Takes the place of the four-room reply from SetUp.
    stub->on("POST", kLocationSearch, StubReply::json(R"({"message":"down"})", 500));
    BedTransferState state(roomIn("ward1"));
    QCoro::waitFor(state.searchLocation());
    // Exactly one request: the failed search is not repeated. With no rooms known there is nothing
    // to search beds for, which is why the bed path stays untouched below.
    EXPECT_EQ(stub->requestsTo("POST", kLocationSearch).size(), 1u);
    EXPECT_TRUE(state.rooms().empty());
    EXPECT_TRUE(stub->requestsTo("POST", kBedSearch).empty());
}

} // namespace bed_transfer_state_test
