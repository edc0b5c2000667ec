/*
 * Builds tab locations and finds tabs by comparing them as strings.
 */
#include "extensions/context_extensions.h"

#include <QString>
#include <QUrl>

namespace his::TabShortcuts {

std::string locationText(std::string_view path, std::string_view query) {
    std::string out(path);
    if (!query.empty()) {
        out += '?';
        out += query;
    }
    return out;
}

std::string normalizedLocation(std::string_view location) {
    const QUrl url(QString::fromUtf8(location.data(), static_cast<qsizetype>(location.size())));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// Only the stored paths are normalized here, so currentLocation must already be in the fully
// encoded form of normalizedLocation() to match. Of duplicate tabs the first one is returned.
std::optional<std::size_t> indexOfTabToRemove(const std::vector<std::string>& tabPaths,
                                              std::string_view currentLocation) {
    for (std::size_t i = 0; i < tabPaths.size(); ++i)
        if (normalizedLocation(tabPaths[i]) == currentLocation) return i;
    return std::nullopt;
}

// Compares exactly, without normalizing either side.
bool isCurrentTab(std::string_view currentPath, std::string_view path) { return currentPath == path; }

} // namespace his::TabShortcuts
