#pragma once

// The payment dashboard ("/billing"): the period chooser and the cashier field over the six
// figures of the period's customer invoices and credit notes, then, on the left, their chart (a
// point per day, week or month, as chosen in its title bar) and the recent invoices
// (10 a page; "View_all" opens the order-detail list) and, on the right, the payments per
// journal. Every answer of the holder redraws the figures, the chart and both grids.

#include <array>
#include <cstddef>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/billing/payment_dashboard_provider.h"

namespace his {

class AppAutoCompleteAsync;
class AppSimpleCalendar;
class AppTable;
class AppTextButton;
class DashboardCard;
class GraphCard;
class RebuildHost;

class PaymentDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardGap = 12;
    static constexpr int kRowHeight = 34;
    static constexpr int kInvoicesPerPage = 10;
    static constexpr int kScrollBarRoom = 20;
    static constexpr int kChartHeight = 340;
    static constexpr int kCashierWidth = 200;

    // The figure cards, in the order shown.
    enum class Figure : std::size_t { paid, income, notPaid, returns, returnsAmount, returnsUnpaidAmount };
    static constexpr std::size_t kFigureCount = 6;

    explicit PaymentDashboardScreen(QWidget* parent = nullptr);
    ~PaymentDashboardScreen() override;

    PaymentDashboardProvider& holder() { return holder_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    AppAutoCompleteAsync* cashierField() const { return cashier_; }
    DashboardCard* figureCard(Figure figure) const { return figures_[std::size_t(figure)]; }
    GraphCard* chart() const;
    AppTable* invoiceTable() const;
    AppTable* incomeTable() const { return income_; }
    AppTextButton* viewAllButton() const { return viewAll_; }

    // The figure's value: a count as a plain number, an amount rounded and grouped with ",", no
    // currency sign.
    static QString figureText(const PaymentDashboardCounters& counters, Figure figure);
    static TableColumns invoiceColumns();
    static TableColumns incomeColumns();
    // The chart's period choices as shown (translated), in the order Day, Week, Month.
    static std::vector<QString> chartPeriodTexts();
    // Opens the order-detail list in a tab.
    static void openOrderDetailList();

private:
    QWidget* buildCashier(QWidget* parent);
    QWidget* buildFigures(QWidget* parent);
    QWidget* buildContent(QWidget* parent);
    QWidget* buildLeftColumn(QWidget* parent);
    QWidget* buildIncomeCard(QWidget* parent);
    QWidget* buildChart(QWidget* parent);
    QWidget* buildInvoiceGrid(QWidget* parent);
    void render();

    PaymentDashboardProvider holder_;
    QWidget* content_ = nullptr;
    AppSimpleCalendar* calendar_ = nullptr;
    AppAutoCompleteAsync* cashier_ = nullptr;
    std::array<DashboardCard*, kFigureCount> figures_{};
    RebuildHost* chartHost_ = nullptr;
    RebuildHost* invoiceHost_ = nullptr;
    AppTextButton* viewAll_ = nullptr;
    AppTable* income_ = nullptr;
    int revision_ = 0;
};

} // namespace his
