// The bed booking page's holder: the window of days, the calendar's geometry, the rooms, the beds
// of the chosen room with their overlapping bookings read page by page, and overtaken searches.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/directory/location.h"
#include "core/inpatient/ipd_bed_book_provider.h"
#include "support/delayed_replies.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace ipd_bed_book_provider_test {

// Tests the bed booking page in two layers: first the bed_book functions on fixed dates, then a
// real IPDBedBookProvider talking to a stubbed server. Opening the holder starts a chain of
// searches, from the ward's rooms to the beds of the first room and on to the bookings of those
// beds inside the window of days. Each test steers a link of that chain through the replies for
// kRooms, kBeds and kSlots, then checks the holder's state and the recorded request bodies. The
// clock is fixed, so expected dates can be written out.
constexpr const char* kRooms = "/main/location/search";
constexpr const char* kBeds = "/ipd/bed/search";
constexpr const char* kSlots = "/ipd/bed-patient-assignment-map/search";
// r1 comes first, which makes it the room the holder opens with; the bed stub in SetUp tells the
// rooms apart by these ids.
constexpr const char* kTwoRooms = R"({"data":[{"id":"r1","name":"101","voided":false},{"id":"r2","name":"102","voided":false}],"totalCount":2})";
constexpr const char* kRoomOneBeds = R"({"data":[
    {"id":"b1","voided":false,"code":"1","bedType":{"id":"t","voided":false,"name":"Standard"},"status":"AVAILABLE"},
    {"id":"b2","voided":false,"code":"2","status":"OCCUPIED"}],"totalCount":2})";
// No other reply holds b9, so a row with it proves that the second room's beds are shown.
constexpr const char* kRoomTwoBeds = R"({"data":[{"id":"b9","voided":false,"code":"9"}],"totalCount":1})";

BedPatientAssignmentMap booking(DateTime start, DateTime end) {
    BedPatientAssignmentMap out;
    out.startDatetime = start;
    out.endDateTime = end;
    return out;
}

Location ward() {
    Location w;
    w.id = "w1";
    return w;
}

// The left edge is 130 plus 70 for each calendar date between window and start, ignoring the time
// of day: a start at 23:59 on the next date, almost 40 hours after an 08:00 window, is still one
// column on, at 200. The width is 70 per started day: 36 hours give 2 days and 140. A start before
// the window moves left of the first column, 130 - 70 = 60, and an end before the start still gets
// the minimum of one day.
TEST(BedBookGeometry, ACardSitsInItsStartDatesColumnAndSpansItsDurationRoundedUp) {
    using bed_book::placeSlot;
    using bed_book::SlotPlace;
    const struct {
        const char* what;
        DateTime window, start, end;
        std::optional<SlotPlace> place;
        const char* text;
    } cases[] = {
        {"three whole days", DateTime::local(2025, 5, 5), DateTime::local(2025, 5, 5), DateTime::local(2025, 5, 8), SlotPlace{130, 210},
         "Bat (3 days)"},
        {"six hours", DateTime::local(2025, 5, 5), DateTime::local(2025, 5, 6, 8), DateTime::local(2025, 5, 6, 14), SlotPlace{200, 70},
         "Bat (1 days)"},
        {"next midnight from 14:00", DateTime::local(2025, 5, 5, 14), DateTime::local(2025, 5, 6), DateTime::local(2025, 5, 7),
         SlotPlace{200, 70}, "Bat (1 days)"},
        {"earlier time of day, two dates on", DateTime::local(2025, 5, 5, 15, 30), DateTime::local(2025, 5, 7, 9),
         DateTime::local(2025, 5, 8, 9), SlotPlace{270, 70}, "Bat (1 days)"},
        {"same date, earlier time", DateTime::local(2025, 5, 5, 15, 30), DateTime::local(2025, 5, 5, 8),
         DateTime::local(2025, 5, 6, 8), SlotPlace{130, 70}, "Bat (1 days)"},
        {"later time of day, a date on", DateTime::local(2025, 5, 5, 8), DateTime::local(2025, 5, 6, 23, 59),
         DateTime::local(2025, 5, 7, 23, 59), SlotPlace{200, 70}, "Bat (1 days)"},
        {"a day before the window", DateTime::local(2025, 5, 5, 14), DateTime::local(2025, 5, 4, 14), DateTime::local(2025, 5, 6, 2),
         SlotPlace{60, 140}, "Bat (2 days)"},
        {"ends before it starts", DateTime::local(2025, 5, 5), DateTime::local(2025, 5, 9), DateTime::local(2025, 5, 8), SlotPlace{410, 70},
         "Bat (1 days)"},
    };
    for (const auto& c : cases) {
        BedPatientAssignmentMap b = booking(c.start, c.end);
        EXPECT_EQ(placeSlot(b, c.window), c.place) << c.what;
        EXPECT_EQ(bed_book::slotText("Bat", bed_book::slotDays(c.start, c.end)), c.text) << c.what;
        // The width is read from the expected place without a check, so every row of the table
        // must name one; bookings that get no card are tested after the loop.
        EXPECT_DOUBLE_EQ(IPDBedBookProvider::getSlotWidth(c.start, c.end), c.place->width) << c.what;
    }
    BedPatientAssignmentMap open;
    open.startDatetime = DateTime::local(2025, 5, 5);
    EXPECT_FALSE(placeSlot(open, open.startDatetime.value())) << "no end, no card";
    open.startDatetime.reset();
    open.endDateTime = DateTime::local(2025, 5, 5);
    EXPECT_FALSE(placeSlot(open, DateTime::local(2025, 5, 1))) << "no start, no card";
    // The first column's offset plus the days: 130 + 30 * 70 = 2230, and 130 + 7 * 70 = 620.
    EXPECT_EQ(bed_book::calendarWidth(30), 2230);
    EXPECT_EQ(bed_book::calendarWidth(7), 620);
}

TEST(BedBookGeometry, TheCardToneFollowsTheStatus) {
    using bed_book::BookingTone;
    EXPECT_EQ(bed_book::bookingTone("PENDING"), BookingTone::pending);
    EXPECT_EQ(bed_book::bookingTone("CANCELLED"), BookingTone::cancelled);
    EXPECT_EQ(bed_book::bookingTone("OCCUPIED"), BookingTone::occupied);
    // A status without its own tone and a missing status both fall back to the same tone.
    EXPECT_EQ(bed_book::bookingTone("RESERVED"), BookingTone::other);
    EXPECT_EQ(bed_book::bookingTone(std::nullopt), BookingTone::other);
}

TEST(BedBookGeometry, ABedWithoutATypeIsLabelledByItsCode) {
    Bed bed;
    bed.code = "12";
    // The separator stays even with nothing before it.
    EXPECT_EQ(bed_book::bedLabel(bed), " - 12");
    bed.bedType = BedType{};
    bed.bedType->name = "ICU";
    EXPECT_EQ(bed_book::bedLabel(bed), "ICU - 12");
}

class IPDBedBookProviderTest : public test::ServerFixture {
protected:
    // Declared before the holder, so it is set before the holder computes its window and is
    // destroyed after it.
    ScopedClock clock{DateTime::local(2025, 3, 1, 10, 0)};
    std::unique_ptr<IPDBedBookProvider> holder;

    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", kRooms, StubReply::json(kTwoRooms));
        // Answers by the room id in the request body, quotes included; a request that doesn't name
        // r2 gets the first room's beds.
        stub->on("POST", kBeds, [](const test::RecordedRequest& r) {
            return StubReply::json(r.body.find("\"r2\"") != std::string::npos ? kRoomTwoBeds : kRoomOneBeds);
        });
    }
    // Returns once loading is over and at least one bed is listed, so it suits only wards that
    // have beds. SetUp stubs no reply for kSlots; a test calling this sets one first.
    void open() {
        holder = std::make_unique<IPDBedBookProvider>(ward());
        ASSERT_TRUE(test::waitFor([this] { return !holder->isLoading() && !holder->bedsWithSlots().empty(); }, 5000));
    }
    // The bodies of the booking searches in the order they were sent, one per page read.
    std::vector<Json> slotSearches() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kSlots)) out.push_back(Json::parse(r.body));
        return out;
    }
};

TEST_F(IPDBedBookProviderTest, TheWindowIsThirtyCalendarDatesFromNow) {
    stub->on("POST", kSlots, StubReply::json(R"({"data":[],"totalCount":0})"));
    open();
    const auto& days = holder->days();
    ASSERT_EQ(days.size(), 30u);
    // Each day keeps the opening time of 10:00, and the first day counts: 1 March plus 29 days is
    // 30 March.
    EXPECT_TRUE(days.front().sameFields(DateTime::local(2025, 3, 1, 10, 0)));
    EXPECT_TRUE(days.back().sameFields(DateTime::local(2025, 3, 30, 10, 0)));
    EXPECT_TRUE(holder->isListView());

    // A week from the period chooser (Monday 00:00 to Sunday 00:00) is seven columns, searched again.
    const std::size_t before = stub->requestsTo("POST", kSlots).size();
    // Both ends are included, so 3 to 9 March makes seven days although only six times 24 hours
    // lie between the two midnights.
    holder->onChangeDateRange(DateTime::local(2025, 3, 3), DateTime::local(2025, 3, 9));
    EXPECT_EQ(holder->days().size(), 7u);
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kSlots).size() > before && !holder->bedsWithSlots().empty(); }, 5000));
    const Json sent = slotSearches().back();
    // The upper bound is the day after the last column, 9 March + 1 = 10 March, and the lower
    // bound is the first day itself. Together they ask for overlap with the window: started by its
    // end and ended after its beginning.
    EXPECT_EQ(sent["filter"][0][1], Json::parse(R"({"key":"startDatetime","operation":"LE","value":"2025-03-10","obj":null})"));
    EXPECT_EQ(sent["filter"][0][2], Json::parse(R"({"key":"endDateTime","operation":"GR","value":"2025-03-03","obj":null})"));
}

TEST_F(IPDBedBookProviderTest, TheFirstRoomsBedsCarryTheirOverlappingBookingsLatestFirstFromEveryPage) {
    // Two pages are announced through totalPage, so the holder has to ask again for page 1. The
    // booking sX lies on a bed outside the room and must not reach any row.
    stub->on("POST", kSlots, [](const test::RecordedRequest& r) {
        const Json body = Json::parse(r.body);
        if (body["range"]["page"] == 0)
            return StubReply::json(R"({"data":[
                {"id":"s1","voided":false,"bedId":"b1","startDatetime":"2025-03-05T08:00:00","endDateTime":"2025-03-09T08:00:00","patient":{"id":"p1","voided":false,"fullName":"Bold"}},
                {"id":"sX","voided":false,"bedId":"b-other-room","startDatetime":"2025-03-04T08:00:00","endDateTime":"2025-03-06T08:00:00"}],
                "totalCount":3,"totalPage":2})");
        return StubReply::json(R"({"data":[
            {"id":"s0","voided":false,"bedId":"b1","startDatetime":"2025-02-27T08:00:00","endDateTime":"2025-03-02T08:00:00"}],
            "totalCount":3,"totalPage":2})");
    });
    open();
    EXPECT_EQ(holder->roomId(), "r1");
    const auto searches = slotSearches();
    ASSERT_EQ(searches.size(), 2u);
    // One search covers both beds of the room. The window ends on 30 March, hence the bound of 31
    // March, and the descending sort is what puts the latest booking first.
    EXPECT_EQ(searches[0], Json::parse(R"({"filter":[[
        {"key":"bedId","operation":"EQ","value":["b1","b2"],"obj":null},
        {"key":"startDatetime","operation":"LE","value":"2025-03-31","obj":null},
        {"key":"endDateTime","operation":"GR","value":"2025-03-01","obj":null}]],
        "range":{"count":100,"page":0},"sort":[{"ascending":false,"name":"startDatetime"}]})"));
    EXPECT_EQ(searches[1]["range"]["page"], 1);

    const auto& rows = holder->bedsWithSlots();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].bookings.size(), 2u);
    EXPECT_EQ(*rows[0].bookings[0].id, "s1");
    EXPECT_EQ(*rows[0].bookings[1].id, "s0") << "began before the window, ends inside it";
    // A bed without bookings keeps its row, with an empty list.
    EXPECT_TRUE(rows[1].bookings.empty());
}

TEST_F(IPDBedBookProviderTest, AnOvertakenRoomSearchChangesNothing) {
    stub->on("POST", kSlots, StubReply::json(R"({"data":[],"totalCount":0})"));
    open();
    auto calls = std::make_shared<std::atomic<int>>(0);
    // Replaces the bed reply only after opening, so that the opening search isn't counted and the
    // search for r1 below is the first call.
    stub->on("POST", kBeds, test::slowFirstReply(kRoomOneBeds, kRoomTwoBeds, calls));
    holder->onChangeRoom("r1");
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 5000)) << "the first search is out before the second";
    holder->onChangeRoom("r2");
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 2; }, 5000));
    // The reply for r1 must have had its chance to arrive before the checks; otherwise they could
    // pass without an overtaken reply ever being handled.
    waitForReplies();
    ASSERT_EQ(holder->bedsWithSlots().size(), 1u);
    EXPECT_EQ(*holder->bedsWithSlots()[0].bed.id, "b9");
    EXPECT_EQ(holder->roomId(), "r2");
}

TEST_F(IPDBedBookProviderTest, AWardWithoutRoomsShowsNoBedsAndAsksForNone) {
    stub->on("POST", kRooms, StubReply::json(R"({"data":[],"totalCount":0})"));
    // Built directly because open() waits for a bed, which this ward never gets. The wait also
    // requires the room request, since isLoading() alone may not show that the search has been
    // made.
    holder = std::make_unique<IPDBedBookProvider>(ward());
    ASSERT_TRUE(test::waitFor([this] { return stub->requestsTo("POST", kRooms).size() == 1 && !holder->isLoading(); }, 5000));
    waitForReplies();
    EXPECT_TRUE(holder->rooms().empty());
    EXPECT_TRUE(holder->bedsWithSlots().empty());
    EXPECT_TRUE(stub->requestsTo("POST", kBeds).empty());
}

} // namespace ipd_bed_book_provider_test
