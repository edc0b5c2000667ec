#pragma once

#include <memory>
#include <optional>
#include <string>

namespace his {

class SharedPref;

// The application's service registry. It holds one object, the preferences store, registered
// once at start-up; modules take it from here at their first use.
class Injector {
public:
    // The registry of this application (a private instance, not a global default of a library).
    static Injector& instance();

    void registerSharedPref(std::shared_ptr<SharedPref> pref);
    bool hasSharedPref() const { return static_cast<bool>(sharedPref_); }
    // Throws std::logic_error when nothing is registered.
    SharedPref& sharedPref() const;
    std::shared_ptr<SharedPref> sharedPrefPtr() const { return sharedPref_; }
    // Drops the registered object (tests).
    void reset() { sharedPref_.reset(); }

private:
    std::shared_ptr<SharedPref> sharedPref_;
};

// Shorthand for Injector::instance().sharedPref().
SharedPref& sharedPref();

// The logged user's practitioner id as stored; nothing without preferences, a user or an id.
std::optional<std::string> storedPractitionerId();

} // namespace his
