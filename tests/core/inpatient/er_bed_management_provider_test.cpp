// The bed board's holder: the ward's rooms and beds, the tags, a status change with its counters,
// and the admission from a free bed.
#include <memory>
#include <string>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/directory/location.h"
#include "core/inpatient/er_bed_management_provider.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace er_bed_management_provider_test {

constexpr const char* kRooms = "/main/location/search";
constexpr const char* kBeds = "/ipd/bed-patient/search";
constexpr const char* kTags = "/ipd/bed-tag/search";
constexpr const char* kServices = "/main/location-service/search";
// The reply order 10, 2, B differs from the expected board order B, 2, 10. Keeping the reply
// order, or sorting the names as plain text, would give 10, 2, B and be noticed.
constexpr const char* kRoomsReply = R"({"data":[
    {"id":"r10","name":"10","voided":false},{"id":"r2","name":"2","voided":false},
    {"id":"rB","name":"B","voided":false}],"totalCount":3})";
// Two beds are free and one is occupied, which gives the counters 3, 2, 1 used below. Room r10 has
// no bed, so it shows whether an empty room is kept on the board.
constexpr const char* kBedsReply = R"({"data":[
    {"id":"b1","voided":false,"locationId":"r2","code":"201","locationRow":1,"locationColumn":1,"status":"AVAILABLE"},
    {"id":"b2","voided":false,"locationId":"r2","code":"202","locationRow":2,"locationColumn":3,"status":"OCCUPIED"},
    {"id":"b3","voided":false,"locationId":"rB","code":"B1","locationRow":1,"locationColumn":1,"status":"AVAILABLE"}],
    "totalCount":3})";

// The id "w1" is what the tests look for later, as the parentId of the room search and as the
// queueLocationId of an admission.
Location ward() {
    Location w;
    w.id = "w1";
    w.name = "Ward 1";
    return w;
}

class ErBedManagementProviderTest : public test::ServerFixture {
protected:
    // Only what loading needs is answered here. Tests that change a bed or admit a patient
    // register the PUT or location-service reply themselves.
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", kRooms, StubReply::json(kRoomsReply));
        stub->on("POST", kBeds, StubReply::json(kBedsReply));
        stub->on("POST", kTags, StubReply::json(R"({"data":[{"id":"t1","name":"VIP","voided":false}],"totalCount":1})"));
    }
    // Held by pointer so that a test can register its replies before the holder exists:
    // constructing it already starts the loading.
    std::unique_ptr<ErBedManagementProvider> holder;
    // The three recorders are not passed to the holder; the tests read from them what it showed or
    // opened.
    test::RecordingPopupPort popups;
    test::RecordingNotifier notes;
    test::ScriptedDialogPort dialogs;

    // Waits for two things, the end of loading and the arrival of the tags, because the tests read
    // both rooms and tags straight afterwards. The replies a test needs for loading must be
    // registered before this call.
    void open(BedListType type = BedListType::Ipd) {
        holder = std::make_unique<ErBedManagementProvider>(ward(), type);
        ASSERT_TRUE(test::waitFor([this] { return !holder->isLoading() && !holder->bedTags().empty(); }, 5000));
    }
    // Gives a null Json when nothing was sent, so a missing request shows up as a failed
    // comparison instead of a read from an empty list. With several requests the latest one
    // counts.
    Json lastBody(const char* method, const std::string& path) const {
        const auto sent = stub->requestsTo(method, path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
};

TEST_F(ErBedManagementProviderTest, LoadsTheWardsRoomsInBoardOrderWithTheirBedsAndCounters) {
    open();
    EXPECT_EQ(lastBody("POST", kRooms), Json::parse(R"({"filter":[[{"key":"parentId","operation":"EQ","value":"w1","obj":null},
        {"key":"type","operation":"EQ","value":"ROOM","obj":null}]],
        "range":{"count":100,"page":0},"sort":[]})"));
    // One search covers all the rooms, with an array as its value. The ids are already in board
    // order, so the rooms are sorted before the beds are asked for.
    EXPECT_EQ(lastBody("POST", kBeds)["filter"],
              Json::parse(R"([[{"key":"locationId","operation":"EQ","value":["rB","r2","r10"],"obj":null}]])"));
    const auto& rooms = holder->roomBeds();
    // Guards the indexes below. Position 1 is room 2 with b1 and b2, and position 2 is room 10,
    // kept although it has no bed.
    ASSERT_EQ(rooms.size(), 3u);
    EXPECT_EQ(*rooms[0].location.name, "B");
    EXPECT_EQ(rooms[1].beds.size(), 2u);
    EXPECT_EQ(rooms[2].beds.size(), 0u);
    // The first number is all beds, the second the free ones, the third the occupied ones. The
    // status test below shows that the fifth counts beds in cleaning.
    EXPECT_EQ(holder->statusCounts(), (BedStatusCounts{3, 2, 1, 0, 0, 0}));
    ASSERT_EQ(holder->bedTags().size(), 1u);
}

TEST_F(ErBedManagementProviderTest, NoWardLoadsNoRooms) {
    holder = std::make_unique<ErBedManagementProvider>(std::nullopt, BedListType::Emergency);
    // open() always passes a ward, so the holder is built here by hand. The tags load without a
    // ward, and their arrival is the sign that the holder has been working.
    ASSERT_TRUE(test::waitFor([this] { return !holder->bedTags().empty(); }, 5000));
    EXPECT_TRUE(stub->requestsTo("POST", kRooms).empty());
    EXPECT_TRUE(holder->roomBeds().empty());
    EXPECT_EQ(holder->statusCounts(), (BedStatusCounts{}));
}

TEST_F(ErBedManagementProviderTest, AStatusChangeSendsOnlyTheStatusAndMovesTheCounters) {
    stub->on("PUT", "/ipd/bed/b1", StubReply::json(R"({"id":"b1","voided":false,"status":"CLEANING"})"));
    open();
    // Chosen before the change, so that the grid check further down sees the bed leave a tab that
    // used to show it.
    holder->selectTab(1);
    EXPECT_TRUE(QCoro::waitFor(holder->changeBedStatus("b1", "CLEANING")));
    // The other bed fields are absent rather than null, so the request says nothing about them.
    EXPECT_EQ(lastBody("PUT", "/ipd/bed/b1"), Json::parse(R"({"requestType":"bedUpdate","status":"CLEANING"})"));
    // From 3, 2, 1, 0, 0, 0: the free count drops from 2 to 1, the cleaning count rises from 0 to
    // 1, and the total stays at 3.
    EXPECT_EQ(holder->statusCounts(), (BedStatusCounts{3, 1, 1, 0, 1, 0}));
    EXPECT_EQ(*holder->bed("b1")->status, "CLEANING");
    // Room 2 has beds at row 1, column 1 and at row 2, column 3, so its grid has 2 x 3 = 6 cells.
    // b2 is occupied and b1 is now in cleaning, so all six are placeholders: beds hidden by the
    // tab still count towards the size of the grid.
    EXPECT_EQ(bedGrid(holder->roomBeds()[1], holder->tab()).placeholders(), 6) << "gone from the Available tab";
    ASSERT_EQ(notes.entries.size(), 1u);
    EXPECT_EQ(notes.entries[0].kind, "success");
}

TEST_F(ErBedManagementProviderTest, AFailedStatusChangeShowsTheServersMessageAndChangesNothing) {
    stub->on("PUT", "/ipd/bed/b1", StubReply::json(R"({"message":"Bed is locked"})", 400));
    open();
    EXPECT_FALSE(QCoro::waitFor(holder->changeBedStatus("b1", "CLEANING")));
    // Counters and bed must read as they did after loading; a refused change leaves no trace on
    // the board.
    EXPECT_EQ(holder->statusCounts(), (BedStatusCounts{3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(*holder->bed("b1")->status, "AVAILABLE");
    // A refusal goes to the popup and a success to the notifier, so the notifier has to stay empty
    // here.
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Bed is locked"));
    EXPECT_TRUE(notes.entries.empty());
}

TEST_F(ErBedManagementProviderTest, ATagChangeSendsOnlyTheTag) {
    stub->on("PUT", "/ipd/bed/b3", StubReply::json(R"({"id":"b3","voided":false})"));
    open();
    EXPECT_TRUE(QCoro::waitFor(holder->changeBedTag("b3", "t1")));
    // The key is spelled bedTagid on the wire. No status goes along, so tagging a bed does not
    // touch its state.
    EXPECT_EQ(lastBody("PUT", "/ipd/bed/b3"), Json::parse(R"({"requestType":"bedUpdate","bedTagid":"t1"})"));
}

TEST_F(ErBedManagementProviderTest, AdmitOnTheIntensiveCareBoardOpensTheDialogWithItsKind) {
    // r2 is the room of b1. The service is looked up by the bed's room, not by the ward.
    stub->on("POST", kServices, StubReply::json(R"({"data":[{"id":"ls1","voided":false,"locationId":"r2","serviceId":"s1"}],"totalCount":1})"));
    open(BedListType::Icu);
    QCoro::waitFor(holder->admit("b1"));
    // A count of 1 is enough, as the dialog receives a single location service.
    EXPECT_EQ(lastBody("POST", kServices), Json::parse(R"({"filter":[[{"key":"locationId","operation":"EQ","value":"r2","obj":null}]],
        "range":{"count":1,"page":0},"sort":[]})"));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, inpatient_dialogs::kAdmitDetails.name);
    // A reference into the recorder's list, valid as long as no further dialog is opened.
    const Json& args = dialogs.opened[0].arguments;
    EXPECT_EQ(args.at("baseType"), Json("ICU"));
    EXPECT_EQ(args.at("bed"), Json::parse(R"({"id":"b1","code":"201"})"));
    EXPECT_EQ(args.at("locationService").at("id"), Json("ls1"));
    // The ward's id, while the location service above belongs to room r2.
    EXPECT_EQ(args.at("queueLocationId"), Json("w1"));
    // Accepts both a missing key and an explicit null: a patient admitted from the board comes
    // from no queue entry.
    EXPECT_TRUE(args.value("ipdQueue", Json()).is_null());
}

TEST_F(ErBedManagementProviderTest, AdmitWithoutALocationServiceShowsThePopupAndOpensNothing) {
    stub->on("POST", kServices, StubReply::json(R"({"data":[],"totalCount":0})"));
    open();
    QCoro::waitFor(holder->admit("b1"));
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("No location service found for this bed"));

    // An occupied bed offers no admission.
    QCoro::waitFor(holder->admit("b2"));
    // Still the one search made for b1: the occupied bed is turned away before any request is
    // sent.
    EXPECT_EQ(stub->requestsTo("POST", kServices).size(), 1u);
}

} // namespace er_bed_management_provider_test
