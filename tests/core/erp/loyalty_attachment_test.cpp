// Loyalty rewards and attachments: recorded replies read and written back key for key, and the
// values the cleaned rule treats in its own way.
#include <gtest/gtest.h>

#include "core/erp/odoo_records.h"
#include "support/record_keys.h"

using namespace his;

namespace {

const char* recordedReward() {
    return R"json({
 "id": 4, "active": true, "program_id": [2, "Spring coupons"], "program_type": "coupons",
 "company_id": [1, "Qorvane Clinic"], "currency_id": [119, "MNT"], "description": "10% on your order",
 "reward_type": "discount", "user_has_debug": false, "discount": 10, "discount_mode": "percent",
 "discount_applicability": "order", "discount_product_domain": "[]", "discount_product_ids": [],
 "discount_product_category_id": false, "discount_product_tag_id": false, "all_discount_product_ids": [31, 32],
 "reward_product_domain": "null", "discount_max_amount": 0, "discount_line_product_id": [77, "10% on your order"],
 "is_global_discount": true, "reward_product_id": false, "reward_product_tag_id": false, "multi_product": false,
 "reward_product_ids": [], "reward_product_qty": 1, "reward_product_uom_id": false, "required_points": 1.5,
 "point_name": "Coupon point(s)", "clear_wallet": false, "__last_update": "2024-03-05 02:25:11",
 "display_name": "10% on your order", "create_uid": [2, "Reception Desk"], "create_date": "2024-03-01 08:00:00",
 "write_uid": [2, "Reception Desk"], "write_date": "2024-03-05 02:25:11"
})json";
}

const char* recordedAttachment() {
    return R"json({
 "id": 88, "name": "scan.png", "description": false, "res_name": "S00041", "res_model": "sale.order",
 "res_field": false, "res_id": 41, "company_id": [1, "Qorvane Clinic"], "type": "binary", "url": false,
 "public": false, "access_token": false, "raw": false, "datas": "iVBORw0KGgo=", "db_datas": false,
 "store_fname": "ab/ab12", "file_size": 2048, "checksum": "ab12", "mimetype": "image/png",
 "index_content": "image", "__last_update": "2024-03-05 02:25:11", "display_name": "scan.png",
 "create_uid": [2, "Reception Desk"], "create_date": "2024-03-05 02:20:30", "write_uid": [2, "Reception Desk"],
 "write_date": "2024-03-05 02:25:11", "local_url": "/web/content/88?unique=ab12", "image_src": "/web/image/88",
 "image_width": 640, "image_height": 480.5, "original_id": false, "key": false, "website_id": false,
 "theme_template_id": false
})json";
}

// Each written key's value as the reply sent it unless `differently` names it.
void checkWritten(const Json& reply, const Json& written, const char* differentlyText) {
    const Json differently = Json::parse(differentlyText);
    EXPECT_EQ(test::keysOf(written), test::keysOf(reply));
    for (const auto& [key, value] : written.items()) {
        const Json& expected = differently.contains(key) ? differently.at(key) : reply.at(key);
        EXPECT_EQ(value.dump(), expected.dump()) << key;
    }
}

Json withValue(const char* record, const char* key, Json value) {
    Json reply = Json::parse(record);
    if (value.is_discarded()) reply.erase(key);
    else reply[key] = std::move(value);
    return reply;
}

const Json kAbsent = Json::value_t::discarded;

TEST(LoyaltyReward, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(recordedReward());
    const auto reward = LoyaltyReward::fromJson(reply);
    EXPECT_EQ(reward.id, "4");
    EXPECT_EQ(reward.description(), "10% on your order");
    const Json written = reward.toJson();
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
        const auto reward = LoyaltyReward::fromJson(withValue(recordedReward(), c.key, c.sent));
        EXPECT_EQ(reward.toJson().at(c.key).dump(), c.written) << c.key << " " << c.sent.dump();
    }
    EXPECT_EQ(LoyaltyReward::fromJson(withValue(recordedReward(), "description", Json(false))).description(),
              std::nullopt);
    EXPECT_TRUE(LoyaltyReward::fromJson(withValue(recordedReward(), "discount", Json(10))).toJson()["discount"]
                    .is_number_integer());
    EXPECT_THROW(LoyaltyReward::fromJson(withValue(recordedReward(), "description", Json(true))), ErpDecodeError);
    EXPECT_THROW(LoyaltyReward::fromJson(Json::array()), ErpDecodeError);
}

TEST(IrAttachment, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(recordedAttachment());
    const auto file = IrAttachment::fromJson(reply);
    EXPECT_EQ(file.id, "88");
    EXPECT_EQ(file.name(), "scan.png");
    EXPECT_EQ(file.mimetype(), "image/png");
    EXPECT_EQ(file.datas(), "iVBORw0KGgo=");
    EXPECT_EQ(file.resId(), 41);
    EXPECT_EQ(file.fileSize(), 2048.0);
    const Json written = file.toJson();
    EXPECT_EQ(written.size(), 34u);
    checkWritten(reply, written, R"({
 "id": "88", "description": null, "res_field": null, "url": null, "public": null, "access_token": null,
 "raw": null, "db_datas": null, "file_size": 2048.0, "__last_update": "2024-03-05T02:25:11.000",
 "create_date": "2024-03-05T02:20:30.000", "write_date": "2024-03-05T02:25:11.000", "image_width": 640.0,
 "original_id": [], "key": null, "website_id": [], "theme_template_id": []
})");
    EXPECT_TRUE(written["file_size"].is_number_float());
}

TEST(IrAttachment, TheRecordIdIsZeroWithoutANumber) {
    for (const Json& sent : {kAbsent, Json(false), Json("x"), Json("7.9")}) {
        const auto file = IrAttachment::fromJson(withValue(recordedAttachment(), "res_id", sent));
        EXPECT_EQ(file.resId(), sent.is_string() && sent == "7.9" ? 7 : 0) << sent.dump();
        EXPECT_TRUE(file.toJson()["res_id"].is_number_integer());
    }
}

TEST(IrAttachment, TheSizesMustBeThere) {
    for (const char* key : {"file_size", "image_width", "image_height"})
        for (const Json& sent : {kAbsent, Json(false), Json("2048")})
            EXPECT_THROW(IrAttachment::fromJson(withValue(recordedAttachment(), key, sent)), ErpDecodeError)
                << key << " " << sent.dump();
}

} // namespace
