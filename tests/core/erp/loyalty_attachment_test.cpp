// Loyalty rewards and attachments: recorded replies read and written back key for key, and the
// values the cleaned rule treats in its own way.
#include <gtest/gtest.h>

#include "core/erp/odoo_records.h"
#include "support/erp_replies.h"
#include "support/record_keys.h"

using namespace his;

namespace {

// Each written key's value as the reply sent it unless `differently` names it.
void checkWritten(const Json& reply, const Json& written, const char* differentlyText) {
    // Exceptions are JSON text so each test can list them beside its own reply. A key left out
    // must come back with the value it had in the reply, so a new conversion in the record needs a
    // new entry here.
    const Json differently = Json::parse(differentlyText);
    EXPECT_EQ(test::keysOf(written), test::keysOf(reply));
    for (const auto& [key, value] : written.items()) {
        const Json& expected = differently.contains(key) ? differently.at(key) : reply.at(key);
        // Compares dumped text because Json equality treats 2048 and 2048.0 as the same number,
        // while their text differs. A change of number kind is therefore caught.
        EXPECT_EQ(value.dump(), expected.dump()) << key;
    }
}

// Takes a good recorded reply and changes one key, so a failure can only come from that key. A
// discarded value means the key is removed altogether, which is a different case from sending
// false or null.
Json withValue(const char* record, const char* key, Json value) {
    Json reply = Json::parse(record);
    if (value.is_discarded()) reply.erase(key);
    else reply[key] = std::move(value);
    return reply;
}

// Marker for "the reply does not have this key". Parsed JSON text cannot hold a discarded value as
// a member, so it cannot be confused with a value a test wants to send.
const Json kAbsent = Json::value_t::discarded;

TEST(LoyaltyReward, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(test::recordedReward());
    const auto reward = LoyaltyReward::fromJson(reply);
    EXPECT_EQ(reward.id, "4");
    EXPECT_EQ(reward.description(), "10% on your order");
    const Json written = reward.toJson();
    // The fixed count guards against the reply and the record losing the same key together, which
    // the key-by-key comparison alone would not notice.
    EXPECT_EQ(written.size(), 36u);
    // False flags are empty; dates are ISO text; the id is text.
    checkWritten(reply, written, R"({
 "id": "4", "user_has_debug": null, "discount_product_category_id": null, "discount_product_tag_id": null,
 "reward_product_id": null, "reward_product_tag_id": null, "multi_product": null, "reward_product_uom_id": null,
 "clear_wallet": null, "__last_update": "2024-03-05T02:25:11.000", "create_date": "2024-03-01T08:00:00.000",
 "write_date": "2024-03-05T02:25:11.000"
})");
}

TEST(LoyaltyReward, ValuesTheRuleTreatsInItsOwnWay) {
    // The written column is dumped text, so null and "null" in quotes are different results: a
    // missing description becomes JSON null, while a missing id becomes the four-letter text. A
    // discount keeps its number kind, 10 staying 10 and 12.5 staying 12.5, and a false program_id
    // turns into an empty list.
    const struct {
        const char* key;
        Json sent;
        const char* written;
    } cases[] = {
        {"description", Json(false), "null"},
        {"description", kAbsent, "null"},
        {"discount", Json(10), "10"},
        {"discount", Json(12.5), "12.5"},
        {"active", Json(false), "null"},
        {"program_id", Json(false), "[]"},
        {"id", kAbsent, R"("null")"},
    };
    for (const auto& c : cases) {
        const auto reward = LoyaltyReward::fromJson(withValue(test::recordedReward(), c.key, c.sent));
        EXPECT_EQ(reward.toJson().at(c.key).dump(), c.written) << c.key << " " << c.sent.dump();
    }
    // A false text reads as no value at all, not as an empty string or the word false.
    EXPECT_EQ(LoyaltyReward::fromJson(withValue(test::recordedReward(), "description", Json(false))).description(),
              std::nullopt);
    EXPECT_TRUE(LoyaltyReward::fromJson(withValue(test::recordedReward(), "discount", Json(10))).toJson()["discount"]
                    .is_number_integer());
    // Only false stands for an empty text; true in the same place is an error. A reply that is a
    // list instead of an object is refused as well.
    EXPECT_THROW(LoyaltyReward::fromJson(withValue(test::recordedReward(), "description", Json(true))), ErpDecodeError);
    EXPECT_THROW(LoyaltyReward::fromJson(Json::array()), ErpDecodeError);
}

TEST(IrAttachment, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(test::recordedAttachment());
    const auto file = IrAttachment::fromJson(reply);
    EXPECT_EQ(file.id, "88");
    EXPECT_EQ(file.name(), "scan.png");
    EXPECT_EQ(file.mimetype(), "image/png");
    EXPECT_EQ(file.datas(), "iVBORw0KGgo=");
    EXPECT_EQ(file.resId(), 41);
    // The size is held as a floating-point number, which is why the written map below expects
    // 2048.0.
    EXPECT_EQ(file.fileSize(), 2048.0);
    const Json written = file.toJson();
    EXPECT_EQ(written.size(), 34u);
    // Empty links such as original_id and website_id are written as [], while empty plain values
    // such as url and key are written as null.
    checkWritten(reply, written, R"({
 "id": "88", "description": null, "res_field": null, "url": null, "public": null, "access_token": null,
 "raw": null, "db_datas": null, "file_size": 2048.0, "__last_update": "2024-03-05T02:25:11.000",
 "create_date": "2024-03-05T02:20:30.000", "write_date": "2024-03-05T02:25:11.000", "image_width": 640.0,
 "original_id": [], "key": null, "website_id": [], "theme_template_id": []
})");
    EXPECT_TRUE(written["file_size"].is_number_float());
}

TEST(IrAttachment, TheRecordIdIsZeroWithoutANumber) {
    // Missing, false and "x" give no number and read as 0. The text "7.9" does hold one and is cut
    // to 7, not rounded to 8.
    for (const Json& sent : {kAbsent, Json(false), Json("x"), Json("7.9")}) {
        const auto file = IrAttachment::fromJson(withValue(test::recordedAttachment(), "res_id", sent));
        EXPECT_EQ(file.resId(), sent.is_string() && sent == "7.9" ? 7 : 0) << sent.dump();
        // Even when the reply had no number, the written value is the integer 0 and not null.
        EXPECT_TRUE(file.toJson()["res_id"].is_number_integer());
    }
}

TEST(IrAttachment, TheSizesMustBeThere) {
    // Three keys with three values each. Unlike res_id, a size has no fallback: a missing key,
    // false and even the numeric text "2048" all make the attachment fail to decode.
    for (const char* key : {"file_size", "image_width", "image_height"})
        for (const Json& sent : {kAbsent, Json(false), Json("2048")})
            EXPECT_THROW(IrAttachment::fromJson(withValue(test::recordedAttachment(), key, sent)), ErpDecodeError)
                << key << " " << sent.dump();
}

} // namespace
