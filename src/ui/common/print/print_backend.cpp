/*
 * Loads the print plugin at the first call and answers later calls from that one result, loaded or
 * not.
 */
#include "ui/common/print/print_backend.h"

#include "core/base/log.h"
#include "core/store/plugin_library.h"

namespace his::print {

PrintBackend* printBackend(QString* error) {
    static QString loadError;
    // The static's initializer runs once, so a failed load is not tried again.
    static PrintBackend* const backend = [] {
        const auto entry =
            pluginEntry<PrintBackendEntry>(QStringLiteral("libhis_print.so"), kPrintBackendEntry, &loadError);
        if (entry) return entry();
        diag::printError("print plugin not loaded (no printing, no PDF views): " + loadError.toStdString());
        return static_cast<PrintBackend*>(nullptr);
    }();
    if (!backend && error) *error = loadError;
    return backend;
}

} // namespace his::print
