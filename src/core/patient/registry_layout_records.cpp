/*
 * Describes PatientOrderSearch with no fields, so its schema gains none here.
 */
#include "core/patient/registry_layout_records.h"

#include "core/base/schema.h"

namespace his {

void PatientOrderSearch::describe(Schema<PatientOrderSearch>&) {}
HIS_RECORD_DEFAULTS(PatientOrderSearch)

} // namespace his
