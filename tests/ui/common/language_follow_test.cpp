// Shared widgets whose texts hold values or markup follow a live switch of the interface
// language, which the frame's swap of shown texts cannot do for them.
#include <gtest/gtest.h>

#include <QLabel>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/date_time.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/field_label.h"
#include "ui/common/language_follow.h"
#include "ui/common/profile/info_header.h"
#include "ui/common/table/pagination.h"
#include "ui/frame/retranslation.h"

namespace his {
namespace {

class LanguageFollowTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        prefs().setLanguage("en");
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        providers_->app().changeLanguage(QStringLiteral("en"));
    }
    void TearDown() override {
        providers_->app().changeLanguage(QStringLiteral("en"));
        test::settle();
        providers_.reset();
        ServerFixture::TearDown();
    }
    void switchTo(const char* language) {
        providers_->app().changeLanguage(QString::fromLatin1(language));
        test::settle();
    }
    static QString mn(const char* key) { return Translator::instance().table("mn").value(QString::fromLatin1(key)); }
    std::unique_ptr<AppProviders> providers_;
};

// A required field's label is markup with its star: it takes the new language's text and back.
TEST_F(LanguageFollowTest, AFieldLabelWithItsStarFollowsTheSwitch) {
    FieldLabel label(translate("Age"), true);
    label.resize(200, 30);
    ASSERT_EQ(label.displayedText(), "Age");
    switchTo("mn");
    EXPECT_EQ(label.displayedText(), mn("Age"));
    EXPECT_TRUE(label.findChild<QLabel*>("fieldLabelText")->text().contains(mn("Age")));
    switchTo("en");
    EXPECT_EQ(label.displayedText(), "Age");
    // A text no table holds stays as it is.
    FieldLabel own(QStringLiteral("Weight (kg) of the donor"));
    switchTo("mn");
    EXPECT_EQ(own.label(), "Weight (kg) of the donor");
}

// The range line says "Total" between its figures, in the language on view.
TEST_F(LanguageFollowTest, ThePaginationsRangeLineFollowsTheSwitch) {
    Pagination pages(6, {});
    pages.setValues(1, 3, 25, 10);
    EXPECT_EQ(pages.rangeText(), "11 - 20, Total 25");
    switchTo("mn");
    EXPECT_EQ(pages.rangeText(), "11 - 20, " + mn("Total") + " 25");
}

// A dropdown's hint that is the translator's text follows the switch; the choice is kept.
TEST_F(LanguageFollowTest, ADropdownsHintFollowsTheSwitch) {
    AppDropdown::Options options;
    options.hintText = translate("All_columns");
    AppDropdown dropdown({DropdownItem(translate("Name"), QStringLiteral("name"))}, {}, options);
    const auto shown = [&] { return dropdown.findChild<QLabel*>(QStringLiteral("dropdownText"))->text(); };
    ASSERT_EQ(shown(), "All columns");
    switchTo("mn");
    EXPECT_EQ(shown(), mn("All_columns"));
    switchTo("en");
    EXPECT_EQ(shown(), "All columns");
}

// A dashboard's day bar shows the day in the language on view, again after a switch.
TEST_F(LanguageFollowTest, ADashboardsDayFollowsTheSwitch) {
    DateChange day({}, {});
    day.setDate(DateTime::local(2025, 3, 1));
    EXPECT_EQ(day.dateLabel()->text(), "Mar 01, 2025");
    switchTo("mn");
    EXPECT_EQ(day.dateLabel()->text(), QString::fromUtf8("03-р сарын 01, 2025"));
}

// The day stepper's label in both languages' day patterns, a day and month below ten.
TEST_F(LanguageFollowTest, ADayChangeOnTheFifthOfMarchReadsInBothPatterns) {
    DateChange day({}, {});
    day.setDate(DateTime::local(2024, 3, 5));
    EXPECT_EQ(day.dateLabel()->text(), "Mar 05, 2024");
    switchTo("mn");
    EXPECT_EQ(day.dateLabel()->text(), QString::fromUtf8("03-р сарын 05, 2024"));
}

// A patient card's block label keeps its key, so one whose text other keys share follows too.
TEST_F(LanguageFollowTest, AnInfoHeadersLabelFollowsTheSwitchByItsKey) {
    ASSERT_EQ(switchedText(translate("Patient_ID").toUtf8().data(), "en", "mn"), std::nullopt) << "shared by several keys";
    InfoHeader header(QStringLiteral("Patient_ID"), QStringLiteral("P-1"));
    EXPECT_EQ(header.labelText(), translate("Patient_ID"));
    switchTo("mn");
    EXPECT_EQ(header.labelText(), mn("Patient_ID"));
    EXPECT_EQ(header.valueText(), "P-1");
}

// The frame's swap of shown texts tells the keys of a shared text apart by the string shown.
TEST_F(LanguageFollowTest, TheFramesSwapRetitlesALabelWhoseTextSeveralKeysShare) {
    const QString english = translate("Patient_ID");
    QLabel id(english);
    QLabel code(translate("Patient_Id"));
    QLabel typed(QString::fromUtf8(translate("Patient_ID").toUtf8()));
    ASSERT_EQ(id.text(), code.text());
    Translator::instance().setLanguage("mn");
    retranslateShownTexts("en", "mn");
    EXPECT_EQ(id.text(), mn("Patient_ID"));
    EXPECT_EQ(code.text(), mn("Patient_Id"));
    EXPECT_EQ(typed.text(), english) << "the same text made otherwise is left";
    retranslateShownTexts("mn", "en");
    EXPECT_EQ(id.text(), english);
}

TEST_F(LanguageFollowTest, ASwitchedTextIsTheSameKeysTextOnlyWhereOneKeyHasIt) {
    Translator::instance().install("en", {{"Age", "Age"}, {"Paid", "Amount"}, {"Sum", "Amount"}, {"Id", "ID"}});
    Translator::instance().install("mn", {{"Age", "Нас"}, {"Paid", "Дүн"}, {"Sum", "Хэмжээ"}, {"Id", "ID"}});
    EXPECT_EQ(switchedText("Age", "en", "mn"), QStringLiteral("Нас"));
    EXPECT_EQ(switchedText("Нас", "mn", "en"), QStringLiteral("Age"));
    EXPECT_EQ(switchedText("Amount", "en", "mn"), std::nullopt) << "two keys, two texts";
    // The translator's own string of one of them tells its key, a copy of it too.
    const QString paid = translate("Paid");
    const QString shown = paid;
    EXPECT_EQ(switchedText(shown, "en", "mn"), QStringLiteral("Дүн"));
    EXPECT_EQ(switchedText(translate("Sum"), "en", "mn"), QStringLiteral("Хэмжээ"));
    EXPECT_EQ(switchedText("ID", "en", "mn"), std::nullopt) << "the same in both";
    EXPECT_EQ(switchedText("Age", "en", "en"), std::nullopt);
    // Tables installed anew are read anew.
    Translator::instance().install("mn", {{"Age", "Нас нь"}});
    EXPECT_EQ(switchedText("Age", "en", "mn"), QStringLiteral("Нас нь"));
}

} // namespace
} // namespace his
