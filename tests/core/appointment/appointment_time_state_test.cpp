// The day-and-time picker's state: the three searches as they cross the wire, a day changed while
// the last one still loads, and when the caller is told of a queue place.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/appointment/appointment_time_state.h"
#include "core/base/clock.h"
#include "support/delayed_replies.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {

constexpr const char* kSlots = "/appointment/appointment-slot/search";
constexpr const char* kRooms = "/queue/queue/search";
constexpr const char* kEntries = "/queue/queue-entry/search";
// The day of the fixture's clock as a search range, from the first to the last second.
constexpr const char* kDay = "2024-05-01 00:00:00 - 2024-05-01 23:59:59";

template <class R> R recordOf(const std::string& json) { return R::fromJson(Json::parse(json)); }

// Builds a reply with the given number of entries. The comma goes before each row but the first,
// so 2 gives q0 and q1, and 0 gives an empty list. Only the count matters to the queue number.
std::string entriesPage(int count) {
    std::string rows;
    for (int i = 0; i < count; ++i)
        rows += std::string(i ? "," : "") + R"({"id":"q)" + std::to_string(i) + R"(","queueId":"r1"})";
    return R"({"data":[)" + rows + "]}";
}

// An empty argument leaves the totalPriority key out of room r1 altogether, which is how a room
// without a limit value is tested. Room r2 has 9 in each reply.
std::string roomsPage(const std::string& totalPriority) {
    return R"({"data":[{"id":"r1","name":"Room 1")" + (totalPriority.empty() ? "" : ",\"totalPriority\":" + totalPriority) +
           R"(},{"id":"r2","name":"Room 2","totalPriority":9}]})";
}

// Collects the callbacks as text lines in the order they arrive, so a test can compare the
// sequence as well as the content.
struct Reports {
    std::vector<std::string> lines;
};

// Holds one picker state at a time against a stubbed server. A test sets the replies first, then
// opens the state, acts on it, waits for the replies and reads the state, the requests sent and
// the reported lines.
class AppointmentTimeStateTest : public test::ServerFixture {
protected:
    ScopedClock clock{DateTime::local(2024, 5, 1, 8, 0)};
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    // Declared last, so it is destroyed first, while the clock and the report list still exist.
    std::unique_ptr<AppointmentTimeState> state;

    AppointmentTimeState::Options options(AppointmentTimeOwner owner, bool showSlot = true, bool showQueue = false) {
        AppointmentTimeState::Options o;
        o.owner = std::move(owner);
        o.showSlot = showSlot;
        o.showQueue = showQueue;
        o.queueBaseType = "OUTPATIENT";
        // The callbacks hold their own share of the list, so they do not depend on the fixture's
        // pointer.
        auto r = reports;
        o.onSelectedSlot = [r](const AppointmentSlot& s) { r->lines.push_back("slot " + s.id.value_or("")); };
        o.onSelectedQueue = [r](const DateTime& d, const QueueRoom& room) {
            r->lines.push_back("queue " + d.toDateString() + " " + room.id.value_or(""));
        };
        o.onCleared = [r](AppointmentTimeState::Choice c) {
            r->lines.push_back(c == AppointmentTimeState::Choice::slot ? "cleared slot" : "cleared queue");
        };
        return o;
    }
    // Builds a new record on each call. Two calls with the same id give separate copies, which the
    // reload check further down relies on.
    AppointmentTimeOwner practitioner(const std::string& id = "p1") {
        AppointmentTimeOwner owner;
        owner.practitioner = recordOf<Practitioner>(R"({"id":")" + id + R"(","voided":false})");
        return owner;
    }
    // Replaces any earlier state, starts the new one and waits until its searches are answered.
    // The assertion inside leaves only this helper, so a failed wait is recorded but the test goes
    // on.
    void open(AppointmentTimeState::Options o) {
        state = std::make_unique<AppointmentTimeState>(std::move(o));
        state->start();
        ASSERT_TRUE(waitForReplies());
    }
    // The index counts the requests to that path over the whole test, across states opened one
    // after another. If fewer were sent it returns none, so a comparison fails with a readable
    // text and nothing is read out of range.
    std::string line(const char* path, std::size_t index = 0) {
        const auto sent = stub->requestsTo("POST", path);
        return index < sent.size() ? test::filterLine(Json::parse(sent[index].body)) : "none";
    }
    void queueStub(const std::string& totalPriority, int entries) {
        stub->on("POST", kRooms, StubReply::json(roomsPage(totalPriority)));
        stub->on("POST", kEntries, StubReply::json(entriesPage(entries)));
        stub->on("POST", kSlots, StubReply::json(R"({"data":[]})"));
    }
};

TEST_F(AppointmentTimeStateTest, TheSlotSearchTakesTheOwnerByPrecedence) {
    const Equipment device = recordOf<Equipment>(R"({"id":"e1","voided":false})");
    const Location room = recordOf<Location>(R"({"id":"l1"})");
    const Practitioner doctor = recordOf<Practitioner>(R"({"id":"p1","voided":false})");
    struct Case {
        AppointmentTimeOwner owner;
        // The one owner term expected at the front of the search.
        std::string term;
    } cases[] = {
        {{device, doctor, room}, "equipmentId EQ e1"},
        {{std::nullopt, doctor, room}, "practitionerId EQ p1"},
        {{std::nullopt, std::nullopt, room}, "locationId EQ l1"},
    };
    stub->on("POST", kSlots, StubReply::json(R"({"data":[{"id":"s1","startDateTime":"2024-05-01T09:00:00"}]})"));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        open(options(cases[i].owner));
        // One search is sent for each opened state, so the loop index is also the index of the
        // request. With all three owners set, only the equipment term appears. The number after
        // the hash is 100 in each of these searches.
        EXPECT_EQ(line(kSlots, i), cases[i].term + " AND startDateTime BET " + kDay + " AND status EQ ACTIVE #100") << i;
        ASSERT_EQ(state->daySlots().size(), 1u);
        EXPECT_FALSE(state->slotsLoading());
        EXPECT_FALSE(state->selectedSlot()) << "nothing is marked that the caller was not told of";
    }
    // No owner: no request and no spinner; without the queue no room is asked for.
    open(options({}));
    // Still the three searches from the loop: the state without an owner added none.
    EXPECT_EQ(stub->requestsTo("POST", kSlots).size(), 3u);
    EXPECT_FALSE(state->slotsLoading());
    EXPECT_TRUE(stub->requestsTo("POST", kRooms).empty());
    EXPECT_TRUE(reports->lines.empty());
}

TEST_F(AppointmentTimeStateTest, TheRoomAndEntrySearchesCarryTheirTerms) {
    queueStub("5", 2);
    // Opening with the queue shown runs two searches in a row: the rooms first, then the entries
    // of the first room, r1, whose id comes from the first reply.
    open(options(practitioner(), true, true));
    EXPECT_EQ(line(kRooms), "baseType EQ OUTPATIENT AND status EQ ACTIVE #100");
    EXPECT_EQ(line(kEntries), std::string("queueId EQ r1 AND checkInAt BET ") + kDay + " #100");
    EXPECT_EQ(state->selectedRoom()->id, "r1");
    EXPECT_EQ(state->queueEntries().size(), 2u);

    // Without a kind the term still goes out, without a value.
    auto o = options(practitioner(), true, true);
    // Clears the kind that the options helper sets, to see what becomes of its search term.
    o.queueBaseType.reset();
    open(std::move(o));
    const auto rooms = stub->requestsTo("POST", kRooms);
    ASSERT_EQ(rooms.size(), 2u);
    // The filter is a list of groups of terms, and this is the first term of the first group. The
    // raw JSON is read because the test must tell a null value from a missing term.
    const Json term = Json::parse(rooms[1].body)["filter"][0][0];
    EXPECT_EQ(term["key"], "baseType");
    EXPECT_TRUE(term["value"].is_null());

    // Another room from the dropdown: its entries; a value that is no room selects none.
    state->onChangeRoom(queueRoomValue(state->rooms()[1]));
    ASSERT_TRUE(waitForReplies());
    // Index 2 is the third entries search: the two opened states sent one each, and the room
    // change sends this one.
    EXPECT_EQ(line(kEntries, 2), std::string("queueId EQ r2 AND checkInAt BET ") + kDay + " #100");
    state->onChangeRoom(QStringLiteral("not a room"));
    // An unknown value clears both the room and its entries at once, and the count below stays at
    // three because no search follows.
    EXPECT_FALSE(state->selectedRoom());
    EXPECT_TRUE(state->queueEntries().empty());
    EXPECT_EQ(stub->requestsTo("POST", kEntries).size(), 3u);
}

TEST_F(AppointmentTimeStateTest, ADayChangedWhileTheLastDayLoadsShowsOnlyTheNewDay) {
    // The count is shared with the reply handler and is atomic because the test polls it while
    // requests are being answered.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kSlots,
             test::slowFirstReply(R"({"data":[{"id":"old","startDateTime":"2024-05-01T09:00:00"}]})",
                                  R"({"data":[{"id":"new","startDateTime":"2024-05-02T09:00:00"}]})", calls));
    // The state is started by hand, since open would wait for the slow reply and there would be no
    // overlap left to test.
    state = std::make_unique<AppointmentTimeState>(options(practitioner()));
    state->start();
    // The first day's search reaches the stub first, so it is the one answered late.
    ASSERT_TRUE(test::waitFor([&] { return *calls == 1; }));
    // Changes the day while the first search is still unanswered.
    state->onSelectedDate(DateTime::local(2024, 5, 2, 8));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(*calls, 2);
    ASSERT_EQ(state->daySlots().size(), 1u);
    // The reply for the first day arrives last and must not replace the newer list, even though
    // both searches succeeded.
    EXPECT_EQ(state->daySlots()[0].id, "new");
    EXPECT_FALSE(state->slotsLoading());
}

TEST_F(AppointmentTimeStateTest, FailedSearchesLeaveListsEmptyAndRoomsUnchanged) {
    queueStub("5", 1);
    // The first load succeeds, so there are rooms to lose when the later searches fail.
    open(options(practitioner(), true, true));
    ASSERT_EQ(state->rooms().size(), 2u);
    // From here on the searches are answered with status 500, replacing the good replies set
    // above.
    stub->on("POST", kSlots, StubReply::json("{}", 500));
    stub->on("POST", kRooms, StubReply::json("{}", 500));
    stub->on("POST", kEntries, StubReply::json("{}", 500));
    state->setOwner(practitioner("p2"));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(line(kSlots, 1), "practitionerId EQ p2 AND startDateTime BET " + std::string(kDay) + " AND status EQ ACTIVE #100");
    EXPECT_TRUE(state->daySlots().empty());
    // A failed search leaves the known rooms in place, while the slot list is emptied so that it
    // does not show another owner's slots.
    EXPECT_EQ(state->rooms().size(), 2u);
    state->onSelectedDate(DateTime::local(2024, 5, 3));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(state->queueEntries().empty());
    // Failed replies must end the loading state too, otherwise the spinner would stay.
    EXPECT_FALSE(state->loading());

    // The same owner again (a new copy of the record) does not reload.
    const auto sent = stub->requestsTo("POST", kSlots).size();
    state->setOwner(practitioner("p2"));
    // The owner is compared by content and not by object, so passing a rebuilt record on each
    // update causes no new request.
    EXPECT_EQ(stub->requestsTo("POST", kSlots).size(), sent);
}

TEST_F(AppointmentTimeStateTest, AQueuePlaceIsReportedOnlyWhileTheQueueTabShows) {
    struct Case {
        std::string totalPriority;
        int entries;
        // The next number is the count of entries plus one, as long as it does not exceed the
        // room's total. Two entries and a total of 3 give 3, a total of 2 gives none because 3 is
        // past it, and an empty room with a total of 4 gives 1. Without a total there is no
        // number.
        std::optional<int> next;
    } cases[] = {{"3", 2, 3}, {"2", 2, std::nullopt}, {"1", 2, std::nullopt}, {"", 2, std::nullopt}, {"4", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalPriority + "/" + std::to_string(c.entries));
        queueStub(c.totalPriority, c.entries);
        // Only the queue tab: it counts as shown.
        reports->lines.clear();
        open(options(practitioner(), false, true));
        EXPECT_EQ(state->nextQueueNumber(), c.next);
        EXPECT_EQ(state->queueNumber(), c.next);
        // The place is reported once on loading, and nothing is reported when the room is full or
        // has no total.
        EXPECT_EQ(reports->lines, c.next ? std::vector<std::string>{"queue 2024-05-01 r1"} : std::vector<std::string>{});

        // Both tabs: the slot tab shows first, so nothing is reported until the queue tab shows.
        reports->lines.clear();
        open(options(practitioner(), true, true));
        EXPECT_EQ(state->nextQueueNumber(), c.next);
        // The next number is already known here, but queueNumber stays empty because the place has
        // not been reported yet.
        EXPECT_FALSE(state->queueNumber());
        EXPECT_TRUE(reports->lines.empty());
        state->setQueueVisible(true);
        EXPECT_EQ(state->queueNumber(), c.next);
        // Choosing the place again reports it again, hence two equal lines: one from showing the
        // tab and one from this call. Without a free place neither step reports anything.
        state->onSelectedQueuePriority();  // the "+N" chip
        const std::vector<std::string> twice{"queue 2024-05-01 r1", "queue 2024-05-01 r1"};
        EXPECT_EQ(reports->lines, c.next ? twice : std::vector<std::string>{});
    }
}

TEST_F(AppointmentTimeStateTest, ANewDayOrRoomTakesBackWhatWasReportedAndReportsAfresh) {
    queueStub("5", 2);
    // Set after queueStub, which registers an empty slot list for the same path, so that there is
    // a slot to select.
    stub->on("POST", kSlots, StubReply::json(R"({"data":[{"id":"s1","startDateTime":"2024-05-01T09:00:00"}]})"));
    open(options(practitioner(), true, true));
    state->onSelectedSlot(state->daySlots()[0]);
    state->setQueueVisible(true);
    // Showing the queue tab does not take back the slot, so both choices stand when the day
    // changes.
    EXPECT_EQ(reports->lines, (std::vector<std::string>{"slot s1", "queue 2024-05-01 r1"}));

    reports->lines.clear();
    state->onSelectedDate(DateTime::local(2024, 5, 2, 8));
    ASSERT_TRUE(waitForReplies());
    // Both earlier choices are taken back before the new place is reported, and that report
    // carries the new day. The slot is not chosen again although the same slot is in the new
    // reply.
    EXPECT_EQ(reports->lines, (std::vector<std::string>{"cleared slot", "cleared queue", "queue 2024-05-02 r1"}));
    EXPECT_EQ(line(kEntries, 1), "queueId EQ r1 AND checkInAt BET 2024-05-02 00:00:00 - 2024-05-02 23:59:59 #100");
    EXPECT_EQ(state->queueNumber(), 3);

    // Back on the slot tab a room change clears the place and reports nothing new.
    reports->lines.clear();
    // Hiding the tab reports nothing by itself. The single line expected below comes from the room
    // change.
    state->setQueueVisible(false);
    state->onChangeRoom(queueRoomValue(state->rooms()[1]));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(reports->lines, (std::vector<std::string>{"cleared queue"}));
    EXPECT_FALSE(state->queueNumber());
    // Room r2 has a total of 9 and the stub again returns two entries, so the next number is 3,
    // but it is held back while the queue tab is hidden.
    EXPECT_EQ(state->nextQueueNumber(), 3);
}

TEST_F(AppointmentTimeStateTest, AHandedInSlotSetsTheDayAndIsTakenBackByTheLoad) {
    stub->on("POST", kSlots, StubReply::json(R"({"data":[]})"));
    auto o = options(practitioner());
    // The slot lies in June while the clock stands in May, so the searched day shows which of the
    // two was used.
    o.slot = recordOf<AppointmentSlot>(R"({"id":"s9","voided":false,"startDateTime":"2024-06-03T10:00:00"})");
    state = std::make_unique<AppointmentTimeState>(std::move(o));
    // The slot handed in is selected before start is called, without any search.
    EXPECT_EQ(state->selectedSlot()->id, "s9");
    state->start();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(line(kSlots), "practitionerId EQ p1 AND startDateTime BET 2024-06-03 00:00:00 - 2024-06-03 23:59:59 AND status EQ ACTIVE #100");
    EXPECT_FALSE(state->selectedSlot());
    // The load takes the selection back and tells the caller so. There is no slot line before it,
    // because a slot the caller handed in is not reported to that caller.
    EXPECT_EQ(reports->lines, (std::vector<std::string>{"cleared slot"}));
}

} // namespace
