#pragma once

// Radiology records kept whole until the radiology screens build them field by field.

#include "core/base/json_record.h"

namespace his {

HIS_JSON_STAND_IN(RadiologyOrder)
HIS_JSON_STAND_IN(RadiologyStudy)
HIS_JSON_STAND_IN(RadiologyStudyReport)
HIS_JSON_STAND_IN(RadiologyService)

} // namespace his
