#pragma once

// The comparison names of filters and of the form's visibility conditions, in their order.

#include <optional>
#include <string_view>

namespace his {

enum class EnumOperation { eq, li, date, neq, gr, egr, le, ele, nli, IN, inn, bet, day, month, year };

// The name as written ("eq", "IN", ...).
std::string_view enumOperationName(EnumOperation operation);
// The operation of a name, exactly as written; nothing for any other text.
std::optional<EnumOperation> enumOperationFromName(std::string_view name);

} // namespace his
