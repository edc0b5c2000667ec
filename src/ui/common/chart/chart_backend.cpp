/*
 * Loads the chart plugin on the first call and gives each later call the same backend.
 */
#include "ui/common/chart/chart_backend.h"

#include "core/base/log.h"
#include "core/store/plugin_library.h"

namespace his::chart {

Backend* chartBackend(QString* error) {
    static QString loadError;
    static Backend* const backend = [] {
        const auto entry = pluginEntry<BackendEntry>(QStringLiteral("libhis_chart.so"), kBackendEntry, &loadError);
        if (entry) return entry();
        diag::printError("chart plugin not loaded (no charts drawn): " + loadError.toStdString());
        return static_cast<Backend*>(nullptr);
    }();
    // A failed load is not tried again, so the kept text gives later callers the reason too.
    if (!backend && error) *error = loadError;
    return backend;
}

} // namespace his::chart
