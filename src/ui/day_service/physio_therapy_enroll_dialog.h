#pragma once

// Enrolling patients in physiotherapy: one tile per patient with the plan (ward type, doctor,
// diagnosis, start and end, length) and its service rows. "Enroll" hands the plan to the
// appointment planner and takes the patient's tile away; nothing is stored.

#include <functional>
#include <map>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/day_service/physio_therapy_list_providers.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/json_form/form_description.h"

class QVBoxLayout;

namespace his {

class AppFormGenerator;
class AppSolidButton;
class AppOutlinedButton;

class PhysioTherapyEnrollPatientListTile : public QWidget {
    Q_OBJECT
public:
    PhysioTherapyEnrollPatientListTile(Patient patient, PhysioTherapyEnrollPatientListTileProvider::OnEnroll onEnroll,
                                       QWidget* parent = nullptr);

    PhysioTherapyEnrollPatientListTileProvider& provider() { return provider_; }
    AppFormGenerator* form() const { return form_; }
    // The form of a service row, in row order; nullptr past the last.
    AppFormGenerator* rowForm(int row) const;
    AppOutlinedButton* clearButton() const { return clear_; }
    AppSolidButton* enrollButton() const { return enroll_; }
    // What "Enroll" runs: what was typed counts at once; the form-fill warning when the plan is
    // not complete.
    QCoro::Task<void> enroll();

private:
    struct Line {
        QWidget* widget = nullptr;
        AppFormGenerator* form = nullptr;
    };
    void render();
    void buildForm();
    Line makeLine(int key);

    PhysioTherapyEnrollPatientListTileProvider provider_;
    FormDescriptions fields_;
    QVBoxLayout* formSlot_ = nullptr;
    AppFormGenerator* form_ = nullptr;
    int builtKey_ = -1;
    QVBoxLayout* linesLayout_ = nullptr;
    std::map<int, Line> lines_;
    AppOutlinedButton* clear_ = nullptr;
    AppSolidButton* enroll_ = nullptr;
};

class PhysioTherapyEnrollPatientDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PhysioTherapyEnrollPatientDialog(QWidget* parent, std::function<void()> onEnrolled, std::vector<Patient> patients);

    PhysioTherapyEnrollPatientProvider& provider() { return provider_; }
    const std::vector<PhysioTherapyEnrollPatientListTile*>& tiles() const { return tiles_; }

    static QCoro::Task<std::optional<bool>> open(QWidget* parent, std::vector<Patient> patients,
                                                 std::function<void()> onEnrolled = {});

private:
    void enrolled(PhysioTherapyEnrollPatientListTile* tile, const PhysioTherapyModelDemoModel& plan);

    PhysioTherapyEnrollPatientProvider provider_;
    std::function<void()> onEnrolled_;
    std::vector<PhysioTherapyEnrollPatientListTile*> tiles_;
    std::vector<QWidget*> dividers_;  // the divider before each tile (none before the first)
};

// The plan form's fields and a service row's fields, as both physiotherapy dialogs describe
// them; `length` is the length field's text.
FormDescriptions physioPlanFields(const QString& length);
FormDescriptions physioServiceFields(const QString& service = {}, const QString& day = {});

} // namespace his
