#pragma once

// Pairs of role and practitioner for a patient's care team. The dialog hands the pairs the user
// made to the caller's save and reports success only once that save succeeded.

#include <functional>
#include <map>
#include <vector>

#include <QCoroTask>

#include "core/emergency/assign_practitioner_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/json_form/form_description.h"

class QVBoxLayout;

namespace his {

class AppFormGenerator;

class AssignPractitionerDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // The caller's save of the pairs; true when it succeeded.
    using OnSave = std::function<QCoro::Task<bool>(std::vector<PractitionerAssignment>)>;
    AssignPractitionerDialog(QWidget* parent, OnSave onSave);

    AssignPractitionerProvider& provider() { return provider_; }
    // The form of a row, in row order; nullptr past the last.
    AppFormGenerator* rowForm(int row) const;
    // What "Save" runs.
    QCoro::Task<void> save();

private:
    struct Line {
        QWidget* widget = nullptr;
        AppFormGenerator* form = nullptr;
        FormDescriptions fields;
        bool practitionerEnabled = false;
    };
    void render();
    Line makeLine(int key);

    AssignPractitionerProvider provider_;
    OnSave onSave_;
    QVBoxLayout* linesLayout_;
    std::map<int, Line> lines_;  // by row key
};

// Opens the dialog and waits until it closes; true after a successful save.
QCoro::Task<std::optional<bool>> showAssignPractitioner(QWidget* parent, AssignPractitionerDialog::OnSave onSave);

} // namespace his
