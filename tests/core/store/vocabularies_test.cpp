/*
 * Checks the fixed lookup tables behind clinical codes and display styles through their sizes,
 * chosen rows and misses. The tables come from accessor functions, and a key they lack gives an
 * empty result rather than a default. Some rows are checked by position, so the order of a table
 * counts as well as its content. The colour test also hands its table to the static TailwindParser
 * and empties that lookup again before it ends.
 */
#include <gtest/gtest.h>

#include "core/base/string_extensions.h"
#include "core/base/style_extensions.h"
#include "core/store/app_enums.h"
#include "core/store/clinical_vocabularies.h"
#include "core/store/display_vocabularies.h"

namespace his {
namespace {

TEST(ClinicalVocabularies, NursingProblemsKeyedAsStored) {
    const auto& problems = nursingProblemMaps();
    ASSERT_EQ(problems.size(), 50u);
    // The whole stored text is the key, number included. Row 27 leads from Mongolian to English
    // and row 1 the other way; lookup runs in one direction, so the English text of row 27 finds
    // nothing below.
    EXPECT_EQ(problems.label("#27. Шээс ялгаруулалт саатсан"), QString::fromUtf8("#27. Impaired urinary elimination"));
    // rows() counts from 0, so index 36 holds the entry numbered 37.
    EXPECT_EQ(problems.rows()[36].first, "#37. Ярих чадвар саатсан");
    EXPECT_EQ(problems.label("#1. Altered breathing pattern"), QString::fromUtf8("#1. Амьсгалах хэв маягийн өөрчлөлт"));
    EXPECT_EQ(problems.label("#23. Impaired gas exchange"), QString::fromUtf8("#23. Агаарын солилцооны  алдагдал"))
        << "rows 2 and 23 carry the same wording";
    EXPECT_EQ(problems.label("#2. Impaired gas exchange"), QString::fromUtf8("#2. Агаарын солилцооны  алдагдал"))
        << "double blank kept";
    EXPECT_FALSE(problems.label("#27. Impaired urinary elimination"));
    EXPECT_EQ(problems.rows().back().first, "#50. Impaired ability to walk");
}

TEST(ClinicalVocabularies, InsuranceAndCareKinds) {
    EXPECT_EQ(emdControl().size(), 15u);
    EXPECT_TRUE(emdControl().count("621300038"));
    EXPECT_FALSE(emdControl().count("621300037"));
    const auto ipd = diagnosisBaseTypeGroup().find("IPD");
    ASSERT_TRUE(ipd);
    EXPECT_EQ(ipd->size(), 13u);
    EXPECT_EQ(ipd->front(), 20530);
    EXPECT_EQ(diagnosisBaseTypeGroup().find("DIALYSIS"), (std::vector<int>{20400}));
    EXPECT_FALSE(diagnosisBaseTypeGroup().find("EMERGENCY"));
    // "IPD" and "ipd" must give the same number. DIALYSIS has a group of base types above, yet no
    // department number, so a caller has to handle the empty result.
    const std::pair<const char*, std::optional<int>> departs[] = {
        {"IPD", 7}, {"ipd", 7}, {"Outpatient", 2}, {"ICU", 1}, {"OT", 6}, {"DIALYSIS", std::nullopt}};
    for (const auto& [kind, number] : departs) EXPECT_EQ(departNoOf(kind), number) << kind;
}

TEST(ClinicalVocabularies, MinutesToTheNextTriage) {
    struct Case {
        const char* category;
        std::optional<long long> since;
        long long minutes;
    };
    // The results fit a limit per category minus the minutes passed: V gives 120 - 50 = 70, IV
    // gives 60 - 90 = -30, so a negative result means overdue. The unknown category X behaves like
    // a limit of 0, and without a starting time the result is 0.
    const Case cases[] = {{"V", 50, 70}, {"I", 50, -50}, {"II", 0, 15}, {"IV", 90, -30},
                          {"X", 5, -5},  {"V", std::nullopt, 0}};
    for (const Case& c : cases) EXPECT_EQ(minutesToNextTriage(c.category, c.since), c.minutes) << c.category;
}

TEST(ClinicalVocabularies, CompositionPaths) {
    EXPECT_EQ(chiefComplaintKeyMap().size(), 2u);
    EXPECT_EQ(chiefComplaintKeyMap().find("consultationType"), "cw39/cw44/cw56:0/cw60|value");
    ASSERT_EQ(vitalSignKeyMap().size(), 9u);
    EXPECT_EQ(vitalSignKeyMap().find("bmi"), "ar61/ar62/ar88/ar89/ar90/ar92/ar95");
    EXPECT_EQ(vitalSignKeyMap().rows().back().first, "respiratoryRate");
}

TEST(ClinicalVocabularies, CyrillicLettersByPosition) {
    EXPECT_EQ(cyrillicToIndex("Ү"), "23");
    EXPECT_FALSE(cyrillicToIndex("ү"));
    EXPECT_EQ(cyrillicToIndex("Я"), "35");
    // Each letter becomes its two-digit position, У 22 and Б 02, followed by the eight digits. The
    // letter table knows capitals only, so the id must be raised to upper case first.
    EXPECT_EQ(StringExtensions::nationalityIdToNumber("уб12345678"), "220212345678") << "lower case read as upper";
}

TEST(DisplayVocabularies, RichTextStyles) {
    const auto& styles = quillStyles();
    EXPECT_EQ(styles.size(), 45u);
    // The indents grow by 4px a level from a base of 8px: level 1 gives 12, level 3 gives 20,
    // level 8 gives 40.
    const std::pair<const char*, const char*> cases[] = {
        {".ql-indent-1", "padding-left: 12px;"},
        {".ql-indent-3", "padding-left: 20px;"},
        {".ql-indent-8", "padding-left: 40px;"},
        {".ql-size-huge", "font-size: 28px;"},
        {".ql-size-small", "font-size: 11.375px;"},
        {".ql-editor h6", "font-size: 8.75px;"},
        {".ql-bg-red", "background-color: #E60000;"},
        {".ql-bg-black", "background-color: #000000;"},
        {".ql-color-white", "color: #FFFFFF;"},
        {".ql-color-purple", "color: #9933FF;"},
        {".ql-direction-rtl", "direction: rtl;"}};
    for (const auto& [selector, style] : cases) EXPECT_EQ(styles.find(selector), style) << selector;
    EXPECT_FALSE(styles.find(".ql-color-black"));
    EXPECT_NE(quillStyleSheet().find(".ql-editor td { border: 1px solid #000000; padding: 2px 5px; }\n"),
              std::string::npos);
}

TEST(DisplayVocabularies, StylingClassColours) {
    const auto& colors = tailwindColors();
    EXPECT_EQ(colors.size(), 244u);
    // Colours are alpha, red, green, blue from the top byte down. Transparent is a found value of
    // 0, which must stay distinct from a miss.
    EXPECT_EQ(colors.find("transparent"), 0x00000000u);
    EXPECT_EQ(colors.find("zinc-500"), 0xFF71717Au);
    EXPECT_EQ(colors.find("rose-950"), 0xFF4C0519u);
    EXPECT_EQ(colors.find("slate-50"), 0xFFF8FAFCu);
    EXPECT_FALSE(colors.find("yellow-950"));
    installTailwindColors();
    using V = std::vector<std::string>;
    EXPECT_EQ(TailwindParser::getColor(V{"text-zinc-500", "font-bold"}), 0xFF71717Au);
    // A text colour class with an unknown name gives opaque black, while a list with no such class
    // gives the parser's own default. With two known colours the later one wins.
    EXPECT_EQ(TailwindParser::getColor(V{"text-nope-500"}), 0xFF000000u);
    EXPECT_EQ(TailwindParser::getColor(V{"font-bold"}), 0xFF2B4399u);
    EXPECT_EQ(TailwindParser::getColor(V{"text-red-500", "text-teal-600"}), 0xFF0D9488u);
    // The lookup is static and outlives this test, so it is emptied for the tests that run after
    // it.
    TailwindParser::setColorLookup({});
}

TEST(DisplayVocabularies, ShadowSetsAndEnumerationTexts) {
    EXPECT_EQ(CustomBoxShadows::elevatedButtonShadows(),
              (std::vector<BoxShadow>{{0x0A0C33C0u, 0, 4, 8}, {0x0F0C33C0u, 0, 8, 16}, {0x140C33C0u, 0, 10, 20}}));
    EXPECT_EQ(CustomBoxShadows::floatingButtonShadows().back(), (BoxShadow{0x190C33C0u, 0, 12, 24}));
    EXPECT_EQ(enumText(DialogType::view), "DialogType.view");
    EXPECT_EQ(enumText(EnumLoading::shimmer), "EnumLoading.shimmer");
    EXPECT_EQ(enumText(SearchType::main), "SearchType.main");
    EXPECT_EQ(enumText(EnumAppointmentEnum::timeSlots), "EnumAppointmentEnum.timeSlots");
}

} // namespace
} // namespace his
