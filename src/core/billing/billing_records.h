#pragma once

// Billing records. The ones still kept whole wait until the billing screens build them field by
// field.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/json_record.h"
#include "core/base/money.h"
#include "core/patient/patient.h"

namespace his {

HIS_JSON_STAND_IN(Payment)
HIS_JSON_STAND_IN(Invoice)
HIS_JSON_STAND_IN(PaymentOrder)
HIS_JSON_STAND_IN(Refund)
HIS_JSON_STAND_IN(PaymentAccountCreateResponse)
HIS_JSON_STAND_IN(EBarimtMerchantInfo)
HIS_JSON_STAND_IN(PatientPaymentDetailCreateBody)
HIS_JSON_STAND_IN(CreateBodyEbarimt)

// The electronic tax receipt of an ERP invoice, as the hospital server keeps it.
struct EBarimt : BaseTableVoid {
    HIS_RECORD(EBarimt, BaseTableVoid)
    std::optional<std::string> ddtd;  // the receipt's number on the tax service
    std::optional<std::string> lottery;
    std::optional<std::string> qrData;
    std::optional<std::string> patientId;
    std::optional<std::int64_t> invoiceId;
    // The buyer organisation; both absent for a person.
    std::optional<std::string> merchantRegno;
    std::optional<std::string> merchantName;
    std::optional<std::string> invoiceNumber;
    std::optional<std::string> sequenceNumber;
    std::optional<Money> totalAmount;
    std::optional<Money> vatAmount;
    std::optional<std::string> status;  // "sent" or "cancelled"
    std::optional<Patient> patient;

    // A receipt of an organisation: both its register number and its name are known.
    bool isCompany() const { return merchantRegno && merchantName; }
    // The derived "type" of the writer: "Байгууллага" for an organisation, else "Хувь хүн".
    std::string type() const;
};

} // namespace his
