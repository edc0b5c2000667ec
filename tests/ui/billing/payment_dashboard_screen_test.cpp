// The payment dashboard on the stub with a fixed clock: the six figures without currency sign,
// the chart's four series per day, week or month, the cashier field that narrows both searches, the recent invoices with their sums and type labels, the
// payments per journal, "View_all" opening the order-detail list, and a chosen period that
// replaces everything shown.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QImage>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/chart/graph_card_model.h"
#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/base/money.h"
#include "core/store/translator.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/table_cells.h"
#include "support/wait_for.h"
#include "ui/billing/payment_dashboard_screen.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/default_card.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_summary_row.h"

namespace his {
namespace payment_dashboard_screen_test {

using test::StubReply;
using Figure = PaymentDashboardScreen::Figure;

// One stubbed path serves both of the dashboard's searches, the moves and the payments grouped by
// journal, and tells them apart by model. From the held moves the screen derives its figures,
// chart and invoice grid; the groups fill the income card. A new period or cashier sends both
// searches again, while paging and regrouping the chart work on what is held, so tests count
// requests to tell the two apart. Charts are replaced and not updated, so a pointer to one must
// not be kept across a change. SetUp returns only when the first load is complete.
constexpr const char* kErp = "/odoo/jsonrpc";

// A paid, a partly paid and an unpaid invoice, a paid and an unpaid credit note, over two days.
constexpr const char* kMoves = R"({"records":[
    {"id":1,"name":"INV/1","move_type":"out_invoice","payment_state":"paid","state":"posted","partner_id":[5,"Бат"],
     "write_uid":[2,"Кассчин"],"amount_total":30000,"amount_total_signed":30000,"amount_residual":0,
     "invoice_date":"2026-03-04"},
    {"id":2,"name":"INV/2","move_type":"out_invoice","payment_state":"partial","state":"posted",
     "amount_total":20000,"amount_total_signed":20000,"amount_residual":5000,"invoice_date":"2026-03-04"},
    {"id":3,"name":"INV/3","move_type":"out_invoice","payment_state":"not_paid","state":"posted",
     "amount_total":10000,"amount_total_signed":10000,"amount_residual":10000,"invoice_date":"2026-03-03"},
    {"id":4,"name":"RINV/1","move_type":"out_refund","payment_state":"paid","state":"posted",
     "amount_total":5000,"amount_total_signed":-5000,"amount_residual":0,"invoice_date":"2026-03-04"},
    {"id":5,"name":"RINV/2","move_type":"out_refund","payment_state":"not_paid","state":"posted",
     "amount_total":1250,"amount_total_signed":-1250,"amount_residual":1250,"invoice_date":"2026-03-03"}
  ],"length":5})";
// The next day's one paid invoice.
constexpr const char* kNextDayMoves = R"({"records":[
    {"id":6,"name":"INV/6","move_type":"out_invoice","payment_state":"paid","state":"posted",
     "amount_total":1234567,"amount_total_signed":1234567,"amount_residual":0,"invoice_date":"2026-03-05"}
  ],"length":1})";
// Cash comes first here although it is the larger sum, so a card that merely kept the reply's
// order would fail the sorting test.
constexpr const char* kGroups = R"({"groups":[
    {"journal_id":[7,"Cash"],"journal_id_count":3,"amount_company_currency_signed":50000.0},
    {"journal_id":[8,"Bank"],"journal_id_count":1,"amount_company_currency_signed":1200.0}
  ],"length":2})";

class PaymentDashboardScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kErp, [](const test::RecordedRequest& r) {
            const Json body = parseJsonOrThrow(r.body);
            if (body.value("model", "") == "account.payment") return StubReply::json(kGroups);
            // Reads the value of the third condition, which is a date of the period. A cashier
            // condition is added after it, so this position holds with and without one. Dates
            // other than 4 March get the next day's single invoice.
            return StubReply::json(body["params"][0][2][2] == "2026-03-04" ? kMoves : kNextDayMoves);
        });
        screen = std::make_unique<PaymentDashboardScreen>();
        screen->resize(1280, 800);
        screen->show();
        // Five is the number of moves in the first day's reply.
        loaded(5);
    }
    // Destroying the screen first keeps it from sending more while the remaining replies are
    // awaited and the stub is taken down.
    void TearDown() override {
        screen.reset();
        test::settle();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // Waits until both searches answered and the invoice grid shows `rows` rows.
    void loaded(int rows) {
        // The income card has two rows after every load, so its row count cannot show that new
        // data arrived. Waiting for the replies first covers that.
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(test::waitFor(
            [&] {
                // Fetched anew on each poll, as the grid may be missing or replaced while a load
                // is running.
                AppTable* grid = screen->invoiceTable();
                return grid && !grid->holder().isLoading() && grid->model().rowCount() == rows &&
                       screen->incomeTable()->model().rowCount() == 2;
            },
            5000));
        test::settle();
    }
    // Reads the text on the card itself, so formatting is tested along with the sum.
    QString figure(Figure f) const { return screen->figureCard(f)->valueLabel()->text(); }
    QVariant invoiceCell(int row, const std::string& key) const {
        return test::cellOf(screen->invoiceTable()->model(), row, key);
    }

    // A Wednesday. The opening period, the stub's choice of reply and the start of the week in the
    // chart test all rest on this date.
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 0)};
    test::RecordingTabPort tabs;
    std::unique_ptr<PaymentDashboardScreen> screen;
};

TEST_F(PaymentDashboardScreenTest, TheFiguresShowCountsAndRoundedAmountsWithoutCurrency) {
    // The title is a translation key, and the value is the exact text expected on the card.
    struct Case {
        Figure figure;
        const char* title;
        const char* value;
    };
    // Only INV/1 counts as paid. Income is 30,000 plus the 15,000 already paid on INV/2, which
    // makes 45,000. Still open are 5,000 of INV/2 and 10,000 of INV/3, together 15,000. Both
    // credit notes count as returns, but their amounts are split: -5,000 for the paid one and
    // -1,250 for the unpaid one.
    for (const Case& c : {Case{Figure::paid, "Paid", "1"}, Case{Figure::income, "Income", "45,000"},
                          Case{Figure::notPaid, "Not_paid", "15,000"}, Case{Figure::returns, "Returns", "2"},
                          Case{Figure::returnsAmount, "Returns_amount", "-5,000"},
                          Case{Figure::returnsUnpaidAmount, "Returns_unpaid_amount", "-1,250"}}) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(screen->figureCard(c.figure)->titleLabel()->text(), translate(c.title));
        EXPECT_EQ(figure(c.figure), QString::fromUtf8(c.value));
    }
    // The value stands whole under its title, at the card's size.
    for (std::size_t i = 0; i < PaymentDashboardScreen::kFigureCount; ++i) {
        const QLabel* value = screen->figureCard(Figure(i))->valueLabel();
        // A label lower than one line of its font would cut the digits, and one reaching below the
        // card's contents would be cut by the card.
        EXPECT_GE(value->height(), QFontMetrics(value->font()).height()) << i;
        EXPECT_LE(value->geometry().bottom(), screen->figureCard(Figure(i))->contentsRect().bottom()) << i;
    }
    // Needs no loaded data: the text is made from a counters value alone. The half in 1234.5 is
    // rounded up.
    PaymentDashboardCounters rounded;
    rounded.income = Money::parse("1234.5");
    EXPECT_EQ(PaymentDashboardScreen::figureText(rounded, Figure::income), QStringLiteral("1,235"));
}

TEST_F(PaymentDashboardScreenTest, TheChartDrawsTheFourDaySeriesUnderTheirNames) {
    GraphCard* chart = screen->chart();
    ASSERT_TRUE(chart);
    const GraphCardModel& model = chart->model();
    EXPECT_EQ(model.title(), translate("Payments"));
    EXPECT_EQ(model.xAxisType(), ChartXAxisType::date);
    ASSERT_TRUE(model.defaultLegend());
    EXPECT_EQ(model.defaultLegend()->position, KitLegendPosition::bottom);
    // Must stop the test here on failure, because the loop below indexes four series.
    ASSERT_EQ(model.series().size(), 4u);
    const std::vector<QString> names{translate("Paid"), translate("Not_paid"), translate("Returns"),
                                     translate("Returns_unpaid_amount")};
    // Points per day: the paid invoice; the partly paid and the unpaid one on their two days; the
    // paid and the unpaid credit note, as the amounts returned (above the axis that begins at 0).
    const std::vector<std::vector<double>> sums{{30000}, {20000, 10000}, {5000}, {1250}};
    // The order is paid, unpaid, returned, returned but unpaid, and other tests rely on index 1
    // being the unpaid series. The partly paid invoice enters that series with its full 20,000,
    // whereas the figure card counts only its open 5,000. Points of 4 March come before those of 3
    // March.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model.series()[i].shownName(), names[i]);
        ASSERT_TRUE(model.series()[i].markerSettings);
        EXPECT_EQ(model.series()[i].markerSettings->width, 8);
        EXPECT_EQ(model.series()[i].markerSettings->height, 8);
        std::vector<double> ys;
        for (const ChartData& point : model.series()[i].data) ys.push_back(point.y);
        EXPECT_EQ(ys, sums[i]);
    }
    // The model may hold a series the chart leaves out, so the drawn ones are counted as well.
    EXPECT_EQ(chart->drawnSeries().size(), 4u);
}

TEST_F(PaymentDashboardScreenTest, TheRecentInvoicesPageTheHeldMovesWithTheirSumsAndTypes) {
    AppTable* grid = screen->invoiceTable();
    const AppTableMeta& meta = grid->holder().meta();
    EXPECT_EQ(meta.type, EnumTableType::full);
    EXPECT_EQ(meta.rowHeight, 34);
    EXPECT_EQ(meta.itemCount, 10);
    EXPECT_TRUE(meta.showSummary);
    std::vector<int> numbers;
    for (const auto& [number, column] : meta.columns) numbers.push_back(number);
    // The numbers identify columns and are listed in the order the settings hold them, which is
    // not ascending.
    EXPECT_EQ(numbers, (std::vector<int>{20, 100, 30, 40, 110, 60, 70, 80, 90}));
    EXPECT_EQ(findColumn(meta.columns, 20)->width, 150);

    EXPECT_EQ(invoiceCell(0, "partnerName").toString(), QStringLiteral("Бат"));
    EXPECT_EQ(invoiceCell(0, "writeName").toString(), QStringLiteral("Кассчин"));
    EXPECT_EQ(invoiceCell(0, "invoice_date").toString(), QStringLiteral("2026-03-04"));
    // The cell shows a translated label, not the raw out_invoice or out_refund of the reply.
    EXPECT_EQ(invoiceCell(0, "move_type").toString(), translate("Invoice"));
    EXPECT_EQ(invoiceCell(3, "move_type").toString(), translate("Credit_note"));

    TableSummaryRow* summary = grid->summaryRow();
    ASSERT_TRUE(summary);
    // Finds the summary cell through the column's key, because summary cells are addressed by
    // section.
    const auto sumOf = [&](const std::string& key) {
        return summary->cell(test::sectionOfKey(grid->model(), key))->valueText();
    };
    // Credit notes are subtracted through their signed totals: 30,000 + 20,000 + 10,000 - 5,000 -
    // 1,250 = 53,750. Only the digits are looked for, since the text may hold more than the
    // number.
    EXPECT_TRUE(sumOf("amount_total_signed").contains(QStringLiteral("53,750"))) << sumOf("amount_total_signed").toStdString();
    // Open amounts carry no sign, so the unpaid credit note adds to the sum: 5,000 + 10,000 +
    // 1,250 = 16,250.
    EXPECT_TRUE(sumOf("amount_residual").contains(QStringLiteral("16,250"))) << sumOf("amount_residual").toStdString();

    // Only the ERP's two searches crossed the wire: the grid pages the held moves.
    EXPECT_EQ(stub->requestsTo("POST", kErp).size(), 2u);
}

TEST_F(PaymentDashboardScreenTest, TheIncomeCardListsThePaymentsPerJournalSmallestFirst) {
    AppTable* grid = screen->incomeTable();
    const AppTableMeta& meta = grid->holder().meta();
    EXPECT_EQ(meta.tableKey, std::optional<std::string>("income_table"));
    EXPECT_FALSE(meta.showPagination);
    std::vector<int> numbers;
    for (const auto& [number, column] : meta.columns) numbers.push_back(number);
    EXPECT_EQ(numbers, (std::vector<int>{1, 0}));
    // The label joins the journal's name with its number of payments. Bank stands first because
    // 1,200 is less than 50,000.
    EXPECT_EQ(test::cellOf(grid->model(), 0, "journalName").toString(), QStringLiteral("Bank (1)"));
    EXPECT_EQ(test::cellOf(grid->model(), 1, "journalName").toString(), QStringLiteral("Cash (3)"));
    // Unlike the six figures, amounts in this card carry the currency sign.
    EXPECT_EQ(test::cellOf(grid->model(), 1, "amount").toString(), QStringLiteral("50,000₮"));
}

TEST_F(PaymentDashboardScreenTest, ViewAllOpensTheOrderDetailList) {
    QTest::mouseClick(screen->viewAllButton(), Qt::LeftButton);
    // Checked right after the click without a wait, so the tab has to be opened within the click
    // itself.
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].path, "/billing-list");
    EXPECT_EQ(tabs.opened[0].title, translate("Order_detail_list").toStdString());
}

TEST_F(PaymentDashboardScreenTest, AChosenPeriodReplacesTheFiguresChartAndInvoices) {
    // A QPointer turns null when its object is deleted, so it can later prove that the old chart
    // is gone and not merely hidden.
    QPointer<GraphCard> before(screen->chart());
    // Moves the period to 5 March, for which the stub sends one paid invoice.
    screen->calendar()->stepForward();
    loaded(1);
    EXPECT_EQ(figure(Figure::paid), QStringLiteral("1"));
    EXPECT_EQ(figure(Figure::income), QStringLiteral("1,234,567"));
    // With nothing unpaid and nothing returned the cards show 0; the old 15,000 and 2 must not
    // stay.
    EXPECT_EQ(figure(Figure::notPaid), QStringLiteral("0"));
    EXPECT_EQ(figure(Figure::returns), QStringLiteral("0"));
    // A new chart over the new period's days.
    EXPECT_TRUE(before.isNull());
    // The one paid invoice gives the paid series a single point, and the unpaid series is left
    // empty.
    ASSERT_EQ(screen->chart()->model().series()[0].data.size(), 1u);
    EXPECT_EQ(screen->chart()->model().series()[1].data.size(), 0u);
    EXPECT_EQ(invoiceCell(0, "name").toString(), QStringLiteral("INV/6"));
    // Two searches for the first day and two for the next.
    EXPECT_EQ(stub->requestsTo("POST", kErp).size(), 4u);
}

TEST_F(PaymentDashboardScreenTest, TheCashierFieldNarrowsBothSearchesToWhatTheCashierCreatedUntilCleared) {
    AppAutoCompleteAsync* cashier = screen->cashierField();
    ASSERT_TRUE(cashier);
    // Found by object name, to make sure the cashier field sits inside the period card and not
    // elsewhere on the screen.
    auto* periodCard = screen->findChild<QWidget*>(QStringLiteral("paymentDashboardPeriodCard"));
    ASSERT_TRUE(periodCard);
    EXPECT_TRUE(periodCard->isAncestorOf(cashier));
    EXPECT_TRUE(cashier->isVisible());
    EXPECT_EQ(cashier->width(), PaymentDashboardScreen::kCashierWidth);
    // The last condition of the latest invoice search and journal totals.
    const auto lastTerms = [&](std::size_t sent) {
        EXPECT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kErp).size() == sent; }, 5000));
        EXPECT_TRUE(waitForReplies());
        std::vector<Json> out(2);
        for (const auto& r : stub->requestsTo("POST", kErp)) {
            const Json body = parseJsonOrThrow(r.body);
            out[body.value("model", "") == "account.payment" ? 1 : 0] = body["params"][0].back();
        }
        return out;
    };
    // The item pairs the shown name with the practitioner as JSON text. The searches filter by the
    // full name, not by the id pr-7.
    cashier->choose(AutocompleteItem{QStringLiteral("Сарнай Г."), QStringLiteral(R"({"id":"pr-7","fullName":"Сарнай Г."})")});
    const Json byCashier = parseJsonOrThrow(R"(["create_uid","ilike","Сарнай Г."])");
    EXPECT_EQ(lastTerms(4), (std::vector<Json>{byCashier, byCashier}));
    // The stub pays no heed to the cashier and sends the same five moves, so only the requests can
    // show the narrowing.
    loaded(5);

    cashier->clear();
    // Without a cashier the last condition is the period's end again. The two searches name the
    // field differently: invoice_date for moves, date for payments.
    EXPECT_EQ(lastTerms(6), (std::vector<Json>{parseJsonOrThrow(R"(["invoice_date","<=","2026-03-04"])"),
                                               parseJsonOrThrow(R"(["date","<=","2026-03-04"])")}));
    EXPECT_FALSE(screen->holder().practitioner().has_value());
}

TEST_F(PaymentDashboardScreenTest, TheChartsPeriodChoiceSumsItsPointsPerDayWeekOrMonth) {
    // Looks the dropdown up on every call, because it lives inside the chart and each choice
    // replaces the chart. A stored pointer would be left dangling.
    const auto dropdown = [&] { return screen->chart()->findChild<AppDropdown*>(QStringLiteral("graphDropdownFilter")); };
    ASSERT_TRUE(dropdown());
    std::vector<QString> labels;
    for (const DropdownItem& item : dropdown()->items()) labels.push_back(item.label);
    EXPECT_EQ(labels, (std::vector<QString>{"Day", "Week", "Month"}));
    EXPECT_EQ(dropdown()->shownText(), QStringLiteral("Day"));
    // The unpaid series: the partly paid invoice of Wednesday 4 March and the unpaid one of Tuesday.
    struct Case {
        const char* choice;
        std::vector<std::string> from;
        std::vector<double> sums;
    } cases[] = {
        {"Week", {"2026-03-02"}, {30000}},
        {"Month", {"2026-03-01"}, {30000}},
        {"Day", {"2026-03-04", "2026-03-03"}, {20000, 10000}},
    };
    // The week of Wednesday 4 March starts on Monday the 2nd, so both unpaid invoices fall into
    // one point: 20,000 + 10,000 = 30,000. The month does the same from the 1st. Day comes last,
    // since it is already chosen at the start and picking it first would change nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        QPointer<GraphCard> before(screen->chart());
        dropdown()->openMenu();
        ASSERT_TRUE(dropdown()->menu());
        for (QAction* action : dropdown()->menu()->actions())
            if (action->text() == QString::fromLatin1(c.choice)) {
                // The choice replaces the chart that holds this menu, so the loop has to end
                // before it touches another action.
                action->trigger();
                break;
            }
        // Waits for the old chart to be deleted as well as for a new one to exist; otherwise the
        // old points could be read.
        ASSERT_TRUE(test::waitFor([&] { return before.isNull() && screen->chart(); }, 5000));
        // The new chart's dropdown has to take over the choice and not fall back to Day.
        EXPECT_EQ(dropdown()->shownText(), QString::fromLatin1(c.choice));
        const std::vector<ChartData>& unpaid = screen->chart()->model().series()[1].data;
        std::vector<std::string> from;
        std::vector<double> sums;
        for (const ChartData& point : unpaid) {
            // A point without a date becomes an empty string, so it shows up as a mismatch instead
            // of a crash.
            from.push_back(point.dateValue ? point.dateValue->toDateString() : "");
            sums.push_back(point.y);
        }
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(sums, c.sums);
    }
    // The choice regroups what is held: nothing more crossed the wire.
    EXPECT_EQ(stub->requestsTo("POST", kErp).size(), 2u);
}

TEST_F(PaymentDashboardScreenTest, APictureOfTheDashboard) {
    // SetUp has already built a screen with the ordinary texts. It is removed and built again once
    // the picture texts are in place.
    screen.reset();
    test::settle();
    test::usePictureTexts();
    screen = std::make_unique<PaymentDashboardScreen>();
    screen->resize(1280, 800);
    screen->show();
    loaded(5);
    test::settleLayout(screen.get());
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("paymentDashboardScroll"));
    ASSERT_NE(scroll, nullptr);
    // Grabs the widget inside the scroll area, so the picture holds the whole dashboard and not
    // just the part visible in the window.
    const QImage picture = scroll->widget()->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // The picture is written only when a folder is set; otherwise the test ends with the check
    // that drawing gave an image.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/payment-dashboard.png")));
    }
}

} // namespace payment_dashboard_screen_test
} // namespace his
