/*
 * Asks for a cancellation reason and a budget flag and closes with both in one QVariantMap. The
 * text field and the switch write into form_, and render brings the counter and the switch in line
 * with it. save lets the dialog close only after the scope has validated. reasonOf turns the
 * closed dialog's answer back into a struct, so the key names in save and reasonOf must stay the
 * same.
 */
#include "ui/orders/cancel_emd_service_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVariantMap>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form_scope.h"
#include "ui/theme/theme.h"

namespace his {

CancelEmdServiceDialog::CancelEmdServiceDialog(QWidget* parent)
    : DivavEduvAlertDialog(parent, translate("Cancel_reason")), scope_(new FormScope(this)) {
    setObjectName(QStringLiteral("cancelEmdServiceDialog"));
    setBodyWidthFactor(0.25);

    AppFormField::Options reason;
    reason.label = translate("Reason");
    reason.hintText = translate("Notes");
    // The validator ignores the text it is given and checks form_ instead. This works because
    // onChanged below copies each edit into form_.reason, so that copy must stay.
    reason.validators.push_back([this](const std::optional<QString>&) { return form_.check(); });
    reason.onChanged = [this](const QString& text) {
        form_.reason = text;
        render();
    };
    reasonField_ = new AppFormField(std::move(reason), scope_);
    reasonField_->setObjectName(QStringLiteral("cancelReasonField"));
    addChild(reasonField_);

    counter_ = new QLabel;
    counter_->setObjectName(QStringLiteral("cancelReasonCounter"));
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addChild(counter_);

    auto* budgetRow = new QWidget;
    auto* row = new QHBoxLayout(budgetRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    row->addWidget(new QLabel(QStringLiteral("Төсөв хэтэрсэн")));
    budget_ = new AppSwitch;
    budget_->setObjectName(QStringLiteral("budgetExceededBox"));
    // The flag is stored before render() runs, so render() finds switch and form equal and does
    // not set the switch again.
    connect(budget_, &AppSwitch::toggled, this, [this](bool on) {
        form_.budgetExceeded = on;
        render();
    });
    row->addWidget(budget_);
    row->addStretch(1);
    addChild(budgetRow);

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("cancelReasonCancel"));
    auto* saveButton = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        save();
        co_return;
    });
    saveButton->setObjectName(QStringLiteral("cancelReasonSave"));
    setActions({cancel, saveButton});
    // Has to follow the creation of counter_ and budget_, which have no initial value before that
    // and are used by render() unchecked.
    render();
}

void CancelEmdServiceDialog::render() {
    counter_->setText(form_.counterText());
    // Setting the switch can fire toggled, whose handler calls render() again; the comparison ends
    // that round.
    if (budget_->isChecked() != form_.budgetExceeded) budget_->setChecked(form_.budgetExceeded);
}

void CancelEmdServiceDialog::save() {
    // Anything in the validation result keeps the dialog open, with the input untouched.
    if (!scope_->validate().isEmpty()) return;
    const EmdCancelReason answer = form_.answer();
    QVariantMap map;
    map.insert(QStringLiteral("reason"), QString::fromStdString(answer.reason));
    map.insert(QStringLiteral("budgetExceeded"), answer.budgetExceeded);
    leave(map);
}

std::optional<EmdCancelReason> CancelEmdServiceDialog::reasonOf(const std::optional<QVariant>& answer) {
    if (!answer) return std::nullopt;
    const QVariantMap map = answer->toMap();
    // Cancel and a value that is no map both lack this key and count as no answer. A map with a
    // reason but no "budgetExceeded" reads as false for the flag.
    if (!map.contains(QStringLiteral("reason"))) return std::nullopt;
    EmdCancelReason out;
    out.reason = map.value(QStringLiteral("reason")).toString().toStdString();
    out.budgetExceeded = map.value(QStringLiteral("budgetExceeded")).toBool();
    return out;
}

} // namespace his

#include "moc_cancel_emd_service_dialog.cpp"
