#pragma once

// When a cell of a data-driven form is shown: the value under `key` compared with `value`.

#include <string>

#include "core/app/form/enum_operation.h"
#include "core/app/form/form_values.h"
#include "core/base/json.h"

namespace his {

struct FormCondition {
    std::string key;  // read like a cell's key (the whole key, else its path)
    EnumOperation operation = EnumOperation::eq;
    Json value;

    // eq: shown when the value equals `value` (JSON equality: true is not "true", a missing
    // value is null); neq: when it does not; every other operation hides the cell.
    bool shows(const FormValues& values) const;
};

} // namespace his
