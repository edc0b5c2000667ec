#pragma once

// Cancels a surgery: a reason is chosen from the theatre's reasons, and only then are "Cancel"
// and "Save" offered; Save closes the dialog and hands the reason's code on.

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "core/base/value_label_items.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppDropdown;
class AppOutlinedButton;
class AppSolidButton;

class OtSurgeryCancelDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    using OnConfirm = std::function<void(const QString& reasonCode)>;
    OtSurgeryCancelDialog(QWidget* parent, std::vector<DropdownItem> reasons, OnConfirm onConfirm);

    AppDropdown* reasons() const { return reasons_; }
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* cancelButton() const { return cancel_; }
    const std::optional<QString>& reason() const { return reason_; }
    void chooseReason(std::optional<QString> code);

private:
    void render();

    AppDropdown* reasons_ = nullptr;
    AppOutlinedButton* cancel_ = nullptr;
    AppSolidButton* save_ = nullptr;
    std::optional<QString> reason_;
    OnConfirm onConfirm_;
};

} // namespace his
