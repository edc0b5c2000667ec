#pragma once

// The status column of the laboratory's specimen grids (the reception's and the result entry's):
// a status shows as its label in `labStatus`, looked up by the upper-cased status id and in the
// interface language, in a chip of the colour `labOrderStatusColor` gives its lower-cased
// Mongolian name (no colour: an uncoloured chip). A status the vocabulary does not know shows its
// Mongolian name in title case. The column's key is "status/nameMn".

#include <QColor>
#include <QString>

#include "core/app/table/table_meta.h"
#include "core/lab/lab_references.h"

namespace his {

AppTableColumnMeta labStatusColumn();

// What the column shows for a status, and in which colour (invalid: none).
QString labStatusText(const Type& status);
QColor labStatusColour(const Type& status);

} // namespace his
