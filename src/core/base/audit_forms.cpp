/*
 * Supplies the codec behind real() and requiredReal(): amounts are read through JsonCodec and
 * written as reals, or as null when unset.
 */
#include "core/base/audit_forms.h"

namespace his::schema_detail {
namespace {
namespace HIS_LOCAL {

using Amount = std::optional<Money>;

// The cast is unchecked, so member must point to a std::optional<Money>.
void readAmount(void* member, const Json& v) { *static_cast<Amount*>(member) = JsonCodec<Money>::read(v); }
void writeReal(const void* member, Json& out) {
    const auto& amount = *static_cast<const Amount*>(member);
    out = amount ? amount->realJson() : Json();
}

} // namespace HIS_LOCAL
} // namespace

const MemberCodec moneyRealCodec{&HIS_LOCAL::readAmount, &HIS_LOCAL::writeReal, nullptr,
                                 &copyMember<std::optional<Money>>};

} // namespace his::schema_detail
