#include "core/directory/service.h"

#include <nlohmann/json.hpp>

namespace his {

std::optional<double> Service::price() const {
    const auto it = raw.find("price");
    if (it == raw.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

} // namespace his
