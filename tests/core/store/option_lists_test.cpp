/*
 * Checks the fixed option lists behind the program's dropdowns: which label goes with which stored
 * value, how many entries a list holds, and which entries stand first and last. The tests are
 * parameterised by interface language, and expected labels come from the fixture's tr. The lists
 * are built once and then shared, so a label stays in the language that was current at its first
 * use; the last test holds them to that.
 */
#include <gtest/gtest.h>

#include "core/store/color_tables.h"
#include "core/store/option_lists.h"
#include "support/shipped_translations.h"

namespace his {
namespace {

using test::ShippedLanguageTest;

class OptionLists : public ShippedLanguageTest {};
HIS_IN_EN_AND_MN(OptionLists);

DropdownItem optionItem(const QString& label, const char* value) { return DropdownItem(label, QString::fromUtf8(value)); }

TEST_P(OptionLists, TranslatedLabelsAndValues) {
    EXPECT_EQ(genderOptions(), (DropdownItems{optionItem(tr("MALE"), "MALE"), optionItem(tr("FEMALE"), "FEMALE"),
                                              optionItem(tr("Other"), "OTHERS")}));
    EXPECT_EQ(foreignOptions(), (DropdownItems{optionItem(tr("No"), "No"), optionItem(tr("Yes"), "Yes")}));
    // In these two lists the stored value is also the translation key, so a label can be checked
    // against tr of its own value. An item without a value would look up an empty key.
    const std::pair<const DropdownItems*, std::size_t> keyed[] = {{&degreeOptions(), 8}, {&licenseTypeOptions(), 7}};
    for (const auto& [list, size] : keyed) {
        ASSERT_EQ(list->size(), size);
        for (const DropdownItem& item : *list) {
            EXPECT_EQ(item.label, tr(item.value.value_or(QString()).toUtf8().constData())) << item.value.value_or(QString()).toStdString();
            EXPECT_TRUE(item.description.isEmpty());
        }
    }
    EXPECT_EQ(degreeOptions().front().value, "Non-educated");
    EXPECT_EQ(licenseTypeOptions().back().value, "Other");
}

// The label is the code, a colon and the translated text with nothing between them, while the
// value is the bare code.
TEST_P(OptionLists, FrequencyLabelsJoinCodeAndTextWithoutABlank) {
    ASSERT_EQ(frequencies().size(), 11u);
    EXPECT_EQ(frequencies().front(), optionItem("QD:" + tr("Once_daily"), "QD"));
    EXPECT_EQ(frequencies()[9], optionItem("STAT:" + tr("Drug_immediately"), "STAT"));
    EXPECT_EQ(frequencies().back().value, "Q24H");
}

TEST_P(OptionLists, FixedLabels) {
    ASSERT_EQ(constAges().size(), 15u);
    EXPECT_EQ(constAges().front(), optionItem(QString::fromUtf8("1 хүртэлх"), "0-1"));
    EXPECT_EQ(constAges()[1], optionItem("1-4", "1-4"));
    // The open-ended last group shows "65+" but stores a closed range, 65-200, so label and value
    // differ here, unlike "1-4".
    EXPECT_EQ(constAges().back(), optionItem("65+", "65-200"));
    ASSERT_EQ(bloodTypeOptions().size(), 8u);
    EXPECT_EQ(bloodTypeOptions()[7], optionItem("AB-", "AB_NEGATIVE"));
    ASSERT_EQ(appointmentCancelReasons().size(), 3u);
    EXPECT_EQ(appointmentCancelReasons()[2], optionItem(QString::fromUtf8("Бусад"), "Бусад"));
    ASSERT_EQ(insuranceTypes().size(), 8u);
    EXPECT_EQ(insuranceTypes()[7].value, "7");
}

// Zero is a real insurance number here, so a text that is empty or unknown has to give nullopt and
// not 0.
TEST_P(OptionLists, InsuredTypeNumberFromTheStoredLabel) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0-18 насны хүүхэд", 1},
        {"ЭМД өөрөө хариуцах", 0},
        {"Ял эдэлж", 6},
        {"Хөгжлийн бэрхшээлтэй иргэн", 7},
        {"", std::nullopt},
        {"unknown", std::nullopt}};
    for (const auto& [stored, number] : cases)
        EXPECT_EQ(insuranceTypeNumber(QString::fromUtf8(stored)), number) << stored;
}

TEST_P(OptionLists, PlainListsAreKeysOfBothTables) {
    EXPECT_EQ(maritalStatus().size(), 6);
    EXPECT_EQ(ethnicities().size(), 18);
    EXPECT_EQ(countries().size(), 101);
    EXPECT_EQ(countries().front(), "Afghanistan");
    EXPECT_EQ(countries()[59], "Mongolia");
    EXPECT_EQ(countries().back(), "Zimbabwe");
    for (const QStringList* list : {&maritalStatus(), &ethnicities(), &countries()})
        for (const QString& key : *list) EXPECT_TRUE(inBothTables(key)) << key.toStdString();
    // Unlike the three lists above, months holds translated texts and not keys, so it is compared
    // with tr and kept out of the key check.
    ASSERT_EQ(months().size(), 12);
    EXPECT_EQ(months().front(), tr("January"));
    EXPECT_EQ(months().back(), tr("December"));
    ASSERT_EQ(colorPickerAvailable().size(), 15u);
    EXPECT_EQ(colorPickerAvailable().front(), 0xFFFFEBEEu);
    EXPECT_EQ(colorPickerAvailable().back(), 0xFFECEFF1u);
}

TEST_P(OptionLists, LabelsKeepTheLanguageOfFirstUse) {
    const QString first = genderOptions().front().label;
    const QString month = months()[4];
    // Switches to the other language after the lists have been used. The labels must not change,
    // and tr, called after the switch, must still give the text of the test's own language.
    Translator::instance().setLanguage(language() == u"mn" ? "en" : "mn");
    EXPECT_EQ(genderOptions().front().label, first);
    EXPECT_EQ(months()[4], month);
    EXPECT_EQ(first, tr("MALE"));
}

} // namespace
} // namespace his
