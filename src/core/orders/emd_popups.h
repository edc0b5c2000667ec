#pragma once

// What the health-insurance operations need of the screen: the cancel-reason dialog and the
// error and info popups, through one installed sink. With none installed (before the window is
// up, or in a test that installs nothing) the dialog answers nothing and the popups show nothing.

#include <optional>
#include <string>

#include <QCoroTask>
#include <QString>

class QObject;

namespace his {

// The cancel-reason dialog's answer.
struct EmdCancelReason {
    std::string reason;
    bool budgetExceeded = false;
};

// What the cancel-reason dialog holds: the reason typed so far and the budget flag. A reason
// is accepted from `minLength` characters on.
struct EmdCancelReasonForm {
    QString reason;
    int minLength = 30;
    bool budgetExceeded = false;

    // The number of characters typed (code points).
    int length() const;
    // "12 / 30".
    QString counterText() const;
    // The field's message when the reason is too short (translated), else nothing.
    std::optional<QString> check() const;
    EmdCancelReason answer() const;
};

class IEmdPopups {
public:
    virtual ~IEmdPopups() = default;
    // Opens the dialog over the screen; nothing when it closed without an answer.
    virtual QCoro::Task<std::optional<EmdCancelReason>> askCancelReason(QObject* screen) = 0;
    // A null screen means the application's current screen.
    virtual void showError(QObject* screen, const QString& message) = 0;
    virtual void showInfo(QObject* screen, const QString& message) = 0;
};

namespace EmdPopups {
// Installs the sink (nullptr removes it). The sink stays owned by its caller.
void install(IEmdPopups* sink);
// Removes the sink only when it is the installed one.
void uninstall(IEmdPopups* sink);
IEmdPopups* installed();

QCoro::Task<std::optional<EmdCancelReason>> askCancelReason(QObject* screen);
void showError(QObject* screen, const QString& message);
void showInfo(QObject* screen, const QString& message);
} // namespace EmdPopups

} // namespace his
