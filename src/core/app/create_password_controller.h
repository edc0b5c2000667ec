#pragma once

#include <functional>
#include <optional>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/net/load_slot.h"

namespace his {

// The four rules the new-password screen shows.
struct PasswordRules {
    bool upper = false;   // a letter A-Z
    bool lower = false;   // a letter a-z
    bool digit = false;   // a digit 0-9
    bool length = false;  // at least 8 characters

    static PasswordRules of(const QString& password);
    bool allMet() const { return upper && lower && digit && length; }
    bool operator==(const PasswordRules&) const = default;
};

// What the new-password holder needs of its screen.
class CreatePasswordView {
public:
    virtual ~CreatePasswordView() = default;
    // The "Create Password" popup with the outcome's text.
    virtual void showCreateResult(const QString& message) = 0;
    // Why nothing was sent.
    virtual void showRefusal(const QString& message) = 0;
};

// The new-password screen's state: the code it was opened with, the two fields, the rule marks
// and the flags; create() sends the password only when both fields agree, the rules are met and
// a one-time code is at hand. The password is never logged.
class CreatePasswordController : public QObject {
    Q_OBJECT
public:
    // code: "" from the route, none from the recovery screen.
    CreatePasswordController(CreatePasswordView& view, std::optional<QString> code, QObject* parent = nullptr);

    const std::optional<QString>& code() const { return code_; }
    const QString& newPassword() const { return password_; }
    const QString& repeatPassword() const { return repeat_; }
    const PasswordRules& rules() const { return rules_; }
    bool hidden() const { return hidden_; }
    // Set by the first change of the new password: the repeat field is offered.
    bool repeatShown() const { return repeatShown_; }
    // Set when "Create" found the fields different; stays until the screen goes.
    bool mismatch() const { return mismatch_; }
    bool isSending() const { return sending_; }

    void setNewPassword(const QString& password);
    void setRepeatPassword(const QString& password);
    void toggleHidden();
    // The "Create" button.
    QCoro::Task<void> create();

signals:
    void changed();

private:
    CreatePasswordView& view_;
    std::optional<QString> code_;
    QString password_;
    QString repeat_;
    PasswordRules rules_;
    bool hidden_ = true;
    bool repeatShown_ = false;
    bool mismatch_ = false;
    bool sending_ = false;
    LoadSlot request_{this};
};

} // namespace his
