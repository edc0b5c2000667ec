// HIS_ENV_<KEY> in the process environment over the environment file's KEY (a local run against
// the sample hospital or another server).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/store/asset_root.h"
#include "core/store/env.h"

namespace {

using his::Env;

TEST(EnvOverride, ProcessEnvironmentReplacesTheFilesValues) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral(".env")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BASE_URL=https://localhost:8443\nERP_URL=https://localhost:8069\nSTAGE=local\n");
    file.close();
    his::setAssetRoot(dir.path());
    qputenv("HIS_ENV_BASE_URL", "http://127.0.0.1:40123");
    qputenv("HIS_ENV_EXTRA_KEY", "given");
    qputenv("HIS_ENV_", "no key");

    std::string error;
    ASSERT_TRUE(Env::load(&error)) << error;
    EXPECT_EQ(Env::value("BASE_URL"), "http://127.0.0.1:40123");
    EXPECT_EQ(Env::value("ERP_URL"), "https://localhost:8069");  // not overridden: the file's
    EXPECT_EQ(Env::value("EXTRA_KEY"), "given");
    EXPECT_FALSE(Env::get(""));

    // Text loaded directly (tests, other files) takes nothing from the process environment.
    Env::loadFromText("BASE_URL=https://his.example\n");
    EXPECT_EQ(Env::value("BASE_URL"), "https://his.example");

    qunsetenv("HIS_ENV_BASE_URL");
    qunsetenv("HIS_ENV_EXTRA_KEY");
    qunsetenv("HIS_ENV_");
    his::setAssetRoot({});
    Env::reset();
}

} // namespace
