#pragma once

// The sick-leave certificate button of a visit: its caption and colour tell whether the visit has
// a certificate and how far it has come; a press opens the certificate dialog for the visit's
// primary diagnosis.

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>

#include "core/emr/emd_list_state.h"
#include "ui/common/app_buttons.h"

namespace his {

class EmrEmdListCreateBtn : public AppSolidButton {
    Q_OBJECT
public:
    // The patient the certificate is for (the open record's); asked at each press.
    using PatientSource = std::function<std::optional<Patient>()>;

    // Looks for the visit's certificate at once.
    EmrEmdListCreateBtn(std::string visitId, PatientSource patient, std::optional<Admission> admission = {},
                        QWidget* parent = nullptr);

    EmdListButtonState& state() { return state_; }
    // The button colour of a status text: the brand colour where the status has none.
    static QColor statusColor(const std::string& status);

    // Without a primary diagnosis an info toast; else the dialog, whose certificate is kept.
    QCoro::Task<void> showListDialog();

private:
    void render();
    Patient patientNow() const;

    EmdListButtonState state_;
    PatientSource patient_;
};

} // namespace his
