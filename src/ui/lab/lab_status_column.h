#pragma once

// The status column of the laboratory's grids (the reception's and the result entry's specimens,
// the result print list's analysis lines): a status shows as its label in `labStatus`, looked up
// by the upper-cased status id and in the interface language, in a chip of the colour
// `labOrderStatusColor` gives its lower-cased Mongolian name (no colour: an uncoloured chip). A
// status the vocabulary does not know shows its Mongolian name in title case. The column's key
// is "status/nameMn".

#include <optional>
#include <string>

#include <QColor>
#include <QString>

#include "core/app/table/table_meta.h"
#include "core/lab/lab_order_lines.h"
#include "core/lab/lab_references.h"

namespace his {

// Of specimens; of analysis lines (`SpecimenDetail`).
AppTableColumnMeta labStatusColumn();
AppTableColumnMeta labLineStatusColumn();

// What the column shows for a status (labStatusText), and in which colour (invalid: none).
QColor labStatusColour(const std::optional<std::string>& nameMn);
template <class Status> QString labStatusText(const Status& status) { return labStatusText(status.id, status.nameMn); }
template <class Status> QColor labStatusColour(const Status& status) { return labStatusColour(status.nameMn); }

} // namespace his
