#pragma once

#include <string>

#include "core/base/json.h"

namespace his {

// The text form of a JSON value, as the system shows and compares values: null is "null", a text
// is itself, integers are their digits, decimals keep at least one fraction digit ("15000.0"),
// lists are "[a, b]" and maps "{k: v}" with their elements in text form.
std::string textForm(const Json& value);

// A JSON number in its shortest decimal text: an integer's digits, a decimal's shortest digits
// that read back to it ("20130" for 20130.0, "1.5", "1e+21"); empty for a value that is no number.
std::string shortestNumberText(const Json& value);

// A decimal in text form: the shortest digits that read back to the same number, with ".0" added
// when there is no fraction; "NaN", "Infinity", "-Infinity" for the values that are not finite.
std::string decimalText(double value);

} // namespace his
