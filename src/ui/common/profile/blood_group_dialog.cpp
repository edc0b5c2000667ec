/*
 * Asks for one blood group and closes with its code. The dropdown's callback keeps `chosen_` and
 * the Save button in step, and Save hands `chosen_` to leave(); Cancel leaves without a value.
 */
#include "ui/common/profile/blood_group_dialog.h"

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"

namespace his {

BloodGroupDialog::BloodGroupDialog(QWidget* parent, std::vector<DropdownItem> items)
    : DivavEduvAlertDialog(parent, translate("Choose_blood_group")) {
    setObjectName(QStringLiteral("bloodGroupDialog"));
    setBarrierDismissible(false);
    setBodyWidthFactor(0.25);
    cancel_ = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel_->setObjectName(QStringLiteral("bloodGroupCancel"));
    save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        if (chosen_) leave(QVariant(*chosen_));
        co_return;
    });
    save_->setObjectName(QStringLiteral("bloodGroupSave"));
    save_->setButtonEnabled(false);
    dropdown_ = new AppDropdown(
        std::move(items),
        [this](const std::optional<QString>& value) {
            // An entry with an empty value counts as no choice: picking it after a real group
            // clears `chosen_` and disables Save again.
            chosen_ = value && !value->isEmpty() ? value : std::nullopt;
            save_->setButtonEnabled(chosen_.has_value());
        },
        {.hideLabel = true});
    dropdown_->setObjectName(QStringLiteral("bloodGroupDropdown"));
    addChild(dropdown_);
    setActions({cancel_, save_});
}

void BloodGroupDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    // Read after the base has handled the new size, so the dropdown takes the current body width.
    dropdown_->setBoxWidth(bodyWidth());
}

} // namespace his

#include "moc_blood_group_dialog.cpp"
