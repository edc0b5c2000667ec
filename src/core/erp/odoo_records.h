#pragma once

// ERP records as read from the ERP relay. Until each is built field by field it keeps its record
// map whole: fromJson keeps the object, toJson gives it back.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/odoo_filter.h"
#include "core/base/record.h"
#include "core/base/json_record.h"
#include "core/erp/erp_schema.h"

namespace his {

HIS_JSON_STAND_IN(AccountJournal)
HIS_JSON_STAND_IN(AccountMoveLine)
HIS_JSON_STAND_IN(LoyaltyReward)
HIS_JSON_STAND_IN(SaleOrderLine)
HIS_JSON_STAND_IN(StockPicking)
HIS_JSON_STAND_IN(StockMoveLine)
HIS_JSON_STAND_IN(StockQuant)
HIS_JSON_STAND_IN(StockWarehouseOrderPoint)
HIS_JSON_STAND_IN(IrAttachment)

// The hospital ids of ERP ids, by kind: each map goes from the ERP id as text to the hospital id.
// The map is kept whole and given back as it came.
struct HisIdsMapResponse : BaseBody {
    HIS_RECORD_ROOT(HisIdsMapResponse)
    Json raw = Json::object();
    std::map<std::string, std::string> patients;
    std::map<std::string, std::string> practitioners;
    std::map<std::string, std::string> services;
    std::map<std::string, std::string> visits;
    std::map<std::string, std::string> orderDetails;
};

// The mail-thread records read their mail fields through BaseOdooMail and keep the map whole.
struct OdooMailRecord : BaseOdooMail {
    Json raw;
    // The mail keys in their order, then the record map's other keys.
    Json toJson() const override;

protected:
    void readMail(const Json& json, const char* record);
};

// An invoice. Of its keys, the two that find its patient and visit are typed; the ERP's false for
// either reads as empty.
struct AccountMove : OdooMailRecord {
    static constexpr const char* kRecordName = "AccountMove";
    std::vector<Json> partnerId;  // "partner_id": the ERP reference [id, name]; empty when none
    std::optional<std::string> invoiceOrigin;  // "invoice_origin": the name of the sale order
    static AccountMove fromJson(const Json& json);
    // Only read: the map is given back as it came.
    Json toJson() const override { return raw; }
};

struct ProductTemplate : OdooMailRecord {
    static constexpr const char* kRecordName = "ProductTemplate";
    static ProductTemplate fromJson(const Json& json);
    Json toJson() const override { return raw; }
};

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

} // namespace his
