/*
 * Lets a user type a visit note and sends it to the server. The constructor lays out a validated
 * field above its two buttons, and a press on Save runs saveNote as a coroutine. That method
 * checks the form, locks the button while the update is under way and unlocks it when the reply
 * arrives. The callback runs after a successful reply.
 */
#include "ui/emr/emr_note_create.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/base/notifier.h"
#include "core/net/reply_message.h"
#include "core/reception/visit.h"
#include "core/reception/visit_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form_scope.h"
#include "ui/theme/theme.h"

namespace his {

EmrNoteCreate::EmrNoteCreate(std::string visitId, std::function<void()> onCreated, QWidget* parent)
    : QWidget(parent), visitId_(std::move(visitId)), onCreated_(std::move(onCreated)), form_(new FormScope(this)) {
    setObjectName(QStringLiteral("emrNoteCreate"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(t.space.sm);
    AppFormField::Options o;
    o.hintText = translate("Note");
    o.maxLines = 3;
    // Trimming happens for the check alone: three spaces are refused like a missing text, while "
    // ok " passes and is sent with its spaces.
    o.validators.push_back([](const std::optional<QString>& text) -> std::optional<QString> {
        if (text.value_or(QString()).trimmed().isEmpty()) return translate("Please_enter_a_note");
        return std::nullopt;
    });
    field_ = new AppFormField(std::move(o), form_, this);
    field_->setObjectName(QStringLiteral("emrNoteField"));
    column->addWidget(field_);
    column->addSpacing(t.space.sm);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    clear_ = new AppOutlinedButton(translate("Clear"), [this] { field_->editor()->setText(QString()); }, this);
    clear_->setObjectName(QStringLiteral("emrNoteClear"));
    row->addWidget(clear_);
    const QPointer<EmrNoteCreate> self(this);
    save_ = new AppSolidButton(translate("Save"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->saveNote();
    }, this);
    save_->setObjectName(QStringLiteral("emrNoteSave"));
    row->addWidget(save_);
    row->addStretch(1);
    column->addLayout(row);
}

QCoro::Task<void> EmrNoteCreate::saveNote() {
    if (saving_) co_return;
    if (!form_->validate().isEmpty()) co_return;
    // The text is taken before the wait, so typing during the request does not change what is
    // sent.
    const QString text = field_->text();
    PartialVisit values;
    values.notes = text.toStdString();
    const Visit visit = Visit::partial("", std::move(values));
    // The ticket is tested right after the wait, before any member is touched; keep that order,
    // since members belong to the widget and not to the coroutine.
    const LoadSlot::Ticket ticket = slot_.begin();
    saving_ = true;
    save_->setButtonEnabled(false);
    const ResponseHelper<Visit> reply = co_await VisitRepoImpl::updateVisit(visitId_, visit);
    if (!ticket) co_return;
    saving_ = false;
    save_->setButtonEnabled(true);
    if (!reply.isSuccess) {
        Notifier::error(replyMessageOr(reply, translate("Error")));
        co_return;
    }
    // The callback comes last, and no member is used after it returns.
    field_->editor()->setText(QString());
    if (onCreated_) onCreated_();
}

} // namespace his

#include "moc_emr_note_create.cpp"
