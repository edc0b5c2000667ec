#pragma once

// Moves a patient to a free bed in a room of the same ward: the patient, the current bed and a
// search over the ward's rooms that have a free bed. It posts nothing; "Save" hands back the
// chosen room's free bed.

#include <optional>

#include "core/directory/location.h"
#include "core/inpatient/bed_transfer_state.h"
#include "core/inpatient/inpatient_records.h"
#include "core/patient/patient.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class AppAutoCompleteAsync;
class AppFormField;
class DialogRegistry;

class BedTransferDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    BedTransferDialog(QWidget* parent, std::optional<Bed> bed, std::optional<Patient> patient,
                      std::optional<Location> location);

    BedTransferState& state() { return state_; }
    AppFormField* currentRoomField() const { return currentRoom_; }
    AppAutoCompleteAsync* roomField() const { return roomField_; }
    // Shown when the current room belongs to no ward.
    QLabel* noWardNote() const { return noWard_; }

private:
    BedTransferState state_;
    AppFormField* currentRoom_;
    AppAutoCompleteAsync* roomField_;
    QLabel* noWard_ = nullptr;
};

// Registers "BedTransferDialog".
void registerBedTransferDialog(DialogRegistry& dialogs);

} // namespace his
