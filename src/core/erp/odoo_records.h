#pragma once

// ERP records as read from the ERP relay, each by its table (erp_schema.h).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/odoo_filter.h"
#include "core/base/record.h"
#include "core/base/base_table.h"
#include "core/base/json_record.h"
#include "core/erp/erp_schema.h"

namespace his {

// A line of a sale order ("sale.order.line"); its id the ERP's as text. Read only to be shown:
// its map is nested in the order line that it belongs to.
struct SaleOrderLine : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "SaleOrderLine";
    static const ErpTable& table();
    static SaleOrderLine fromJson(const Json& json);
    // "id", then the line's keys in the table's order.
    Json toJson() const override;

    std::optional<std::string> name() const;
    // True only when the ERP says so.
    bool isRewardLine() const;
    bool isDownpayment() const;
    std::optional<std::string> displayType() const;
    std::optional<double> priceUnit() const;
    // 0 when the ERP gave no usable number.
    std::int64_t qtyInvoiced() const;
    std::optional<double> priceSubtotal() const;
};

// The hospital ids of ERP ids, by kind: each map goes from the ERP id as text to the hospital id.
// Read as received from the whole answer; a value that is not text fails it.
struct HisIdsMapResponse : BaseBody, ErpValues {
    static constexpr const char* kRecordName = "HisIdsMapResponse";
    static const ErpTable& table();
    static HisIdsMapResponse fromJson(const Json& json);
    // The five maps, each a copy or null.
    Json toJson() const override;

    // The maps in the order received; an empty map when the answer had none.
    const Json& patients() const;
    const Json& practitioners() const;
    const Json& services() const;
    const Json& visits() const;
    const Json& orderDetails() const;
    // The hospital id of an ERP id, looked up as its decimal text; none when it is not known.
    static std::optional<std::string> hisIdOf(const Json& map, std::int64_t erpId);
};

// The mail part of a record read in direct style, read after the record's own keys; a bad value
// is an ErpDecodeError of the record.
void readOdooMail(const Json& json, BaseOdooMail& mail, const char* record);

// The ERP's per-group breakdown of a tax block: nothing of it is kept.
struct GroupsBySubtotal {
    static GroupsBySubtotal fromJson(const Json&) { return {}; }
    Json toJson() const { return Json::object(); }
};

// The tax summary of a sale order or an invoice ("tax_totals").
class TaxTotals : public ErpValues {
public:
    static constexpr const char* kRecordName = "TaxTotals";
    static const ErpTable& table();
    static TaxTotals fromJson(const Json& json);
    Json toJson() const;

    double amountUntaxed() const;
    double amountTotal() const;
    std::optional<GroupsBySubtotal> groupsBySubtotal() const;
};

// A sale order of the ERP ("sale.order"): its own keys by the table, then the mail part.
struct SaleOrder : BaseOdooMail, ErpValues {
    static constexpr const char* kRecordName = "SaleOrder";
    static const ErpTable& table();
    static SaleOrder fromJson(const Json& json);
    // The mail part (its "message_has_sms_error" the order's own), then the order's keys.
    Json toJson() const override;
    std::optional<bool> messageHasSmsErrorValue() const override;

    std::optional<std::string> name() const;
    std::optional<std::string> state() const;
    std::optional<std::string> invoiceStatus() const;
    std::optional<Money> amountTotal() const;
    std::optional<Money> amountUnpaid() const;
    std::vector<std::int64_t> orderLine() const;
    std::optional<std::int64_t> invoiceCount() const;
    std::vector<std::int64_t> invoiceIds() const;
    const TaxTotals* taxTotals() const;
};

// A line of an invoice or credit note ("account.move.line"); its id the ERP's as text.
struct AccountMoveLine : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "AccountMoveLine";
    static const ErpTable& table();
    static AccountMoveLine fromJson(const Json& json);
    Json toJson() const override;

    // "product_id": [id, display name]; empty when none.
    const Json& productId() const;
    std::optional<double> quantity() const;
    std::optional<Money> priceSubtotal() const;
};

// An invoice, credit note, receipt or journal entry ("account.move"): its own keys by the table,
// then the mail part.
struct AccountMove : BaseOdooMail, ErpValues {
    static constexpr const char* kRecordName = "AccountMove";
    static const ErpTable& table();
    static AccountMove fromJson(const Json& json);
    // "id", the kept keys, the derived "writeName", "products" and "partnerName", then
    // "invoice_date"; no mail keys.
    Json toJson() const override;

    // The invoice's lines, read separately by the invoice lists (empty after decoding).
    std::vector<AccountMoveLine> lines;

    std::optional<std::string> name() const;
    std::optional<std::string> ref() const;
    std::optional<std::string> state() const;
    std::optional<std::string> moveType() const;
    std::optional<std::string> paymentState() const;
    std::optional<Money> amountTotal() const;
    std::optional<Money> amountResidual() const;
    // Signed in the company currency: negative for a credit note.
    std::optional<Money> amountTotalSigned() const;
    std::optional<DateTime> invoiceDate() const;
    std::vector<std::int64_t> invoiceLineIds() const;
    // "partner_id" and "journal_id": [id, display name]; empty when none.
    const Json& partnerId() const;
    const Json& journalId() const;
    std::optional<std::string> invoiceOrigin() const;
    // The payments of the invoice; none when the ERP sent none.
    const Json* invoicePaymentsWidget() const;
    // The entries under "content" of the payments ("date", "amount", "journal_name",
    // "payment_method_name"), in order; empty when there are none.
    std::vector<Json> paymentEntries() const;

    // The payment form's buttons: "Pay", "Return", and whether "Confirm" is hidden.
    bool visibleRegisterPaymentBtn() const;
    bool canReturn() const;
    bool hideConfirmBtn() const;
};

// A product of the ERP ("product.template"): its own keys by the table, then the mail part.
struct ProductTemplate : BaseOdooMail, ErpValues {
    static constexpr const char* kRecordName = "ProductTemplate";
    static const ErpTable& table();
    static ProductTemplate fromJson(const Json& json);
    // "id" and the product's own keys; no mail keys.
    Json toJson() const override;

    std::optional<std::string> name() const;
    std::optional<std::string> dose() const;
    std::optional<std::string> drugDoseUnitText() const;
    std::optional<std::string> detailedType() const;
};

// A payment journal of the ERP ("account.journal"); its id the ERP's as text.
struct AccountJournal : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "AccountJournal";
    static const ErpTable& table();
    static AccountJournal fromJson(const Json& json);
    Json toJson() const override;

    std::optional<std::string> name() const;
    // The state health-insurance journal: the name, lower-cased, is exactly "emd" or "эмд".
    bool isEmd() const;
    // The same rule for a journal's name as text (the payments of an invoice name their journal).
    static bool isEmdName(std::string_view name);
    std::vector<std::int64_t> inboundPaymentMethodLineIds() const;
    std::vector<std::int64_t> outboundPaymentMethodLineIds() const;
    std::vector<std::int64_t> availablePaymentMethodIds() const;
};

// One row of the ERP's payments read grouped by journal ("account.payment", "web_read_group"),
// read as received: how many payments the journal took and their summed amount.
struct JournalGroup : BaseBody, ErpValues {
    static constexpr const char* kRecordName = "JournalGroup";
    static const ErpTable& table();
    static JournalGroup fromJson(const Json& json);
    // "journal_id_count", "journal_id", "journalName", and the amount as "amount".
    Json toJson() const override;

    std::optional<std::int64_t> journalIdCount() const;
    // The journal's [id, display name]; an empty list when the row has none.
    const Json& journalId() const;
    std::optional<Money> amount() const;
    // The display name (or ""), " (", the count (or 0), ")".
    std::string journalName() const;
};

// A transfer of goods of the ERP ("stock.picking"); its id the ERP's as text.
struct StockPicking : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "StockPicking";
    static const ErpTable& table();
    static StockPicking fromJson(const Json& json);
    // The table's keys, "creatorName" after "create_uid".
    Json toJson() const override;

    std::optional<std::string> name() const;
    std::optional<std::string> note() const;
    std::optional<std::string> state() const;
    std::optional<DateTime> date() const;
    std::vector<std::int64_t> moveIds() const;
    // Who ordered it: the display name of "create_uid"; "" when none.
    std::string creatorName() const;
};

// One product movement of a transfer ("stock.move.line"); its id the ERP's as text.
struct StockMoveLine : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "StockMoveLine";
    static const ErpTable& table();
    static StockMoveLine fromJson(const Json& json);
    // The table's keys, "lot_name" as "lotName", "locationName" and "locationDestName" after their
    // references.
    Json toJson() const override;
    // The fields the product's outgoing movements ask for.
    static std::vector<std::string> getFields();

    // "product_id": [id, display name]; empty when none.
    const Json& productId() const;
    std::optional<std::string> lotName() const;
    std::optional<DateTime> date() const;
    std::optional<std::string> reference() const;
    std::optional<double> qtyDone() const;
    std::string locationName() const;
    std::string locationDestName() const;
    // The partner the move's picking went to ("picking_partner_id"); empty when none.
    std::string pickingPartnerName() const;
};

// The quantity of one product at one location and lot ("stock.quant"); its id the ERP's as text.
struct StockQuant : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "StockQuant";
    static const ErpTable& table();
    static StockQuant fromJson(const Json& json);
    // The table's keys, then "locationName" and "lotName".
    Json toJson() const override;
    // The fields the product's stock asks for ("last_count_date" among them, not kept).
    static std::vector<std::string> getFields();

    const Json& productId() const;
    std::string locationName() const;
    std::string lotName() const;
    std::optional<double> quantity() const;
    std::optional<double> inventoryQuantity() const;
    std::optional<double> inventoryDiffQuantity() const;
    std::optional<DateTime> inDate() const;
};

// A reordering rule ("stock.warehouse.orderpoint"); its id the ERP's as text.
struct StockWarehouseOrderPoint : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "StockWarehouseOrderPoint";
    static const ErpTable& table();
    static StockWarehouseOrderPoint fromJson(const Json& json);
    // The table's keys, "lead_days_date" as year-month-day, then "productName".
    Json toJson() const override;

    std::optional<std::string> name() const;
    const Json& productId() const;
    std::string productName() const;
    // The minimum and maximum levels and the level on hand; never empty once read.
    double productMinQty() const;
    double productMaxQty() const;
    double qtyOnHand() const;
    std::optional<DateTime> leadDaysDate() const;
    std::int64_t visibilityDays() const;
};

// A reward of a loyalty or coupon programme ("loyalty.reward"); its id the ERP's as text.
struct LoyaltyReward : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "LoyaltyReward";
    static const ErpTable& table();
    static LoyaltyReward fromJson(const Json& json);
    Json toJson() const override;

    // The reward's label in the coupon dialog.
    std::optional<std::string> description() const;
};

// A stored file of the ERP ("ir.attachment"); its id the ERP's as text.
struct IrAttachment : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "IrAttachment";
    static const ErpTable& table();
    static IrAttachment fromJson(const Json& json);
    Json toJson() const override;

    std::optional<std::string> name() const;
    std::optional<std::string> mimetype() const;
    // The file's content as base64 text.
    std::optional<std::string> datas() const;
    // The record the file belongs to; 0 when the ERP gave no number.
    std::int64_t resId() const;
    // Never empty once read.
    double fileSize() const;
};

} // namespace his
