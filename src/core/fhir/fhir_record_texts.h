#pragma once

// The texts the FHIR tab's tables and cards show of a copied record, read from its JSON object as
// the record store returned it: a missing key or step gives the empty text.

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/base/date_time.h"
#include "core/base/json.h"

namespace his {

// The value at a path of keys inside nested objects; null when a step is missing or no object.
const Json* fhirValueAt(const Json& record, std::initializer_list<std::string_view> path);
// A value as a text: a text as it stands, a number or flag in its text form, an object its
// "text", else its "display", else its values' texts joined by ", ", a list its entries' texts
// joined by ", "; none or null give "".
std::string fhirValueText(const Json* value);
// A date-time as the FHIR views show it: "yyyy-MM-dd HH:mm" in the workstation's time, whatever
// zone its text named.
std::string fhirShownDateTime(const DateTime& value);
// A date-time text as fhirShownDateTime shows it; "" for none or a text that is no date-time.
std::string fhirDateValueText(const Json* value);
// The "start" and "end" dates of the period at key, joined by " - ".
std::string fhirPeriodText(const Json& record, std::string_view key);
// A coded concept's "text", else its first coding's "display"; "" when neither.
std::string fhirConceptText(const Json* coded);
// The "valueString" of the first entry of the record's "component" list whose "code"."text" is
// the name; "" when none is.
std::string fhirComponent(const Json& record, std::string_view name);

} // namespace his
