// The program's plugins are found beside it or in the build folder; a missing one, or a missing
// function, gives the reason instead of a function.
#include <gtest/gtest.h>

#include <utility>

#include <QString>

#include "core/store/credential_backend.h"
#include "core/store/plugin_library.h"
#include "core/store/xlsx.h"

namespace his::plugin_library_test {

TEST(PluginLibrary, FindsTheCorePluginsOfTheBuild) {
    const std::pair<const char*, const char*> plugins[] = {
        {"libhis_xlsx.so", kXlsxWorkbookWriterEntry},
        {"libhis_keychain.so", kCredentialBackendEntry},
    };
    for (const auto& [file, entry] : plugins) {
        QString error;
        EXPECT_NE(pluginFunction(QString::fromLatin1(file), entry, &error), nullptr) << file << ": " << error.toStdString();
    }
}

// The credential store answers through its plugin, loaded at the first call, once.
TEST(PluginLibrary, TheCredentialStoreIsThePlugins) {
    QString error;
    CredentialBackend* backend = credentialBackend(&error);
    ASSERT_NE(backend, nullptr) << error.toStdString();
    EXPECT_EQ(credentialBackend(), backend);
}

TEST(PluginLibrary, AMissingPluginOrFunctionGivesTheReason) {
    QString error;
    EXPECT_EQ(pluginFunction(QStringLiteral("libhis_nothing.so"), "anything", &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("libhis_nothing.so is not beside the program"));
    error.clear();
    EXPECT_EQ(pluginFunction(QStringLiteral("libhis_xlsx.so"), "noSuchFunction", &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("noSuchFunction"))) << error.toStdString();
}

} // namespace his::plugin_library_test
