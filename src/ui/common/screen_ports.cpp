/*
 * Connects code that knows only the port interfaces to real popups and dialogs. PopupScreenPort
 * picks a parent window, translates the texts and leaves the rest to PopupFactory. DialogRegistry
 * looks an opener up by name, and its open and openFrom differ only in the parent they choose
 * before both end in openOver.
 */
#include "ui/common/screen_ports.h"

#include <QApplication>

#include "core/base/log.h"
#include "core/store/translator.h"
#include "ui/common/popup_factory.h"

namespace his {

namespace {
namespace HIS_LOCAL {

QStringList translated(const QStringList& keys) {
    QStringList out;
    for (const QString& key : keys) out << translate(key);
    return out;
}

} // namespace HIS_LOCAL
} // namespace

// The QPointer turns null when the window is destroyed, which brings in the active window; with
// none active the parent is null.
QWidget* PopupScreenPort::parent() const { return window_ ? window_.data() : QApplication::activeWindow(); }

void PopupScreenPort::info(const QString& text) { PopupFactory::showInfo(parent(), translate(text)); }

QCoro::Task<void> PopupScreenPort::warning(const QString& message, const QStringList& messages) {
    return PopupFactory::showWarning(parent(), translate(message), HIS_LOCAL::translated(messages));
}

QCoro::Task<void> PopupScreenPort::error(const QString& message) {
    return PopupFactory::showError(parent(), translate(message));
}

// An empty message selects the factory's form without a text, so nothing empty is translated.
QCoro::Task<void> PopupScreenPort::success(const QString& message) {
    return message.isEmpty() ? PopupFactory::showSuccess(parent()) : PopupFactory::showSuccess(parent(), translate(message));
}

// The factory's confirmation translates its title and message itself.
QCoro::Task<std::optional<bool>> PopupScreenPort::confirmation(const QString& title, const QString& message) {
    return PopupFactory::showConfirmation(parent(), title, message);
}

QCoro::Task<std::optional<bool>> PopupScreenPort::bigConfirmation(const QString& title, const QString& message,
                                                                  const QString& confirmText, const QString& cancelText) {
    return PopupFactory::showBigConfirmation(parent(), translate(title), translate(message), translate(confirmText),
                                             translate(cancelText));
}

// Built on first use without a window, so its plain open goes over whichever window is active.
DialogRegistry& DialogRegistry::instance() {
    static DialogRegistry registry;
    return registry;
}

// openTyped calls this before it answers nothing; only the dialog's name is logged, not the
// arguments.
void dialog_detail::logUnreadableArguments(DialogName name) {
    diag::printError("Unreadable arguments for the dialog " + name.toString());
}

std::vector<std::string> DialogRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(openers_.size());
    for (const auto& entry : openers_) out.push_back(entry.first);
    return out;
}

QCoro::Task<std::optional<Json>> DialogRegistry::open(DialogName name, const Json& arguments) {
    return openOver(window_ ? window_.data() : QApplication::activeWindow(), name, arguments);
}

// A null opener, or one that is not a widget, fails the cast and falls back to the registry's own
// window.
QCoro::Task<std::optional<Json>> DialogRegistry::openFrom(QObject* opener, DialogName name, const Json& arguments) {
    if (auto* view = qobject_cast<QWidget*>(opener)) return openOver(view, name, arguments);
    return open(name, arguments);
}

// A coroutine that holds the arguments by reference while the dialog is open, so the caller must
// keep them alive until it finishes. The typed form does this by holding the JSON in its own
// coroutine frame.
QCoro::Task<std::optional<Json>> DialogRegistry::openOver(QWidget* parent, DialogName name, const Json& arguments) {
    const auto it = openers_.find(name.toString());
    if (it == openers_.end()) {
        diag::printError("No dialog named " + name.toString());
        co_return std::nullopt;
    }
    const Opener opener = it->second;  // the registry may change while the dialog is open
    co_return co_await opener(parent, arguments);
}

} // namespace his
