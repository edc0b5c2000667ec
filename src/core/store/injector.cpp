/*
 * Holds the one preferences object the application shares and hands it out by reference, so it has
 * to be registered before sharedPref() is called. storedPractitionerId asks hasSharedPref first,
 * so it returns nothing where sharedPref() would throw.
 */
#include "core/store/injector.h"

#include <stdexcept>

#include "core/base/json.h"
#include "core/store/shared_pref.h"

namespace his {

Injector& Injector::instance() {
    static Injector registry;
    return registry;
}

void Injector::registerSharedPref(std::shared_ptr<SharedPref> pref) { sharedPref_ = std::move(pref); }

SharedPref& Injector::sharedPref() const {
    if (!sharedPref_) throw std::logic_error("SharedPref is not registered");
    return *sharedPref_;
}

SharedPref& sharedPref() { return Injector::instance().sharedPref(); }

std::optional<std::string> storedPractitionerId() {
    if (!Injector::instance().hasSharedPref()) return std::nullopt;
    const std::optional<Json> user = sharedPref().getLoggedInUser();
    if (!user || !user->is_object()) return std::nullopt;
    const auto it = user->find("practitionerId");
    // The type is tested before get_ref, which needs a string. An empty id counts as none.
    if (it == user->end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace his
