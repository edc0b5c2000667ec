#pragma once

// An id–name pair of the laboratory catalogue; also a ward, room or bed in a nutrition plan.

#include <optional>
#include <string>

#include "core/base/record.h"

namespace his {

struct Tube : BaseBody {
    HIS_RECORD(Tube, BaseBody)
    Tube() = default;
    Tube(std::optional<std::string> id, std::optional<std::string> name) : id(std::move(id)), name(std::move(name)) {}
    std::optional<std::string> id;
    std::optional<std::string> name;
};

} // namespace his
