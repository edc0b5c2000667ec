#pragma once

// ERP records as read from the ERP relay. Until each is built field by field it keeps its record
// map whole: fromJson keeps the object, toJson gives it back.

#include <optional>

#include "api/model/base/odoo_filter.h"
#include "api/model/base/record.h"

namespace his {

struct OdooJsonRecord : BaseBody {
    Json raw;
    Json toJson() const override { return raw; }

protected:
    // The record map must be an object; throws RecordReadError otherwise.
    static Json keepObject(const Json& json, const char* record);
};

#define HIS_ODOO_STAND_IN(Name)                                                                    \
    struct Name : OdooJsonRecord {                                                                 \
        static constexpr const char* kRecordName = #Name;                                          \
        static Name fromJson(const ::his::Json& json) {                                            \
            Name r;                                                                                \
            r.raw = keepObject(json, kRecordName);                                                 \
            return r;                                                                              \
        }                                                                                          \
    };

HIS_ODOO_STAND_IN(AccountJournal)
HIS_ODOO_STAND_IN(AccountMoveLine)
HIS_ODOO_STAND_IN(LoyaltyReward)
HIS_ODOO_STAND_IN(JournalGroup)
HIS_ODOO_STAND_IN(SaleOrderLine)
HIS_ODOO_STAND_IN(StockPicking)
HIS_ODOO_STAND_IN(StockMoveLine)
HIS_ODOO_STAND_IN(StockQuant)
HIS_ODOO_STAND_IN(StockWarehouseOrderPoint)
HIS_ODOO_STAND_IN(IrAttachment)
HIS_ODOO_STAND_IN(HisIdsMapResponse)

#undef HIS_ODOO_STAND_IN

// The mail-thread records read their mail fields through BaseOdooMail and keep the map whole.
struct OdooMailRecord : BaseOdooMail {
    Json raw;
    // The mail keys in their order, then the record map's other keys.
    Json toJson() const override;

protected:
    void readMail(const Json& json, const char* record);
};

struct AccountMove : OdooMailRecord {
    static constexpr const char* kRecordName = "AccountMove";
    static AccountMove fromJson(const Json& json);
    // Only read: the map is given back as it came.
    Json toJson() const override { return raw; }
};

struct ProductTemplate : OdooMailRecord {
    static constexpr const char* kRecordName = "ProductTemplate";
    static ProductTemplate fromJson(const Json& json);
    Json toJson() const override { return raw; }
};

struct SaleOrder : OdooMailRecord {
    static constexpr const char* kRecordName = "SaleOrder";
    static SaleOrder fromJson(const Json& json);
    std::optional<bool> messageHasSmsError;
    std::optional<bool> messageHasSmsErrorValue() const override { return messageHasSmsError; }
};

} // namespace his
