/*
 * Answers requests for popups by opening them over a widget. The object registers itself with
 * EmdPopups when built and takes itself out when destroyed. Each request first picks a parent
 * widget, and without one it does nothing or answers nothing. The cancel dialog closes with a map
 * that reasonOf turns back into a typed reason.
 */
#include "ui/common/emd_popups_on_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVariantMap>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/popup_factory.h"

namespace his {

CancelEmdServiceDialog::CancelEmdServiceDialog(QWidget* parent)
    : DivavEduvAlertDialog(parent, translate("Emd_cancel_service")),
      reason_(new QLineEdit),
      budgetExceeded_(new QCheckBox(translate("Emd_budget_exceeded"))) {
    setObjectName(QStringLiteral("cancelEmdServiceDialog"));
    reason_->setObjectName(QStringLiteral("cancelReasonField"));
    reason_->setPlaceholderText(translate("Emd_cancel_reason"));
    budgetExceeded_->setObjectName(QStringLiteral("budgetExceededBox"));
    addChild(reason_);
    addChild(budgetExceeded_);
    auto* saveButton = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        save();
        co_return;
    });
    saveButton->setObjectName(QStringLiteral("cancelReasonSave"));
    setActions({saveButton});
}

void CancelEmdServiceDialog::save() {
    // A reason of blanks alone counts as missing: the dialog stays open and the cursor goes back
    // to the field.
    if (reason_->text().trimmed().isEmpty()) {
        reason_->setFocus();
        return;
    }
    // The keys must match those read in reasonOf, or a saved reason would be taken for none.
    QVariantMap answer;
    answer.insert(QStringLiteral("reason"), reason_->text().trimmed());
    answer.insert(QStringLiteral("budgetExceeded"), budgetExceeded_->isChecked());
    leave(answer);
}

std::optional<EmdCancelReason> CancelEmdServiceDialog::reasonOf(const std::optional<QVariant>& answer) {
    if (!answer) return std::nullopt;
    // An answer that is not a map converts to an empty one, so the missing "reason" key covers
    // that case too.
    const QVariantMap map = answer->toMap();
    if (!map.contains(QStringLiteral("reason"))) return std::nullopt;
    EmdCancelReason out;
    out.reason = map.value(QStringLiteral("reason")).toString().toStdString();
    out.budgetExceeded = map.value(QStringLiteral("budgetExceeded")).toBool();
    return out;
}

// The window is also the QObject parent, so this object is deleted with it at the latest.
EmdPopupsOnWindow::EmdPopupsOnWindow(QWidget* window) : QObject(window), window_(window) {
    EmdPopups::install(this);
}

EmdPopupsOnWindow::~EmdPopupsOnWindow() { EmdPopups::uninstall(this); }

QWidget* EmdPopupsOnWindow::parentFor(QObject* screen) const {
    // The cast gives null for a null screen as well as for one that is not a widget; both fall
    // back to the window.
    if (auto* widget = qobject_cast<QWidget*>(screen)) return widget;
    return window_;
}

QCoro::Task<std::optional<EmdCancelReason>> EmdPopupsOnWindow::askCancelReason(QObject* screen) {
    QWidget* parent = parentFor(screen);
    // The window is held by a QPointer and may be gone, so the parent can be null here.
    if (!parent) co_return std::nullopt;
    const auto answer = co_await showModal(new CancelEmdServiceDialog(parent));
    co_return CancelEmdServiceDialog::reasonOf(answer);
}

void EmdPopupsOnWindow::showError(QObject* screen, const QString& message) {
    if (QWidget* parent = parentFor(screen)) PopupFactory::showError(parent, message);
}

void EmdPopupsOnWindow::showInfo(QObject* screen, const QString& message) {
    if (QWidget* parent = parentFor(screen)) PopupFactory::showInfo(parent, message);
}

} // namespace his
