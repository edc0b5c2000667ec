#pragma once

// The blood-bank dashboard ("/blood-bank-dashboard"): the order counts as cards, the chart of one
// component by blood group beside the stock table, and the five newest orders. The page renders
// its holder; the stock table's first column follows the sidebar (205 open, 280 closed).

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/blood_bank/divav_eduv_dashboard_provider.h"

class QHBoxLayout;
class QVBoxLayout;

namespace his {

class AppTable;
class FlowLayout;
class GraphCard;
class SideBarProvider;
struct AppTableMeta;

class DivavEduvDashboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 16;
    static constexpr int kComponentOpenWidth = 205;
    static constexpr int kComponentClosedWidth = 280;
    static constexpr int kStockHeight = 400;
    static constexpr int kOrdersHeight = 500;

    // The sidebar's flag is read from the application's holders when none is given.
    explicit DivavEduvDashboard(QWidget* parent = nullptr, SideBarProvider* sideBar = nullptr);
    ~DivavEduvDashboard() override;

    DivavEduvDashboardProvider& holder() { return holder_; }
    QWidget* cardsBox() const { return cards_; }
    GraphCard* chart() const { return chart_; }
    AppTable* stockTable() const { return stock_; }
    AppTable* ordersTable() const { return orders_; }
    // The stock table's first column's width now.
    int componentColumnWidth() const;

private:
    QWidget* buildHalves(QWidget* parent);
    QWidget* buildOrders(QWidget* parent);
    void render();
    void renderCards();
    void renderChart();
    void buildStockTable();
    bool sideBarOpen() const;

    DivavEduvDashboardProvider holder_;
    QPointer<SideBarProvider> sideBar_;
    QWidget* cards_ = nullptr;
    FlowLayout* cardFlow_ = nullptr;
    QVBoxLayout* chartSlot_ = nullptr;
    GraphCard* chart_ = nullptr;
    std::optional<std::pair<std::vector<std::pair<QString, double>>, std::pair<std::vector<QString>, std::string>>> chartShown_;
    QVBoxLayout* stockSlot_ = nullptr;
    QWidget* stockCard_ = nullptr;
    QWidget* stockFailed_ = nullptr;
    AppTable* stock_ = nullptr;
    AppTable* orders_ = nullptr;
    std::shared_ptr<AppTableMeta> stockMeta_;
    std::shared_ptr<AppTableMeta> ordersMeta_;
};

} // namespace his
