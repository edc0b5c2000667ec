#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"

namespace his::TabShortcuts {

// The router location as the tabs store it: the path, then "?" and the query when there is one.
std::string locationText(std::string_view path, std::string_view query);

// The location text read as an address and written back (encoding normalised).
std::string normalizedLocation(std::string_view location);

// The first open tab whose path, normalised, equals the current location text; nothing when no
// tab matches. What removeTab closes.
std::optional<std::size_t> indexOfTabToRemove(const std::vector<std::string>& tabPaths,
                                              std::string_view currentLocation);

// The current location's path (without its query) equals `path` exactly.
bool isCurrentTab(std::string_view currentPath, std::string_view path);

} // namespace his::TabShortcuts

namespace his {

// Opens the tab, or selects the open one with the same path, in the frame on screen.
void addTab(std::string title, std::string path, std::optional<Json> extra = std::nullopt,
            std::optional<std::uint32_t> bgColor = std::nullopt);
// Closes the open tab of the router's current location; nothing when none matches.
void removeTab();
// The router's current path (without its query) equals `path`.
bool isCurrentTab(std::string_view path);

} // namespace his
