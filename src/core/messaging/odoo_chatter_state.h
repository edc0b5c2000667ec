#pragma once

// The state of the chatter panel under one ERP record: its messages grouped by day with their
// field changes, its followers, and whether the signed-in ERP user follows it. The three start
// searches run side by side, each writing only its own part; a reply to a closed panel changes
// nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/messaging/mail_records.h"
#include "core/net/load_slot.h"

namespace his {

class OdooChatterState : public QObject {
    Q_OBJECT
public:
    // The messages of one day, in reply order, under the day's "yyyy-MM-dd" ("" without date).
    struct Day {
        std::string key;
        std::vector<MailMessage> messages;
    };

    OdooChatterState(std::vector<std::int64_t> followerIds, std::vector<std::int64_t> messageIds,
                     std::string resModel, std::int64_t resId, QObject* parent = nullptr);

    // Starts the user, message and follower searches without waiting for them.
    void start();

    const std::vector<std::int64_t>& followerIds() const { return followerIds_; }
    const std::string& resModel() const { return resModel_; }
    std::int64_t resId() const { return resId_; }

    bool isLoading() const { return isLoading_; }
    // The days in the order each first occurs in the reply.
    const std::vector<Day>& messagesByDay() const { return days_; }
    const std::vector<MailTracking>& trackings() const { return trackings_; }
    // The field changes among `trackings` that the message names, in their list order.
    std::vector<MailTracking> trackingsOf(const MailMessage& message) const;
    const std::vector<MailFollower>& followers() const { return followers_; }
    std::optional<std::int64_t> userId() const { return userId_; }
    // The user's ERP partner; none until it is read, and none for a user the ERP links to none.
    std::optional<std::int64_t> partnerId() const { return partnerId_; }
    // Some follower's partner is the user's partner.
    bool isFollow() const;

    // The day a message stands under: the date of the time its line shows.
    static std::string dayKey(const MailMessage& message);

    QCoro::Task<void> getUserId();
    QCoro::Task<void> searchMessages();
    QCoro::Task<void> searchMailFollowers();
    // The user's partner follows the record, then the followers are read again; nothing without a
    // partner.
    QCoro::Task<void> follow();
    // The partner stops following, then the followers are read again; nothing without a partner.
    QCoro::Task<void> unFollow(std::optional<std::int64_t> partnerId);

signals:
    void changed();

private:
    QCoro::Task<void> getTrackingLines(std::vector<std::int64_t> ids);
    // Files the messages under their days, in order; the ids of their field changes.
    std::vector<std::int64_t> addMessages(std::vector<MailMessage> messages);
    void toggleLoading();

    std::vector<std::int64_t> followerIds_;
    std::vector<std::int64_t> messageIds_;
    std::string resModel_;
    std::int64_t resId_;

    bool isLoading_ = true;
    std::vector<Day> days_;
    std::vector<MailTracking> trackings_;
    std::vector<MailFollower> followers_;
    std::optional<std::int64_t> userId_;
    std::optional<std::int64_t> partnerId_;

    LoadSlot userSlot_{this};
    LoadSlot messageSlot_{this};
    LoadSlot trackingSlot_{this};
    LoadSlot followerSlot_{this};
    LoadSlot followSlot_{this};
};

} // namespace his
