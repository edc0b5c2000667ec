#pragma once

// A screen's watch on the application's refresh marks: when its own path is marked while it is
// the current location, the mark is taken out (the other marks stay) and, after the current
// frame, the screen reloads. A mark made while another tab is current waits.

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

namespace his {

class AppProvider;

class RefreshWatch : public QObject {
    Q_OBJECT
public:
    // Ends with `parent` (the screen); a reload posted before then does not run.
    RefreshWatch(AppProvider& app, QString path, std::function<void()> onRefresh, QObject* parent);

private:
    void onAppChanged();
    void runRefresh();

    QPointer<AppProvider> app_;
    QString path_;
    std::function<void()> onRefresh_;
    bool posted_ = false;
};

} // namespace his
