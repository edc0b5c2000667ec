#include "ui/common/popup_factory.h"

#include <QBoxLayout>
#include <QLabel>

#include "core/store/translator.h"
#include "ui/theme/theme.h"
#include "ui/common/pop_ups.h"

namespace his::PopupFactory {

namespace {

QWidget* factoryText(const QString& message, const QStringList& lines = {}) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    for (const QString& line : QStringList{message} + lines) {
        auto* label = new QLabel(line, box);
        label->setObjectName(QStringLiteral("popupText"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        label->setFont(theme::fontFor(theme::current(), theme::current().bodyMedium));
        column->addWidget(label);
    }
    return box;
}

CustomSmallPopUp* factoryNotice(QWidget* parent, const QString& titleKey, QWidget* content, int iconKind,
                                std::function<void()> after = {}) {
    CustomSmallPopUp::Options o;
    o.title = translate(titleKey);
    o.content = content;
    o.iconKind = iconKind;
    o.buttonLayout = 1;
    o.firstText = translate("Okay");
    o.onConfirm = [after = std::move(after)](ModalSurface& p) {
        p.leave(true);
        if (after) after();
    };
    return new CustomSmallPopUp(parent, std::move(o));
}

} // namespace

QCoro::Task<void> showError(QWidget* parent, const QString& message, std::function<void()> onConfirm) {
    // The error notice shows the error picture.
    co_await showModal(factoryNotice(parent, QStringLiteral("Error"), factoryText(message), 0, std::move(onConfirm)));
}

QCoro::Task<void> showSuccess(QWidget* parent, const QString& message) {
    co_await showModal(factoryNotice(parent, QStringLiteral("Success"), factoryText(message), 1));
}

void showInfo(QWidget* parent, const QString& text) {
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

} // namespace his::PopupFactory
