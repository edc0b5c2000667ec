// The order-detail list's state: the period with the grid's filter, the reload counter every
// chosen period moves on, which lines offer booking, and the booking's dialog or warning.
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/billing/order_detail_list_state.h"
#include "core/orders/order_records.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"

namespace his {
namespace order_detail_list_state_test {

// Checks the state behind the order-detail list without a server. Choosing a period through
// onChangeDateValue moves the dates, the reload counter, the grid key and the changed signal
// together, and filter gives the period back as a search term. bookable works on the line alone,
// while onCreateExamination ends in a dialog or a warning, which the tests observe through
// recording ports set up before the call. Order lines are read from JSON, so a case shows just the
// fields that matter to it.
OrderDetails lineOf(const char* json) { return OrderDetails::fromJson(parseJsonOrThrow(json)); }

class OrderDetailListStateTest : public ::testing::Test {
protected:
    // Has to come before state, since members are built in this order and the state takes today
    // from the clock when it is built.
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    OrderDetailListState state;
};

TEST_F(OrderDetailListStateTest, OpensOnTodayWithTheFirstHundredNewestFirst) {
    EXPECT_EQ(state.startDate(), Clock::now());
    EXPECT_EQ(state.endDate(), Clock::now());
    EXPECT_EQ(state.reloadCounter(), 0);
    const BaseFilter filter = state.filter();
    ASSERT_EQ(filter.filter.size(), 1u);
    ASSERT_EQ(filter.filter[0].size(), 1u);
    EXPECT_EQ(filter.filter[0][0].key, "dateCreated");
    EXPECT_EQ(filter.filter[0][0].operation, "BET");
    // The dates hold the present moment, 09:30, but the filter widens them to the whole day.
    EXPECT_EQ(filter.filter[0][0].value, Json("2024-05-01 00:00:00 - 2024-05-01 23:59:59"));
    EXPECT_EQ(filter.range.count, 100);
    EXPECT_EQ(filter.range.page, 0);
    ASSERT_EQ(filter.sort.size(), 1u);
    EXPECT_FALSE(filter.sort[0].ascending);
    EXPECT_EQ(filter.sort[0].name, "dateCreated");
}

TEST_F(OrderDetailListStateTest, EveryChosenPeriodMovesTheCounterAndTheGridKeyTheSameDaysToo) {
    int changes = 0;
    QObject::connect(&state, &BillingPeriod::changed, [&] { ++changes; });
    const std::string opened = state.gridKey();
    const DateTime start = DateTime::local(2024, 4, 29, 0, 0);
    const DateTime end = DateTime::local(2024, 5, 5, 0, 0);
    state.onChangeDateValue(start, end);
    EXPECT_EQ(state.reloadCounter(), 1);
    EXPECT_EQ(state.filter().filter[0][0].value, Json("2024-04-29 00:00:00 - 2024-05-05 23:59:59"));
    const std::string first = state.gridKey();
    // The same days once more: the counter goes from 1 to 2 and the key changes again, so a grid
    // that follows the key reloads although the filter is the same.
    state.onChangeDateValue(start, end);
    EXPECT_EQ(state.reloadCounter(), 2);
    EXPECT_EQ(changes, 2);
    EXPECT_NE(first, opened);
    EXPECT_NE(state.gridKey(), first);
}

TEST(OrderDetailListBooking, OnlyALineWithNeitherSlotNorQueueEntryIsBookable) {
    struct Case {
        const char* json;
        std::optional<std::string> type;
    };
    const std::vector<Case> cases{
        {R"({"id":"a"})", std::nullopt},
        {R"({"id":"b","appointmentSlotId":"slot-1"})", "appointment"},
        {R"({"id":"c","queueEntryId":"qe-1"})", "queue"},
        {R"({"id":"d","appointmentSlotId":"slot-1","queueEntryId":"qe-1"})", "queue"},
    };
    for (const Case& c : cases) {
        const OrderDetails line = lineOf(c.json);
        // With both ids set, as in line d, the queue entry wins over the slot. The type is written
        // to JSON only when there is one, and its absence is what makes a line bookable.
        EXPECT_EQ(line.examinationType(), c.type) << c.json;
        EXPECT_EQ(line.toJson().contains("examination_type"), c.type.has_value()) << c.json;
        EXPECT_EQ(OrderDetailListState::bookable(line), !c.type) << c.json;
    }
}

TEST_F(OrderDetailListStateTest, BookingOpensTheTypeChoiceWithTheLinesPatient) {
    test::ScriptedDialogPort dialogs;
    test::RecordingNotifier notices;
    const OrderDetails line = lineOf(R"({"id":"od-1","patientId":"p1",
        "patient":{"id":"p1","name":[{"lastName":"Дорж","firstName":"Бат"}]}})");
    // The line is passed by address and must live until the task ends, which waitFor sees to.
    QCoro::waitFor(state.onCreateExamination(&line));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "DialogChooseAppointmentType");
    ASSERT_EQ(dialogs.opened[0].arguments["patients"].size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments["patients"][0]["id"], "p1");
    EXPECT_TRUE(notices.entries.empty());
}

TEST_F(OrderDetailListStateTest, BookingWithoutALineOrPatientWarnsAndOpensNothing) {
    test::ScriptedDialogPort dialogs;
    test::RecordingNotifier notices;
    // A patientId alone is not enough: the dialog needs the patient record itself, which this line
    // lacks.
    const OrderDetails orphan = lineOf(R"({"id":"od-2","patientId":"p2"})");
    QCoro::waitFor(state.onCreateExamination(&orphan));
    // A null line is allowed and takes the same warning.
    QCoro::waitFor(state.onCreateExamination(nullptr));
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_EQ(notices.entries.size(), 2u);
    for (const auto& notice : notices.entries) {
        EXPECT_EQ(notice.kind, "warning");
        EXPECT_EQ(notice.description, translate("Patient_not_found"));
    }
}

} // namespace order_detail_list_state_test
} // namespace his
