// The program's plugins are found beside it or in the build folder; a missing one, or a missing
// function, gives the reason instead of a function.
#include <gtest/gtest.h>

#include <QString>

#include "core/store/plugin_library.h"
#include "core/store/xlsx.h"

namespace his::plugin_library_test {

TEST(PluginLibrary, FindsTheSpreadsheetPluginOfTheBuild) {
    QString error;
    EXPECT_NE(pluginFunction(QStringLiteral("libhis_xlsx.so"), kXlsxWorkbookWriterEntry, &error), nullptr) << error.toStdString();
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
