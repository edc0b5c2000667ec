#pragma once

#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/messaging/mail_channel.h"
#include "core/net/load_slot.h"

namespace his {

// The header's chat list: the direct chat channels and whether they are being searched. Owned
// by the list's view; every change notifies.
class MessengerListProvider : public QObject {
    Q_OBJECT
public:
    explicit MessengerListProvider(QObject* parent = nullptr);

    const std::vector<MailChannel>& channels() const { return channels_; }
    bool isSearching() const { return searching_; }

    // Searches the direct chats, the filter's default first page; a reply with at least one
    // channel replaces the list, any other leaves it as it was.
    QCoro::Task<void> search();

signals:
    void changed();

private:
    void setSearching(bool searching);

    std::vector<MailChannel> channels_;
    bool searching_ = false;
    LoadSlot searchSlot_{this};
};

} // namespace his
