#pragma once

#include <optional>
#include <string>

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

namespace his {

class AppFormField;
class AppSolidButton;
class FormScope;
struct LoginResponse;

// The start path of a welcome tile or login location; "/dashboard" for any other label.
QString loginStartPath(const QString& label);

// The sign-in screen: splits off the tenant, logs in, stores the session and opens the start
// screen with its first tab.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(std::optional<QString> labelText = std::nullopt, QWidget* parent = nullptr);

    QCoro::Task<void> tryLogin();
    QCoro::Task<void> processLoginResponse(LoginResponse response);
    void onChangeNavigationPath(const QString& label);
    void onChangeRemember(std::optional<bool> value);

    QString startPath() const { return startPath_; }
    bool isLoading() const { return loading_; }
    bool isErrorPopupOpen() const { return errorPopup_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The page below the screen's own layout; built again in the new language on a switch,
    // keeping what was typed.
    void buildContent();
    void rebuildContent();
    // The login-name field's text, the stored login name, the remember flag.
    void getLoginName();
    void setLoading(bool loading);
    void showLoginError(const QString& message);
    // Ends a failed attempt: nothing of the session stays.
    void dropSession();

    std::optional<QString> labelText_;
    QString startPath_ = QStringLiteral("/dashboard");
    bool loading_ = false;
    bool errorPopup_ = false;
    bool remember_ = false;
    bool clinical_ = false;
    QString builtLanguage_;
    bool passwordShown_ = false;
    QWidget* content_ = nullptr;
    FormScope* form_ = nullptr;
    AppFormField* loginName_;
    AppFormField* password_;
    QComboBox* location_ = nullptr;
    QCheckBox* rememberBox_;
    AppSolidButton* loginButton_;
};

} // namespace his
