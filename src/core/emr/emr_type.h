#pragma once

// The kind of a clinical record.

#include <optional>
#include <string>
#include <string_view>

namespace his {

enum class EMRType { outpatient, ipd, emergency, icu, ot, radiology };

// "outpatient", "ipd", ...
std::string_view emrTypeName(EMRType type);
// "EMRType." followed by the name.
std::string toString(EMRType type);
// The kind whose name equals the text exactly; nothing for any other text ("opd" included).
std::optional<EMRType> emrTypeFromString(std::string_view text);
// The name in upper case, as a record "type" is sent on ("OUTPATIENT", "OT").
std::string emrTypeCode(EMRType type);

} // namespace his
