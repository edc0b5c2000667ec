/*
 * Keeps the chosen code in reason_, which alone decides whether the two buttons can be seen. A
 * pick in the drop-down and a direct call both go through chooseReason(), which stores the code,
 * sets it in the drop-down and calls render() to show or hide the action row. Save closes the
 * dialog first and only then passes the code to the callback given at construction.
 */
#include "ui/theatre/ot_surgery_cancel_dialog.h"

#include <utility>

#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"

namespace his {

OtSurgeryCancelDialog::OtSurgeryCancelDialog(QWidget* parent, std::vector<DropdownItem> reasons, OnConfirm onConfirm)
    : DivavEduvAlertDialog(parent, translate("Cancel_surgery")), onConfirm_(std::move(onConfirm)) {
    setObjectName(QStringLiteral("otSurgeryCancelDialog"));
    setBarrierDismissible(true);
    const QPointer<OtSurgeryCancelDialog> self(this);
    AppDropdown::Options options;
    options.label = translate("Reason");
    options.width = 320;
    reasons_ = new AppDropdown(std::move(reasons), [self](std::optional<QString> value) {
        if (self) self->chooseReason(std::move(value));
    }, options, nullptr, body());
    reasons_->setObjectName(QStringLiteral("otCancelReason"));
    addChild(reasons_);
    cancel_ = new AppOutlinedButton(translate("Cancel"), [self] { if (self) self->leave(); }, this);
    cancel_->setObjectName(QStringLiteral("otCancelDialogCancel"));
    save_ = new AppSolidButton(translate("Save"), [self]() -> QCoro::Task<void> {
        if (!self || !self->reason_) co_return;
        // Code and callback are copied to locals before leave(true), so nothing is read from the
        // dialog once it has closed.
        const QString code = *self->reason_;
        OnConfirm confirm = self->onConfirm_;
        self->leave(true);
        if (confirm) confirm(code);
    }, this);
    save_->setObjectName(QStringLiteral("otCancelDialogSave"));
    setActions({cancel_, save_});
    // One field: the body never needs to scroll.
    scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    render();
    QTimer::singleShot(0, this, &DivavEduvAlertDialog::fitBodyToContent);
}

void OtSurgeryCancelDialog::chooseReason(std::optional<QString> code) {
    // An empty code counts as no choice: reason_ becomes nullopt and render() hides the buttons
    // again.
    if (code && code->isEmpty()) code.reset();
    reason_ = std::move(code);
    reasons_->setSelectedValue(reason_);
    render();
}

void OtSurgeryCancelDialog::render() {
    // Before a reason only the frame's close cross is offered.
    cancel_->setVisible(reason_.has_value());
    save_->setVisible(reason_.has_value());
    actionRow()->setVisible(reason_.has_value());
    // Deferred to the event loop, so the body is measured after the visibility changes above.
    QTimer::singleShot(0, this, &DivavEduvAlertDialog::fitBodyToContent);
}

} // namespace his

#include "moc_ot_surgery_cancel_dialog.cpp"
