#pragma once

// The record's side columns: the vital-signs strip (a tap opens the history), the vital-sign
// history dialog (chart and table) and the diagnoses column (a tap opens the diagnosis
// history). Each owns its holder.

#include <optional>
#include <string>

#include <QColor>
#include <QCoroTask>
#include <QFrame>

#include "core/base/json.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppTable;
class FlowLayout;
class PatientDiagnoseProvider;
class PatientVitalSignHistoryProvider;
class PatientVitalSignProvider;
enum class BloodPressureLevel;

// The colour of a pressure level: red, the brand colour or blue; none (the default text colour)
// when nothing was measured.
std::optional<QColor> bloodPressureColor(BloodPressureLevel level);

// The latest vital signs as labelled values in a box at least 64 px high, a thin line between
// neighbours: the date, "BP" (coloured by its level), "Pulse", "Temp", "BMI" and "RR". They stand
// in one line where the width holds them and wrap onto more lines where it does not, so the box
// never scrolls sideways. Over the date a "+" offers the vital-sign form, whose saved values show
// at once; a tap anywhere else opens the history.
class PatientVitalSign : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    static constexpr int kPlusSize = 18;

    // A composition handed in is shown as it is; else the visit's or the patient's latest reading
    // is loaded.
    PatientVitalSign(std::string patientId, std::optional<Json> composition = std::nullopt,
                     std::optional<std::string> encounterId = std::nullopt, QWidget* parent = nullptr);

    PatientVitalSignProvider& holder() { return *holder_; }
    // The value shown under an item: "Date", "BP", "Pulse", "Temp", "BMI" or "RR".
    QString valueText(const QString& item) const;
    QString dateLabel() const;
    QWidget* dateItem() const { return dateItem_; }
    // The panel with the "+" that covers the date while the pointer is over it.
    QWidget* addPanel() const { return addPanel_; }
    bool isHovered() const { return hovered_; }

    // Opens the vital-sign form for the patient and visit; its saved values are shown at once.
    QCoro::Task<void> showVitalSignTemplate();
    void showFullHistoryDialog();

    // One line of every value.
    QSize sizeHint() const override;
    // The widest value.
    QSize minimumSizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* addItem(const QString& key, const QString& label, bool divided);
    void setHovered(bool hovered);
    void render();

    PatientVitalSignProvider* holder_;
    QWidget* line_ = nullptr;
    FlowLayout* flow_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QWidget* dateItem_ = nullptr;
    QWidget* addPanel_ = nullptr;
    bool hovered_ = false;
};

class PatientVitalSignHistory : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PatientVitalSignHistory(QWidget* parent, std::string patientId);

    PatientVitalSignHistoryProvider& holder() { return *holder_; }
    AppTable* table() const { return table_; }
    // The chart card, once the history has loaded with data.
    QWidget* chart() const { return chart_; }

private:
    void render();

    PatientVitalSignHistoryProvider* holder_;
    QVBoxLayout* chartSlot_;
    QWidget* chart_ = nullptr;
    AppTable* table_;
};

class PatientDiagnose : public QFrame {
    Q_OBJECT
public:
    PatientDiagnose(std::string patientId, std::string visitId, QWidget* parent = nullptr);

    PatientDiagnoseProvider& holder() { return *holder_; }
    QString valueText() const;
    QWidget* addButton() const;
    // Opens the diagnosis template form for the visit; its save changes nothing here.
    QCoro::Task<void> showVitalSignTemplate();
    void showFullHistoryDialog();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void render();

    PatientDiagnoseProvider* holder_;
    QWidget* add_ = nullptr;
    QLabel* value_;
};

} // namespace his
