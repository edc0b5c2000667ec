#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#include "core/app/login_controller.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QVBoxLayout;

namespace his {

class AppFormField;
class AppIconButton;
class AppSolidButton;
class FormScope;

// The sign-in screen: renders its LoginController and forwards what is typed and pressed.
// Parts: the top bar (back, language), the welcome half (picture, greeting, today) and the
// login card (name, password, location, remember, button).
class LoginScreen : public QWidget, private LoginView {
    Q_OBJECT
public:
    explicit LoginScreen(std::optional<QString> labelText = std::nullopt, QWidget* parent = nullptr);
    ~LoginScreen() override;

    LoginController& controller() { return controller_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // LoginView
    bool validateForm() override;
    void showLoginError(const QString& message, std::function<void()> closed) override;
    void showInfo(const QString& message) override;
    void setSwitcherLabel(const QString& label, std::uint32_t argb) override;

    // The page below the screen's own layout, built again in the new language on a switch.
    void buildContent();
    QLayout* buildTopBar(QWidget* parent);
    QLayout* buildWelcomeHalf(QWidget* parent);
    QWidget* buildLoginCard(QWidget* parent);
    void addCredentialFields(QWidget* card, QVBoxLayout* column);
    void addLocationField(QWidget* card, QVBoxLayout* column);
    // Shows the holder's state in the widgets.
    void render();
    void followLanguage();

    LoginController controller_;
    QString builtLanguage_;
    QWidget* content_ = nullptr;
    QLabel* greeting_ = nullptr;
    FormScope* form_ = nullptr;
    AppFormField* loginName_ = nullptr;
    AppFormField* password_ = nullptr;
    AppIconButton* eye_ = nullptr;
    QComboBox* location_ = nullptr;
    QCheckBox* rememberBox_ = nullptr;
    AppSolidButton* loginButton_ = nullptr;
};

} // namespace his
