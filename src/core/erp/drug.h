#pragma once

// A drug: one product of the ERP's product catalogue ("product.template"). Kept whole until the
// prescription screens build it field by field; the id is what the pharmacy's joins need.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_record.h"

namespace his {

struct Drug : JsonRecordBase {
    static constexpr const char* kRecordName = "Drug";
    // The product id in text form (the ERP's 12 becomes "12"); nothing when the map has none.
    std::optional<std::string> id;

    static Drug fromJson(const Json& json);
    // The product id as an integer; nothing when the id is not a whole number.
    std::optional<std::int64_t> productId() const;
    // The 25 ERP fields every drug search asks for; the ERP sends "id" unasked.
    static const std::vector<std::string>& getFields();
};

} // namespace his
