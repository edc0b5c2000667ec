#pragma once

// The messaging screen's state: the signed-in user's ERP channels and direct chats, the messages
// of the chosen one with their attachments, and the create-channel mode. Owned by the screen;
// every change notifies.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/erp/odoo_records.h"
#include "core/messaging/mail_channel.h"
#include "core/messaging/mail_records.h"
#include "core/net/load_slot.h"

namespace his {

class DiscussProvider : public QObject {
    Q_OBJECT
public:
    // Whether the signed-in user has an ERP partner to read and write messages as.
    enum class Account { checking, linked, notLinked };

    explicit DiscussProvider(QObject* parent = nullptr);

    // Reads the partner of the stored ERP user, then searches the channels and the chats side by
    // side. Without a stored user or a partner nothing is searched.
    QCoro::Task<void> start();

    const std::string& channelName() const { return channelName_; }
    void setChannelName(std::string name);
    const std::vector<MailChannel>& channels() const { return channels_; }
    const std::vector<MailChannel>& chats() const { return chats_; }
    bool showCreateChannel() const { return showCreateChannel_; }
    const std::optional<MailChannel>& activeChannel() const { return activeChannel_; }
    const std::vector<MailMessage>& messages() const { return messages_; }
    const std::map<std::int64_t, IrAttachment>& attachments() const { return attachments_; }
    // The attachment of the id; null when it is not held.
    const IrAttachment* attachment(std::int64_t id) const;
    std::optional<std::int64_t> currentPartnerId() const { return currentPartnerId_; }
    Account account() const { return account_; }

    QCoro::Task<void> searchChannel();
    QCoro::Task<void> searchChat();
    // Makes the channel the active one, empties the messages and reads the channel's.
    void setActiveChannelId(const MailChannel& channel);
    // Reads the messages of the ids and appends them, last first, while the active channel stays.
    QCoro::Task<void> searchMessage(std::vector<std::int64_t> ids);
    QCoro::Task<void> searchAttachments(std::vector<std::int64_t> ids);
    // The message input's sent message: read and appended.
    void onSentMessage(std::vector<std::int64_t> ids);
    void toggleCreateChannelButton();
    // Ends a channel creation: only the typed name is emptied (the ERP is asked for nothing).
    void createChannel();

    // Current while the channel active now stays active and the holder lives; none before a
    // channel is chosen.
    std::optional<LoadSlot::Ticket> activeChannelTicket() const { return activeTicket_; }

signals:
    void changed();
    // Messages were appended: the list scrolls to its end.
    void messagesAppended();

private:
    QCoro::Task<void> searchChannels(std::string type, LoadSlot& slot, bool chats);
    QCoro::Task<void> searchMessageFor(LoadSlot::Ticket channel, std::vector<std::int64_t> ids);
    QCoro::Task<void> searchAttachmentsFor(LoadSlot::Ticket channel, std::vector<std::int64_t> ids);

    std::string channelName_;
    std::vector<MailChannel> channels_;
    std::vector<MailChannel> chats_;
    bool showCreateChannel_ = false;
    std::optional<MailChannel> activeChannel_;
    std::vector<MailMessage> messages_;
    std::map<std::int64_t, IrAttachment> attachments_;
    std::optional<std::int64_t> currentPartnerId_;
    Account account_ = Account::checking;

    LoadSlot partnerSlot_{this};
    LoadSlot channelSlot_{this};
    LoadSlot chatSlot_{this};
    // Begun when a channel becomes active: message and attachment replies of a channel left
    // change nothing.
    LoadSlot activeSlot_{this};
    std::optional<LoadSlot::Ticket> activeTicket_;
    LoadSlot attachmentSlot_{this};
};

} // namespace his
