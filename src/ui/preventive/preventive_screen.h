#pragma once

// The preventive programme's dashboard: the period card, four number cards (the enrolments lead
// to the list of enrolled patients), the programmes and organisations tables and the
// programme's five charts.

#include <QWidget>

#include "core/preventive/preventive_provider.h"

class QLabel;

namespace his {

class AppSimpleCalendar;
class AppTable;
class GraphCard;
class InfoCard;

class PreventiveScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kEnrolledPath = "/enrolled-patients";
    static constexpr int kChartHeight = 300;

    explicit PreventiveScreen(QWidget* parent = nullptr);

    PreventiveProvider& provider() { return provider_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    InfoCard* enrolledCard() const { return enrolled_; }
    InfoCard* appointmentsCard() const { return appointments_; }
    AppTable* packageTable() const { return packages_; }
    AppTable* organizationTable() const { return organizations_; }
    GraphCard* packageChart() const { return packageChart_; }
    QLabel* sampleMark() const { return sampleMark_; }

private:
    QWidget* buildPeriodCard(QWidget* parent);
    QWidget* buildCards(QWidget* parent);
    QWidget* buildTables(QWidget* parent);
    QWidget* buildCharts(QWidget* parent);
    void openEnrolledPatients();
    void render();

    PreventiveProvider provider_;
    AppSimpleCalendar* calendar_ = nullptr;
    InfoCard* appointments_ = nullptr;
    InfoCard* enrolled_ = nullptr;
    AppTable* packages_ = nullptr;
    AppTable* organizations_ = nullptr;
    GraphCard* packageChart_ = nullptr;
    QLabel* sampleMark_ = nullptr;
};

} // namespace his
