/*
 * Parses environment text, loads the shipped file and resolves paths under the asset root. The
 * loaded values and the asset root are shared by the whole process, so the tests put them back
 * when they finish.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/store/asset_root.h"
#include "core/store/env.h"

using his::Env;

namespace {

TEST(EnvReader, ReadingBeforeLoadingIsAnError) {
    Env::reset();
    EXPECT_THROW(Env::get("BASE_URL"), his::EnvNotInitializedError);
    EXPECT_FALSE(Env::isLoaded());
}

TEST(EnvReader, ParsesLinesAndReportsBrokenOnes) {
    Env::loadFromText("# comment\n\nBASE_URL=https://localhost:8443\r\n"
                      "HAVE_TENANT = \"true\"\nQUOTED='a=b'\nbroken line\n=novalue\n"
                      "EMPTY=\nexport STAGE=local\nBASE_URL=https://later");
    // The key is given twice and the later line wins.
    EXPECT_EQ(Env::get("BASE_URL"), "https://later");
    EXPECT_EQ(Env::get("HAVE_TENANT"), "true");
    EXPECT_EQ(Env::get("QUOTED"), "a=b");
    EXPECT_EQ(Env::get("EMPTY"), "");
    EXPECT_EQ(Env::get("STAGE"), "local");
    EXPECT_FALSE(Env::get("broken line"));
    EXPECT_EQ(Env::value("MISSING", "x"), "x");
    // Lines count from 1, with comments and blanks included: "broken line" is the sixth and
    // "=novalue" the seventh.
    EXPECT_EQ(Env::brokenLines(), (std::vector<int>{6, 7}));
    Env::reset();
}

TEST(EnvReader, ShippedFileAndAssetRoot) {
    his::setAssetRoot({});
    std::string error;
    ASSERT_TRUE(Env::load(&error)) << error;
    EXPECT_EQ(Env::get("BASE_URL").value_or("").rfind("https://localhost", 0), 0u);
    EXPECT_TRUE(Env::brokenLines().empty());

    QTemporaryDir dir;
    // Under a root that was set, the leading "assets/" falls away. The folder is empty, so loading
    // must fail and name the file.
    his::setAssetRoot(dir.path());
    EXPECT_EQ(his::assetPath("assets/translations/en-US.json"),
              QDir(dir.path()).filePath("translations/en-US.json"));
    EXPECT_FALSE(Env::load(&error));
    EXPECT_NE(error.find(".env"), std::string::npos);
    his::setAssetRoot({});
    Env::reset();
}

} // namespace
