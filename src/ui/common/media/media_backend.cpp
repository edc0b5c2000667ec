/*
 * Loads the media plugin on the first request and hands later callers the same pointer, a null one
 * included, so a failed load is neither tried again nor logged twice.
 */
#include "ui/common/media/media_backend.h"

#include "core/base/log.h"
#include "core/store/plugin_library.h"

namespace his {
namespace {
namespace HIS_LOCAL {

MediaBackend* loadBackend() {
    QString error;
    const auto entry = pluginEntry<MediaBackendEntry>(QStringLiteral("libhis_media.so"), kMediaBackendEntry, &error);
    if (entry) return entry();
    diag::printError("media plugin not loaded (no start tone, no cameras): " + error.toStdString());
    return nullptr;
}

} // namespace HIS_LOCAL
} // namespace

MediaBackend* mediaBackend() {
    static MediaBackend* backend = HIS_LOCAL::loadBackend();
    return backend;
}

} // namespace his
