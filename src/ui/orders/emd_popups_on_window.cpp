/*
 * Shows the popups a screen asks for on the screen's own widget, or on the window when it has
 * none. The object registers itself with EmdPopups on construction, takes itself out on
 * destruction, and is a child of the window.
 */
#include "ui/orders/emd_popups_on_window.h"

#include "core/store/translator.h"
#include "ui/orders/cancel_emd_service_dialog.h"
#include "ui/common/popup_factory.h"

namespace his {

EmdPopupsOnWindow::EmdPopupsOnWindow(QWidget* window) : QObject(window), window_(window) {
    EmdPopups::install(this);
}

EmdPopupsOnWindow::~EmdPopupsOnWindow() { EmdPopups::uninstall(this); }

QWidget* EmdPopupsOnWindow::parentFor(QObject* screen) const {
    // The cast gives null for a null screen as well as for an object that is no widget, so both
    // fall back to the window.
    if (auto* widget = qobject_cast<QWidget*>(screen)) return widget;
    return window_;
}

QCoro::Task<std::optional<EmdCancelReason>> EmdPopupsOnWindow::askCancelReason(QObject* screen) {
    QWidget* parent = parentFor(screen);
    // window_ reads null once the window is destroyed; the question then ends without a reason.
    if (!parent) co_return std::nullopt;
    const auto answer = co_await showModal(new CancelEmdServiceDialog(parent));
    co_return CancelEmdServiceDialog::reasonOf(answer);
}

void EmdPopupsOnWindow::showError(QObject* screen, const QString& message) {
    if (QWidget* parent = parentFor(screen)) PopupFactory::showError(parent, message);
}

void EmdPopupsOnWindow::showInfo(QObject* screen, const QString& message) {
    if (QWidget* parent = parentFor(screen)) PopupFactory::showInfo(parent, message);
}

} // namespace his

#include "moc_emd_popups_on_window.cpp"
