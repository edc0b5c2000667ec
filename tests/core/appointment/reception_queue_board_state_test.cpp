// The waiting-room board's state: the bodies of its three searches by mode, the refresh every
// 10 seconds and the page turn after 60 on stepped timers, and the file ids it accepts.
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/appointment/reception_queue_board_state.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/json_text.h"
#include "core/store/env.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;
using namespace std::chrono_literals;

namespace {

constexpr const char* kBoardAppointments = "/appointment/appointment/search";
constexpr const char* kBoardQueue = "/queue/queue-entry/search";

Practitioner boardDoctor() { return Practitioner::fromJson(Json::parse(R"({"id":"p1","voided":false})")); }

class ReceptionQueueBoardStateTest : public test::ServerFixture {
protected:
    // The searches ask for the current day, so the clock is held at this date to match the
    // "2024-05-01" in the expected lines.
    ScopedClock clock{DateTime::local(2024, 5, 1, 8, 0)};
    // The board gets this through a callback, not as a value, so a test can change it after
    // opening and see the next refresh pick it up.
    std::optional<Practitioner> practitioner = boardDoctor();

    // Call this before open(): the board's mode comes from these settings, and start() sends its
    // searches at once, which need the stubbed replies. Both paths answer with an empty list, as
    // the tests look at what is sent.
    void configure(const std::string& lines) {
        Env::loadFromText("BASE_URL=" + stub->baseUrl().toStdString() + "\n" + lines);
        stub->on("POST", kBoardAppointments, StubReply::json(R"({"data":[]})"));
        stub->on("POST", kBoardQueue, StubReply::json(R"({"data":[]})"));
    }
    // Returns only after the first replies are in, so the opening requests can be counted straight
    // away.
    std::unique_ptr<ReceptionQueueBoardState> open() {
        auto state = std::make_unique<ReceptionQueueBoardState>([this] { return practitioner; });
        state->start();
        EXPECT_TRUE(waitForReplies());
        return state;
    }
    // Turns each recorded body into one line of text, in the order the server received them.
    std::vector<std::string> lines(const char* path) {
        std::vector<std::string> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(test::filterLine(Json::parse(r.body)));
        return out;
    }
    // Looks anywhere in the list because searches sent together have no fixed order of arrival.
    static bool has(const std::vector<std::string>& sent, const std::string& line) {
        return std::find(sent.begin(), sent.end(), line) != sent.end();
    }
};

// Each opening sends two requests to each path, one for open items and one for those being called.
// With no type set the board acts as individual, except that it asks for 100 called appointments
// instead of 1. An unknown type such as "lobby" sets neither flag but, like group, leaves out the
// practitioner term.
TEST_F(ReceptionQueueBoardStateTest, TheThreeBodiesFollowTheMode) {
    const std::string openStatuses = textForm(Json::array({"FULFILLED", "CANCELLED", "NO_SHOW", "ENTERED_IN_ERROR", "BOOKING"}));
    const std::string openTickets = textForm(Json::array({"COMPLETED", "BOOKING"}));
    const std::string day = "2024-05-01";
    struct Case {
        const char* env;
        bool practitionerTerm;
        int calledCount;
        bool individual, group;
    } cases[] = {
        {"", true, 100, true, false},
        {"RECEPTION_QUEUE_TYPE=individual\n", true, 1, true, false},
        {"RECEPTION_QUEUE_TYPE=group\n", false, 100, false, true},
        {"RECEPTION_QUEUE_TYPE=lobby\n", false, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        // The stub is shared by the cases, so without this the second case would find 4 requests
        // per path instead of 2.
        stub->clearRequests();
        configure(c.env);
        auto state = open();
        EXPECT_EQ(state->individual(), c.individual);
        EXPECT_EQ(state->group(), c.group);
        // Only the open-item searches carry this term; the called ones cover every practitioner in
        // each mode.
        const std::string term = c.practitionerTerm ? "practitionerId EQ p1 AND " : "";
        const auto appointments = lines(kBoardAppointments);
        const auto queue = lines(kBoardQueue);
        ASSERT_EQ(appointments.size(), 2u);
        ASSERT_EQ(queue.size(), 2u);
        EXPECT_TRUE(has(appointments, term + "status NEQ " + openStatuses + " AND dateTime DATE " + day + " #100 sort dateTime asc"));
        EXPECT_TRUE(has(appointments, "status EQ CALLING AND dateTime DATE " + day + " #" + std::to_string(c.calledCount)));
        EXPECT_TRUE(has(queue, term + "status NEQ " + openTickets + " AND checkInAt DATE " + day + " #100 sort priority desc"));
        EXPECT_TRUE(has(queue, "status EQ CALLING AND baseType NEQ EMERGENCY @queue AND checkInAt DATE " + day +
                                   " #100 sort checkInAt desc"));
    }
}

TEST_F(ReceptionQueueBoardStateTest, AllThreeEveryTenSecondsAndNoneAfterTheBoardClosed) {
    // Has to exist before open(), so that the timers the board starts are stepped by hand instead
    // of by real time.
    ManualTimers timers;
    // With no practitioner the term is still sent, comparing with null, rather than being dropped,
    // which would widen the search to everyone.
    practitioner.reset();  // not loaded yet when the board opens
    configure("");
    auto state = open();
    EXPECT_EQ(stub->requestsTo("POST", kBoardAppointments).size(), 2u);
    EXPECT_EQ(stub->requestsTo("POST", kBoardQueue).size(), 2u);
    EXPECT_TRUE(has(lines(kBoardAppointments), "practitionerId EQ null AND status NEQ " +
                                              textForm(Json::array({"FULFILLED", "CANCELLED", "NO_SHOW",
                                                                    "ENTERED_IN_ERROR", "BOOKING"})) +
                                              " AND dateTime DATE 2024-05-01 #100 sort dateTime asc"));
    practitioner = boardDoctor();
    // Stops 1 ms short of the 10-second refresh to prove nothing is sent early; the next 1 ms
    // triggers it and takes each path from 2 requests to 4.
    timers.advance(9999ms);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("POST", kBoardAppointments).size(), 2u);
    timers.advance(1ms);
    ASSERT_TRUE(waitForReplies());
    const auto appointments = lines(kBoardAppointments);
    ASSERT_EQ(appointments.size(), 4u);
    EXPECT_EQ(stub->requestsTo("POST", kBoardQueue).size(), 4u);
    // The refresh's two searches may reach the server in either order.
    const auto named = [](const std::string& sent) { return sent.starts_with("practitionerId EQ p1 AND "); };
    // Indexes 0 and 1 belong to the opening, so the refresh's pair is at 2 and 3. One of them is
    // the called search, which never names a practitioner.
    EXPECT_TRUE(named(appointments[2]) || named(appointments[3])) << "the practitioner is read again";
    // The first refresh came at 10 s, so these four steps reach 50 s with the page still at 0. The
    // step after them reaches 60 s and turns it.
    for (int step = 0; step < 4; ++step) {
        timers.advance(10s);
        ASSERT_TRUE(waitForReplies());
    }
    EXPECT_EQ(state->page(), 0);
    timers.advance(10s);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(state->page(), 1) << "the first page turn comes 60 s after opening";
    // Two requests at opening and two for each of the six refreshes: 2 + 6 * 2 = 14.
    EXPECT_EQ(stub->requestsTo("POST", kBoardAppointments).size(), 14u);
    // Destroying the state must stop its timers: none stays active, and another 60 s leaves both
    // counts at 14.
    state.reset();
    EXPECT_EQ(timers.active(), 0);
    timers.advance(60s);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("POST", kBoardAppointments).size(), 14u);
    EXPECT_EQ(stub->requestsTo("POST", kBoardQueue).size(), 14u);
}

// The text is split at commas and blanks around a part are trimmed, so " b c.jpg" keeps only its
// inner blank. Empty parts, parts holding a slash and ".." are dropped, which leaves three of the
// seven here. A missing setting gives an empty list.
TEST_F(ReceptionQueueBoardStateTest, FileIdsAreOneSegmentEach) {
    EXPECT_TRUE(ReceptionQueueBoardState::readFileIds(std::nullopt).empty());
    EXPECT_EQ(ReceptionQueueBoardState::readFileIds(std::string("a.png, b c.jpg,,../x,d/e,..,f")),
              (std::vector<std::string>{"a.png", "b c.jpg", "f"}));
    configure("RECEPTION_FILE_IDS=one.png,two.png\n");
    auto state = open();
    EXPECT_EQ(state->fileIds(), (std::vector<std::string>{"one.png", "two.png"}));
}

} // namespace
