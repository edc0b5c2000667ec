// The payment dashboard's holder against the loopback stub: the ERP invoice search and the
// journal read-group it sends for a period and a cashier, the card figures and the day, week and
// month series of paid, partly paid, unpaid and undated invoices and a credit note, and a slow
// first period that answers last.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/base/money.h"
#include "core/billing/payment_dashboard_provider.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace payment_dashboard_provider_test {

using test::StubReply;

// Follows the dashboard from its two requests to its figures. make builds the holder, which at
// once sends an invoice search and a journal read-group; one stub handler answers both, tells them
// apart by model and picks the invoices by the period's first day. settle waits for that first
// load, after which the tests read cards, series and journals from the holder. figuresOf turns a
// list of moves into figures without a holder, so the grouping is also tested on its own.
constexpr const char* kErp = "/odoo/jsonrpc";

// Two paid invoices of one day, a partly paid one, an unpaid one of another day, a paid one
// without invoice date and a paid credit note.
constexpr const char* kMoves = R"({"records":[
    {"id":1,"name":"INV/1","move_type":"out_invoice","payment_state":"paid","state":"posted",
     "amount_total":30000,"amount_total_signed":30000,"amount_residual":0,"invoice_date":"2026-03-04"},
    {"id":2,"name":"INV/2","move_type":"out_invoice","payment_state":"partial","state":"posted",
     "amount_total":20000,"amount_total_signed":20000,"amount_residual":5000,"invoice_date":"2026-03-04"},
    {"id":3,"name":"INV/3","move_type":"out_invoice","payment_state":"not_paid","state":"posted",
     "amount_total":10000,"amount_total_signed":10000,"amount_residual":10000,"invoice_date":"2026-03-02"},
    {"id":4,"name":"INV/4","move_type":"out_invoice","payment_state":"paid","state":"posted",
     "amount_total":1000,"amount_total_signed":1000,"amount_residual":0,"invoice_date":false},
    {"id":5,"name":"INV/5","move_type":"out_invoice","payment_state":"paid","state":"posted",
     "amount_total":2000.5,"amount_total_signed":2000.5,"amount_residual":0,"invoice_date":"2026-03-04"},
    {"id":6,"name":"RINV/1","move_type":"out_refund","payment_state":"paid","state":"posted",
     "amount_total":5000,"amount_total_signed":-5000,"amount_residual":0,"invoice_date":"2026-03-04"}
  ],"length":6})";
// The next day's one unpaid credit note.
constexpr const char* kNextDayMoves = R"({"records":[
    {"id":7,"name":"RINV/2","move_type":"out_refund","payment_state":"not_paid","state":"posted",
     "amount_total":700,"amount_total_signed":-700,"amount_residual":700,"invoice_date":"2026-03-05"}
  ],"length":1})";
// The third group has no amount; the sort places it below the 1200 of Bank, which makes the
// expected order QPay, Bank, Cash, from the smallest amount up.
constexpr const char* kGroups = R"({"groups":[
    {"journal_id":[1,"Cash"],"journal_id_count":3,"amount_company_currency_signed":50000.0},
    {"journal_id":[2,"Bank"],"journal_id_count":1,"amount_company_currency_signed":1200.0},
    {"journal_id":[3,"QPay"],"journal_id_count":2}
  ],"length":3})";

class PaymentDashboardProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // A lambda cannot capture a member by itself, so the shared pointer is copied to a local;
        // the handler then counts without reaching into the fixture.
        auto firstDaySearches = firstDaySearches_;
        stub->on("POST", kErp, [firstDaySearches](const test::RecordedRequest& r) {
            const Json body = parseJsonOrThrow(r.body);
            if (body.value("model", "") == "account.payment") return StubReply::json(kGroups);
            // The opening day's invoices, late at their first search.
            const bool firstDay = body["params"][0][2][2] == "2026-03-04";
            // firstDay reads the third condition, the lower bound of invoice_date; a start on
            // another day gets the single credit note.
            StubReply reply = StubReply::json(firstDay ? kMoves : kNextDayMoves);
            // The counter goes up only for the opening day, because && stops early on other days,
            // and only its first search is delayed; later ones for that day are answered at once.
            if (firstDay && ++*firstDaySearches == 1) reply.delay = std::chrono::milliseconds(300);
            return reply;
        });
    }
    void TearDown() override {
        holder.reset();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // A load has two requests, and settle waits for two change signals. changes is not set back to
    // 0, so this fits the first load only; later ones are awaited by the number of requests.
    void settle() {
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(test::waitFor([&] { return changes >= 2; }, 5000));
    }
    // Kept out of SetUp, because the holder sends its requests when it is built and a test may
    // have to replace the stub's answer before that.
    void make() {
        holder = std::make_unique<PaymentDashboardProvider>();
        QObject::connect(holder.get(), &PaymentDashboardProvider::changed, [this] { ++changes; });
    }
    std::vector<Json> bodies(const std::string& model) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kErp)) {
            Json body = parseJsonOrThrow(r.body);
            if (body.value("model", "") == model) out.push_back(std::move(body));
        }
        return out;
    }

    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    test::RecordingNotifier toasts;
    std::shared_ptr<std::atomic<int>> firstDaySearches_ = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<PaymentDashboardProvider> holder;
    int changes = 0;
};

TEST_F(PaymentDashboardProviderTest, TheInvoiceSearchAsksForThePeriodsPostedMovesUpToTenThousand) {
    make();
    settle();
    const auto sent = bodies("account.move");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "web_search_read");
    // Invoices and credit notes come in one search and are told apart later by move_type. 10000 is
    // the limit after the offset 0, so the period is asked for in one go.
    EXPECT_EQ(sent[0]["params"], parseJsonOrThrow(R"([
        [["state","=","posted"],["move_type","in",["out_invoice","out_refund"]],
         ["invoice_date",">=","2026-03-04"],["invoice_date","<=","2026-03-04"]],
        ["id","create_date","name","ref","amount_total","amount_total_signed","amount_tax_signed","payment_state",
         "state","write_uid","partner_id","invoice_origin","amount_residual","move_type","invoice_date",
         "invoice_date_due","date"],
        0, 10000, false])"));
}

TEST_F(PaymentDashboardProviderTest, TheJournalGroupsAreReadAsAdministratorAndSortedByAmount) {
    make();
    settle();
    const auto sent = bodies("account.payment");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "web_read_group");
    EXPECT_EQ(sent[0]["admin"], true);
    // Unlike the invoice search, this one takes drafts too and compares date instead of
    // invoice_date.
    EXPECT_EQ(sent[0]["params"], parseJsonOrThrow(R"([
        [["state","in",["posted","draft"]],["date",">=","2026-03-04"],["date","<=","2026-03-04"]],
        [], ["journal_id"], 0, 80, false])"));
    std::vector<std::string> names;
    for (const JournalGroup& g : holder->journalsIncome()) names.push_back(g.journalName());
    EXPECT_EQ(names, (std::vector<std::string>{"QPay (2)", "Bank (1)", "Cash (3)"}));
}

TEST_F(PaymentDashboardProviderTest, TheCardsCountPaidInvoicesAndSplitAPartlyPaidOne) {
    make();
    settle();
    ASSERT_EQ(holder->invoices().size(), 6u);
    const PaymentDashboardCounters& c = holder->counters();
    // Invoices 1, 4 and 5. The partly paid invoice 2 is not counted, and neither is the credit
    // note, although its state is paid as well.
    EXPECT_EQ(c.paidCount, 3);
    // 30000 + (20000 − 5000) + 0 + 1000 + 2000.5
    EXPECT_EQ(c.income, Money::parse("48000.5"));
    // The 5000 still open on invoice 2 and the 10000 of invoice 3.
    EXPECT_EQ(c.notPaid, Money::whole(15000));
    EXPECT_EQ(c.returns, 1);
    // Taken from the signed total, so a return is negative; the amount of unpaid returns is zero
    // because the one credit note is paid.
    EXPECT_EQ(c.returnsAmount, Money::whole(-5000));
    EXPECT_EQ(c.returnsUnpaidAmount, Money());
}

TEST_F(PaymentDashboardProviderTest, TheChartHasOnePointPerDayAndSeriesAndNoneForAnUndatedInvoice) {
    make();
    settle();
    struct Point {
        double y;
        std::string day;
        bool operator==(const Point&) const = default;
    };
    const auto points = [](const std::vector<ChartData>& series) {
        std::vector<Point> out;
        for (const ChartData& p : series) out.push_back({p.y, p.dateValue ? p.dateValue->toDateString() : ""});
        return out;
    };
    const PaymentDashboardSeries& s = holder->series();
    // 30000 + 2000.5; the 1000 of the undated invoice 4 is missing here although the cards count
    // it.
    EXPECT_EQ(points(s.paid), (std::vector<Point>{{32000.5, "2026-03-04"}}));
    // The partly paid invoice goes into this series with its full 20000, not with the open 5000 as
    // on the card. The points stand in the order in which their days first appear among the moves,
    // not by date.
    EXPECT_EQ(points(s.notPaid), (std::vector<Point>{{20000, "2026-03-04"}, {10000, "2026-03-02"}}));
    EXPECT_EQ(points(s.returns), (std::vector<Point>{{-5000, "2026-03-04"}}));
    EXPECT_TRUE(s.returnsUnpaid.empty());
}

// The last condition of each search's domain, once both have been sent `times` times.
TEST_F(PaymentDashboardProviderTest, TheCashierNarrowsBothSearchesToWhatTheyCreatedAndItsClearWidensThemAgain) {
    make();
    settle();
    const auto lastTerms = [&](std::size_t times) {
        // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda returns a
        // vector.
        EXPECT_TRUE(waitForReplies());
        // times counts from the start of the test, and the sizes must match exactly, so a request
        // too many fails as well.
        EXPECT_TRUE(test::waitFor(
            [&] { return bodies("account.move").size() == times && bodies("account.payment").size() == times; }, 5000));
        std::vector<Json> out;
        for (const char* model : {"account.move", "account.payment"}) out.push_back(bodies(model).back()["params"][0].back());
        return out;
    };
    const Json dateEnd = parseJsonOrThrow(R"(["invoice_date","<=","2026-03-04"])");
    const Json paymentEnd = parseJsonOrThrow(R"(["date","<=","2026-03-04"])");
    EXPECT_EQ(lastTerms(1), (std::vector<Json>{dateEnd, paymentEnd}));
    EXPECT_FALSE(holder->practitioner().has_value());

    // The first string is the shown name, the second the practitioner's record as JSON, from which
    // the id is read.
    holder->onChangePractitioner(AutocompleteItem{QStringLiteral("Сарнай Г."), QStringLiteral(R"({"id":"pr-7","fullName":"Сарнай Г."})")});
    ASSERT_TRUE(holder->practitioner().has_value());
    EXPECT_EQ(holder->practitioner()->id, "pr-7");
    // Both searches match on the full name with ilike, not on the id.
    const Json cashier = parseJsonOrThrow(R"(["create_uid","ilike","Сарнай Г."])");
    EXPECT_EQ(lastTerms(2), (std::vector<Json>{cashier, cashier}));
    // The period's terms stay before it.
    EXPECT_EQ(bodies("account.move").back()["params"][0].size(), 5u);
    EXPECT_EQ(bodies("account.payment").back()["params"][0].size(), 4u);

    // A new period keeps the cashier; an item that is no practitioner sends nothing.
    holder->onChangeDate(DateTime::local(2026, 3, 4, 0, 0), DateTime::local(2026, 3, 4, 0, 0));
    EXPECT_EQ(lastTerms(3), (std::vector<Json>{cashier, cashier}));
    holder->onChangePractitioner(AutocompleteItem{QStringLiteral("x"), QStringLiteral("not a record")});
    // The unreadable item leaves the earlier choice in place. That it sent nothing shows below,
    // where the totals must be 4 and not 5.
    EXPECT_EQ(holder->practitioner()->id, "pr-7");

    holder->onClearPractitioner();
    EXPECT_FALSE(holder->practitioner().has_value());
    EXPECT_EQ(lastTerms(4), (std::vector<Json>{dateEnd, paymentEnd}));
}

// Each choice sums the same moves per day, per week from its Monday or per month from its first
// day, without a new search.
TEST_F(PaymentDashboardProviderTest, TheChartSumsItsPointsPerDayWeekOrMonthAsChosen) {
    struct Point {
        double y;
        std::string from;
        bool operator==(const Point&) const = default;
    };
    const auto points = [](const std::vector<ChartData>& series) {
        std::vector<Point> out;
        for (const ChartData& p : series) out.push_back({p.y, p.dateValue ? p.dateValue->toDateString() : ""});
        return out;
    };
    // Unpaid invoices over two months: 2026-02-27 (a Friday), 2026-03-01 (a Sunday), 2026-03-02
    // (a Monday) and 2026-03-04; one undated.
    const Json page = parseJsonOrThrow(R"([
        {"id":1,"move_type":"out_invoice","payment_state":"not_paid","amount_total_signed":100,"invoice_date":"2026-03-04"},
        {"id":2,"move_type":"out_invoice","payment_state":"not_paid","amount_total_signed":20,"invoice_date":"2026-02-27"},
        {"id":3,"move_type":"out_invoice","payment_state":"not_paid","amount_total_signed":3,"invoice_date":"2026-03-02"},
        {"id":4,"move_type":"out_invoice","payment_state":"not_paid","amount_total_signed":40,"invoice_date":"2026-03-01"},
        {"id":5,"move_type":"out_invoice","payment_state":"not_paid","amount_total_signed":500,"invoice_date":false}])");
    std::vector<AccountMove> moves;
    for (const Json& m : page) moves.push_back(AccountMove::fromJson(m));
    // Per day the points keep the order of the moves. The weeks begin on Monday 2 March with 100 +
    // 3 = 103 and Monday 23 February with 20 + 40 = 60, as Sunday 1 March still belongs to the
    // earlier week. By month, March has 100 + 3 + 40 = 143 and February 20. The undated 500 is in
    // none.
    const struct {
        PaymentChartPeriod period;
        std::vector<Point> expected;
    } cases[] = {
        {PaymentChartPeriod::day, {{100, "2026-03-04"}, {20, "2026-02-27"}, {3, "2026-03-02"}, {40, "2026-03-01"}}},
        {PaymentChartPeriod::week, {{103, "2026-03-02"}, {60, "2026-02-23"}}},
        {PaymentChartPeriod::month, {{143, "2026-03-01"}, {20, "2026-02-01"}}},
    };
    for (const auto& c : cases) {
        const PaymentDashboardFigures figures = PaymentDashboardProvider::figuresOf(moves, c.period);
        EXPECT_EQ(points(figures.series.notPaid), c.expected) << int(c.period);
        EXPECT_TRUE(figures.series.paid.empty());
    }

    // On the holder: the choice regroups what it holds and sends nothing.
    make();
    settle();
    const int before = changes;
    holder->setChartPeriod(PaymentChartPeriod::month);
    EXPECT_EQ(holder->chartPeriod(), PaymentChartPeriod::month);
    EXPECT_EQ(changes, before + 1);
    // The 20000 of 4 March and the 10000 of 2 March fall into one month point, dated on its first
    // day.
    EXPECT_EQ(points(holder->series().notPaid), (std::vector<Point>{{30000, "2026-03-01"}}));
    EXPECT_EQ(points(holder->series().paid), (std::vector<Point>{{32000.5, "2026-03-01"}}));
    holder->setChartPeriod(PaymentChartPeriod::month);
    EXPECT_EQ(changes, before + 1) << "the same choice again changes nothing";
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(bodies("account.move").size(), 1u);
}

TEST_F(PaymentDashboardProviderTest, ALaterPeriodsFiguresStayWhenTheFirstPeriodAnswersLast) {
    make();
    // Changed without settle in between, so the opening day's delayed search is still open when
    // this one is sent.
    holder->onChangeDate(DateTime::local(2026, 3, 5, 0, 0), DateTime::local(2026, 3, 5, 0, 0));
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(test::waitFor([&] { return *firstDaySearches_ == 1 && changes >= 2; }, 5000));
    (void)test::waitFor([] { return false; }, 400);  // the slow first reply arrives
    ASSERT_EQ(bodies("account.move").size(), 2u);
    ASSERT_EQ(holder->invoices().size(), 1u);
    EXPECT_EQ(holder->invoices()[0].name(), "RINV/2");
    const PaymentDashboardCounters& c = holder->counters();
    EXPECT_EQ(c.paidCount, 0);
    EXPECT_EQ(c.returns, 1);
    // The unpaid credit note counts among the returns, and its signed 700 also goes into the
    // unpaid amount.
    EXPECT_EQ(c.returnsUnpaidAmount, Money::whole(-700));
    ASSERT_EQ(holder->series().returnsUnpaid.size(), 1u);
    EXPECT_TRUE(holder->series().paid.empty());
}

TEST_F(PaymentDashboardProviderTest, AFailedSearchLeavesNoInvoicesAndZeroFigures) {
    // Registered before make, as the holder searches on being built; both requests fail with
    // status 500.
    stub->on("POST", kErp, [](const test::RecordedRequest&) { return StubReply::json(R"({"error":"down"})", 500); });
    make();
    // settle works here too, so a failed request also has to raise the changed signal.
    settle();
    EXPECT_TRUE(holder->invoices().empty());
    EXPECT_EQ(holder->counters(), PaymentDashboardCounters{});
    EXPECT_TRUE(holder->journalsIncome().empty());
}

} // namespace payment_dashboard_provider_test
} // namespace his
