#pragma once

// The patient-type dialog of a hearing-aid sale: the patient's photo box (a picked picture takes
// the place of the stored one and is not uploaded), the battery count and the ХХҮГ amount, then
// one column of tiles each for the patient category, the battery size (one choice each) and the
// delivered accessories. "Done" answers the choices (ZarnPatientTypeState::answer); "Cancel" and
// every other way out answer nothing.

#include <vector>

#include "core/base/json.h"
#include "core/billing/zarn_patient_type_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppCheckTile;
class AppFormField;
class AppOutlinedButton;
class AppSolidButton;
class DialogRegistry;
class ProfileImageUpload;

class ZarnPatientTypeDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // `patient` the sale line's patient as a map; its "imagePath" names the stored picture.
    ZarnPatientTypeDialog(QWidget* parent, const Json& patient);

    ZarnPatientTypeState& state() { return state_; }
    ProfileImageUpload* photo() const { return photo_; }
    AppFormField* batteryCountField() const { return batteryCount_; }
    AppFormField* agencyAmountField() const { return agencyAmount_; }
    // In the order of their lists.
    const std::vector<AppCheckTile*>& categoryTiles() const { return categories_; }
    const std::vector<AppCheckTile*>& batteryTiles() const { return batteries_; }
    const std::vector<AppCheckTile*>& accessoryTiles() const { return accessories_; }
    AppOutlinedButton* cancelButton() const { return cancel_; }
    AppSolidButton* doneButton() const { return done_; }

    // Closes with the answer of the current choices.
    void save();

private:
    QWidget* buildFields();
    QWidget* buildChoices();
    void render();

    ZarnPatientTypeState state_;
    ProfileImageUpload* photo_ = nullptr;
    AppFormField* batteryCount_ = nullptr;
    AppFormField* agencyAmount_ = nullptr;
    std::vector<AppCheckTile*> categories_;
    std::vector<AppCheckTile*> batteries_;
    std::vector<AppCheckTile*> accessories_;
    AppOutlinedButton* cancel_ = nullptr;
    AppSolidButton* done_ = nullptr;
};

// Registers the dialog under its key (billing_dialogs::kPatientType): takes {"patient"}.
void registerZarnPatientTypeDialog(DialogRegistry& dialogs);

} // namespace his
