/*
 * Runs a save for a dialog made of generated forms: a button from solidAction calls submit, which
 * makes the registered forms deliver their pending values, asks the check, then awaits the save.
 * Forms and buttons are held as weak pointers, so one deleted meanwhile is skipped. The saving_
 * flag and the disabled buttons both cover the time of the awaited save. A form takes part only
 * after addForm, so a dialog that builds a new form has to register that one too.
 */
#include "ui/blood_bank/blood_bank_form_dialog.h"

#include <algorithm>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

#include "core/base/notifier.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/popup_factory.h"
#include "ui/theme/theme.h"

namespace his {

QLabel* bloodBankNotice(QWidget* parent, const char* key, const QString& objectName) {
    auto* notice = new QLabel(translate(key), parent);
    notice->setObjectName(objectName);
    notice->setWordWrap(true);
    // Font and colour are read inside the callback, so each run takes the theme of that moment
    // rather than the one at creation.
    theme::follow(notice, [notice] {
        const auto& tokens = theme::current();
        notice->setFont(theme::fontFor(tokens, {13, 600, 0}));
        QPalette palette = notice->palette();
        palette.setColor(QPalette::WindowText, tokens.mutedText);
        notice->setPalette(palette);
    });
    return notice;
}

BloodBankFormDialog::BloodBankFormDialog(QWidget* parent, const QString& title) : DivavEduvAlertDialog(parent, title) {
    setBarrierDismissible(true);
}

std::optional<QString> BloodBankFormDialog::problemText(const BloodBankFormProblem& problem) {
    switch (problem.kind) {
    case BloodBankFormProblem::none: return std::nullopt;
    // An empty text is still a value: submit tells it apart from "no problem" and shows the
    // form-fill warning for it.
    case BloodBankFormProblem::incomplete: return QString();
    case BloodBankFormProblem::expiryNotAfterNow: return translate("Expiry_must_be_after_now");
    case BloodBankFormProblem::unreadable: break;
    }
    return translate("Value_not_readable").arg(translate(problem.fieldKey));
}

QLabel* BloodBankFormDialog::addHeading(const char* key) {
    auto* label = new QLabel(translate(key), body());
    label->setObjectName(QStringLiteral("bloodBankFormHeading"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    addChild(label);
    return label;
}

void BloodBankFormDialog::addForm(AppFormGenerator* form) { forms_.emplace_back(form); }

void BloodBankFormDialog::removeForm(AppFormGenerator* form) {
    std::erase_if(forms_, [form](const QPointer<AppFormGenerator>& f) { return !f || f == form; });
}

AppSolidButton* BloodBankFormDialog::solidAction(const char* key, Check check, Save save) {
    auto* button = new AppSolidButton(translate(key), {}, body());
    const QPointer<BloodBankFormDialog> self(this);
    // submit takes check and save by value, so its own copies last through the awaits even if this
    // button and its closure are destroyed.
    button->setOnPressed([self, check = std::move(check), save = std::move(save)]() -> QCoro::Task<void> {
        if (self) co_await self->submit(check, save);
    });
    actions_.emplace_back(button);
    return button;
}

void BloodBankFormDialog::setActionRow(const std::vector<QWidget*>& buttons) {
    auto* row = new QWidget(body());
    row->setObjectName(QStringLiteral("bloodBankFormActions"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    for (QWidget* b : buttons) layout->addWidget(b);
    addChild(row);
}

void BloodBankFormDialog::flushForms() {
    for (const QPointer<AppFormGenerator>& form : forms_)
        if (form) form->flush();
}

void BloodBankFormDialog::lockActions(bool locked) {
    for (const QPointer<AppSolidButton>& b : actions_)
        if (b) b->setButtonEnabled(!locked);
}

QCoro::Task<void> BloodBankFormDialog::submit(Check check, Save save) {
    if (saving_) co_return;
    const QPointer<BloodBankFormDialog> self(this);
    // The flush comes before the check, which would otherwise judge values that lack the latest
    // typing.
    flushForms();
    if (check) {
        if (const std::optional<QString> problem = check()) {
            if (problem->isEmpty()) co_await PopupFactory::formFillWarning(this);
            else Notifier::warning(*problem);
            co_return;
        }
    }
    if (!save) co_return;
    saving_ = true;
    lockActions(true);
    const bool stored = co_await save();
    // The dialog can be destroyed during the save, so no member may be touched before this test.
    if (!self) co_return;
    saving_ = false;
    lockActions(false);
    if (stored) leave(true);
}

} // namespace his

#include "moc_blood_bank_form_dialog.cpp"
