/*
 * Maps a notification to and from JSON and words its age. One field list, describe, serves both
 * directions; fromJson puts the base keys after it in a schema of its own, and toJson goes through
 * the shared record writer.
 */
#include "core/app/notification_item.h"

#include "core/base/schema.h"
#include "core/base/clock.h"
#include "core/store/translator.h"

namespace his {

// "params" is derived from the record for writing, and an absent value is written as null.
void NotificationItem::describe(Schema<NotificationItem>& s) {
    using N = NotificationItem;
    s.field("title", &N::title)
        .field("body", &N::body)
        .field("userId", &N::userId)
        .field("notificationType", &N::notificationType)
        .field("status", &N::status)
        .field("language", &N::language)
        .derived("params", [](const N& n) { return n.params.value_or(Json()); })
        .field("retryCount", &N::retryCount)
        .field("lastError", &N::lastError)
        .date("scheduledAt", &N::scheduledAt, DateRead::KeepZone)
        .date("readAt", &N::readAt, DateRead::KeepZone);
}

NotificationItem NotificationItem::fromJson(const Json& json) {
    // Own keys first, the base keys after them.
    static const Schema<NotificationItem> readOrder = [] {
        // Built once, on the first read; describing before extending is what puts the own keys
        // first.
        Schema<NotificationItem> s(kRecordName);
        describe(s);
        s.extend(schemaOf<BaseTableVoid>());
        return s;
    }();
    NotificationItem item;
    readOrder.read(json, item);
    return item;
}

Json NotificationItem::toJson() const { return writeRecord(*this); }

std::string NotificationItem::ago() const {
    const std::string justNow = translate("Just_now").toStdString();
    if (!dateCreated) return justNow;
    const std::int64_t micros = Clock::now().toEpochMicros() - dateCreated->toEpochMicros();
    // Whole units, rounded down: 90 minutes give 1 hour, 47 hours give 1 day. Under a minute, or
    // with a creation date in the future, no test below passes and the text is "just now".
    const std::int64_t minutes = micros / 60'000'000;
    const std::int64_t hours = minutes / 60;
    const std::int64_t days = hours / 24;
    if (days > 0) return translatePlural("Days_ago", days).toStdString();
    if (hours > 0) return translatePlural("Hours_ago", hours).toStdString();
    if (minutes > 0) return translatePlural("Minutes_ago", minutes).toStdString();
    return justNow;
}

} // namespace his
