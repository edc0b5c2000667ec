#pragma once

// The grid columns of ERP moves that the billing screens share: a plain column over a key of the
// move's map, and the payment-state and state chips in the invoice colour tables.

#include <optional>
#include <string>

#include "core/app/table/table_meta.h"

namespace his::moveColumns {

AppTableColumnMeta plain(std::string key, std::string label, EnumTableColumnType kind = EnumTableColumnType::string,
                         std::optional<double> width = std::nullopt);
// "payment_state" as text in the invoice payment-state colours.
AppTableColumnMeta paymentState(std::optional<double> width = std::nullopt);
// "state" as a chip labelled and coloured by the invoice state tables.
AppTableColumnMeta state();

} // namespace his::moveColumns
