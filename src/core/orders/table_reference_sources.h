#pragma once

// The searches a data table's header search resolves referenced records with: patients,
// practitioners and services through their repositories, locations through the general search
// index, specialities and organizations through the organization index.

#include <string>

#include "core/app/table/app_table_provider.h"

namespace his {

// The page source that searches the records of `object`; an empty source for another name.
TablePageSource tableReferenceSource(const std::string& object);

// tableReferenceSource as the sources a table holder takes.
TableReferenceSources repositoryReferenceSources();

} // namespace his
