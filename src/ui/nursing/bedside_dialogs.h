#pragma once

// The four bedside entry dialogs the nursing header opens: vital signs, neurological status,
// respiratory system and glucosuria. Each knows no patient or visit and records nothing: "Save"
// is shown disabled beside a "not recorded" note, "Clear" empties the form, and the values live
// only as long as the dialog.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QCoroTask>

#include "core/nursing/bedside_assessment.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class AppCheckTile;
class AppFormField;
class AppFormGenerator;
class AppFullDatePicker;
class AppOutlinedButton;
class AppRadioGroup;
class AppSolidButton;
class TextController;

// The shared frame: the measured time, the dialog's own fields, then its buttons with the
// disabled "Save" and its note.
class BedsideDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    AppFullDatePicker* measuredAt() const { return measuredAt_; }
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* clearButton() const { return clear_; }
    // None where the dialog has no Cancel.
    AppOutlinedButton* cancelButton() const { return cancel_; }
    QLabel* notRecordedNote() const { return note_; }

protected:
    BedsideDialog(QWidget* parent, const char* titleKey, const QString& dateLabel, const char* name);
    void addDateField(const DateTime& value, std::function<void(std::optional<DateTime>)> onChange);
    void addButtons(bool withCancel, std::function<void()> onClear);
    void showMeasuredAt(const DateTime& value);

private:
    QString dateLabel_;
    AppFullDatePicker* measuredAt_ = nullptr;
    AppSolidButton* save_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    AppOutlinedButton* cancel_ = nullptr;
    QLabel* note_ = nullptr;
};

class VitalSignCreateDialog : public BedsideDialog {
    Q_OBJECT
public:
    explicit VitalSignCreateDialog(QWidget* parent);

    NurseVitalSignCreateProvider& provider() { return *provider_; }
    AppFormField* field(VitalSignInput which) const;
    TextController* controller(VitalSignInput which) const;
    AppRadioGroup* temperatureSites() const { return temperatureSites_; }
    AppRadioGroup* pressureSites() const { return pressureSites_; }

private:
    AppFormField* input(VitalSignInput which, const char* labelKey, QWidget* parent);
    void render();

    NurseVitalSignCreateProvider* provider_;
    std::vector<std::pair<VitalSignInput, AppFormField*>> fields_;
    std::vector<std::pair<VitalSignInput, TextController*>> controllers_;
    AppRadioGroup* temperatureSites_ = nullptr;
    AppRadioGroup* pressureSites_ = nullptr;
};

// One box of the coma-scale strip; filled when it holds the chosen score.
class ComaScoreBox : public QAbstractButton {
    Q_OBJECT
public:
    ComaScoreBox(const QString& score, QWidget* parent);
    void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted_; }
    QSize sizeHint() const override { return {20, 30}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool highlighted_ = false;
};

// The pupil sizes from pinpoint to full, for reference.
class PupilScale : public QWidget {
    Q_OBJECT
public:
    explicit PupilScale(QWidget* parent = nullptr);
    // The caption under pictogram i (0 to 9).
    static QString caption(int i);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

class NeurologicalStatusCreateDialog : public BedsideDialog {
    Q_OBJECT
public:
    explicit NeurologicalStatusCreateDialog(QWidget* parent);

    NurseNeurologicalStatusCreateProvider& provider() { return *provider_; }
    const std::vector<AppCheckTile*>& consciousTiles() const { return conscious_; }
    const std::vector<AppCheckTile*>& otherTiles() const { return others_; }
    AppRadioGroup* components() const { return components_; }
    const std::vector<ComaScoreBox*>& scoreBoxes() const { return boxes_; }
    QLabel* total() const { return total_; }
    PupilScale* pupils() const { return pupils_; }

private:
    QWidget* checkGroup(const QStringList& items, bool conscious, std::vector<AppCheckTile*>& tiles, QWidget* parent);
    void render();

    NurseNeurologicalStatusCreateProvider* provider_;
    std::vector<AppCheckTile*> conscious_, others_;
    AppRadioGroup* components_ = nullptr;
    std::vector<ComaScoreBox*> boxes_;
    QLabel* total_ = nullptr;
    PupilScale* pupils_ = nullptr;
};

// The respiratory and glucosuria dialogs: a described form over their holder.
class BedsideFormDialog : public BedsideDialog {
    Q_OBJECT
public:
    BedsideFormProvider& provider() { return *provider_; }
    AppFormGenerator* form() const { return form_; }

protected:
    BedsideFormDialog(QWidget* parent, BedsideFormProvider* provider, const char* titleKey, const char* name,
                      int columnCount, bool required);
    void buildForm();
    // Empties the holder and builds the form anew from its fields.
    void clearForm();

private:
    BedsideFormProvider* provider_;
    int columnCount_;
    bool required_;
    AppFormGenerator* form_ = nullptr;
    QWidget* formSlot_ = nullptr;
};

class RespiratorySystemCreateDialog : public BedsideFormDialog {
    Q_OBJECT
public:
    explicit RespiratorySystemCreateDialog(QWidget* parent);

    NurseRespiratorySystemCreateProvider& respiratory() { return *respiratory_; }
    AppCheckTile* deepBreathing() const { return deepBreathing_; }

private:
    NurseRespiratorySystemCreateProvider* respiratory_;
    AppCheckTile* deepBreathing_ = nullptr;
};

class GlucosuriaCreateDialog : public BedsideFormDialog {
    Q_OBJECT
public:
    explicit GlucosuriaCreateDialog(QWidget* parent);
};

// Each opens its dialog over the parent's window, closed by a press outside.
QCoro::Task<void> showVitalSignCreateDialog(QWidget* parent);
QCoro::Task<void> showNeurologicalStatusCreateDialog(QWidget* parent);
QCoro::Task<void> showRespiratorySystemCreateDialog(QWidget* parent);
QCoro::Task<void> showGlucosuriaCreateDialog(QWidget* parent);

} // namespace his
