#include "core/billing/billing_repos.h"

#include "core/base/base_bodies.h"
#include "core/billing/billing_endpoints.h"
#include "core/billing/billing_records.h"
#include "core/orders/order_bodies.h"

namespace his {




} // namespace his
