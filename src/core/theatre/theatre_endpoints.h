#pragma once

// The operating-theatre endpoints, one line each.

#include "core/net/call.h"

namespace his {

struct Surgery;

namespace OtEndpoints {
inline constexpr Call<NoResult> surgeryCancel{"PUT", "BASE_URL/ot/surgery/cancel"};
inline constexpr Call<NoResult> surgeryConfirm{"POST", "BASE_URL/ot/surgery/confirm"};
inline constexpr Call<NoResult> surgeryComplete{"PUT", "BASE_URL/ot/surgery/complete"};
inline constexpr Call<NoResult> surgeryStart{"PUT", "BASE_URL/ot/surgery/start"};

} // namespace OtEndpoints

} // namespace his
