#pragma once

// The reception area's dialogs (ui/reception registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::reception_dialogs {

// Takes {"saleOrderId"}; true after a coupon was applied (a stand-in until it is built).
inline constexpr DialogKey<Json, bool> kCouponCode{"InputCouponCodeDialog"};

} // namespace his::reception_dialogs
