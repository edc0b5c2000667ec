#pragma once

// The ready-made notices and confirmations, built on CustomSmallPopUp.

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include <QCoroTask>

class QWidget;

namespace his::PopupFactory {

// "Error" with the message and one "Okay" button, which closes and then runs onConfirm.
QCoro::Task<void> showError(QWidget* parent, const QString& message, std::function<void()> onConfirm = {});
// "Success" with the message ("Амжилттай." by default).
QCoro::Task<void> showSuccess(QWidget* parent, const QString& message = QStringLiteral("Амжилттай."));
// "Info" with the text; returns at once.
void showInfo(QWidget* parent, const QString& text);
// title (or "Warning") with the message and one line per item of messages.
QCoro::Task<void> showWarning(QWidget* parent, const QString& message, const QStringList& messages = {},
                              const QString& title = {});
QCoro::Task<void> formFillWarning(QWidget* parent);
// "No" gives false, "Yes" true, the corner control or a press outside nothing.
QCoro::Task<std::optional<bool>> showConfirmation(QWidget* parent, const QString& title = QStringLiteral("Confirmation"),
                                                  const QString& message = QStringLiteral("Confirmation"));

} // namespace his::PopupFactory
