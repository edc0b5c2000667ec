// Loyalty rewards and stored files of the ERP, both read in cleaned style.
#include "core/erp/odoo_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using enum ErpForm;

// Each row pairs an ERP key with the form its value is read in. The form decides, not the key's
// name: "currency_id" is a relation, "discount_max_amount" a number. description() finds its row
// by the same key text, so renaming a key here means changing its accessor too.
std::vector<ErpKey> rewardKeys() {
    return {
        {"id", idText},
        {"active", flag},
        {"program_id", relation},
        {"program_type", text},
        {"company_id", relation},
        {"currency_id", relation},
        {"description", text},
        {"reward_type", text},
        {"user_has_debug", flag},
        {"discount", number},
        {"discount_mode", text},
        {"discount_applicability", text},
        {"discount_product_domain", text},
        {"discount_product_ids", relation},
        {"discount_product_category_id", flag},
        {"discount_product_tag_id", flag},
        {"all_discount_product_ids", relation},
        {"reward_product_domain", text},
        {"discount_max_amount", number},
        {"discount_line_product_id", relation},
        {"is_global_discount", flag},
        {"reward_product_id", flag},
        {"reward_product_tag_id", flag},
        {"multi_product", flag},
        {"reward_product_ids", relation},
        {"reward_product_qty", number},
        {"reward_product_uom_id", flag},
        {"required_points", number},
        {"point_name", text},
        {"clear_wallet", flag},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
    };
}

// Forms here have to agree with the accessors: "res_id" is read by intFromText and fetched by
// resId() as an integer, "file_size" is a requiredAmount fetched by fileSize() as a double, and
// name(), mimetype() and datas() need text rows. Changing a form without its accessor breaks that
// pairing.
std::vector<ErpKey> attachmentKeys() {
    return {
        {"id", idText},
        {"name", text},
        {"description", text},
        {"res_name", text},
        {"res_model", text},
        {"res_field", text},
        {"res_id", intFromText},
        {"company_id", relation},
        {"type", text},
        {"url", text},
        {"public", text},
        {"access_token", text},
        {"raw", text},
        {"datas", text},
        {"db_datas", flag},
        {"store_fname", text},
        {"file_size", requiredAmount},
        {"checksum", text},
        {"mimetype", text},
        {"index_content", text},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
        {"local_url", text},
        {"image_src", text},
        {"image_width", requiredAmount},
        {"image_height", requiredAmount},
        {"original_id", relation},
        {"key", flag},
        {"website_id", relation},
        {"theme_template_id", relation},
    };
}

} // namespace HIS_LOCAL
} // namespace

// Built on the first call and kept for the rest of the run, so the returned reference stays valid
// and later calls skip building the rows. If several threads arrive first together, C++ lets one
// build it while the others wait.
const ErpTable& LoyaltyReward::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::rewardKeys());
    return t;
}

// The id variant goes with the BaseTableId base and the "id" row of the table; HisIdsMapResponse,
// which has neither, is read by readRows() instead.
LoyaltyReward LoyaltyReward::fromJson(const Json& json) { return readRowsWithId<LoyaltyReward>(json); }

Json LoyaltyReward::toJson() const { return writeRows(table()); }

std::optional<std::string> LoyaltyReward::description() const { return textAt(HIS_ERP_ROW("description")); }

const ErpTable& IrAttachment::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::attachmentKeys());
    return t;
}

IrAttachment IrAttachment::fromJson(const Json& json) { return readRowsWithId<IrAttachment>(json); }

Json IrAttachment::toJson() const { return writeRows(table()); }

std::optional<std::string> IrAttachment::name() const { return textAt(HIS_ERP_ROW("name")); }

std::optional<std::string> IrAttachment::mimetype() const { return textAt(HIS_ERP_ROW("mimetype")); }

std::optional<std::string> IrAttachment::datas() const { return textAt(HIS_ERP_ROW("datas")); }

// A stored 0 and a missing number both come back as 0, so a caller cannot tell them apart.
std::int64_t IrAttachment::resId() const { return integerAt(HIS_ERP_ROW("res_id")).value_or(0); }

// The fallback keeps the return type a plain double; a size of 0 and an empty row look the same
// here.
double IrAttachment::fileSize() const { return numberAt(HIS_ERP_ROW("file_size")).value_or(0.0); }

} // namespace his
