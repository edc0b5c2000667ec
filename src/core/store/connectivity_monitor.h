#pragma once

#include <QObject>
#include <QStringList>

class QTimer;

namespace his {

// The workstation's network links as a list of kinds: "wifi", "ethernet", "mobile",
// "bluetooth", "other", or just "none" when there is no link.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QStringList current() const = 0;
    bool isOffline() const { return current().contains(QStringLiteral("none")); }

signals:
    void changed(const QStringList& kinds);
};

// Qt's network information where a reachability backend exists; otherwise the state of the
// local interfaces (up, running, not loopback), looked at every few seconds.
class SystemConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit SystemConnectivityMonitor(QObject* parent = nullptr);
    QStringList current() const override { return kinds_; }
    bool usesBackend() const { return backend_; }

private:
    void refresh();
    QStringList kinds_;
    bool backend_ = false;
    QTimer* poll_ = nullptr;
};

// Scriptable stand-in for tests.
class FakeConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit FakeConnectivityMonitor(QStringList kinds = {QStringLiteral("wifi")},
                                     QObject* parent = nullptr)
        : ConnectivityMonitor(parent), kinds_(std::move(kinds)) {}
    QStringList current() const override { return kinds_; }
    void setKinds(const QStringList& kinds) {
        kinds_ = kinds;
        emit changed(kinds_);
    }

private:
    QStringList kinds_;
};

} // namespace his
