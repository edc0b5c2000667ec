// The registry's layout holders: the search by orders gives five new placeholder rows per search
// and keeps them on "Clear"; the summary's three tables; the wallet's sample entries.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/app/registry/registry_layouts.h"
#include "core/base/clock.h"

namespace his {
namespace {

TEST(PatientSearchOrderStateTest, EachSearchGivesFiveNewRowsAndClearKeepsThem) {
    PatientSearchOrderState state;
    EXPECT_TRUE(state.rows().empty());
    state.chooseColumn(QStringLiteral("3"));
    state.setSearchText(QStringLiteral("УБ9001"));
    state.onSearch();
    ASSERT_EQ(state.rows().size(), 5u);
    // A copy, since the next search replaces the rows in the state and the first batch is needed
    // for the comparison.
    const TableRows first = state.rows();
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Ids follow the position, counted from one: "1" for the first row up to "5" for the last.
        EXPECT_EQ(first[i].values()["id"], std::to_string(i + 1));
        // Each row carries a Patient, but an empty one: neither number nor name is filled,
        // whatever text was searched for.
        const Patient* patient = first[i].as<Patient>();
        ASSERT_TRUE(patient);
        EXPECT_FALSE(patient->nationalityId);
        EXPECT_TRUE(patient->name.empty());
    }
    state.onSearch();  // whatever the choice and text: five new rows
    ASSERT_EQ(state.rows().size(), 5u);
    EXPECT_FALSE(state.rows()[0] == first[0]);

    // Set up after the searches, so it counts the signals of onClear alone. Clearing resets both
    // the column and the text, yet listeners hear of it once.
    QSignalSpy changed(&state, &PatientSearchOrderState::changed);
    state.onClear();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(state.chosenColumn());
    EXPECT_TRUE(state.searchText().isEmpty());
    EXPECT_EQ(state.rows().size(), 5u);
}

TEST(PatientSearchOrderStateTest, ChoicesColumnsAndSampleCells) {
    // The sample registration date is today's date, so the clock is fixed at 2025-03-07.
    const ScopedClock clock(DateTime::local(2025, 3, 7, 15, 0));
    const auto choices = PatientSearchOrderState::columnChoices();
    ASSERT_EQ(choices.size(), 5u);
    EXPECT_EQ(choices[0].label, "First name");
    EXPECT_EQ(choices[4].label, "Email");
    EXPECT_EQ(choices[4].value, "5");
    std::vector<int> numbers;
    std::vector<std::string> labels;
    for (const auto& [number, column] : PatientSearchOrderState::columns()) {
        numbers.push_back(number);
        labels.push_back(column.label);
    }
    // The keys are not in ascending order, 9 stands before 8 and 16 before 6, so the columns must
    // stay in a container that keeps the order they are shown in.
    EXPECT_EQ(numbers, (std::vector<int>{0, 9, 8, 16, 6, 10, 11, 12}));
    EXPECT_EQ(labels, (std::vector<std::string>{"#", "Registration_date", "National_ID", "Age", "Gender", "Contact",
                                                "Email", ""}));
    // Column 12 has an empty heading and is therefore looked up by its number.
    EXPECT_EQ(*findColumn(PatientSearchOrderState::columns(), 12)->width, 80);
    // The numbering column, 0, has no sample text. The email column, 11, is left to the looser
    // check for an "@" below.
    const std::vector<std::pair<int, QString>> cells{
        {9, "2025-03-07"}, {8, "Register number"}, {16, "31"}, {6, "MALE"}, {10, "Phone number"}, {0, ""}};
    for (const auto& [column, text] : cells) EXPECT_EQ(PatientSearchOrderState::sampleText(column), text) << column;
    EXPECT_TRUE(PatientSearchOrderState::sampleText(11).contains('@'));
}

TEST(PatientSummarySectionsTest, ThreeEmptyTablesUnderTheirHeadings) {
    const auto sections = patientSummarySections();
    ASSERT_EQ(sections.size(), 3u);
    // Each heading with its number of columns; the order must match the order of the sections.
    const std::vector<std::pair<QString, std::size_t>> expected{
        {"Prescription/Medication", 11}, {"Prescription/Investigation", 11}, {"Prescription/Immunization", 8}};
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].heading, expected[i].first);
        const AppTableMeta& meta = *sections[i].table;
        // Stops the test before columns[0] and columns[1] are read from a table that is too short.
        ASSERT_EQ(meta.columns.size(), expected[i].second);
        EXPECT_EQ(meta.columns[0].column.label, "№");
        EXPECT_EQ(meta.columns[0].column.type, EnumTableColumnType::rowIndex);
        EXPECT_EQ(*meta.columns[0].column.width, 40);
        EXPECT_EQ(meta.columns[1].column.label, "Visit_id");
        EXPECT_EQ(meta.type, EnumTableType::full);
        EXPECT_EQ(meta.rowHeight, 34);
        EXPECT_EQ(meta.itemCount, 10);
        // Without a fetch function the tables have no source to load rows from, so they stay empty
        // whatever the item count says.
        EXPECT_FALSE(meta.fetch);
        EXPECT_FALSE(meta.showSummary);
    }
    EXPECT_EQ(sections[2].table->columns.back().column.label, "Instruction");
}

TEST(PatientWalletStateTest, SampleEntriesDateAndAmounts) {
    const ScopedClock clock(DateTime::local(2025, 3, 7, 15, 0));
    PatientWalletState wallet;
    // Month and day are written with two digits: 7 March gives "03" and "07", with the year at the
    // end.
    EXPECT_EQ(wallet.shownDateText(), QStringLiteral("03-р сарын 07, 2025"));
    ASSERT_EQ(wallet.entries().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Entries alternate: 0 and 2 are top-ups through QPAY, 1 and 3 are examinations paid from
        // the wallet.
        const bool topUp = i % 2 == 0;
        EXPECT_EQ(wallet.entries()[i].paymentType, topUp ? "QPAY" : "ХЭТЭВЧ");
        EXPECT_EQ(wallet.entries()[i].services, topUp ? "Хэтэвч цэнэглэлт" : "Эмчийн үзлэг");
    }
    // The amount has no thousands separator, and the currency sign follows without a space.
    EXPECT_EQ(PatientWalletState::amountLabel(wallet.entries()[0]), QStringLiteral("100000₮"));
    EXPECT_EQ(PatientWalletState::tabTitles(),
              (QStringList{"History", "lab_images", "MRI", "Billing", "Wallet"}));
    // This title is shown as it stands and not looked up as a translation key.
    EXPECT_FALSE(PatientWalletState::translatesTitle("MRI"));
    EXPECT_EQ(PatientWalletState::tableHeadings().size(), 9);
}

} // namespace
} // namespace his
