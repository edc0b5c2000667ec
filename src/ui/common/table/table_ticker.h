#pragma once

// The one-second tick shared by every timer cell that is on screen: one timer for all tables,
// running while any table holds it.

#include <memory>

#include <QObject>

namespace his {

class DelayTimer;

class TableTicker : public QObject {
    Q_OBJECT
public:
    // The running ticker, made when no table holds one.
    static std::shared_ptr<TableTicker> acquire();
    ~TableTicker() override;
    // Ticks since the ticker started.
    long long ticks() const { return ticks_; }

signals:
    void ticked();

private:
    TableTicker();
    DelayTimer* timer_;
    long long ticks_ = 0;
};

} // namespace his
