#pragma once

#include <QString>

namespace his {

// The folder every "assets/..." path resolves against: the "assets" folder beside the program
// when there is one, else the source tree's; HIS_ASSETS_ROOT in the environment or
// setAssetRoot (tests) points it elsewhere.
QString assetRoot();
void setAssetRoot(const QString& folder);  // empty: back to the default
// "assets/translations/en-US.json" (or "translations/en-US.json") → <asset root>/translations/...
QString assetPath(const QString& path);

} // namespace his
