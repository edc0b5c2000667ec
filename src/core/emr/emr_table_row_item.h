#pragma once

#include <string>

namespace his {

// One cell of a clinical-record table row: its text and flex weight.
struct EmrTableRowItem {
    std::string text;
    int flex = 1;
};

} // namespace his
