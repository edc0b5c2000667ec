#pragma once

#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/base/request_type.h"

namespace his {

// Base of the write bodies that may be kept for a resend when they fail for want of a network.
// Bodies are only written; a subclass's table follows this one's "requestType".
struct CreateBody : BaseBody {
    HIS_BODY(CreateBody, BaseBody)
    explicit CreateBody(std::optional<RequestType> type = std::nullopt) : requestType(type) {}
    std::optional<RequestType> requestType;  // written first, by name
};

// The body of delete, cancel and void calls that need a reason.
struct DeleteBody : BaseBody {
    HIS_RECORD(DeleteBody, BaseBody)
    DeleteBody() = default;
    explicit DeleteBody(std::optional<std::string> reason) : reason(std::move(reason)) {}
    std::optional<std::string> reason;
};

// The small reply of action endpoints.
struct ResponseBody {
    HIS_RECORD_ROOT(ResponseBody)
    std::optional<std::string> action;
    std::optional<std::string> message;
};

// A named catalogue item.
struct AllergyModel : BaseTableVoid {
    HIS_RECORD(AllergyModel, BaseTableVoid)
    std::optional<std::string> name;
};

} // namespace his
