#pragma once

// Cells the report lists share: a visit's insurance claim line and the mark of an insured visit.

#include <QString>

class QObject;

namespace his {

struct EmdDiagnosis;

// The line's seal number in the line's colour; resting on it shows the line's card. Null
// without a line.
QObject* reportClaimCell(const EmdDiagnosis* line, const QString& name);
// The shield of an insured visit, "Даатгалтай үзлэг" as its tooltip; null for another visit.
QObject* reportInsuredCell(bool insured);

} // namespace his
