/*
 * Builds the message, confirmation and input popups that callers await as coroutines. Two private
 * helpers do the common part: one stacks text labels into a content widget, the other wraps
 * content in a one-button popup, so the notices differ only in title key, icon number and text.
 * Confirmations fill in the popup options themselves and turn each button into the value passed to
 * leave(), which is what the awaiting caller receives.
 */
#include "ui/common/popup_factory.h"

#include <QBoxLayout>
#include <QLabel>

#include "core/store/translator.h"
#include "ui/theme/theme.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/pop_ups.h"

namespace his::PopupFactory {

namespace {

// Stacks message first and then each of lines as its own centred label: message "A" with lines "B"
// and "C" gives three labels. The box is made without a parent, so whoever takes it must own it.
QWidget* factoryText(const QString& message, const QStringList& lines = {}) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    for (const QString& line : QStringList{message} + lines) {
        auto* label = new QLabel(line, box);
        label->setObjectName(QStringLiteral("popupText"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        // Without this QLabel guesses the format, and a message holding tags would be rendered as
        // rich text.
        label->setTextFormat(Qt::PlainText);
        label->setFont(theme::fontFor(theme::current(), theme::current().bodyMedium));
        column->addWidget(label);
    }
    return box;
}

// titleKey is translated here, while content comes in finished, so callers translate their own
// message if it is a key.
CustomSmallPopUp* factoryNotice(QWidget* parent, const QString& titleKey, QWidget* content, int iconKind,
                                std::function<void()> after = {}) {
    CustomSmallPopUp::Options o;
    o.title = translate(titleKey);
    o.content = content;
    o.iconKind = iconKind;
    o.buttonLayout = 1;
    o.firstText = translate("Okay");
    // leave() comes first, so the popup has its answer before after runs; closing it without the
    // button skips after. An empty std::function must not be called, hence the test.
    o.onConfirm = [after = std::move(after)](ModalSurface& p) {
        p.leave(true);
        if (after) after();
    };
    return new CustomSmallPopUp(parent, std::move(o));
}

// "You are going to delete" and, 8 below it, the reason input.
QWidget* deleteReasonContent(AppInputField*& reason) {
    const auto& t = theme::current();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* text = new QLabel(translate("You_are_going_to_delete"), box);
    text->setObjectName(QStringLiteral("popupText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QFont f = theme::fontFor(t, t.bodyMedium);
    f.setPointSizeF(14);
    text->setFont(f);
    column->addWidget(text);
    AppInputField::Options o;
    o.hintText = translate("Reason");
    o.width = 300;
    o.maxLines = 1;
    // Handed back through the reference parameter so that the caller can read the text later; box
    // is its parent and deletes it.
    reason = new AppInputField(std::move(o), nullptr, box);
    reason->setObjectName(QStringLiteral("deleteReasonField"));
    if (auto* frame = reason->findChild<QWidget*>(QStringLiteral("inputFrame"))) frame->setFixedHeight(50);
    column->addWidget(reason, 0, Qt::AlignHCenter);
    return box;
}

// The answer of the delete confirmation: whether to go on, and the reason.
QVariant deleteAnswer(bool proceed, const AppInputField* reason) {
    // A two-item list, flag then text, that showConfirmDeleteWithInput unpacks by position; both
    // ends must keep this order.
    return QVariantList{proceed, reason->text()};
}

} // namespace

// message is a reference and is read only while the popup is built, before the first suspension;
// after co_await the caller's string may be gone.
QCoro::Task<void> showError(QWidget* parent, const QString& message, std::function<void()> onConfirm) {
    // The error notice shows the error picture.
    co_await showModal(factoryNotice(parent, QStringLiteral("Error"), factoryText(message), 0, std::move(onConfirm)));
}

QCoro::Task<void> showSuccess(QWidget* parent, const QString& message) {
    co_await showModal(factoryNotice(parent, QStringLiteral("Success"), factoryText(message), 1));
}

void showInfo(QWidget* parent, const QString& text) {
    // The returned task is dropped rather than awaited, so the caller goes on while the notice is
    // open.
    showModal(factoryNotice(parent, QStringLiteral("Info"), factoryText(text), 4));
}

QCoro::Task<void> showWarning(QWidget* parent, const QString& message, const QStringList& messages,
                              const QString& title) {
    auto* popup = factoryNotice(parent, title.isEmpty() ? QStringLiteral("Warning") : title,
                                factoryText(message, messages), 2);
    co_await showModal(popup);
}

QCoro::Task<void> formFillWarning(QWidget* parent) {
    co_await showModal(factoryNotice(parent, QStringLiteral("Warning"),
                                     factoryText(translate("Please_fill_all_the_required_fields.")), 2));
}

QCoro::Task<std::optional<bool>> showConfirmation(QWidget* parent, const QString& title, const QString& message) {
    CustomSmallPopUp::Options o;
    // Title and message are both translation keys here, unlike in showBigConfirmation, which shows
    // its texts as given.
    o.title = translate(title);
    o.content = factoryText(translate(message));
    o.iconKind = 2;
    o.buttonLayout = 2;
    o.firstText = translate("No");
    o.secondText = translate("Yes");
    o.onCancel = [](ModalSurface& p) { p.leave(false); };
    o.onConfirm = [](ModalSurface& p) { p.leave(true); };
    co_return co_await showModalBool(new CustomSmallPopUp(parent, std::move(o)));
}

QCoro::Task<std::optional<bool>> showBigConfirmation(QWidget* parent, const QString& title, const QString& message,
                                                     const QString& confirmText, const QString& cancelText) {
    CustomBigPopUp::Options o;
    o.title = title;
    o.content = factoryText(message);
    o.iconKind = 2;
    o.confirmText = confirmText;
    o.cancelText = cancelText;
    o.onConfirm = [](ModalSurface& p) { p.leave(true); };
    o.onCancel = [](ModalSurface& p) { p.leave(false); };
    co_return co_await showModalBool(new CustomBigPopUp(parent, std::move(o)));
}

QCoro::Task<std::optional<std::pair<bool, QString>>> showConfirmDeleteWithInput(QWidget* parent) {
    AppInputField* reason = nullptr;
    CustomSmallPopUp::Options o;
    o.title = translate("Warnings");
    o.content = deleteReasonContent(reason);
    o.iconKind = 2;
    o.buttonLayout = 2;
    o.firstText = translate("Cancel");
    o.secondText = translate("Continue");
    // The reason is read from the field before leave() runs, while the popup and its field still
    // exist; Cancel reports it too.
    o.onCancel = [reason](ModalSurface& p) { p.leave(deleteAnswer(false, reason)); };
    o.onConfirm = [reason](ModalSurface& p) { p.leave(deleteAnswer(true, reason)); };
    auto* popup = new CustomSmallPopUp(parent, std::move(o));
    popup->setObjectName(QStringLiteral("confirmDeletePopUp"));
    // The button is looked up by object name, so renaming popupConfirm in the popup would silently
    // lose the danger colour.
    if (auto* proceed = popup->findChild<AppSolidButton*>(QStringLiteral("popupConfirm")))
        proceed->setColorRole(&theme::Tokens::danger);
    const auto answer = co_await showModal(popup);
    // Closed without a button: no answer at all, which differs from Cancel's (false, reason).
    if (!answer) co_return std::nullopt;
    const QVariantList pair = answer->toList();
    // value() gives a default QVariant for a missing item, so a short list reads as false and an
    // empty reason.
    co_return std::make_pair(pair.value(0).toBool(), pair.value(1).toString());
}

QCoro::Task<std::optional<QString>> showCreateNotes(QWidget* parent, std::function<void(const QString&)> onSave,
                                                    std::optional<QString> initialValue,
                                                    std::optional<int> minTextLength, QString title) {
    const QString titleKey = title.isEmpty() ? QStringLiteral("Create_notes") : title;
    auto* dialog = new NoteInputDialog(parent, titleKey, std::move(onSave), minTextLength, std::move(initialValue));
    const auto answer = co_await showModal(dialog);
    co_return NoteInputDialog::textOf(answer);
}

} // namespace his::PopupFactory
