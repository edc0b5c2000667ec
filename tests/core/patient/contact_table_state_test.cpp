// The contact table's holder: the number checks of an addition, the stored type, the titles, the
// mark prefixes, editing in place with each row's own type choice, deleting.
#include <gtest/gtest.h>

#include "core/patient/contact_table_state.h"
#include "core/store/translator.h"

namespace his {
namespace {

// Exercises the contact table's holder without a server. add() returns nothing when a number is
// taken and otherwise the key of the refusal; pressEdit() opens a row and, pressed again, writes
// its inputs back. Changes to the rows go out through rowsChanged with the whole list, of which
// the fixture keeps the sizes. Marks and open edits belong to the row rather than to its position.
// This helper leaves the type absent when given a null pointer.
PersonContact phoneContact(const char* use, const char* phone) {
    PersonContact c;
    if (use) c.use = use;
    c.phone = phone;
    return c;
}

class ContactTableStateTest : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().clear(); }
    // Call it before the actions to be counted. One size is stored per signal, so the vector shows
    // both how often rows were handed on and how many there were.
    void listen(ContactTableState& state) {
        QObject::connect(&state, &ContactTableState::rowsChanged,
                         [this](const std::vector<PersonContact>& rows) { handedOn.push_back(rows.size()); });
    }
    std::vector<std::size_t> handedOn;
};

TEST_F(ContactTableStateTest, ANumberIsTakenOnlyWithExactlyEightDigitsAndOnce) {
    ContactTableState state({}, true);
    listen(state);
    struct Case {
        QString number;
        std::optional<QString> refused;
    };
    // The cases share one state and their order matters: 99112233 is accepted first and refused as
    // a duplicate the second time. "9911 223" is eight characters long but has seven digits, so
    // checking the length alone would let it in.
    for (const Case& c : {Case{"9911223", "Invalid_phone_number"}, Case{"991122334", "Invalid_phone_number"},
                          Case{"9911 223", "Invalid_phone_number"}, Case{"", "Invalid_phone_number"},
                          Case{"99112233", std::nullopt}, Case{"99112233", "Duplicated_phone_number"},
                          Case{"99112234", std::nullopt}})
        EXPECT_EQ(state.add(QStringLiteral("Mobile_phone"), c.number), c.refused) << c.number.toStdString();
    ASSERT_EQ(state.rowCount(), 2);
    EXPECT_EQ(state.row(0).use, "Mobile_phone");
    EXPECT_EQ(state.row(1).phone, "99112234");
    // Two signals for seven calls: a refused number hands nothing on.
    EXPECT_EQ(handedOn, std::vector<std::size_t>({1, 2}));
}

TEST_F(ContactTableStateTest, ATypeNeverChosenIsAddedAbsent) {
    ContactTableState state({}, false);
    state.add(std::nullopt, "88112233");
    EXPECT_EQ(state.row(0).use, std::nullopt);
}

TEST_F(ContactTableStateTest, TheTitlesFollowTheMarkSwitchAndTheTypesKeepTheirKeys) {
    Translator::instance().install("en", {{"Type", "Type"}, {"Phone", "Phone"}, {"Phone_number", "Phone number"},
                                          {"Mobile_phone", "Mobile phone"}});
    Translator::instance().setLanguage("en");
    // The mark column brings an empty title in front, and the phone column also takes a different
    // key: "Phone" with marks, "Phone_number" without.
    EXPECT_EQ(ContactTableState({}, true).titles(), QStringList({"", "Type", "Phone"}));
    EXPECT_EQ(ContactTableState({}, false).titles(), QStringList({"Type", "Phone number"}));
    const auto options = ContactTableState::typeOptions();
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[1].label, "Mobile phone");
    // The label is translated but the value stays the key, so a stored type does not depend on the
    // language.
    EXPECT_EQ(options[1].value, "Mobile_phone");
    EXPECT_EQ(options[0].value, "Home_ad");
    EXPECT_EQ(options[2].value, "Work");
    // The translator is one shared instance; texts left installed would reach later tests.
    Translator::instance().clear();
}

TEST_F(ContactTableStateTest, TheMarkIsHiddenForTheFixedPrefixesAndWithoutTheSwitch) {
    struct Case {
        const char* phone;
        bool shown;
    };
    // Two digits decide, not one: 92 hides the mark while 91 shows it, and 60 and 66 hide it while
    // 61 shows it.
    for (const Case& c : {Case{"92112233", false}, Case{"71112233", false}, Case{"11112233", false},
                          Case{"60112233", false}, Case{"66112233", false}, Case{"88112233", true},
                          Case{"91112233", true}, Case{"61112233", true}}) {
        ContactTableState marked({phoneContact("Work", c.phone)}, true);
        EXPECT_EQ(marked.showsMark(0), c.shown) << c.phone;
        EXPECT_FALSE(ContactTableState({phoneContact("Work", c.phone)}, false).showsMark(0));
    }
    ContactTableState state({phoneContact("Work", "88112233")}, true);
    listen(state);
    state.toggleMark(0);
    EXPECT_TRUE(state.edit(0).marked);
    EXPECT_TRUE(handedOn.empty());  // the mark is not handed on
}

TEST_F(ContactTableStateTest, AnEditWritesTheRowsOwnTypeAndTheTypedNumber) {
    ContactTableState state({phoneContact("Work", "88112233"), phoneContact("Home_ad", "99112233")}, true);
    listen(state);
    // Both rows are open at once, to show that a choice made in one does not leak into the other.
    state.pressEdit(0);
    state.pressEdit(1);
    EXPECT_EQ(state.edit(0).type, "Work");
    state.chooseType(0, QStringLiteral("Mobile_phone"));
    EXPECT_EQ(state.edit(1).type, "Home_ad");
    state.setNumberInput(0, "88112244");
    state.pressEdit(0);
    state.pressEdit(1);
    EXPECT_EQ(state.row(0).use, "Mobile_phone");
    EXPECT_EQ(state.row(0).phone, "88112244");
    EXPECT_EQ(state.row(1).use, "Home_ad");
    // Nothing was typed for this row, so closing the edit writes back the number it had.
    EXPECT_EQ(state.row(1).phone, "99112233");
    // A cleared choice keeps the stored type.
    state.pressEdit(0);
    state.chooseType(0, std::nullopt);
    state.pressEdit(0);
    EXPECT_EQ(state.row(0).use, "Mobile_phone");
    // Six presses, six signals: opening a row hands the rows on as well as closing it, while
    // choosing a type and typing a number do not.
    EXPECT_EQ(handedOn.size(), 6u);
}

TEST_F(ContactTableStateTest, DeletingRemovesTheRowWithItsOwnState) {
    ContactTableState state({phoneContact("Work", "88112233"), phoneContact("Home_ad", "99112233")}, true);
    state.toggleMark(1);
    // Removal goes by the row's key and not its position. The second row then moves to position 0
    // and must bring its mark along.
    state.removeRow(state.rowKey(0));
    ASSERT_EQ(state.rowCount(), 1);
    EXPECT_EQ(state.row(0).phone, "99112233");
    EXPECT_TRUE(state.edit(0).marked);
}

} // namespace
} // namespace his
