#pragma once

#include <QObject>

namespace his {

// The sidebar's state: the user's menu (filled by the sidebar's own work).
class SideBarProvider : public QObject {
    Q_OBJECT
public:
    explicit SideBarProvider(QObject* parent = nullptr);
signals:
    void changed();
};

} // namespace his
