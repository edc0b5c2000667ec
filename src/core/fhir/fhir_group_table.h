#pragma once

// The columns of the FHIR tab's table groups over rows that hold one record under "data"
// ({"data": record}), chosen by the group's resource type.

#include <string>

#include "core/app/table/table_meta.h"

namespace his {

// The row number ("#", 40 wide), then the columns of the resource type; an unknown type has the
// row number only.
TableColumns fhirGroupColumns(const std::string& title);
// The table of a group: full, rows of 34, 10 a page, with the tool row and the page bar.
std::shared_ptr<AppTableMeta> fhirGroupTableMeta(const std::string& title);

} // namespace his
