#include "core/store/injector.h"

#include <stdexcept>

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

} // namespace his
