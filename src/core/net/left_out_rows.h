#pragma once

// What the user is told of the rows a list reply held that did not read.

#include "core/base/list_response.h"

namespace his {

// One warning toast "Rows_not_read" with the count of the rows left out of a list; nothing when
// every row read. The rows themselves were logged, each with its index and error, as they were
// left out.
void showLeftOutRows(const LeftOutItems& leftOut);

} // namespace his
