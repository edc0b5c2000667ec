// The ward's medication board: a column per calendar day of the period, the grouping by patient
// and local day, the request of the period and an overtaken period search.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/inpatient/inpatient_records.h"
#include "core/nursing/medication_board_provider.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace medication_board_provider_test {

// The board's period search goes to the first path. The second is answered with an empty list for
// every fixture test.
constexpr const char* kUsages = "/ipd/product-usage/search";
constexpr const char* kDetails = "/pharmacy/prescription-detail/search";

// A null argument leaves its key out of the JSON altogether, which is how the grouping test makes
// incomplete usages. The joined patient needs both an id and a name.
his::ProductUsage usage(const char* id, const char* patientId, const char* planned, const char* patientName = "Bold") {
    Json map = Json::object();
    map["id"] = id;
    if (patientId) map["patientId"] = patientId;
    if (planned) map["plannedDate"] = planned;
    if (patientId && patientName) map["patient"] = Json{{"id", patientId}, {"firstName", patientName}};
    return his::ProductUsage::fromJson(map);
}

std::vector<std::string> ids(const std::vector<his::ProductUsage>& usages) {
    std::vector<std::string> out;
    // A usage without an id still adds an empty entry, so the list compared has one entry per
    // usage.
    for (const auto& u : usages) out.push_back(u.id.value_or(""));
    return out;
}

TEST(MedicationBoard, TheColumnsAreEveryCalendarDateOfThePeriodBothEndsIncluded) {
    struct Case {
        const char* name;
        DateTime start, end;
        std::vector<std::string> days;
    };
    // The week runs over February 29 of a leap year. Both one-day cases give one column whatever
    // the hours, and a reversed period gives none.
    const Case cases[] = {
        {"a week Monday to Sunday", DateTime::local(2024, 2, 26), DateTime::local(2024, 3, 3),
         {"2024-02-26", "2024-02-27", "2024-02-28", "2024-02-29", "2024-03-01", "2024-03-02", "2024-03-03"}},
        {"today", DateTime::local(2025, 3, 7, 10, 30), DateTime::local(2025, 3, 7, 10, 30), {"2025-03-07"}},
        {"one day, end later", DateTime::local(2025, 3, 7, 8), DateTime::local(2025, 3, 7, 22), {"2025-03-07"}},
        {"end before start", DateTime::local(2025, 3, 8), DateTime::local(2025, 3, 7), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(medicationBoardDays(c.start, c.end), c.days) << c.name;
        const Json filter = medicationBoardFilter(c.start, c.end).toJson();
        // A reversed period has no first or last day to read, so only its empty day list is
        // checked.
        if (!c.days.empty()) {
            // The hours of the period do not reach the request: a start and end of 10:30 on March
            // 7 still ask for 00:00:00 to 23:59:59 of that day.
            EXPECT_EQ(filter["filter"][0][0]["value"], c.days.front() + " 00:00:00 - " + c.days.back() + " 23:59:59")
                << c.name << ": the request covers the days shown";
        }
    }
}

TEST(MedicationBoard, UsagesGroupByPatientAndLocalDayInReplyOrder) {
    const std::vector<his::ProductUsage> usages{
        usage("u1", "p1", "2025-03-07T09:00:00+08:00"),
        usage("u2", "p2", "2025-03-07T10:00:00+08:00", "Saraa"),
        // 23:30 universal time is the next morning here.
        usage("u3", "p1", "2025-03-07T23:30:00Z"),
        usage("u4", "p1", "2025-03-07T20:00:00+08:00", "Bold B."),
        usage("u5", nullptr, "2025-03-07T09:00:00+08:00"),
        usage("u6", "p3", nullptr),
        usage("u7", "p4", "2025-03-07T09:00:00+08:00", nullptr),
    };
    const MedicationBoard board = groupMedicationUsages(usages);
    // Only p1 and p2 get rows. p3 has no planned date and p4 no joined patient, so an id alone is
    // not enough.
    ASSERT_EQ(board.rows.size(), 2u);
    EXPECT_EQ(board.rows[0].patientId, "p1");
    EXPECT_EQ(board.rows[1].patientId, "p2");
    EXPECT_EQ(board.rows[0].patient.firstName, "Bold B.") << "the latest record of the patient, in its first place";
    EXPECT_EQ(ids(board.usagesOf(0, "2025-03-07")), (std::vector<std::string>{"u1", "u4"}));
    // With local time eight hours ahead, 23:30 on the 7th is 07:30 on the 8th, so u3 is kept apart
    // from u1 and u4.
    EXPECT_EQ(ids(board.usagesOf(0, "2025-03-08")), (std::vector<std::string>{"u3"}));
    EXPECT_EQ(ids(board.usagesOf(1, "2025-03-07")), (std::vector<std::string>{"u2"}));
    EXPECT_TRUE(board.usagesOf(1, "2025-03-08").empty());
    // A row number past the end gives an empty list, just like a day without usages.
    EXPECT_TRUE(board.usagesOf(7, "2025-03-07").empty());
    EXPECT_EQ(board.leftOut, 3) << "no patient id, no planned date, no joined patient";
}

// The holder starts its first search when it is built, so each test pins the clock and sets the
// usage reply before making it.
class MedicationBoardProviderTest : public test::ServerFixture {
protected:
    std::unique_ptr<MedicationBoardProvider> holder;

    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", kDetails, StubReply::json(R"({"data":[]})"));
    }
    // Drains the replies, waits for the loading flag to drop, then drains again for requests sent
    // in the meantime. The wait's result is ignored, so a test that cares about the flag checks it
    // itself.
    void settle() {
        waitForReplies();
        (void)test::waitFor([&] { return !holder->loading(); }, 2000);
        waitForReplies();
    }
    static std::string page(const std::vector<std::string>& items) {
        std::string out = R"({"data":[)";
        for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
        return out + R"(],"totalCount":)" + std::to_string(items.size()) + "}";
    }
    // The arguments go into the JSON unescaped, so they must not contain quotes. Each usage
    // belongs to the same prescription detail, d1.
    static std::string given(const char* id, const char* patientId, const char* planned) {
        return std::string(R"({"id":")") + id + R"(","patientId":")" + patientId + R"(","prescriptionDetailId":"d1","plannedDate":")" +
               planned + R"(","patient":{"id":")" + patientId + R"(","firstName":"Bold"}})";
    }
};

TEST_F(MedicationBoardProviderTest, AWeekFromTodayIsAskedAndADailyDrugFillsEveryDay) {
    const ScopedClock clock(DateTime::local(2025, 3, 7, 10, 30));
    std::vector<std::string> daily;
    for (int d = 7; d <= 13; ++d) {
        // Days below 10 need the leading zero to be valid ISO dates: 7 becomes 2025-03-07.
        const std::string day = "2025-03-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "T08:00:00+08:00";
        daily.push_back(given(("u" + std::to_string(d)).c_str(), "p1", day.c_str()));
    }
    stub->on("POST", kUsages, StubReply::json(page(daily)));
    holder = std::make_unique<MedicationBoardProvider>();
    settle();
    const auto sent = stub->requestsTo("POST", kUsages);
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so another term, page size or sort order fails here too. The
    // pinned March 7 gives a period up to March 13, seven days with both ends.
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"filter":[[{"key":"plannedDate","operation":"BET",
        "value":"2025-03-07 00:00:00 - 2025-03-13 23:59:59","obj":null}]],"range":{"count":10000,"page":0},
        "sort":[{"ascending":false,"name":"dateCreated"}]})"));
    ASSERT_EQ(holder->days().size(), 7u);
    EXPECT_EQ(holder->days().front(), "2025-03-07");
    ASSERT_EQ(holder->board().rows.size(), 1u);
    for (const std::string& day : holder->days())
        EXPECT_EQ(holder->board().usagesOf(0, day).size(), 1u) << day << ": one detail, given every day";
}

TEST_F(MedicationBoardProviderTest, AnOvertakenPeriodSearchChangesNothing) {
    const ScopedClock clock(DateTime::local(2025, 3, 7, 10, 30));
    // The search made on building gets an empty page and is settled before the stub changes, so
    // the counter below sees only the two period changes.
    stub->on("POST", kUsages, StubReply::json(page({})));
    holder = std::make_unique<MedicationBoardProvider>();
    settle();
    // The first period's reply is slow, whichever request reaches the stub first.
    const std::string oldPage = page({given("old", "p1", "2025-03-01T08:00:00+08:00")});
    const std::string newPage = page({given("new", "p2", "2025-03-08T08:00:00+08:00")});
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The handler captures copies of both pages and of the shared counter, so it does not depend
    // on the test's locals.
    stub->on("POST", kUsages, [=](const test::RecordedRequest& request) {
        ++*calls;
        // The period text in the body tells the two requests apart; the other one starts at
        // 2025-03-08.
        const bool old = request.body.find("2025-03-01 00:00:00") != std::string::npos;
        StubReply reply = StubReply::json(old ? oldPage : newPage);
        if (old) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    // Nothing is awaited between the two changes, so the second is made while the first search is
    // still open.
    holder->onChangeDate(DateTime::local(2025, 3, 1), DateTime::local(2025, 3, 1));
    holder->onChangeDate(DateTime::local(2025, 3, 8), DateTime::local(2025, 3, 8));
    settle();
    // Both requests must have reached the stub before the final drain, or the checks could run
    // before the slow old reply had a chance to do harm.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 2; }, 2000));
    waitForReplies();
    // Both the columns and the rows must belong to the second period; the old page would have
    // brought in p1.
    EXPECT_EQ(holder->days(), (std::vector<std::string>{"2025-03-08"}));
    ASSERT_EQ(holder->board().rows.size(), 1u);
    EXPECT_EQ(holder->board().rows[0].patientId, "p2");
    EXPECT_FALSE(holder->loading());
}

TEST_F(MedicationBoardProviderTest, AUsageWithoutAPatientIsLeftOutWithALogLine) {
    const ScopedClock clock(DateTime::local(2025, 3, 7, 10, 30));
    // The usage names patient p9 but has no joined patient record, and that is enough to leave it
    // out.
    stub->on("POST", kUsages,
             StubReply::json(page({R"({"id":"lone","patientId":"p9","prescriptionDetailId":"d1","plannedDate":"2025-03-07T08:00:00+08:00"})"})));
    holder = std::make_unique<MedicationBoardProvider>();
    settle();
    EXPECT_TRUE(holder->board().rows.empty());
    EXPECT_EQ(holder->board().leftOut, 1);
    // The log line carries the usage's own id, so a dropped row can be traced.
    EXPECT_TRUE(printed("Medication board: usage lone left out"));
}

} // namespace medication_board_provider_test
