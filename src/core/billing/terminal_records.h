#pragma once

// What the three card-terminal services of a cashier's workstation (Golomt, TDB, Databank) are
// sent and answer. An answer that lacks a required key does not read, and the call fails.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/base/record.h"

namespace his {

// The Golomt request, carried Base64-encoded in the address (see terminal_wire.h).
struct CreateBodyGolomtPostRequest : BaseBody {
    HIS_BODY(CreateBodyGolomtPostRequest, BaseBody)
    std::string requestID;
    std::string portNo;
    std::string timeout = "540000";
    std::optional<std::string> terminalID;
    std::string amount;
    std::string currencyCode = "496";
    std::string operationCode = "1";
    std::string bandWidth = "115200";
    std::string cMode;
    std::string cMode2;
    std::string additionalData;
    std::string cardEntryMode;
    std::string fileData;
};

// The Golomt answer: {"PosResult": "<JSON text>"}, read from the inner object; written flat.
struct GolomtPosResponse : BaseBody {
    HIS_RECORD_ROOT(GolomtPosResponse)
    std::optional<std::string> data;  // passed through
    std::optional<std::string> responseCode;
    std::optional<std::string> responseDesc;
};

struct TdbTerminalInfo : BaseBody {
    HIS_RECORD_ROOT(TdbTerminalInfo)
    std::string terminalId;
    std::string deviceName;
    std::string appName;
    std::string version;
};

// One terminal of the TDB service's list.
struct TdbPosTerminal : BaseBody {
    HIS_RECORD_ROOT(TdbPosTerminal)
    std::string serialNumber;
    TdbTerminalInfo info;
    std::string portName;
};

struct CreateBodyTdbPosRequest : BaseBody {
    HIS_BODY(CreateBodyTdbPosRequest, BaseBody)
    CreateBodyTdbPosRequest() = default;
    CreateBodyTdbPosRequest(std::string requestId, Money amount);
    std::string requestId;
    double amount1 = 0.0;
    double amount2 = 0.0;
    std::string transactionCode = "NormalPurchase";
    std::int64_t originalId = 0;
};

struct TdbPosResponse : BaseBody {
    HIS_RECORD_ROOT(TdbPosResponse)
    std::optional<bool> success;
    std::optional<std::string> requestId;
    std::optional<bool> reversed;
    std::optional<double> amount1;
    std::optional<double> amount2;
    std::optional<double> discountAmount;
    std::optional<std::int64_t> invoiceId;
    std::optional<std::int64_t> originalId;
    std::optional<std::string> transactionCode;
    std::optional<std::string> terminalId;
    std::optional<std::string> merchantId;
    std::optional<DateTime> date;
    std::optional<std::string> issuer;
    std::optional<std::string> pan;
    std::optional<std::string> cardOwner;
    std::optional<std::string> approvalCode;
    std::optional<std::string> rrn;
    std::optional<std::string> transactionNumber;
    std::optional<std::string> transactionId;
    std::optional<std::string> cvmType;
    std::optional<std::int64_t> responseCode;
    std::optional<std::string> error;
};

struct CreateBodyDatabankParam : BaseBody {
    HIS_BODY(CreateBodyDatabankParam, BaseBody)
    std::string db_ref_no;
    std::string amount;
};

// {"service_name": "doSaleTransaction", "service_params": {...}}.
struct CreateBodyDatabank : BaseBody {
    HIS_BODY(CreateBodyDatabank, BaseBody)
    CreateBodyDatabank() = default;
    CreateBodyDatabank(std::string refNo, Money amount);
    std::string service_name = "doSaleTransaction";
    CreateBodyDatabankParam service_params;
};

// The device's answer to a sale: read from snake-case keys, written in camel case.
struct DatabankSendRequestResponse : BaseBody {
    HIS_RECORD_ROOT(DatabankSendRequestResponse)
    std::optional<std::string> dbRefNo;
    std::optional<std::string> model;
    std::optional<std::string> posFirmware;
    std::optional<std::string> readerId;
    std::optional<std::string> responseCode;
    std::optional<std::string> responseMsg;
    std::optional<std::string> termAppName;
    std::optional<std::string> terminalDate;
    std::optional<std::string> version;

    // The JSON form as text, which the account payment stores.
    std::string toString() const;
};

struct DatabankBaseResponse : BaseBody {
    HIS_RECORD_ROOT(DatabankBaseResponse)
    std::optional<bool> status;
    std::optional<DatabankSendRequestResponse> response;
    // Taken from response → "Exception" → "ErrorMessage" when "status" is false; not a key.
    std::optional<std::string> errorMessage;

    // {"status": ..., "response": the inner record's text form}, as text.
    std::string toString() const;
};

} // namespace his
