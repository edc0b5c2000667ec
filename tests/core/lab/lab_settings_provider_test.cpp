// The settings screen's holder: the ten tab labels in the order of the settings pages table,
// frozen in the language of their first use.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/lab/lab_settings_provider.h"
#include "core/store/asset_root.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

using namespace his;

namespace {

struct LabSettingsProviderTest : ::testing::Test {
    void SetUp() override {
        // Order matters: the languages are loaded once the asset root is set, and the tables are
        // reset last so that their labels are built again in English.
        setAssetRoot({});
        ASSERT_TRUE(UtilsLocalization::initLanguages());
        Translator::instance().setLanguage("en");
        resetStatusTables();
    }
    void TearDown() override {
        // The second test leaves the translator in another language, with labels frozen from its
        // own run; both are put back for later tests.
        Translator::instance().setLanguage("en");
        resetStatusTables();
    }
};

TEST_F(LabSettingsProviderTest, TenTabsInTheTablesOrderWithTheirLabels) {
    LabSettingsProvider provider;
    const QStringList expected = {"Type", "Tube", "Lab unit", "Equipment", "Sample", "Make", translate("Lab_setting_tab_analyze"),
                                  "Bacteria class", "Bacteria", "Antibiotics"};
    // The loop below indexes ten tabs, so a shorter list has to stop the test here.
    ASSERT_EQ(provider.tabs().size(), 10);
    EXPECT_EQ(provider.tabs(), expected);
    const auto& rows = labSettingsPages().rows();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(provider.tabs()[i], rows[static_cast<std::size_t>(i)].second) << i;
        // The translation key is normally the capitalized row code; row 6, ANALYZE, has a key of
        // its own.
        EXPECT_EQ(provider.tabs()[i], translate(i == 6 ? QStringLiteral("Lab_setting_tab_analyze")
                                                       : capitalizeCode(QString::fromStdString(rows[static_cast<std::size_t>(i)].first))))
            << i;
    }
    EXPECT_EQ(rows[6].first, "ANALYZE");
    EXPECT_EQ(rows[3].first, "EQUIPMENT");
}

TEST_F(LabSettingsProviderTest, LabelsStayInTheLanguageOfFirstUseAndInitDoesNotNotify) {
    // This first use freezes the labels in English before the language changes.
    LabSettingsProvider first;
    const QStringList english = first.tabs();
    Translator::instance().setLanguage("mn");
    LabSettingsProvider later;
    EXPECT_EQ(later.tabs(), english);
    // The spy is attached after construction, so it counts only what onInit() emits.
    QSignalSpy changed(&later, &LabSettingsProvider::changed);
    later.onInit();
    EXPECT_EQ(later.tabs(), english);
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
