#pragma once

// The reports of the preventive programmes: for each kind of programme its number cards (and,
// for the public screening, the exclusion reasons), and the card of statistical reports, each
// button opening the report of its title. No figure is read from the server yet: the cards show
// "—" and the chart says it has no data.

#include <vector>

#include <QWidget>

#include "core/preventive/preventive_report_provider.h"

class QStackedWidget;
class QTabBar;

namespace his {

class AppOutlinedButton;
class AppSimpleCalendar;
class InfoCard;

// The card "Reports": one outlined button per report title of the holder it is given.
class PreventiveReportsCard : public QWidget {
    Q_OBJECT
public:
    PreventiveReportsCard(const PreventiveReportProvider& provider, QWidget* parent = nullptr);
    const std::vector<AppOutlinedButton*>& buttons() const { return buttons_; }

private:
    std::vector<AppOutlinedButton*> buttons_;
};

class PreventiveReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit PreventiveReportScreen(QWidget* parent = nullptr);

    PreventiveReportProvider& provider() { return provider_; }
    AppSimpleCalendar* periodChooser() const { return period_; }
    QTabBar* tabBar() const { return tabs_; }
    QStackedWidget* pages() const { return pages_; }
    // The number cards and the reports card of a tab (0 to 2).
    std::vector<InfoCard*> cards(int tab) const;
    PreventiveReportsCard* reportsCard(int tab) const;
    // The exclusion-reason block of the first tab.
    QWidget* chart() const { return chart_; }

private:
    QWidget* buildHeader();
    QWidget* buildPage(const std::vector<const char*>& cardTitles, bool withChart);
    QWidget* buildChart(QWidget* parent);

    PreventiveReportProvider provider_;
    AppSimpleCalendar* period_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* chart_ = nullptr;
};

} // namespace his
