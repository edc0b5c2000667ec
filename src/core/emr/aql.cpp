/*
 * Quotes text for AQL byte by byte: a'b becomes 'a\'b', and empty text becomes ''.
 */
#include "core/emr/aql.h"

namespace his {

std::string aqlLiteral(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    out += '\'';
    for (const char c : value) {
        if (c == '\\' || c == '\'' || c == '"') out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

} // namespace his
