#pragma once

// One open case of the emergency queue: the triage level's strip (its summary as the tooltip),
// the patient, the vital signs of the current assessment, the time left until the next triage
// (or "Triage", which opens the triage form), and the counts of the visit's laboratory and
// radiology orders. The whole card chooses the case; each countdown tick only rewrites the chips.

#include <functional>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "core/base/string_extensions.h"
#include "core/emergency/emergency_patient_list_provider.h"
#include "core/emergency/emergency_records.h"

class QBoxLayout;

namespace his {

class AppSolidButton;
class ElidedLabel;

// The triage level's colour, 6 × 72, rounded on the start corners; white without a level.
class TriageStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 6;
    static constexpr int kHeight = 72;
    explicit TriageStrip(QWidget* parent = nullptr);
    void setLevel(const std::string& level);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string level_;
};

// A chip with a count badge at its top end.
class BadgedChip : public QWidget {
    Q_OBJECT
public:
    BadgedChip(const QString& text, QWidget* parent = nullptr);
    void set(const QColor& fill, int count);
    QLabel* chip() const { return chip_; }
    QLabel* badge() const { return badge_; }
    QColor fill() const { return fill_; }

private:
    QLabel* chip_;
    QLabel* badge_;
    QColor fill_;
};

// Views in a row above views in a row, 4 px between the rows and 8 px between views.
QWidget* columnRow(const std::vector<QWidget*>& top, const std::vector<QWidget*>& bottom, bool centred, QWidget* parent);
// A 4 px gap, a vertical divider 72 px high and a 4 px gap.
void capDivider(QBoxLayout* row, QWidget* parent);

class EmergencyPatientListTile : public QWidget {
    Q_OBJECT
public:
    // The vital signs' and the countdown's columns, so that the tiles line up.
    static constexpr int kVitalsWidth = 170;
    static constexpr int kNextWidth = 150;

    EmergencyPatientListTile(const EmergencyCase& emergencyCase, EmergencyPatientListProvider& queue,
                             QWidget* parent = nullptr);

    const EmergencyCase& emergencyCase() const { return case_; }
    // The case (its level may have changed) and the visit's extras written again.
    void refresh(const EmergencyCase& emergencyCase);

    TriageStrip* strip() const { return strip_; }
    ElidedLabel* nameLabel() const { return name_; }
    QLabel* ageLabel() const { return age_; }
    QLabel* spo2Chip() const { return spo2_; }
    QLabel* tempChip() const { return temp_; }
    QLabel* rrChip() const { return rr_; }
    QLabel* diagnoseChip() const { return diagnose_; }
    // The countdown chip, shown while the next triage is not yet due.
    QLabel* countdownChip() const { return countdown_; }
    AppSolidButton* triageButton() const { return triage_; }
    // Shown only when the visit has such orders.
    BadgedChip* labChip() const { return lab_; }
    BadgedChip* radChip() const { return rad_; }

    // The countdown label of the visit's extras: "" when none or under one second.
    static QString nextTriageText(const EmergencyVisitExtras* extras);
    // The Lab chip's fill: red when every order has a confirmed specimen.
    static Argb labColor(const std::vector<LabMainOrder>& orders);
    // What "Triage" runs: the triage form of the case, then the triage-form pass once saved.
    QCoro::Task<void> showTriageDialog();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void renderChips();

    EmergencyCase case_;
    QPointer<EmergencyPatientListProvider> queue_;
    TriageStrip* strip_ = nullptr;
    ElidedLabel* name_ = nullptr;
    QLabel* age_ = nullptr;
    QLabel* diagnose_ = nullptr;
    QLabel* spo2_ = nullptr;
    QLabel* temp_ = nullptr;
    QLabel* rr_ = nullptr;
    QLabel* countdown_ = nullptr;
    AppSolidButton* triage_ = nullptr;
    BadgedChip* lab_ = nullptr;
    BadgedChip* rad_ = nullptr;
};

} // namespace his
