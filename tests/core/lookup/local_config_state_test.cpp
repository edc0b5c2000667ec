// The workstation settings card's state: the defaults of a fresh workstation, the stored settings
// over them, the rows by key and kind, the colour pick that saves at once, the TDB terminals, the
// font-size bound and a failed write.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

#include "core/app/side_bar_provider.h"
#include "core/base/json_parse.h"
#include "core/lookup/local_config_state.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "core/store/workstation_settings.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// Drives a LocalConfigState and compares what it returns, what the preference under
// pref::kUserLocalConfig holds and which toasts were raised. A state is built on the preferences
// and started before anything is read or edited; edits then stay in memory until saveConfig() or a
// colour pick writes them. The two helpers parse the stored text itself, so the order of keys and
// the types of values show as they were written.
class LocalConfigStateTest : public test::ServerFixture {
protected:
    std::vector<std::string> storedKeys() {
        std::vector<std::string> keys;
        const auto text = prefs().getString(pref::kUserLocalConfig);
        if (!text) return keys;
        const Json object = parseJsonOrDiscarded(*text);
        for (const auto& [key, value] : object.items()) keys.push_back(key);
        return keys;
    }
    // Gives a null Json when nothing was stored, so a member looked up in it is null and the
    // comparison fails without stopping the test.
    Json stored() {
        const auto text = prefs().getString(pref::kUserLocalConfig);
        return text ? parseJsonOrDiscarded(*text) : Json();
    }
    // GoogleTest builds a new fixture for each test, so the list starts empty and sizes can be
    // compared exactly.
    test::RecordingNotifier toasts;
};

TEST_F(LocalConfigStateTest, AFreshWorkstationShowsEveryDefaultAndStoresNothing) {
    LocalConfigState state(prefs(), nullptr);
    state.start();
    EXPECT_EQ(state.settings(), defaultWorkstationSettings());
    using R = LocalConfigRow;
    // The key is paired with the kind of row it should get, and is streamed into the failure
    // message because the loop shares one expectation.
    const std::vector<std::pair<const char*, R>> rows = {
        {"GOLOMT_POS_URL", R::text}, {"GOLOMT_POS_PORT", R::text}, {"GOLOMT_POS_TERMINAL_ID", R::text},
        {"TDB_POS_URL", R::tdbTerminal}, {"TDB_POS_SERIAL_NUMBER", R::text},
        {"EMR_DEFAULT_TEMPLATE_SHOW_AS_DIALOG", R::flag}, {"EMR_DEFAULT_TEMPLATE_AUTO_SAVE", R::flag},
        {"EBARIMT_PRINTER", R::printer}, {"DEFAULT_PRINTER", R::printer}, {"PROCESS_AUTO_RECEIVE", R::flag},
        {"SIDEBAR_COLOR", R::color}, {"DATABANK_URL", R::text}, {"FONT_SIZE", R::fontSize}, {"PRIMARY_TEXT_COLOR", R::color},
    };
    for (const auto& [key, row] : rows) EXPECT_EQ(state.rowOf(key), row) << key;
    EXPECT_FALSE(prefs().getUserLocalConfig()) << "the defaults live only in the card";
    state.setText("GOLOMT_POS_TERMINAL_ID", "typed");
    EXPECT_FALSE(prefs().getUserLocalConfig()) << "typing without saving stores nothing";
}

TEST_F(LocalConfigStateTest, APickedColourSavesAtOnceEveryKeyInGroupOrderWithEightDigitColours) {
    SideBarProvider sideBar;
    LocalConfigState state(prefs(), &sideBar);
    state.start();
    // No saveConfig() follows: the true result already means the whole object was written.
    ASSERT_TRUE(state.setColor("SIDEBAR_COLOR", 0xFF112233u));
    std::vector<std::string> expected;
    // The expected keys come from the defaults in their own order, so the vectors differ if a key
    // is missing, added or moved.
    const Json defaults = defaultWorkstationSettings();
    for (const auto& [key, value] : defaults.items()) expected.push_back(key);
    EXPECT_EQ(storedKeys(), expected);
    EXPECT_EQ(stored()["SIDEBAR_COLOR"], "ff112233");
    // This colour was not picked, yet its default is written too, with its alpha in the first two
    // digits.
    EXPECT_EQ(stored()["PRIMARY_TEXT_COLOR"], "ff0a2999");
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, translate("Success"));
    EXPECT_EQ(sideBar.color(), 0xFF112233u) << "the sidebar takes the new colour at once";
    EXPECT_EQ(state.rowOf("SIDEBAR_COLOR"), LocalConfigRow::color);
}

// The stored object mixes a six-digit colour, a number under a text key, a colour with zero alpha
// and a key without a default.
TEST_F(LocalConfigStateTest, StoredSettingsLieOverTheDefaultsAsStored) {
    prefs().set(pref::kUserLocalConfig,
                R"({"SIDEBAR_COLOR":"#112233","GOLOMT_POS_PORT":9,"PRIMARY_TEXT_COLOR":"00000a29","OWN_KEY":"kept"})");
    LocalConfigState state(prefs(), nullptr);
    state.start();
    EXPECT_EQ(state.colorOf("SIDEBAR_COLOR"), 0xFF112233u) << "a hash and six digits read as opaque";
    EXPECT_EQ(state.colorOf("PRIMARY_TEXT_COLOR"), 0x00000A29u) << "eight digits keep their little alpha";
    EXPECT_EQ(state.rowOf("GOLOMT_POS_PORT"), LocalConfigRow::hidden) << "a stored number is not shown";
    EXPECT_EQ(state.rowOf("OWN_KEY"), LocalConfigRow::text);
    ASSERT_TRUE(state.saveConfig());
    EXPECT_EQ(stored()["OWN_KEY"], "kept");
    // The hidden row still keeps its value through a save, as the number 9 and not as text.
    EXPECT_EQ(stored()["GOLOMT_POS_PORT"], 9);
    // The leading zeros have to survive the way back to text; without them the colour would no
    // longer have eight digits.
    EXPECT_EQ(stored()["PRIMARY_TEXT_COLOR"], "00000a29");

    prefs().set(pref::kUserLocalConfig, "{not json");
    // A second state is needed because the first one already holds the settings it read in
    // start().
    LocalConfigState fresh(prefs(), nullptr);
    fresh.start();
    EXPECT_EQ(fresh.settings(), defaultWorkstationSettings()) << "an unreadable object shows the defaults";
    ASSERT_TRUE(fresh.saveConfig());
    // OWN_KEY from the earlier object would make the count one higher than the defaults.
    EXPECT_EQ(storedKeys().size(), defaultWorkstationSettings().size()) << "and the next save replaces it";
}

TEST_F(LocalConfigStateTest, TheTerminalListComesFromTheAddressInTheFieldAndTheSelectedOneStays) {
    // Both terminals share the terminal id T-7, so only the serial number tells them apart.
    stub->on("GET", "/tdb", StubReply::json(R"([{"serialNumber":"A-1","info":{"terminalId":"T-7","deviceName":"PAX A35","appName":"TDB POS","version":"2.1"},"portName":"COM1"},{"serialNumber":"B-2","info":{"terminalId":"T-7","deviceName":"PAX A35","appName":"TDB POS","version":"2.1"},"portName":"COM2"}])"));
    LocalConfigState state(prefs(), nullptr);
    state.start();
    state.setText("TDB_POS_URL", url("/tdb").toStdString());
    QCoro::waitFor(state.getTdbPosTerminals());
    ASSERT_EQ(stub->requestsTo("GET", "/tdb").size(), 1u) << "the unsaved address is used";
    ASSERT_EQ(state.tdbTerminals().size(), 2u);
    EXPECT_EQ(state.tdbTerminals()[0].portName, "COM1");
    state.chooseTdbTerminal("A-1");
    EXPECT_EQ(state.textOf("TDB_POS_SERIAL_NUMBER"), "A-1");
    // Attached after the first choice, so that it counts signals from the repeated choice alone.
    QSignalSpy rebuilds(&state, &LocalConfigState::changed);
    state.chooseTdbTerminal("A-1");
    EXPECT_EQ(rebuilds.count(), 0) << "the selected terminal's button does nothing";
    state.chooseTdbTerminal("B-2");
    EXPECT_EQ(state.textOf("TDB_POS_SERIAL_NUMBER"), "B-2");
    EXPECT_FALSE(prefs().getUserLocalConfig());

    stub->on("GET", "/tdb", StubReply::json(R"({"message":"down"})", 500));
    QCoro::waitFor(state.getTdbPosTerminals());
    EXPECT_EQ(state.tdbTerminals().size(), 2u) << "a failed request keeps the list";
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_EQ(toasts.entries.back().description, translate("Failed"));
}

TEST_F(LocalConfigStateTest, TheFontSizeStopsWhereTheSampleWouldFallBelowOne) {
    LocalConfigState state(prefs(), nullptr);
    state.start();
    state.stepFontSize("FONT_SIZE", 1);
    EXPECT_EQ(state.fontSizeOf("FONT_SIZE"), 1);
    // The value is an offset to the base size, and base plus offset stops at 1. Starting from 1,
    // twenty unbounded steps would end at -19, so the loop shows the stop as long as the base is
    // below 20.
    for (int i = 0; i < 20; ++i) state.stepFontSize("FONT_SIZE", -1);
    EXPECT_EQ(state.fontSizeOf("FONT_SIZE"), 1 - LocalConfigState::kBaseFontSize);
    EXPECT_FALSE(prefs().getUserLocalConfig());
}

TEST_F(LocalConfigStateTest, AFailedWriteShowsTheInformationToastAndKeepsTheEdits) {
    auto store = std::make_unique<MemoryKeyValueStore>();
    // Taken before the move, since the unique_ptr is empty afterwards; its later use relies on
    // pref keeping the store alive.
    MemoryKeyValueStore* raw = store.get();
    SharedPref pref(std::move(store), std::make_shared<MemorySecretStore>());
    QCoro::waitFor(pref.init());
    LocalConfigState state(pref, nullptr);
    state.start();
    state.setText("GOLOMT_POS_TERMINAL_ID", "T-7");
    // Switched on after init() and start(), so the save is the step that meets the failure.
    raw->setFailWrites(true);
    EXPECT_FALSE(state.saveConfig());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "info");
    EXPECT_EQ(toasts.entries[0].description, translate("Failed"));
    EXPECT_EQ(state.textOf("GOLOMT_POS_TERMINAL_ID"), "T-7");
    EXPECT_FALSE(pref.getUserLocalConfig());
}

} // namespace
} // namespace his
