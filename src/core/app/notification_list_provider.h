#pragma once

#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "core/app/notification_item.h"
#include "core/net/load_slot.h"

namespace his {

class AppProvider;

// The header's notification list: the logged practitioner's sent notifications, newest first,
// and whether they are being searched. Owned by the list's view; every change notifies.
class NotificationListProvider : public QObject {
    Q_OBJECT
public:
    // app: where the logged practitioner comes from; without one nothing is searched.
    explicit NotificationListProvider(AppProvider* app, QObject* parent = nullptr);

    const std::vector<NotificationItem>& notifications() const { return items_; }
    bool isLoading() const { return loading_; }

    // Searches the practitioner's sent notifications, 20 per page. A failed search keeps the
    // list as it was; without a practitioner nothing is sent.
    QCoro::Task<void> search();
    // Asks the server to mark an unread notification read (not awaited); the list stays as it
    // is. A read one, or one without an id, sends nothing.
    void markRead(const NotificationItem& item);

signals:
    void changed();

private:
    void setLoading(bool loading);

    QPointer<AppProvider> app_;
    std::vector<NotificationItem> items_;
    bool loading_ = false;
    LoadSlot searchSlot_{this};
};

} // namespace his
