#pragma once

// Text of openEHR queries (AQL).

#include <string>
#include <string_view>

namespace his {

// A value from data as one AQL string literal: in single quotes, with every backslash and quote
// escaped by a backslash. The only way typed or received text goes into a query.
std::string aqlLiteral(std::string_view value);

} // namespace his
