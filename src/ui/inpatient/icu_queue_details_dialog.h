#pragma once

// The intensive-care request form ("ICU_queue"): the patient, the sending ward, the sending doctor,
// the diagnosis and a note, two to a row, and "Save" (not in view mode), which creates the request
// (or rewrites the edited one) and closes with true. A refusal keeps the form and what was chosen.

#include <optional>

#include <QCoroTask>

#include "core/inpatient/icu_queue_details_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppFormGenerator;
class AppSolidButton;

class ICUQueueDetailsDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    ICUQueueDetailsDialog(QWidget* parent, DialogType mode, std::optional<AdmissionQueue> request = std::nullopt);

    ICUQueueDetailsProvider& provider() { return provider_; }
    AppFormGenerator* form() const { return form_; }
    // Null in view mode.
    AppSolidButton* saveButton() const { return save_; }

    QCoro::Task<void> save();

    // Shows the form and waits: true after a save, nothing otherwise.
    static QCoro::Task<std::optional<bool>> open(QWidget* parent, DialogType mode,
                                                 std::optional<AdmissionQueue> request = std::nullopt);

private:
    ICUQueueDetailsProvider provider_;
    AppFormGenerator* form_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

} // namespace his
