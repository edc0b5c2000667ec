#pragma once

// One unit of blood or of a blood component in the bank's stock. Its map is the body of the
// create and update calls and the row the stock list reads.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/record.h"
#include "core/base/wire_enum.h"

namespace his {

// This client stores units as IN_STOCK and discards them; the other statuses come from the server.
enum class BloodStockStatus { Unknown, InStock, Discarded, Transfused, CrossMatching, Expired, Delivered };
HIS_WIRE_ENUM(BloodStockStatus, {BloodStockStatus::InStock, "IN_STOCK"}, {BloodStockStatus::Discarded, "DISCARDED"},
              {BloodStockStatus::Transfused, "TRANSFUSED"}, {BloodStockStatus::CrossMatching, "CROSS_MATCHING"},
              {BloodStockStatus::Expired, "EXPIRED"}, {BloodStockStatus::Delivered, "DELIVERED"});

// Where a unit came from.
inline constexpr const char* kStockFromDonation = "BLOOD_DONATION";
inline constexpr const char* kStockFromRequest = "BLOOD_REQUEST";

// Of the base only "id" is read (required) and written, as the 21st of its 23 keys. Texts and
// whole numbers are read as they come; the production and expiry dates and the shipment date
// read leniently (unreadable text gives no date). Dates are written as ISO-8601 text, absent
// values as null.
struct BloodStock : BaseTableId {
    HIS_RECORD(BloodStock, BaseTableId)
    std::optional<std::string> barCode;
    std::optional<std::string> barCodeType;    // never set by this client
    std::optional<std::string> componentType;  // a code of the server's bloodComponentType list
    std::optional<std::string> bloodGroup;     // a code of its bloodGroup list
    std::optional<std::string> kellGroup;      // a code of its bloodStockKellGroup list
    std::optional<std::string> takeBloodCode;
    std::optional<std::int64_t> sequence;  // the unit's serial number
    std::optional<std::int64_t> volume;
    std::optional<std::string> unit;  // never set by this client
    std::optional<std::string> productionFacility;
    std::optional<std::int64_t> hoodCode;
    std::optional<DateTime> manufacturedDate;
    std::optional<DateTime> expiryDate;
    std::optional<bool> isRecievedFromRequest;  // never set by this client
    std::optional<std::string> addedFrom;       // kStockFromDonation or kStockFromRequest
    std::optional<std::int64_t> shipmentTemperature;
    std::optional<DateTime> shipmentDate;
    std::optional<std::string> bloodOrderId;    // never set by this client
    std::optional<std::string> bloodRequestId;  // the request the unit arrived on
    std::optional<std::string> status;
    std::optional<std::string> manufacturedPersonName;
    std::optional<std::int64_t> storageTemperature;

    BloodStockStatus stockStatus() const { return fromWire<BloodStockStatus>(status); }
};

} // namespace his
