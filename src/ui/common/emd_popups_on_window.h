#pragma once

// The health-insurance popups on a window: the cancel-reason dialog and the PopupFactory error
// and info popups. Installed for as long as it lives.

#include <QObject>
#include <QPointer>

#include "core/orders/emd_popups.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QCheckBox;
class QLineEdit;

namespace his {

// The cancel-reason dialog of an insured service: the reason and whether the budget was
// exceeded. Save needs a reason; closing without saving answers nothing. A stand-in until the
// clinical record builds its own.
class CancelEmdServiceDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit CancelEmdServiceDialog(QWidget* parent);

    // The reason a closed dialog answered with; nothing when it closed without one.
    static std::optional<EmdCancelReason> reasonOf(const std::optional<QVariant>& answer);

private:
    void save();

    QLineEdit* reason_;
    QCheckBox* budgetExceeded_;
};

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
