#pragma once

// The reason for cancelling a service registered with the state health-insurance service, and
// whether the budget was exceeded. "Save" needs a reason of at least 30 characters; "Cancel" and
// the close cross answer nothing.

#include <optional>

#include <QVariant>

#include "core/orders/emd_popups.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class AppFormField;
class AppSwitch;
class FormScope;

class CancelEmdServiceDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit CancelEmdServiceDialog(QWidget* parent);

    const EmdCancelReasonForm& form() const { return form_; }
    AppFormField* reasonField() const { return reasonField_; }
    QLabel* counter() const { return counter_; }
    AppSwitch* budgetSwitch() const { return budget_; }

    // Checks the reason; when it passes the dialog closes with the answer.
    void save();

    // The reason a closed dialog answered with; nothing when it closed without one.
    static std::optional<EmdCancelReason> reasonOf(const std::optional<QVariant>& answer);

private:
    void render();

    EmdCancelReasonForm form_;
    FormScope* scope_;
    AppFormField* reasonField_;
    QLabel* counter_;
    AppSwitch* budget_;
};

} // namespace his
