/*
 * Checks how notification and mail channel records are read from JSON and written back, and how a
 * notification words its age. Each record is built by a static fromJson, its fields are compared
 * one by one, and toJson is then checked for keys and date forms. The time zone, the clock and the
 * interface language are process settings that the results depend on, so the tests pin them before
 * building a record.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/app/notification_item.h"
#include "core/store/translator.h"
#include "core/messaging/mail_channel.h"
#include "support/record_keys.h"
#include "support/time_zone.h"
#include "core/base/clock.h"

using namespace his;

namespace {

const char* kNotificationFixture = R"({
  "id": "6650a1f2c9e77b0012ab34cd",
  "dateCreated": "2024-05-01T01:30:00.000Z",
  "creatorUserId": "u-admin",
  "uuid": "9d2f6c1e-3b7a-4c55-9e61-0f3a2b1c4d5e",
  "voided": false,
  "title": "Эмнэлэгт хэвтэх хүсэлт ирлээ",
  "body": "Б.Болд 305 тасагт хэвтэх хүсэлттэй",
  "userId": "p-17",
  "notificationType": "ADMISSION",
  "status": "SENT",
  "language": "mn",
  "params": {"admissionId": "a-9"},
  "retryCount": 0,
  "lastError": null,
  "scheduledAt": "2024-05-01T01:30:00.000Z",
  "readAt": "2024-05-01T09:45:10"
})";

TEST(NotificationItemRecord, ReadsItsKeysThenTheBaseAndWritesTheBaseFirst) {
    // Ulaanbaatar is eight hours ahead of UTC, so a wrong conversion shows: 01:30Z moved to local
    // time would read hour 9 and fail the check for 1.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto item = NotificationItem::fromJson(Json::parse(kNotificationFixture));
    EXPECT_EQ(item.title, "Эмнэлэгт хэвтэх хүсэлт ирлээ");
    EXPECT_EQ(item.userId, "p-17");
    EXPECT_EQ(item.retryCount, 0);
    EXPECT_FALSE(item.lastError);
    EXPECT_FALSE(item.params);  // written, never read
    EXPECT_EQ(item.id, "6650a1f2c9e77b0012ab34cd");
    // The two date-times stay as written: zoned text universal, unzoned text local.
    ASSERT_TRUE(item.scheduledAt && item.readAt);
    EXPECT_TRUE(item.scheduledAt->isUtc());
    EXPECT_EQ(item.scheduledAt->hour(), 1);
    EXPECT_FALSE(item.readAt->isUtc());
    EXPECT_EQ(item.readAt->hour(), 9);

    NotificationItem withParams = item;
    // Set by hand, because a record that was read has no params and the write could not be checked
    // otherwise.
    withParams.params = Json{{"admissionId", "a-9"}};
    const Json out = withParams.toJson();
    // The twelve base keys come first, then the eleven own ones. Keys the fixture lacks, such as
    // dateChanged, are written too.
    EXPECT_EQ(test::keysOf(out),
              (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid",
                                        "dateVoided", "invalidatorUserId", "voidReason", "voided", "creatorUser",
                                        "modifierUser", "title", "body", "userId", "notificationType", "status",
                                        "language", "params", "retryCount", "lastError", "scheduledAt", "readAt"}));
    EXPECT_EQ(out["params"]["admissionId"], "a-9");
    // A universal time is written with its Z. A local one gets milliseconds but no Z, so each
    // reads back as the kind it was.
    EXPECT_EQ(out["scheduledAt"], "2024-05-01T01:30:00.000Z");
    EXPECT_EQ(out["readAt"], "2024-05-01T09:45:10.000");
    EXPECT_TRUE(item.toJson()["params"].is_null());

    // Own keys are read before the base's: with both wrong, the error names the own key.
    try {
        NotificationItem::fromJson(Json::parse(R"({"id": 5, "title": 7})"));
        FAIL() << "no error";
    } catch (const RecordReadError& error) {
        EXPECT_EQ(error.key(), "title");
    }
    EXPECT_THROW(NotificationItem::fromJson(Json::parse(R"({"readAt": "yesterday"})")), RecordReadError);
}

TEST(NotificationItemRecord, AgeFromTheCreationDateInTheInterfaceLanguage) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    const DateTime now = DateTime::local(2024, 5, 2, 12, 0, 0);
    // With the clock held at now, the ages are exact to the second.
    ScopedClock clock(now);
    // Ages are cut down to the largest whole unit: 23 * 3600 + 3599 is one second short of a day
    // and still reads 23 hours. Under a minute, or in the future as with -7200, it reads "just
    // now".
    const struct {
        std::int64_t secondsAgo;
        const char* english;
        const char* mongolian;
    } cases[] = {
        {25 * 3600, "1 day ago", "1 өдөр өмнө"},
        {3 * 86400 + 5, "3 days ago", "3 өдөр өмнө"},
        {23 * 3600 + 3599, "23 hours ago", "23 цагийн өмнө"},
        {3600, "1 hour ago", "1 цагийн өмнө"},
        {59 * 60, "59 minutes ago", "59 минутын өмнө"},
        {60, "1 minute ago", "1 минутын өмнө"},
        {30, "just now", "дөнгөж сая"},
        {-7200, "just now", "дөнгөж сая"},
    };
    for (const char* language : {"en", "mn"}) {
        Translator::instance().setLanguage(language);
        const bool english = std::string(language) == "en";
        for (const auto& c : cases) {
            NotificationItem item;
            // The creation date is universal while now is local, so the age must come from the
            // instants and not from the clock fields.
            item.dateCreated = now.addSeconds(-c.secondsAgo).toUtc();
            EXPECT_EQ(item.ago(), english ? c.english : c.mongolian) << c.secondsAgo << " " << language;
        }
        EXPECT_EQ(NotificationItem().ago(), english ? "just now" : "дөнгөж сая");
    }
    Translator::instance().setLanguage("en");
}

TEST(MailChannelRecord, ReadsNameAndWriteTimeAndTheErpFalseAsNothing) {
    const auto channel = MailChannel::fromJson(
        Json::parse(R"({"id":12,"name":"Б.Сараа","write_date":"2024-05-01 09:07:33","channel_type":"chat"})"));
    EXPECT_EQ(channel.name(), "Б.Сараа");
    ASSERT_TRUE(channel.writeDate());
    EXPECT_EQ(channel.writeDate()->hour(), 9);
    EXPECT_EQ(channel.writeDate()->minute(), 7);
    // A false in place of a text or a date must read as absent and not raise an error.
    const auto empty = MailChannel::fromJson(Json::parse(R"({"id":13,"name":false,"write_date":false})"));
    EXPECT_FALSE(empty.name());
    EXPECT_FALSE(empty.writeDate());
    EXPECT_EQ(channel.toJson().size(), 38u);
}

} // namespace
