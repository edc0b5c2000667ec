// The ERP mail records read from and written back to the ERP's maps: false as absent, the id text,
// the number reading, id lists, lists as sent and the ERP's wall-clock dates.
#include <gtest/gtest.h>

#include "core/messaging/mail_channel.h"
#include "core/messaging/mail_records.h"
#include "support/record_keys.h"

namespace his {
namespace {

// Reads ERP maps into mail records and checks what they hold and what they write back. Each record
// is built with fromJson, read through its accessors, and turned into a map again with toJson, so
// a value is followed in both directions. The ERP sends false for an absent value, and much of the
// checking is about how that comes out: none, zero or an empty list, depending on the field. The
// first test starts from an empty map, so the full set of keys must be written even when nothing
// was read.
TEST(MailRecordsTest, EachRecordWritesEveryKeyOfItsTableInOrderIdFirst) {
    struct Case {
        const char* name;
        Json written;
        std::size_t keys;
        const char* last;
    };
    const Json empty = Json::object();
    const Case cases[] = {
        {"channel", MailChannel::fromJson(empty).toJson(), 38, "subscription_department_ids"},
        {"message", MailMessage::fromJson(empty).toJson(), 50, "letter_ids"},
        {"follower", MailFollower::fromJson(empty).toJson(), 10, "display_name"},
        {"tracking", MailTracking::fromJson(empty).toJson(), 26, "write_date"},
    };
    for (const auto& c : cases) {
        const auto keys = test::keysOf(c.written);
        // Stops here on a wrong count, because front and back on an empty list would be undefined.
        ASSERT_EQ(keys.size(), c.keys) << c.name;
        EXPECT_EQ(keys.front(), "id") << c.name;
        EXPECT_EQ(keys.back(), c.last) << c.name;
        // No "id": the text "null".
        EXPECT_EQ(c.written["id"], "null") << c.name;
    }
    // The id's text is "null" here, and as a number that gives 0 instead of an error.
    EXPECT_EQ(MailChannel::fromJson(empty).getId(), 0);
}

TEST(MailRecordsTest, ChannelMapsReadAsTheErpMeansThem) {
    // Mixes the shapes a field can arrive in: false for nothing, numbers as text, and [id, name]
    // pairs both where a pair is kept and where a plain number is read.
    const MailChannel channel = MailChannel::fromJson(Json::parse(R"({
        "id": 12, "name": false, "message_ids": false, "member_count": "3",
        "message_needaction_counter": false, "group_public_id": [1, "Staff"],
        "message_main_attachment_id": [7, "a.pdf"], "channel_partner_ids": ["7", 8.9],
        "create_uid": [2, "Admin"], "uuid": "u-12", "is_chat": true, "active": false,
        "create_date": "2024-03-01 04:05:06", "write_date": "not a date"})"));
    EXPECT_EQ(channel.id, "12");
    EXPECT_EQ(channel.getId(), 12);
    EXPECT_FALSE(channel.name());
    EXPECT_TRUE(channel.messageIds().empty());
    // Items are read one by one as whole numbers: the text "7" gives 7, and 8.9 is cut to 8, not
    // rounded to 9.
    EXPECT_EQ(channel.channelPartnerIds(), (std::vector<std::int64_t>{7, 8}));
    EXPECT_EQ(channel.uuid, std::optional<std::string>("u-12"));
    // A date that cannot be read becomes none, and is written as null below, without failing the
    // whole record.
    EXPECT_FALSE(channel.writeDate());

    const Json out = channel.toJson();
    EXPECT_EQ(out["id"], "12");
    EXPECT_TRUE(out["name"].is_null());
    EXPECT_EQ(out["message_ids"], Json::array());
    EXPECT_EQ(out["member_count"], 3);
    // For a counter false means zero, whereas for the name above it means none.
    EXPECT_EQ(out["message_needaction_counter"], 0);
    // A pair in a field read as one number gives 0; the id inside it is not picked out.
    EXPECT_EQ(out["group_public_id"], 0);
    // Read as a list of numbers, so the file name turns into 0 and its place is kept.
    EXPECT_EQ(out["message_main_attachment_id"], Json::parse("[7, 0]"));
    EXPECT_EQ(out["create_uid"], Json::parse(R"([2, "Admin"])"));
    EXPECT_EQ(out["is_chat"], true);
    // A false flag is none, never false.
    EXPECT_TRUE(out["active"].is_null());
    // The ERP's text is local wall-clock time, written back unshifted.
    EXPECT_EQ(out["create_date"], "2024-03-01T04:05:06.000");
    EXPECT_TRUE(out["write_date"].is_null());
}

TEST(MailRecordsTest, MessageMapsKeepPairsAndReadIdLists) {
    // Here author_id keeps its pair, from which the name and the partner id are taken, while
    // attachment_ids is read as numbers like the channel's lists.
    const MailMessage message = MailMessage::fromJson(Json::parse(R"({
        "id": 31, "author_id": [5, "Б.Сараа"], "attachment_ids": ["7", 8.9], "res_id": "12.7",
        "mail_server_id": [3, "smtp"], "rating_value": 4.5, "message_type": "comment",
        "create_date": "2024-03-01 04:05:06", "description": false})"));
    EXPECT_EQ(message.idText(), "31");
    EXPECT_EQ(message.authorId(), Json::parse(R"([5, "Б.Сараа"])"));
    EXPECT_EQ(message.authorName(), "Б.Сараа");
    EXPECT_EQ(message.authorPartnerId(), 5);
    EXPECT_EQ(message.attachmentIds(), (std::vector<std::int64_t>{7, 8}));
    EXPECT_FALSE(message.description());
    EXPECT_EQ(message.createDateAsSent(), DateTime::local(2024, 3, 1, 4, 5, 6));
    const Json out = message.toJson();
    // The text "12.7" is cut to the whole number 12.
    EXPECT_EQ(out["res_id"], 12);
    // A reference where a flag was expected is kept as it came.
    EXPECT_EQ(out["mail_server_id"], Json::parse(R"([3, "smtp"])"));
    EXPECT_EQ(out["rating_value"], 4.5);
    EXPECT_EQ(out["create_date"], "2024-03-01T04:05:06.000");
    EXPECT_EQ(out["message_type"], "comment");

    const MailFollower follower =
        MailFollower::fromJson(Json::parse(R"({"id": 4, "partner_id": [44, "Bold"], "res_id": 41, "is_active": false})"));
    EXPECT_EQ(follower.id(), "4");
    // The follower's partner is the id out of the pair [44, "Bold"].
    EXPECT_EQ(follower.partner(), 44);
    EXPECT_EQ(follower.toJson()["res_id"], 41);
    EXPECT_TRUE(follower.toJson()["is_active"].is_null());
}

// The field type selects which old and new columns are shown. A missing amount is shown as 0₮,
// while missing or false text, dates and integers give the word "null". A type without a rule,
// such as many2one here, gives empty texts even though its char columns are filled.
TEST(MailRecordsTest, TrackingTextsByFieldType) {
    struct Case {
        const char* tracking;
        const char* oldValue;
        const char* newValue;
    };
    const Case cases[] = {
        {R"({"field_type":"monetary","old_value_monetary":12500.0})", "12,500₮", "0₮"},
        {R"({"field_type":"char","old_value_char":false,"new_value_char":"B"})", "null", "B"},
        {R"({"field_type":"text","new_value_text":"long"})", "null", "long"},
        {R"({"field_type":"datetime","old_value_datetime":"2024-03-01 04:05:06"})", "2024-03-01 04:05:06.000", "null"},
        {R"({"field_type":"integer","new_value_integer":4})", "null", "4"},
        {R"({"field_type":"many2one","old_value_char":"A","new_value_char":"B"})", "", ""},
    };
    for (const auto& c : cases) {
        // Both texts are computed from the same record, so each case also covers the side whose
        // column is absent.
        const MailTracking tracking = MailTracking::fromJson(Json::parse(c.tracking));
        EXPECT_EQ(tracking.oldValue(), c.oldValue) << c.tracking;
        EXPECT_EQ(tracking.newValue(), c.newValue) << c.tracking;
    }
}

} // namespace
} // namespace his
