#pragma once

// "Choose_blood_group": a dropdown of the blood groups with Cancel and Save. Save, enabled once a
// group is chosen, answers the chosen code; Cancel and the cross answer nothing. A press outside
// does not close it.

#include <optional>
#include <vector>

#include "core/base/value_label_items.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppDropdown;
class AppOutlinedButton;
class AppSolidButton;

class BloodGroupDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    BloodGroupDialog(QWidget* parent, std::vector<DropdownItem> items);

    AppDropdown* dropdown() const { return dropdown_; }
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* cancelButton() const { return cancel_; }
    const std::optional<QString>& chosen() const { return chosen_; }

protected:
    void hostResized(const QSize& size) override;

private:
    AppDropdown* dropdown_;
    AppSolidButton* save_;
    AppOutlinedButton* cancel_;
    std::optional<QString> chosen_;
};

} // namespace his
