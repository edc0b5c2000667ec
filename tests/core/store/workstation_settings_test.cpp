/*
 * Checks how workstation settings are described, labelled, read, saved and announced. The group
 * table supplies the keys, their order, kinds and defaults; reading lays the stored JSON text over
 * those defaults, and saving writes the whole object back as text. Colours are integers in memory
 * and hex text in the store, so both directions are tested apart and together. Each test gets a
 * fresh SharedPref over in-memory stores, which has to be initialised before use.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"
#include "core/store/workstation_settings.h"
#include "support/shipped_translations.h"

namespace his {
namespace {

class WorkstationSettings : public test::ShippedLanguageTest {
protected:
    void SetUp() override {
        ShippedLanguageTest::SetUp();
        // init() is a coroutine; waiting here makes sure that the preferences are ready before a
        // test body touches them.
        QCoro::waitFor(pref.init());
    }
    SharedPref pref{std::make_unique<MemoryKeyValueStore>(), std::make_shared<MemorySecretStore>()};
};
HIS_IN_EN_AND_MN(WorkstationSettings);

TEST_P(WorkstationSettings, GroupsKeysAndDefaultsInOrder) {
    std::vector<std::string> names;
    std::size_t keys = 0;
    for (const SettingGroup& group : configGroup()) {
        names.push_back(group.name);
        keys += group.settings.size();
        // A group's name doubles as its translation key, so a new group needs an entry in both
        // language tables.
        EXPECT_TRUE(inBothTables(QString::fromStdString(group.name))) << group.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Golomt_pos", "Tdb_pos", "Emr_config", "Printer", "Lab_config", "Other"}));
    EXPECT_EQ(keys, 14u);
    const Json defaults = defaultWorkstationSettings();
    // Comparing the dumped text pins the key order and the JSON types too. Colours stand as
    // decimal integers here: 4281025433 is 0xFF2B4399 and 4278856089 is 0xFF0A2999.
    EXPECT_EQ(defaults.dump(),
              R"({"GOLOMT_POS_URL":"http://127.0.0.1:8500","GOLOMT_POS_PORT":"9","GOLOMT_POS_TERMINAL_ID":"",)"
              R"("TDB_POS_URL":"http://127.0.0.1:8765","TDB_POS_SERIAL_NUMBER":"",)"
              R"("EMR_DEFAULT_TEMPLATE_SHOW_AS_DIALOG":false,"EMR_DEFAULT_TEMPLATE_AUTO_SAVE":false,)"
              R"("EBARIMT_PRINTER":"","DEFAULT_PRINTER":"","PROCESS_AUTO_RECEIVE":true,)"
              R"("SIDEBAR_COLOR":4281025433,"DATABANK_URL":"http://127.0.0.1:27028","FONT_SIZE":0,)"
              R"("PRIMARY_TEXT_COLOR":4278856089})");
    EXPECT_TRUE(defaults["GOLOMT_POS_PORT"].is_string());
    EXPECT_TRUE(defaults["FONT_SIZE"].is_number_integer());
    EXPECT_EQ(findWorkstationSetting("SIDEBAR_COLOR")->kind, SettingKind::color);
    EXPECT_EQ(findWorkstationSetting("PROCESS_AUTO_RECEIVE")->kind, SettingKind::flag);
    // An unknown key gives a null pointer, so only keys known to be in the table may be
    // dereferenced directly as above.
    EXPECT_EQ(findWorkstationSetting("NOT_A_SETTING"), nullptr);
}

TEST_P(WorkstationSettings, LabelsTranslatedInTheLanguageOfFirstUse) {
    const auto& labels = localConfigLabel();
    EXPECT_EQ(labels.size(), 14u);
    EXPECT_EQ(labels.label("GOLOMT_POS_URL"), tr("Url"));
    EXPECT_EQ(labels.label("TDB_POS_URL"), tr("Url"));
    EXPECT_EQ(labels.label("DATABANK_URL"), tr("Databank_url"));
    EXPECT_EQ(labels.label("DEFAULT_PRINTER"), tr("Default_printer"));
    EXPECT_EQ(labels.label("PROCESS_AUTO_RECEIVE"), tr("Process_auto_receive"));
    EXPECT_EQ(labels.label("FONT_SIZE"), tr("Font_size"));
    EXPECT_EQ(labels.label("PRIMARY_TEXT_COLOR"), tr("Primary_text_color"));
    for (const auto& [key, label] : labels.rows()) EXPECT_FALSE(label.isEmpty()) << key;
    // After the switch the label must equal what tr gives now. A label kept from the earlier
    // language would fail here wherever the two translations differ.
    Translator::instance().setLanguage(language() == u"mn" ? "en" : "mn");
    EXPECT_EQ(localConfigLabel().label("GOLOMT_POS_PORT"), tr("Port"));
}

TEST_P(WorkstationSettings, StoredValuesLieOverTheDefaults) {
    EXPECT_EQ(readWorkstationSettings(pref), defaultWorkstationSettings());
    // Only two keys are stored; the other twelve have to come from the defaults.
    pref.setUserLocalConfig(Json{{"FONT_SIZE", 2}, {"PROCESS_AUTO_RECEIVE", false}});
    Json expected = defaultWorkstationSettings();
    expected["FONT_SIZE"] = 2;
    expected["PROCESS_AUTO_RECEIVE"] = false;
    EXPECT_EQ(readWorkstationSettings(pref), expected);
}

// One bad stored setting falls back to its default alone; the others stay as stored.
TEST_P(WorkstationSettings, ABadStoredSettingFallsBackAlone) {
    struct Case {
        const char* stored;
        Json changes;  // from the defaults
    };
    // Colour text may start with "#"; eight digits carry their own alpha, and six are taken as
    // opaque, so "112233" gives 0xFF112233. Other lengths, non-hex text and plain numbers fall
    // back. FONT_SIZE must be a whole number in range: 2.5, "3" and 99999999999 fall back, -3
    // stays. Keys outside the table are kept, and text that is not a JSON object leaves just the
    // defaults.
    const Case cases[] = {
        {R"({"SIDEBAR_COLOR":"#80112233","FONT_SIZE":2})", {{"SIDEBAR_COLOR", 0x80112233u}, {"FONT_SIZE", 2}}},
        {R"({"SIDEBAR_COLOR":"#00112233"})", {{"SIDEBAR_COLOR", 0x00112233u}}},
        {R"({"PRIMARY_TEXT_COLOR":"112233"})", {{"PRIMARY_TEXT_COLOR", 0xFF112233u}}},
        {R"({"SIDEBAR_COLOR":"zz","FONT_SIZE":2})", {{"FONT_SIZE", 2}}},
        {R"({"SIDEBAR_COLOR":"#FF1122334455","DEFAULT_PRINTER":"P1"})", {{"DEFAULT_PRINTER", "P1"}}},
        {R"({"PRIMARY_TEXT_COLOR":12345,"DEFAULT_PRINTER":"P1"})", {{"DEFAULT_PRINTER", "P1"}}},
        {R"({"PRIMARY_TEXT_COLOR":null,"EBARIMT_PRINTER":"E"})", {{"EBARIMT_PRINTER", "E"}}},
        {R"({"FONT_SIZE":"3","PROCESS_AUTO_RECEIVE":false})", {{"PROCESS_AUTO_RECEIVE", false}}},
        {R"({"FONT_SIZE":2.5,"GOLOMT_POS_PORT":9,"TDB_POS_URL":"http://t"})", {{"TDB_POS_URL", "http://t"}}},
        {R"({"FONT_SIZE":99999999999,"EMR_DEFAULT_TEMPLATE_AUTO_SAVE":"true"})", Json::object()},
        {R"({"FONT_SIZE":-3,"OWN_KEY":"kept"})", {{"FONT_SIZE", -3}, {"OWN_KEY", "kept"}}},
        {R"({"FONT_SIZE":2)", Json::object()},
        {"not json", Json::object()},
        {"[1,2]", Json::object()},
    };
    for (const Case& c : cases) {
        // Writes the raw text under the key, which lets the cases store broken JSON that a Json
        // argument could not express.
        pref.set(pref::kUserLocalConfig, c.stored);
        Json expected = defaultWorkstationSettings();
        for (const auto& [key, value] : c.changes.items()) expected[key] = value;
        EXPECT_EQ(readWorkstationSettings(pref), expected) << c.stored;
    }
}

TEST_P(WorkstationSettings, SavedWithColoursAsHexTextAndReadBack) {
    Json settings = defaultWorkstationSettings();
    settings["SIDEBAR_COLOR"] = 0x80112233u;
    settings["PRIMARY_TEXT_COLOR"] = 0x000a2999u;  // little alpha: still eight digits
    settings["FONT_SIZE"] = 3;
    settings["GOLOMT_POS_TERMINAL_ID"] = "T-1";
    ASSERT_TRUE(saveWorkstationSettings(pref, settings));
    const auto stored = pref.getString(pref::kUserLocalConfig);
    ASSERT_TRUE(stored);
    // Parses the stored text directly to see the form in the store, since readWorkstationSettings
    // would turn the colours back into integers.
    const Json storedJson = Json::parse(*stored);
    EXPECT_EQ(storedJson["SIDEBAR_COLOR"], "80112233");
    EXPECT_EQ(storedJson["PRIMARY_TEXT_COLOR"], "000a2999");
    EXPECT_EQ(storedJson["FONT_SIZE"], 3);
    EXPECT_EQ(storedJson.begin().key(), "GOLOMT_POS_URL") << "group order kept";
    EXPECT_EQ(readWorkstationSettings(pref), settings);
    EXPECT_FALSE(saveWorkstationSettings(pref, Json::array()));
    EXPECT_EQ(colorToHex(0xFF2B4399u), "ff2b4399");
    EXPECT_EQ(colorToHex(0x00000000u), "00000000");
    // The zero padding carries meaning: 0x000A2999 cut to "0a2999" would have six digits and read
    // back as opaque 0xFF0A2999.
    EXPECT_EQ(colorToHex(0x0000000Fu), "0000000f");
}

TEST_P(WorkstationSettings, WritesAndClearsAreAnnounced) {
    int changes = 0;
    // The notifier outlives this test and the lambda refers to a local counter. Destroying context
    // drops the connection, and it goes before changes because it is declared after it.
    QObject context;
    QObject::connect(&WorkstationSettingsNotifier::instance(), &WorkstationSettingsNotifier::changed, &context,
                     [&changes] { ++changes; });
    saveWorkstationSettings(pref, defaultWorkstationSettings());
    EXPECT_EQ(changes, 1);
    pref.setUserLocalConfig(Json::object());
    EXPECT_EQ(changes, 2);
    pref.setLanguage("mn");
    // Writing another preference must not count as a settings change, whereas clearing everything
    // must.
    EXPECT_EQ(changes, 2);
    pref.clearAll();
    EXPECT_EQ(changes, 3);
}

} // namespace
} // namespace his
