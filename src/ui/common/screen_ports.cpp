#include "ui/common/screen_ports.h"

#include <QApplication>

#include "core/base/log.h"
#include "ui/common/popup_factory.h"

namespace his {

QWidget* PopupScreenPort::parent() const { return window_ ? window_.data() : QApplication::activeWindow(); }

void PopupScreenPort::info(const QString& text) { PopupFactory::showInfo(parent(), text); }

QCoro::Task<void> PopupScreenPort::warning(const QString& message, const QStringList& messages) {
    return PopupFactory::showWarning(parent(), message, messages);
}

QCoro::Task<void> PopupScreenPort::error(const QString& message) { return PopupFactory::showError(parent(), message); }

QCoro::Task<void> PopupScreenPort::success(const QString& message) {
    return message.isEmpty() ? PopupFactory::showSuccess(parent()) : PopupFactory::showSuccess(parent(), message);
}

QCoro::Task<std::optional<bool>> PopupScreenPort::confirmation(const QString& title, const QString& message) {
    return PopupFactory::showConfirmation(parent(), title, message);
}

QCoro::Task<std::optional<bool>> PopupScreenPort::bigConfirmation(const QString& title, const QString& message,
                                                                  const QString& confirmText, const QString& cancelText) {
    return PopupFactory::showBigConfirmation(parent(), title, message, confirmText, cancelText);
}

DialogRegistry& DialogRegistry::instance() {
    static DialogRegistry registry;
    return registry;
}

QCoro::Task<std::optional<Json>> DialogRegistry::open(const std::string& name, const Json& arguments) {
    return openOver(window_ ? window_.data() : QApplication::activeWindow(), name, arguments);
}

QCoro::Task<std::optional<Json>> DialogRegistry::openOver(QWidget* parent, const std::string& name,
                                                          const Json& arguments) {
    const auto it = openers_.find(name);
    if (it == openers_.end()) {
        diag::printError("No dialog named " + name);
        co_return std::nullopt;
    }
    const Opener opener = it->second;  // the registry may change while the dialog is open
    co_return co_await opener(parent, arguments);
}

} // namespace his
