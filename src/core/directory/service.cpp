#include "core/directory/service.h"

#include <nlohmann/json.hpp>

namespace his {

std::optional<Money> Service::price() const {
    const auto it = raw.find("price");
    if (it == raw.end() || !it->is_number()) return std::nullopt;
    try {
        return Money::read(*it);
    } catch (const MoneyError&) {
        return std::nullopt;
    }
}

} // namespace his
