#pragma once

// Plugins of the program: shared libraries built beside it that hold what only some screens use
// (and the libraries behind it), loaded at their first use instead of at start.

#include <QFunctionPointer>
#include <QString>

namespace his {

// The function `name` of the plugin `fileName` ("libhis_media.so"), found beside the program or
// else in the build folder (where the tests and benchmarks in its subfolders find it). The plugin
// stays loaded to the end of the process. Null, with the reason in `error`, when it is missing or
// does not load.
QFunctionPointer pluginFunction(const QString& fileName, const char* name, QString* error);

// The same function as the type the plugin's header gives it.
template <class Entry>
Entry pluginEntry(const QString& fileName, const char* name, QString* error) {
    return reinterpret_cast<Entry>(pluginFunction(fileName, name, error));
}

} // namespace his
