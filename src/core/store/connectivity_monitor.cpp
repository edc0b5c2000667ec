/*
 * Derives the list of link kinds from one of two sources: Qt's network information, or a scan of
 * the local interfaces. The constructor picks the source once and takes the first snapshot into
 * kinds_. After that a backend signal or a timer tick leads to refresh(), which asks the same
 * source again and emits changed only when the list differs.
 */
#include "core/store/connectivity_monitor.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QTimer>

namespace his {

namespace {

QStringList connectivityFromBackend(const QNetworkInformation& info) {
    // Only a definite Disconnected counts as offline; an unknown reachability goes on to the
    // medium.
    if (info.reachability() == QNetworkInformation::Reachability::Disconnected)
        return {QStringLiteral("none")};
    switch (info.transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi: return {QStringLiteral("wifi")};
    case QNetworkInformation::TransportMedium::Ethernet: return {QStringLiteral("ethernet")};
    case QNetworkInformation::TransportMedium::Cellular: return {QStringLiteral("mobile")};
    case QNetworkInformation::TransportMedium::Bluetooth: return {QStringLiteral("bluetooth")};
    default: return {QStringLiteral("other")};
    }
}

QStringList connectivityFromInterfaces() {
    QStringList kinds;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        QString kind;
        switch (nic.type()) {
        case QNetworkInterface::Wifi: kind = QStringLiteral("wifi"); break;
        case QNetworkInterface::Ethernet: kind = QStringLiteral("ethernet"); break;
        default: kind = QStringLiteral("other"); break;
        }
        // Two Ethernet cards give a single "ethernet". The order follows the interface list, and
        // refresh() compares in order.
        if (!kinds.contains(kind)) kinds << kind;
    }
    // isOffline() looks for "none", so an empty list would read as online.
    if (kinds.isEmpty()) kinds << QStringLiteral("none");
    return kinds;
}

} // namespace

SystemConnectivityMonitor::SystemConnectivityMonitor(QObject* parent)
    : ConnectivityMonitor(parent) {
    // Only one backend can be loaded per process; take whichever reports reachability.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    auto* info = QNetworkInformation::instance();
    // The instance is null when no backend loaded, and one loaded elsewhere in the process may
    // lack reachability.
    backend_ = info && info->supports(QNetworkInformation::Feature::Reachability);
    if (backend_) {
        // Passing this as the context ends the connections with the monitor, while the information
        // object lives on.
        connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { refresh(); });
        connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { refresh(); });
    } else {
        poll_ = new QTimer(this);
        poll_->setInterval(5000);
        connect(poll_, &QTimer::timeout, this, [this] { refresh(); });
        poll_->start();
    }
    kinds_ = backend_ ? connectivityFromBackend(*info) : connectivityFromInterfaces();
}

void SystemConnectivityMonitor::refresh() {
    const QStringList now = backend_ ? connectivityFromBackend(*QNetworkInformation::instance())
                                     : connectivityFromInterfaces();
    // One network change may raise both backend signals; the second then finds an equal list and
    // stays silent.
    if (now == kinds_) return;
    kinds_ = now;
    emit changed(kinds_);
}

} // namespace his

#include "moc_connectivity_monitor.cpp"
