#pragma once

// Order records kept whole until the order screens build them field by field.

#include "core/base/json_record.h"

namespace his {

HIS_JSON_STAND_IN(OrderDetails)

} // namespace his
