/*
 * Looks for a shared library by file name in a few folders, loads the first one that works and
 * returns one of its functions, gathering the reasons of failed tries for the caller.
 */
#include "core/store/plugin_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include "core/store/asset_root.h"

namespace his {

QFunctionPointer pluginFunction(const QString& fileName, const char* name, QString* error) {
    QStringList folders;
    // applicationDirPath needs an application object; without one, only the folder above the asset
    // root is searched.
    if (QCoreApplication::instance()) folders << QCoreApplication::applicationDirPath();
    folders << QFileInfo(builtAssetRoot()).path();
    QStringList errors;
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (!QFileInfo::exists(path)) continue;
        // Never unloaded: what the plugin made may live as long as the process.
        QLibrary library(path);
        if (!library.load()) {
            errors << library.errorString();
            continue;
        }
        if (QFunctionPointer function = library.resolve(name)) return function;
        errors << path + QStringLiteral(" has no function ") + QLatin1String(name);
        library.unload();
    }
    // A file that does not exist adds no reason, so an empty list means no folder held it.
    if (error)
        *error = errors.isEmpty() ? fileName + QStringLiteral(" is not beside the program") : errors.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace his
