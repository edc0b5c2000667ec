#pragma once

// The emergency dashboard ("/emergency-triage"): on the left the triage categories, the triage
// and admitted blocks with the open cases' waiting rows; on the right the emergency beds, the
// laboratory, observation and radiology blocks of the open cases' visits.

#include <vector>

#include <QWidget>

#include "core/emergency/emergency_dashboard_provider.h"
#include "ui/emergency/emergency_dashboard_widgets.h"
#include "ui/theme/themed_argb.h"

class QVBoxLayout;

namespace his {


class EmergencyDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 10;

    // `load` false leaves the holder's loading to the caller (tests).
    explicit EmergencyDashboardScreen(QWidget* parent = nullptr, bool load = true);

    EmergencyDashboardProvider& provider() { return provider_; }
    const std::vector<TriageBox*>& triageBoxes() const { return triageBoxes_; }
    PatientsWaiting* triageBlock() const { return triage_; }
    PatientsWaiting* admittedBlock() const { return admitted_; }
    PatientsWaiting* laboratoryBlock() const { return laboratory_; }
    PatientsWaiting* observationBlock() const { return observation_; }
    PatientsWaiting* radiologyBlock() const { return radiology_; }
    const std::vector<BedBox*>& bedBoxes() const { return bedBoxes_; }

private:
    QWidget* buildTriageCard(QWidget* parent);
    QWidget* buildBedCard(QWidget* parent);
    PatientsWaiting* block(const char* titleKey, theme::ThemedArgb badge, bool withWaitingTime, PatientsWaiting::Rows rows,
                           const char* objectName, QVBoxLayout* stack);
    void render();
    void renderBeds();

    EmergencyDashboardProvider provider_;
    std::vector<TriageBox*> triageBoxes_;
    PatientsWaiting* triage_ = nullptr;
    PatientsWaiting* admitted_ = nullptr;
    PatientsWaiting* laboratory_ = nullptr;
    PatientsWaiting* observation_ = nullptr;
    PatientsWaiting* radiology_ = nullptr;
    QWidget* bedHolder_ = nullptr;
    QVBoxLayout* bedColumn_ = nullptr;
    std::vector<BedBox*> bedBoxes_;
};

} // namespace his
