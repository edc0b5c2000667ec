/*
 * Forwards dialog and popup requests to one process-wide sink, and checks the cancel reason by its
 * length before it becomes an answer.
 */
#include "core/orders/emd_popups.h"

#include "core/store/translator.h"

namespace his {

// Counted in code points: an emoji stored as two UTF-16 units counts as 1, where QString::size()
// would give 2.
int EmdCancelReasonForm::length() const { return int(reason.toUcs4().size()); }

QString EmdCancelReasonForm::counterText() const {
    return QString::number(length()) + QStringLiteral(" / ") + QString::number(minLength);
}

std::optional<QString> EmdCancelReasonForm::check() const {
    if (length() < minLength) return translate("Please enter a reason");
    return std::nullopt;
}

EmdCancelReason EmdCancelReasonForm::answer() const { return {reason.toStdString(), budgetExceeded}; }

} // namespace his

namespace his::EmdPopups {

namespace {
// Returned by reference so that install and uninstall can replace the pointer itself.
IEmdPopups*& emdPopupSink() {
    static IEmdPopups* sink = nullptr;
    return sink;
}
} // namespace

void install(IEmdPopups* sink) { emdPopupSink() = sink; }

void uninstall(IEmdPopups* sink) {
    // A sink torn down after its successor was installed must not remove that successor.
    if (emdPopupSink() == sink) emdPopupSink() = nullptr;
}

IEmdPopups* installed() { return emdPopupSink(); }

QCoro::Task<std::optional<EmdCancelReason>> askCancelReason(QObject* screen) {
    IEmdPopups* sink = emdPopupSink();
    if (!sink) co_return std::nullopt;
    co_return co_await sink->askCancelReason(screen);
}

void showError(QObject* screen, const QString& message) {
    if (auto* sink = emdPopupSink()) sink->showError(screen, message);
}

void showInfo(QObject* screen, const QString& message) {
    if (auto* sink = emdPopupSink()) sink->showInfo(screen, message);
}

} // namespace his::EmdPopups
