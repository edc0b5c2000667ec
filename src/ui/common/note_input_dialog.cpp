/*
 * Builds two input dialogs that share one row of Close and Save but report differently. The note
 * dialog validates its text, closes with it as the answer and then calls the callback. The title
 * and description dialog validates nothing and closes without an answer, so after showModal() a
 * Save looks like a Close and only the callback tells them apart. In both, the texts are read
 * before leave() and the callback runs after it.
 */
#include "ui/common/note_input_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>

#include "core/store/translator.h"
#include "ui/theme/theme.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form_scope.h"
#include "ui/common/key_flow.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// "Close" (outlined) and "Save" (solid) at the end of a row, as both dialogs end.
QWidget* closeSaveRow(DivavEduvAlertDialog* dialog, std::function<void()> onSave) {
    const auto& t = theme::current();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("noteDialogButtons"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(t.space.lg);
    layout->addStretch(1);
    auto* close = new AppOutlinedButton(translate("Close"), [dialog] { dialog->leave(); }, row);
    close->setObjectName(QStringLiteral("noteDialogClose"));
    close->setPadding(theme::margins(t.space.xl, t.space.lg));
    layout->addWidget(close);
    // The handler is a coroutine without a suspension point of its own, so onSave() runs to its
    // end in one go.
    auto* save = new AppSolidButton(translate("Save"), [onSave = std::move(onSave)]() -> QCoro::Task<void> {
        onSave();
        co_return;
    }, row);
    save->setObjectName(QStringLiteral("noteDialogSave"));
    save->setPadding(theme::margins(t.space.xl, t.space.lg));
    layout->addWidget(save);
    dialog->setDefaultButton(save);
    return row;
}

} // namespace HIS_LOCAL
} // namespace

NoteInputDialog::NoteInputDialog(QWidget* parent, const QString& titleKey, std::function<void(const QString&)> onSave,
                                 std::optional<int> minTextLength, std::optional<QString> initialValue)
    : DivavEduvAlertDialog(parent, translate(titleKey)),
      onSave_(std::move(onSave)),
      minTextLength_(minTextLength),
      form_(new FormScope(this)) {
    setObjectName(QStringLiteral("noteInputDialog"));
    setBodyWidthFactor(1.0 / 3.0);
    const auto& t = theme::current();

    AppFormField::Options o;
    o.label = translate("Note");
    o.hintText = translate("Notes");
    o.enabled = true;
    o.labelGap = t.space.sm;
    o.maxLines = std::nullopt;
    o.initialValue = initialValue;
    // The minimum is enforced through the form, so save() only has to ask form_->validate(). The
    // field belongs to this dialog, which keeps the captured `this` valid.
    o.validators.push_back([this](const std::optional<QString>& text) { return checkLength(text); });
    field_ = new AppFormField(std::move(o), form_);
    field_->setObjectName(QStringLiteral("noteField"));
    // Typing goes on after the given text.
    if (auto* input = qobject_cast<QPlainTextEdit*>(field_->editor()->input())) input->moveCursor(QTextCursor::End);
    addChild(field_);
    bodyLayout()->addSpacing(t.space.sm);

    // Without a minimum counter_ stays null, and renderCounter() must not be called, as it reads
    // both. A minimum of 0 still counts as one and shows a counter.
    if (minTextLength_) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        counter_ = new QLabel(row);
        counter_->setObjectName(QStringLiteral("noteCounter"));
        QFont f = theme::fontFor(t, t.bodySmall);
        f.setPointSizeF(12);
        counter_->setFont(f);
        layout->addWidget(counter_);
        addChild(row);
        connect(field_->editor(), &FieldEditor::textChanged, this, [this] { renderCounter(); });
        // The connection reports later typing only; this call shows the count of the text given at
        // the start.
        renderCounter();
    }
    bodyLayout()->addSpacing(t.space.lg);
    QWidget* buttons = HIS_LOCAL::closeSaveRow(this, [this] { save(); });
    addChild(buttons);
    // Comes after addChild(), because the row is built without a parent and chainTabOrder() needs
    // its widgets in one window. The row is one entry; Tab walks Close and Save inside it.
    chainTabOrder({field_, buttons});
}

std::optional<QString> NoteInputDialog::checkLength(const std::optional<QString>& text) const {
    // A returned text is the error, nothing means accepted. A missing text has length 0, and
    // spaces count: with a minimum of 10, nine characters are refused and ten pass.
    if (!minTextLength_ || text.value_or(QString()).size() >= *minTextLength_) return std::nullopt;
    return translate("Please enter a reason");
}

void NoteInputDialog::renderCounter() {
    const qsizetype length = field_->text().size();
    counter_->setText(QStringLiteral("%1 / %2").arg(length).arg(*minTextLength_));
    // The stylesheet colours the counter by the "reached" mark.
    const bool reached = length > *minTextLength_;
    // Skips the restyling while the mark stays the same. On the first call the property does not
    // exist and reads as false, just like an unreached minimum; isValid() tells the two apart, so
    // the mark is set even then.
    if (counter_->property("reached").toBool() == reached && counter_->property("reached").isValid()) return;
    counter_->setProperty("reached", reached);
    // Qt does not apply property selectors again when a property changes; taking the style off and
    // putting it back does.
    counter_->style()->unpolish(counter_);
    counter_->style()->polish(counter_);
}

void NoteInputDialog::save() {
    if (!form_->validate().isEmpty()) return;
    const QString text = field_->text();
    // Text and callback are copied to locals because leave() closes the dialog and schedules its
    // deletion, so no member is needed afterwards. A coroutine waiting in showModal() is resumed
    // from the event loop, hence after onSave has run.
    auto onSave = onSave_;
    leave(text);
    if (onSave) onSave(text);
}

std::optional<QString> NoteInputDialog::textOf(const std::optional<QVariant>& answer) {
    // Nothing means closed without Save, while a saved empty text comes back as an empty string.
    if (!answer) return std::nullopt;
    return answer->toString();
}

TitleDescInputDialog::TitleDescInputDialog(QWidget* parent,
                                           std::function<void(const QString&, const QString&)> onSave,
                                           int descriptionLines)
    : DivavEduvAlertDialog(parent, translate("Create")) {
    setObjectName(QStringLiteral("titleDescInputDialog"));
    setBodyWidthFactor(0.25);
    const auto& t = theme::current();

    AppFormField::Options title;
    title.label = translate("Title");
    title.hintText = translate("Title");
    title.enabled = true;
    // Made without a form scope or validators, so an empty title is handed on as it is.
    title_ = new AppFormField(std::move(title));
    title_->setObjectName(QStringLiteral("titleField"));
    addChild(title_);
    bodyLayout()->addSpacing(t.space.sm);

    AppFormField::Options description;
    description.label = translate("Notes");
    description.hintText = translate("Description");
    description.enabled = true;
    description.maxLines = descriptionLines;
    description_ = new AppFormField(std::move(description));
    description_->setObjectName(QStringLiteral("descriptionField"));
    addChild(description_);
    bodyLayout()->addSpacing(t.space.lg);

    QWidget* buttons = HIS_LOCAL::closeSaveRow(this, [this, onSave = std::move(onSave)] {
        const QString titleText = title_->text();
        const QString descriptionText = description_->text();
        // The closure is owned by the Save button, which is deleted only later from the event
        // loop, so onSave can still be called after this.
        leave();
        if (onSave) onSave(titleText, descriptionText);
    });
    addChild(buttons);
    chainTabOrder({title_, description_, buttons});
}

} // namespace his

#include "moc_note_input_dialog.cpp"
