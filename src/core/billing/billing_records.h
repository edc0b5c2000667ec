#pragma once

// Billing records kept whole until the billing screens build them field by field.

#include "core/base/json_record.h"

namespace his {

HIS_JSON_STAND_IN(Payment)
HIS_JSON_STAND_IN(Invoice)
HIS_JSON_STAND_IN(PaymentOrder)
HIS_JSON_STAND_IN(Refund)
HIS_JSON_STAND_IN(PaymentAccountCreateResponse)
HIS_JSON_STAND_IN(EBarimt)
HIS_JSON_STAND_IN(EBarimtMerchantInfo)
HIS_JSON_STAND_IN(PatientPaymentDetailCreateBody)
HIS_JSON_STAND_IN(CreateBodyEbarimt)
} // namespace his
