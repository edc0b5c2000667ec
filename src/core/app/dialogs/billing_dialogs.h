#pragma once

// The billing area's dialogs (ui/billing registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::billing_dialogs {

// The patient type of a hearing-aid sale.
inline constexpr DialogKey<Json, Json> kPatientType{"ZarnPatientTypeDialog"};
// A loyalty coupon on a sale order; takes {"saleOrderId"}, true once a reward was applied.
inline constexpr DialogKey<Json, bool> kCouponCode{"InputCouponCodeDialog"};

} // namespace his::billing_dialogs
