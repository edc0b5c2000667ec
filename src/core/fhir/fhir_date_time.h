#pragma once

// Date-times of FHIR resources, held as the resource's text states them.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/date_time.h"

namespace his {

struct FhirDateTime {
    // ISO-8601: a year of four to six digits with an optional sign, month and day of two digits,
    // the hyphens optional; optionally "T" or a blank and hours, with optional minutes, seconds
    // and a fraction after "." or "," (the colons optional); optionally a zone, "Z" or "z" or a
    // signed hh[:mm], with an optional blank before it. A zoned text gives universal time, an
    // unzoned one local time; nothing is converted. Nothing for any other text, an impossible
    // date or time, an offset beyond 23:59, or an instant beyond the range of DateTime.
    static std::optional<DateTime> parse(std::string_view text);
    // "yyyy-MM-ddTHH:mm:ss.mmm", three more digits with microseconds, "Z" for universal time.
    static std::string format(const DateTime& value) { return value.toIsoString(); }
};

} // namespace his
