#pragma once

// The interface language of the picture tests: HIS_SNAPSHOT_LANGUAGE ("en" or "mn", set by
// scripts/snapshot --language), English when unset. Their checks of English words hold in English only.

#include <gtest/gtest.h>

#include <QString>

#include "core/store/asset_root.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his::test {

inline QString pictureLanguage() {
    return qEnvironmentVariable("HIS_SNAPSHOT_LANGUAGE") == u"mn" ? QStringLiteral("mn") : QStringLiteral("en");
}

inline bool picturesInEnglish() { return pictureLanguage() == u"en"; }

// The shipped tables in the pictures' language; the constant tables are built again in it.
inline void usePictureTexts() {
    setAssetRoot({});
    ASSERT_TRUE(UtilsLocalization::initLanguages());
    Translator::instance().setLanguage(pictureLanguage());
    resetStatusTables();
}

} // namespace his::test
