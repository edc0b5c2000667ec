/*
 * Finds the asset folder and joins relative paths to it. The folder is worked out anew on each
 * call, so setAssetRoot takes effect from the next assetPath.
 */
#include "core/store/asset_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace his {

namespace {

QString& assetRootOverride() {
    static QString folder;
    return folder;
}

} // namespace

QString assetRoot() {
    if (!assetRootOverride().isEmpty()) return assetRootOverride();
    const QString fromEnv = qEnvironmentVariable("HIS_ASSETS_ROOT");
    if (!fromEnv.isEmpty()) return fromEnv;
    // applicationDirPath needs an application object, so without one the search goes straight to
    // the source tree.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
        if (QFileInfo(beside).isDir()) return beside;
    }
    return sourceAssetRoot();
}

QString sourceAssetRoot() { return QStringLiteral(HIS_SOURCE_ASSETS_DIR); }

QString builtAssetRoot() { return QStringLiteral(HIS_BUILT_ASSETS_DIR); }

void setAssetRoot(const QString& folder) { assetRootOverride() = folder; }

QString assetPath(const QString& path) {
    QString rest = path;
    // 7 is the length of "assets/": "assets/a.json" becomes "a.json".
    if (rest.startsWith(QLatin1String("assets/"))) rest = rest.mid(7);
    return QDir(assetRoot()).filePath(rest);
}

} // namespace his
