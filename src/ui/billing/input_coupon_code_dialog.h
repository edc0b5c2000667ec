#pragma once

// A loyalty coupon for a visit's sale order: the code with its check button, then the rewards the
// code unlocks, one check row each, and "Apply" for the ticked one. It answers true once the
// reward was applied; every other way out answers nothing.

#include <cstdint>
#include <vector>

#include "core/billing/coupon_model.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppCheckbox;
class AppFormField;
class AppIconButton;
class AppOutlinedButton;
class AppSolidButton;
class DialogRegistry;
class TextController;

class InputCouponCodeDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // The body's share of the window's width.
    static constexpr double kWidthFactor = 0.2;

    InputCouponCodeDialog(QWidget* parent, std::int64_t saleOrderId);

    CouponModel& model() { return model_; }
    AppFormField* codeField() const { return code_; }
    AppIconButton* checkButton() const { return check_; }
    // One per listed reward, in order.
    const std::vector<AppCheckbox*>& rewardBoxes() const { return boxes_; }
    AppSolidButton* applyButton() const { return apply_; }
    AppOutlinedButton* cancelButton() const { return cancel_; }

private:
    void buildRewards();
    void render();

    CouponModel model_;
    TextController* controller_;
    AppFormField* code_ = nullptr;
    AppIconButton* check_ = nullptr;
    QLabel* choose_ = nullptr;
    QWidget* rewardsBox_ = nullptr;
    QVBoxLayout* rewardsLayout_ = nullptr;
    std::vector<AppCheckbox*> boxes_;
    AppOutlinedButton* cancel_ = nullptr;
    AppSolidButton* apply_ = nullptr;
    // The rewards the rows show now.
    std::vector<std::int64_t> shownRewards_;
};

// Registers the billing area's dialogs that other areas open.
void registerBillingDialogs(DialogRegistry& dialogs);

} // namespace his
