#pragma once

// The triage history of one emergency case, the first tab of the case's details: the triage
// level beside the patient card, "Triage" (the TEW score card) and "Discharge", the latest vital
// values, the vital-sign chart and the paged table of the case's assessments, newest first.

#include <optional>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/emergency/emergency_records.h"
#include "core/emergency/emergency_triage_history_tab_provider.h"

class QVBoxLayout;

namespace his {

class AppOutlinedButton;
class AppTable;
class EmergencyPatientListProvider;
class GraphCard;
class InfoCard;

// The case's triage level as a chip, 90 × 50, in its colour (white for none).
class TriageLevelChip : public QWidget {
    Q_OBJECT
public:
    explicit TriageLevelChip(QString level, QWidget* parent = nullptr);
    const QString& level() const { return level_; }
    // The fill: the level's colour, white when the level is none or unknown.
    QColor fill() const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 50;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString level_;
};

class EmergencyTriageHistoryTab : public QWidget {
    Q_OBJECT
public:
    // The number cards, in their order.
    enum Figure { temperature, heartRate, respiratoryRate, avpu, bloodPressure, fio2, spo2, pain, kFigures };

    // `queue` is the emergency queue's holder that a discharge drops the case from (may be null).
    EmergencyTriageHistoryTab(EmergencyCase emergencyCase, EmergencyPatientListProvider* queue,
                              QWidget* parent = nullptr);

    EmergencyTriageHistoryTabProvider& provider() { return provider_; }
    TriageLevelChip* levelChip() const { return level_; }
    AppOutlinedButton* triageButton() const { return triage_; }
    // None for a discharged case.
    AppOutlinedButton* dischargeButton() const { return discharge_; }
    InfoCard* figure(Figure figure) const { return figures_[std::size_t(figure)]; }
    GraphCard* chart() const { return chart_; }
    AppTable* table() const { return table_; }

    // What the buttons run: the TEW score card, its saved assessment appended; the confirmation,
    // then the discharge.
    QCoro::Task<void> openTewScore();
    QCoro::Task<void> confirmDischarge();

    // The figures the number cards show for the first assessment of the page ("" without one).
    static std::vector<QString> figureValues(const std::vector<EmergencyTriageQueue>& queues);

private:
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildButtons(QWidget* parent);
    QWidget* buildFigures(QWidget* parent);
    QWidget* buildTable(QWidget* parent);
    void render();
    void renderChart();

    EmergencyTriageHistoryTabProvider provider_;
    QPointer<EmergencyPatientListProvider> queue_;
    TriageLevelChip* level_ = nullptr;
    AppOutlinedButton* triage_ = nullptr;
    AppOutlinedButton* discharge_ = nullptr;
    std::vector<InfoCard*> figures_;
    QVBoxLayout* chartSlot_ = nullptr;
    GraphCard* chart_ = nullptr;
    AppTable* table_ = nullptr;
    bool discharging_ = false;
};

} // namespace his
