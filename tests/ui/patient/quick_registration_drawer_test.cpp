// The quick registration drawer's widgets: the register-number filter on a paste, the phone limit
// that follows the foreign choice, and the drawer the popup factory opens once it is registered.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>

#include <QCoroTask>

#include "core/app/dialogs/patient_dialogs.h"
#include "core/patient/patient.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/patient/patient_screens.h"
#include "ui/patient/quick_registration_drawer.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

// Opens the drawer as a coroutine, keeps the running task in a member and finds the drawer by
// object name among the top-level windows. The helpers use drawer_ unchecked, so openDrawer() has
// to succeed before them.
class QuickRegistrationDrawerTest : public test::WidgetFixture {
protected:
    void TearDown() override {
        // The QPointer turns null when the drawer is deleted, so a drawer that is already gone is
        // skipped.
        if (drawer_) drawer_->leave();
        test::settle();
        // The registry is shared by the whole process, so the entry that one test registers is
        // taken out again.
        DialogRegistry::instance().remove(patient_dialogs::kQuickRegistration.dialogName());
        WidgetFixture::TearDown();
    }
    QuickRegistrationDrawer* openDrawer() {
        task_.emplace(QuickRegistrationDrawer::open(window(), true));
        test::settle();
        drawer_ = topLevel<QuickRegistrationDrawer>(QStringLiteral("quickRegistrationDrawer"));
        return drawer_;
    }
    QLineEdit* line(const char* field) const {
        return drawer_->findChild<AppFormField*>(QLatin1String(field))->editor()->lineEdit();
    }
    // Goes through the clipboard and Ctrl+V, so the filter receives the whole text in one
    // insertion, unlike typing, where it sees one character at a time.
    static void paste(QLineEdit* into, const QString& text) {
        into->setFocus();
        QApplication::clipboard()->setText(text);
        QTest::keyClick(into, Qt::Key_V, Qt::ControlModifier);
        test::settle();
    }
    void chooseForeign(const QString& value) {
        QComboBox* box = drawer_->findChild<AppFormDropdown*>(QStringLiteral("quickForeign"))->comboBox();
        const int index = box->findData(value);
        box->setCurrentIndex(index);
        // QComboBox emits activated() when a user chooses, not on setCurrentIndex(), so the signal
        // is sent by hand.
        emit box->activated(index);
        test::settle();
    }

    std::optional<QCoro::Task<std::optional<Patient>>> task_;
    QPointer<QuickRegistrationDrawer> drawer_;
};

TEST_F(QuickRegistrationDrawerTest, APastedRegisterNumberKeepsItsLongestValidBeginning) {
    ASSERT_NE(openDrawer(), nullptr);
    struct Case {
        QString pasted, kept;
    };
    // The text is cut at the first character that breaks the pattern and nothing after it is
    // joined on: "АБ12Ж34" stops before "Ж" and keeps "АБ12", not "АБ1234".
    const Case cases[] = {
        {QStringLiteral("УБ123456789"), QStringLiteral("УБ12345678")},
        {QStringLiteral("уБӨ12"), QStringLiteral("уБ")},
        {QStringLiteral("АБ12Ж34"), QStringLiteral("АБ12")},
    };
    for (const Case& c : cases) {
        line("quickNationalId")->clear();
        paste(line("quickNationalId"), c.pasted);
        EXPECT_EQ(line("quickNationalId")->text(), c.kept) << c.pasted.toStdString();
        EXPECT_EQ(drawer_->controller().nationalId(), c.kept);
    }
    paste(line("quickLastName"), QStringLiteral("Бат-Эрдэнэ 7 Ёндон"));
    // The name filter drops the single wrong character instead of cutting there: the 7 goes and
    // the spaces on both sides of it stay, hence two in a row.
    EXPECT_EQ(drawer_->controller().lastName(), QStringLiteral("Бат-Эрдэнэ  Ёндон"));
}

TEST_F(QuickRegistrationDrawerTest, ThePhoneTakesEightDigitsOrTwelveForAForeignPatient) {
    ASSERT_NE(openDrawer(), nullptr);
    QTest::keyClicks(line("quickPhone"), QStringLiteral("1234567890123"));
    EXPECT_EQ(line("quickPhone")->text(), QStringLiteral("12345678"));
    chooseForeign(QStringLiteral("Yes"));
    EXPECT_TRUE(drawer_->controller().isForeign());
    // Eight digits are already there, so 9, 0, 1 and 2 fill the twelve places and the rest is
    // refused.
    QTest::keyClicks(line("quickPhone"), QStringLiteral("90123x45"));
    EXPECT_EQ(line("quickPhone")->text(), QStringLiteral("123456789012"));
    // Choosing "No" also shortens what is already typed, from twelve digits back to eight.
    chooseForeign(QStringLiteral("No"));
    EXPECT_EQ(line("quickPhone")->text(), QStringLiteral("12345678"));
    // The letter is skipped and the 4 is refused: the age takes three digits.
    QTest::keyClicks(line("quickAge"), QStringLiteral("1a234"));
    EXPECT_EQ(drawer_->controller().age(), QStringLiteral("123"));
}

TEST_F(QuickRegistrationDrawerTest, ThePopupFactoryOpensTheRegisteredDrawerAndAnswersTheCreatedPatient) {
    registerPatientDialogs(DialogRegistry::instance());
    for (const bool dismissible : {true, false}) {
        auto shown = PopupFactory::quickRegisterPatient(window(), dismissible);
        test::settle();
        drawer_ = topLevel<QuickRegistrationDrawer>(QStringLiteral("quickRegistrationDrawer"));
        ASSERT_NE(drawer_, nullptr);
        EXPECT_EQ(drawer_->drawer()->width(), QuickRegistrationDrawer::kWidth);
        EXPECT_EQ(drawer_->barrierDismissible(), dismissible);
        Patient created;
        created.id = "p7";
        drawer_->closeDrawer(created);
        test::settle();
        // Checked before the wait, because waitFor() on an unfinished task would run the event
        // loop until it ended.
        ASSERT_TRUE(shown.isReady());
        const auto answer = QCoro::waitFor(std::move(shown));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->id, "p7");
    }
}

} // namespace
} // namespace his
