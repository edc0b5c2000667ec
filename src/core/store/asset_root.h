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

// The asset folders the build knows of: the source tree's, and the build folder's copy (which
// also holds the fonts copied from the system). Kept out of every other file's compile line, so
// that a checkout in another folder still finds its compiles in the cache.
QString sourceAssetRoot();
QString builtAssetRoot();

} // namespace his
