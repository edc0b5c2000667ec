#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/app/create_password_controller.h"
#include "ui/theme/theme.h"

class QFrame;
class QLabel;
class QVBoxLayout;

namespace his {

class AppFormField;
class AppIconButton;
class AppSolidButton;
class PasswordRuleMark;

// The page of the recovery, code and new-password screens: a picture 72 from the top and a
// fixed card under it, on the page background.
class AuthCardScreen : public QWidget {
    Q_OBJECT
public:
    AuthCardScreen(const QString& picture, QSizeF pictureSize, QSize cardSize, QWidget* parent = nullptr);

protected:
    QFrame* card() const { return card_; }
    QVBoxLayout* cardColumn() const { return column_; }
    // A centred or leading text of the card in the style and the theme's colour of `role`.
    QLabel* addText(const QString& objectName, const QString& text, theme::TextStyle style,
                    QColor theme::Tokens::* role, Qt::Alignment alignment = Qt::AlignLeft);

private:
    QFrame* card_;
    QVBoxLayout* column_;
};

// Password recovery: a fixed page; nothing typed is sent. "Request" shows the new-password
// screen (without a code) over it, "Back" goes to the sign-in screen.
class RecoverScreen : public AuthCardScreen {
    Q_OBJECT
public:
    explicit RecoverScreen(QWidget* parent = nullptr);
};

// The one-time-code page: fixed texts; its buttons do nothing.
class OtpCodeScreen : public AuthCardScreen {
    Q_OBJECT
public:
    explicit OtpCodeScreen(QWidget* parent = nullptr);
};

// The new password with its rule marks; renders its CreatePasswordController.
class CreateNewPassword : public AuthCardScreen, private CreatePasswordView {
    Q_OBJECT
public:
    explicit CreateNewPassword(std::optional<QString> code, QWidget* parent = nullptr);

    CreatePasswordController& controller() { return controller_; }

private:
    // CreatePasswordView
    void showCreateResult(const QString& message) override;
    void showRefusal(const QString& message) override;

    void addPasswordFields();
    QWidget* buildRules();
    void render();

    CreatePasswordController controller_;
    AppFormField* password_ = nullptr;
    AppIconButton* eye_ = nullptr;
    AppFormField* repeatPlaceholder_ = nullptr;
    AppFormField* repeat_ = nullptr;
    QLabel* mismatch_ = nullptr;
    std::vector<std::pair<PasswordRuleMark*, bool PasswordRules::*>> marks_;
};

} // namespace his
