#pragma once

// What a holder needs of the screen, as three small ports the UI installs and tests replace with
// recording fakes: popups, the frame's tabs and the dialogs of other areas. With nothing
// installed a popup shows nothing and answers nothing, and a dialog answers nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include "core/base/date_time.h"
#include "core/base/json.h"

class QObject;

namespace his {

// Every text a popup is given is a translation key, or a text that has no entry and shows as it
// stands: a server's message, or a line its caller built around data from translated parts. The
// port looks each text up once, so a caller hands a key as the key, never its translation.
class IPopupPort {
public:
    virtual ~IPopupPort() = default;
    virtual void info(const QString& text) = 0;
    virtual QCoro::Task<void> warning(const QString& message, const QStringList& messages = {}) = 0;
    virtual QCoro::Task<void> error(const QString& message) = 0;
    virtual QCoro::Task<void> success(const QString& message) = 0;
    // Yes: true, No: false, closed without an answer: nothing.
    virtual QCoro::Task<std::optional<bool>> confirmation(const QString& title, const QString& message) = 0;
    // The large confirmation with the warning picture and its two buttons: confirm true, cancel
    // false, closed without an answer nothing.
    virtual QCoro::Task<std::optional<bool>> bigConfirmation(const QString& title, const QString& message,
                                                             const QString& confirmText, const QString& cancelText) = 0;
};

class ITabPort {
public:
    virtual ~ITabPort() = default;
    virtual void addTab(const std::string& title, const std::string& path, const std::optional<Json>& extra = {}) = 0;
    // Closes the tab of the current location.
    virtual void removeTab() = 0;
    virtual bool isCurrentTab(const std::string& path) const = 0;
    // Marks the tab opened at exactly `address` with its start time and colour.
    virtual void updateStartDate(const std::string& address, const std::optional<DateTime>& start,
                                 std::optional<std::uint32_t> color) = 0;
};

template <class Args, class Answer> struct DialogKey;

// A dialog's registered name. Only a dialog's typed key (core/app/dialog_key.h) gives one, so a
// name written as text does not compile.
class DialogName {
public:
    constexpr const char* text() const { return text_; }
    std::string toString() const { return text_; }
    friend bool operator==(DialogName a, DialogName b) { return std::string_view(a.text_) == b.text_; }

private:
    template <class Args, class Answer> friend struct DialogKey;
    constexpr explicit DialogName(const char* text) : text_(text) {}

    const char* text_;
};

// Opens a dialog of another area by its name with its arguments and waits for its result
// (nothing when it was closed without one or no such dialog exists).
class IDialogPort {
public:
    virtual ~IDialogPort() = default;
    virtual QCoro::Task<std::optional<Json>> open(DialogName name, const Json& arguments) = 0;
    // As open, from one of the opener's views: what the views around the opener hand down
    // reaches the dialog's views. A port without views opens it as open does.
    virtual QCoro::Task<std::optional<Json>> openFrom(QObject* opener, DialogName name, const Json& arguments) {
        (void)opener;
        return open(name, arguments);
    }
};

// The installed ports. Each stays owned by its installer; installing nullptr restores the default
// (for tabs: the frame's tab controller).
namespace Ports {
void install(IPopupPort* port);
void install(ITabPort* port);
void install(IDialogPort* port);
IPopupPort& popup();
ITabPort& tabs();
IDialogPort& dialogs();
} // namespace Ports

} // namespace his
