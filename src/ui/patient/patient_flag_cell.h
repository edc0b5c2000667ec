#pragma once

// The "Patient_flag" cell of the patient lists: a red flag for an emergency patient, else a red
// fast-forward mark for a quickly registered one, else nothing; each mark with its tooltip.

#include "core/app/table/table_meta.h"

class QWidget;

namespace his {

// The cell of one row, at least `height` high with the mark centred; its "flag" property names the mark ("emergency", "quick", "").
QWidget* patientFlagCell(const TableRow& row, int height);
// The column's cell builder.
TableRowView patientFlagCells(int height);

} // namespace his
