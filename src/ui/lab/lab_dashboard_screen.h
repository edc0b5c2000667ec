#pragma once

// The laboratory dashboard of one day: the day bar in the sub-header, the urgent orders of every
// day, then one column per count (specimens by type and by priority, orders by service), each a
// total card, a small card per row and a pie.

#include <vector>

#include <QWidget>

#include "core/lab/laboratory_dashboard_provider.h"

class QStackedWidget;
class QVBoxLayout;

namespace his {

class AppTable;
class ChartPane;
class InfoCard;
class InfoCardLittle;
class LaboratoryDashboardDateFilter;
class SubHeader;

// One count column: its total card, row cards and pie, redrawn from a page's labels and counts.
class LabDashboardCountColumn : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString label;
        std::int64_t count = 0;
    };
    LabDashboardCountColumn(const QString& title, const QString& totalIcon, QString rowIcon, QWidget* parent = nullptr);

    void setRows(const std::vector<Row>& rows, const std::vector<ChartData>& chart);
    InfoCard* totalCard() const { return total_; }
    const std::vector<InfoCardLittle*>& rowCards() const { return rowCards_; }
    // The pie of the shown points.
    ChartPane* chartPane() const { return pie_; }

private:
    QString rowIcon_;
    InfoCard* total_;
    QVBoxLayout* rows_;
    std::vector<InfoCardLittle*> rowCards_;
    ChartPane* pie_;
};

class LabDashboardScreen : public QWidget {
    Q_OBJECT
public:
    // The urgent table's rows a page.
    static constexpr int kUrgentRows = 10;

    explicit LabDashboardScreen(QWidget* parent = nullptr);

    LaboratoryDashboardProvider& provider() { return provider_; }
    LaboratoryDashboardDateFilter* dateFilter() const { return dateFilter_; }
    QStackedWidget* body() const { return stack_; }
    AppTable* urgentTable() const { return urgent_; }
    LabDashboardCountColumn* typeColumn() const { return type_; }
    LabDashboardCountColumn* priorityColumn() const { return priority_; }
    LabDashboardCountColumn* serviceColumn() const { return service_; }

private:
    QWidget* buildContent(QWidget* parent);
    QWidget* buildUrgentCard(QWidget* parent);
    void render();

    LaboratoryDashboardProvider provider_;
    SubHeader* subHeader_ = nullptr;
    LaboratoryDashboardDateFilter* dateFilter_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    AppTable* urgent_ = nullptr;
    LabDashboardCountColumn* type_ = nullptr;
    LabDashboardCountColumn* priority_ = nullptr;
    LabDashboardCountColumn* service_ = nullptr;
};

} // namespace his
