/*
 * Resolves the plugin's entry function once and gives each caller the same pointer; a failed load
 * is not retried, but its reason is handed out on every call.
 */
#include "core/store/credential_backend.h"

#include "core/store/plugin_library.h"

namespace his {

CredentialBackend* credentialBackend(QString* error) {
    static QString loadError;
    static CredentialBackend* const backend = [] {
        const auto entry = pluginEntry<CredentialBackendEntry>(QStringLiteral("libhis_keychain.so"),
                                                               kCredentialBackendEntry, &loadError);
        return entry ? entry() : nullptr;
    }();
    if (!backend && error) *error = loadError;
    return backend;
}

} // namespace his
