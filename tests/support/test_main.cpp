// Test main: a QApplication on the offscreen platform with private HOME and XDG folders.
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/sanitizer_defaults.h"

#include "core/app/chart/graph_card_model.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace {

// Every test starts as a fresh workstation does: the shipped texts in English, and the constant
// tables not built yet, so that they are built in the language of the test's first use.
class FreshWorkstationPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        // The shipped tables are read once; each test gets them back as they were shipped.
        static const bool shipped = his::UtilsLocalization::initLanguages();
        static const auto en = his::Translator::instance().table("en");
        static const auto mn = his::Translator::instance().table("mn");
        auto& translator = his::Translator::instance();
        translator.clear();
        if (shipped) {
            translator.install("en", en);
            translator.install("mn", mn);
        }
        translator.setLanguage("en");
        his::resetStatusTables();
    }
};

// CTest runs each program in shards that gtest takes from the environment. The shard is chosen
// before the first test starts; from then on the variables are dropped, so that a test starting
// this program again (a child process with its own filter) runs that filter whole.
class ShardOnlyThisProcess : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Asia/Ulaanbaatar");

    QTemporaryDir home;
    const QString root = home.path();
    for (const char* sub : {"config", "data", "cache", "runtime"}) QDir(root).mkpath(sub);
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    QStandardPaths::setTestModeEnabled(true);

    QApplication app(argc, argv);
    his::ChartMotion::setEnabled(false);  // charts draw their series at once
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshWorkstationPerTest);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ShardOnlyThisProcess);
    return RUN_ALL_TESTS();
}
