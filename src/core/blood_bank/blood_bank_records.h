#pragma once

// Blood-bank records kept whole until the blood-bank screens build them field by field.

#include "core/base/json_record.h"
#include "core/blood_bank/blood_bank_dashboard_records.h"
#include "core/blood_bank/blood_adverse.h"
#include "core/blood_bank/blood_order.h"
#include "core/blood_bank/blood_stock.h"
#include "core/blood_bank/donor_records.h"

namespace his {


} // namespace his
