/*
 * Builds the option-list request by hand as a GET without a body, since its name travels in the
 * query, and sends it through the shared send.
 */
#include "core/blood_bank/blood_bank_endpoints.h"

#include "core/blood_bank/blood_bank_bodies.h"

namespace his {

RequestHelper<Enums> RequestHelperFactory::getEnums(const std::optional<std::string>& name) {
    return buildRequest<Enums>("GET", getUrl(withQuery("BASE_URL/main/app/enums", {{"name", name.value_or("null")}})),
                               std::nullopt, BodyRule::asGiven, std::nullopt);
}
PmsApi::One<Enums> PmsApi::getEnums(std::optional<std::string> name) { return send(RequestHelperFactory::getEnums(name)); }

} // namespace his
