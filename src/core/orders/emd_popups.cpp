#include "core/orders/emd_popups.h"

namespace his::EmdPopups {

namespace {
IEmdPopups*& emdPopupSink() {
    static IEmdPopups* sink = nullptr;
    return sink;
}
} // namespace

void install(IEmdPopups* sink) { emdPopupSink() = sink; }

void uninstall(IEmdPopups* sink) {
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
