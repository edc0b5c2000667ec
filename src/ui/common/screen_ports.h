#pragma once

// The screen side of the holders' ports: popups through PopupFactory over the window, each text
// translated once, and the dialogs of other areas from a registry each area fills with its openers.

#include <functional>
#include <map>
#include <string>

#include <QPointer>
#include <QWidget>

#include "core/app/ui_ports.h"

namespace his {

class PopupScreenPort final : public IPopupPort {
public:
    // Popups open over `window` (the active window when it has gone or was not given).
    explicit PopupScreenPort(QWidget* window = nullptr) : window_(window) {}
    void info(const QString& text) override;
    QCoro::Task<void> warning(const QString& message, const QStringList& messages) override;
    QCoro::Task<void> error(const QString& message) override;
    QCoro::Task<void> success(const QString& message) override;
    QCoro::Task<std::optional<bool>> confirmation(const QString& title, const QString& message) override;
    QCoro::Task<std::optional<bool>> bigConfirmation(const QString& title, const QString& message,
                                                     const QString& confirmText, const QString& cancelText) override;

private:
    QWidget* parent() const;
    QPointer<QWidget> window_;
};

class DialogRegistry final : public IDialogPort {
public:
    using Opener = std::function<QCoro::Task<std::optional<Json>>(QWidget* parent, const Json& arguments)>;
    // The application's registry, filled by each area's screen registration.
    static DialogRegistry& instance();
    explicit DialogRegistry(QWidget* window = nullptr) : window_(window) {}
    // Replaces an opener of the same name.
    void add(const std::string& name, Opener opener) { openers_[name] = std::move(opener); }
    bool has(const std::string& name) const { return openers_.count(name) != 0; }
    void remove(const std::string& name) { openers_.erase(name); }
    // An unknown name is logged and answers nothing.
    QCoro::Task<std::optional<Json>> open(const std::string& name, const Json& arguments) override;
    // Over the opener when it is a view; the opener is the parent its dialog opener is given.
    QCoro::Task<std::optional<Json>> openFrom(QObject* opener, const std::string& name, const Json& arguments) override;
    // As open, over the given parent.
    QCoro::Task<std::optional<Json>> openOver(QWidget* parent, const std::string& name, const Json& arguments);

private:
    QPointer<QWidget> window_;
    std::map<std::string, Opener> openers_;
};

} // namespace his
