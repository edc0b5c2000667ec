#pragma once

// Creates or edits a practitioner's service package: a name and laboratory and radiology
// services. Closes with true after a successful save; a failed save keeps what was entered.

#include <optional>

#include <QCoroTask>

#include "core/reception/practitioner_package_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppFormField;
class AppSolidButton;
class SelectServiceCard;
class TextController;

class PractitionerPackageServiceDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PractitionerPackageServiceDialog(QWidget* parent, DialogType type,
                                     std::optional<PractitionerPackageService> package = std::nullopt);

    PractitionerPackageState& state() { return state_; }
    AppFormField* nameField() const { return nameField_; }
    SelectServiceCard* serviceCard() const { return cart_; }
    AppSolidButton* saveButton() const { return save_; }
    QCoro::Task<void> save();

private:
    void render();

    PractitionerPackageState state_;
    TextController* name_;
    AppFormField* nameField_;
    SelectServiceCard* cart_;
    AppSolidButton* save_;
};

// Opens the dialog and waits; true after a successful save.
QCoro::Task<std::optional<bool>> showPractitionerPackage(QWidget* parent, DialogType type,
                                                         std::optional<PractitionerPackageService> package);

} // namespace his
