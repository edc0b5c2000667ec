#pragma once

// The screen side of the holders' ports: popups through PopupFactory over the window, each text
// translated once, and the dialogs of other areas from a registry each area fills with its openers.

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/app/dialog_key.h"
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

class DialogRegistry;

namespace dialog_detail {

template <class Args, class Answer>
using TypedOpener = std::function<QCoro::Task<std::optional<Answer>>(QWidget* parent, Args arguments)>;

void logUnreadableArguments(DialogName name);

// The by-name opener of a typed one: reads the arguments, writes the answer.
template <class Args, class Answer>
QCoro::Task<std::optional<Json>> openTyped(DialogName name, TypedOpener<Args, Answer> opener, QWidget* parent,
                                           Json arguments) {
    std::optional<Args> typed = DialogValue<Args>::read(arguments);
    if (!typed) {
        logUnreadableArguments(name);
        co_return std::nullopt;
    }
    const std::optional<Answer> answer = co_await opener(parent, std::move(*typed));
    if (!answer) co_return std::nullopt;
    co_return std::optional<Json>(DialogValue<Answer>::write(*answer));
}

template <class Args, class Answer>
QCoro::Task<std::optional<Answer>> openOver(DialogRegistry& registry, QWidget* parent, DialogName name, Json arguments);

} // namespace dialog_detail

// The dialogs of the areas, each under its typed key's name (a name written as text does not
// compile: `DialogName` comes only from a key).
class DialogRegistry final : public IDialogPort {
public:
    using Opener = std::function<QCoro::Task<std::optional<Json>>(QWidget* parent, const Json& arguments)>;
    // The application's registry, filled by each area's screen registration.
    static DialogRegistry& instance();
    explicit DialogRegistry(QWidget* window = nullptr) : window_(window) {}
    // An opener that takes and answers JSON, under a key's name; replaces one of the same name.
    void add(DialogName name, Opener opener) { openers_[name.toString()] = std::move(opener); }
    void add(DialogKey<Json, Json> key, Opener opener) { add(key.dialogName(), std::move(opener)); }
    // The typed form: the opener takes the key's arguments and answers its answer.
    template <class Args, class Answer>
    void add(DialogKey<Args, Answer> key, std::type_identity_t<dialog_detail::TypedOpener<Args, Answer>> opener) {
        const DialogName name = key.dialogName();
        add(name, [name, opener = std::move(opener)](QWidget* parent, const Json& arguments) {
            return dialog_detail::openTyped<Args, Answer>(name, opener, parent, arguments);
        });
    }
    bool has(DialogName name) const { return openers_.count(name.toString()) != 0; }
    template <class Args, class Answer> bool has(DialogKey<Args, Answer> key) const { return has(key.dialogName()); }
    void remove(DialogName name) { openers_.erase(name.toString()); }
    template <class Args, class Answer> void remove(DialogKey<Args, Answer> key) { remove(key.dialogName()); }
    // Every registered name, in order.
    std::vector<std::string> names() const;
    // An unknown name is logged and answers nothing.
    QCoro::Task<std::optional<Json>> open(DialogName name, const Json& arguments) override;
    // Over the opener when it is a view; the opener is the parent its dialog opener is given.
    QCoro::Task<std::optional<Json>> openFrom(QObject* opener, DialogName name, const Json& arguments) override;
    // As open, over the given parent.
    QCoro::Task<std::optional<Json>> openOver(QWidget* parent, DialogName name, const Json& arguments);
    // The typed form of openOver.
    template <class Args, class Answer>
    QCoro::Task<std::optional<Answer>> openOver(QWidget* parent, DialogKey<Args, Answer> key,
                                                std::type_identity_t<Args> arguments) {
        return dialog_detail::openOver<Args, Answer>(*this, parent, key.dialogName(), DialogValue<Args>::write(arguments));
    }

private:
    QPointer<QWidget> window_;
    std::map<std::string, Opener> openers_;
};

template <class Args, class Answer>
QCoro::Task<std::optional<Answer>> dialog_detail::openOver(DialogRegistry& registry, QWidget* parent, DialogName name,
                                                           Json arguments) {
    const std::optional<Json> answer = co_await registry.openOver(parent, name, arguments);
    co_return readAnswer<Answer>(answer);
}

} // namespace his
