#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "core/net/load_slot.h"

namespace his {

class AppProviders;
struct LoggedUserInfo;
struct LoginResponse;

// The start path of a welcome tile or login location; "/dashboard" for any other label.
QString loginStartPath(const QString& label);

// The user name and the tenant of a login name: "acme-doctor1" gives doctor1 and acme while the
// environment's HAVE_TENANT is "true" or absent; a name without "-" (or with the setting off)
// stays whole with no tenant. Parts after the second are dropped.
std::pair<std::string, std::optional<std::string>> loginSplitTenant(const std::string& name);

// The key of the sign-in greeting for a user's roles: a doctor, a receptionist, a laboratory
// worker and a cashier are greeted as such (the first of the roles that names one, in any case);
// anyone else, or no roles, by a greeting for all.
const char* loginGreetingKey(const std::vector<std::string>& roles);

// What the sign-in holder needs of its screen.
class LoginView {
public:
    virtual ~LoginView() = default;
    // Shows the message of every invalid field; true when the form may be sent.
    virtual bool validateForm() = 0;
    // The login error popup; closed runs when the user confirms it.
    virtual void showLoginError(const QString& message, std::function<void()> closed) = 0;
    virtual void showInfo(const QString& message) = 0;
    // The window's task-switcher label and colour (ARGB).
    virtual void setSwitcherLabel(const QString& label, std::uint32_t argb) = 0;
};

// The sign-in: what was typed, the start screen chosen, the flags of a running attempt, and the
// attempt itself: tenant split, login, token claims, the stored session and the first tab.
// Owned by its screen; every change of state notifies.
class LoginController : public QObject {
    Q_OBJECT
public:
    // labelText: the welcome tile's text, or none. providers: the application-wide holders the
    // login prepares (menu, practitioner, router); none leaves them out. Fills the remembered
    // login name.
    LoginController(LoginView& view, std::optional<QString> labelText, AppProviders* providers,
                    QObject* parent = nullptr);
    ~LoginController() override;

    // The login locations of the clinical tile, in their order.
    static const QStringList& locations();

    const std::optional<QString>& labelText() const { return labelText_; }
    // Opened with "Clinical_services": the location field is shown.
    bool isClinical() const { return clinical_; }
    const QString& startPath() const { return startPath_; }
    const std::optional<QString>& location() const { return location_; }
    const QString& loginName() const { return loginName_; }
    const QString& password() const { return password_; }
    bool remember() const { return remember_; }
    bool passwordHidden() const { return passwordHidden_; }
    bool isLoading() const { return loading_; }
    bool isErrorPopupOpen() const { return errorPopup_; }
    // The day the screen was opened, as its foot shows it: "yyyy оны MM-р сарын dd" in the stored
    // language "mn", "yyyy-MM-dd, dddd" in English otherwise.
    QString todayText() const;
    // The greeting's key: by the roles of the last sign-in here of the login name in the field.
    const char* greetingKey() const;

    // Input from the screen.
    void setLoginName(const QString& name);
    void setPassword(const QString& password);
    void onChangeRemember(std::optional<bool> value);
    void onChangeNavigationPath(const QString& label);
    // A location chosen in the clinical field; none (cleared) goes back to "Dashboard".
    void chooseLocation(std::optional<QString> location);
    void togglePasswordHidden();

    // With a valid stored session, replaces the route with "/dashboard" and answers true.
    bool leaveIfSignedIn();
    // One login attempt; nothing while one runs or while the error popup is open.
    QCoro::Task<void> tryLogin();
    // The steps after a successful login call.
    QCoro::Task<void> processLoginResponse(LoginResponse response);
    // The user information, its organization stored; none (after the info popup) when the
    // server gives none.
    QCoro::Task<std::optional<LoggedUserInfo>> getInfo();

signals:
    void changed();

private:
    QCoro::Task<void> processLoginResponse(LoginResponse response, LoadSlot::Ticket ticket);
    QCoro::Task<std::optional<LoggedUserInfo>> getInfo(LoadSlot::Ticket ticket);
    void getLoginName();
    void setLoading(bool loading);
    void openLoginError(const QString& message);
    // Ends an attempt that cannot become a session: nothing of the session stays.
    static void dropSession();

    LoginView& view_;
    QPointer<AppProviders> providers_;
    std::optional<QString> labelText_;
    bool clinical_ = false;
    QString startPath_ = QStringLiteral("/dashboard");
    std::optional<QString> location_;
    QString loginName_;
    QString password_;
    bool remember_ = false;
    bool passwordHidden_ = true;
    bool loading_ = false;
    bool errorPopup_ = false;
    QDate today_;
    LoadSlot attempt_{this};
};

} // namespace his
