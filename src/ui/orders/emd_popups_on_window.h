#pragma once

// The health-insurance popups on a window: the cancel-reason dialog and the PopupFactory error
// and info popups. Installed for as long as it lives.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "core/orders/emd_popups.h"

namespace his {

class EmdPopupsOnWindow : public QObject, public IEmdPopups {
    Q_OBJECT
public:
    explicit EmdPopupsOnWindow(QWidget* window);
    ~EmdPopupsOnWindow() override;

    QCoro::Task<std::optional<EmdCancelReason>> askCancelReason(QObject* screen) override;
    void showError(QObject* screen, const QString& message) override;
    void showInfo(QObject* screen, const QString& message) override;

private:
    // The screen's widget, else the window.
    QWidget* parentFor(QObject* screen) const;

    QPointer<QWidget> window_;
};

} // namespace his
