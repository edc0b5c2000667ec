#include "ui/common/media/media_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include "core/base/log.h"
#include "core/store/asset_root.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr char kPluginFile[] = "libhis_media.so";

// Beside the program first; then the build folder, where the tests and benchmarks in its
// subfolders find it.
QStringList pluginCandidates() {
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kPluginFile));
    candidates << QDir(QFileInfo(builtAssetRoot()).path()).filePath(QLatin1String(kPluginFile));
    return candidates;
}

MediaBackend* loadBackend() {
    QStringList errors;
    for (const QString& path : pluginCandidates()) {
        if (!QFileInfo::exists(path)) continue;
        // Kept loaded to the end of the process: the backend's objects outlive any one screen.
        auto* library = new QLibrary(path);
        if (auto entry = reinterpret_cast<MediaBackendEntry>(library->resolve(kMediaBackendEntry)))
            return entry();
        errors << library->errorString();
        delete library;
    }
    diag::printError("media plugin not loaded (no start tone, no cameras): " +
                     (errors.isEmpty() ? std::string("libhis_media.so not found beside the program")
                                       : errors.join(QLatin1String("; ")).toStdString()));
    return nullptr;
}

} // namespace HIS_LOCAL
} // namespace

MediaBackend* mediaBackend() {
    static MediaBackend* backend = HIS_LOCAL::loadBackend();
    return backend;
}

} // namespace his
