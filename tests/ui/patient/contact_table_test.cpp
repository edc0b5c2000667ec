// The contact section on screen: the number checks of the add pop-up, "Clear", the stored type,
// the mark column and its prefixes, the profile's two titled columns, editing and deleting.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/emr/emr_pop_up.h"
#include "ui/common/table/default_table.h"
#include "ui/common/text_controller.h"
#include "ui/patient/contact_table.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

// Works the contact table as a user would, through its add pop-up, row buttons and menus, and
// checks both the cells and what the table hands on. makeTable connects rowsChanged to handedOn,
// which receives the whole row list once per signal. The helpers end in test::settle(), so a
// rebuilt table or a new pop-up is in place before the next step looks for it. Keys and labels
// differ in the installed texts ("Mobile_phone", "Mobile phone"), which lets the tests tell a
// stored type from a shown one.
PersonContact phoneContact(const char* use, const char* phone) {
    PersonContact c;
    if (use) c.use = use;
    c.phone = phone;
    return c;
}

class ContactTableTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // A static setting that outlasts the test, so TearDown puts 1000 back for the tests that
        // follow in the same process.
        AppSolidButton::setPauseMs(0);
        Translator::instance().install("en", {{"Type", "Type"}, {"Phone", "Phone"}, {"Phone_number", "Phone number"},
                                              {"Invalid_phone_number", "Invalid phone number"},
                                              {"Duplicated_phone_number", "Duplicated phone number"},
                                              {"Mobile_phone", "Mobile phone"}, {"Yes", "Yes"}, {"No", "No"}});
    }
    void TearDown() override {
        AppSolidButton::setPauseMs(1000);
        WidgetFixture::TearDown();
    }
    ContactTable* makeTable(std::vector<PersonContact> contacts, bool markSwitch) {
        auto* table = new ContactTable(std::move(contacts), markSwitch);
        // The window takes ownership and drops the table it held before, so a second makeTable in
        // one test ends the use of the first table.
        window_->setCentralWidget(table);
        QObject::connect(table, &ContactTable::rowsChanged,
                         [this](const std::vector<PersonContact>& rows) { handedOn.push_back(rows); });
        test::settle();
        return table;
    }
    template <class T = QWidget>
    static T* shown(const char* name) {
        // Settles before searching, so a null answer means that no such window is open; tests use
        // that as the sign of a closed pop-up.
        test::settle();
        return topLevel<T>(QString::fromLatin1(name));
    }
    static void click(QWidget* w) {
        // ASSERT leaves only this helper when it fails; the calling test records the failure and
        // goes on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    static void choose(QWidget* in, int option) {
        // Accepts the dropdown itself or a widget that contains one, so it serves both pop-up
        // fields and table cells. The option is a position in the menu counted from 0; position 1
        // is "Mobile_phone".
        auto* box = qobject_cast<AppDropdown*>(in);
        if (!box) box = in->findChild<AppDropdown*>();
        ASSERT_NE(box, nullptr);
        box->openMenu();
        ASSERT_TRUE(box->menu());
        box->menu()->actions().at(option)->trigger();
        test::settle();
    }
    EMRPopUp* openAdd(ContactTable* table) {
        click(table->table()->findChild<QWidget*>("fixedTableAdd"));
        return shown<EMRPopUp>("emrPopUp");
    }
    static QLineEdit* numberLine(EMRPopUp* popup) {
        // Body 0 of the pop-up holds the type, body 1 the number. The line is looked up on each
        // call, so a field rebuilt by Clear is found as well.
        return popup->bodies()[1]->renderer(0)->findChild<AppFormField*>()->editor()->lineEdit();
    }
    // Empties and fills the field with key presses, so its limits on letters and length act as
    // they do for a user.
    static void typeNumber(EMRPopUp* popup, const QString& number) {
        QLineEdit* line = numberLine(popup);
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, number);
        test::settle();
    }
    // Saves; answers the refusal's text and closes its notice, or "" when the pop-up closed.
    QString save(EMRPopUp* popup) {
        click(popup->findChild<QWidget*>("emrPopUpSave"));
        // No notice is read as success, so a test that expects a refusal compares the text and
        // does not just check that save returned.
        auto* notice = shown<ModalSurface>("customSmallPopUp");
        if (!notice) return QString();
        const QString text = notice->findChild<QLabel*>("popupText")->text();
        notice->leave();
        test::settle();
        return text;
    }
    // Also answers an empty string for a cell that is no label, such as one open for editing.
    static QString cellText(ContactTable* table, int row, int column) {
        auto* label = qobject_cast<QLabel*>(table->table()->cellAt(row, column));
        return label ? label->text() : QString();
    }

    std::vector<std::vector<PersonContact>> handedOn;
};

TEST_F(ContactTableTest, SevenDigitsAreRefusedEightAcceptedAndTheSameNumberRefusedAgain) {
    ContactTable* table = makeTable({}, true);
    EMRPopUp* popup = openAdd(table);
    ASSERT_NE(popup, nullptr);
    // Option 1 is the mobile type, whose key is expected in the stored contact further down.
    choose(popup->bodies()[0]->renderer(0), 1);
    typeNumber(popup, "9911223");
    EXPECT_EQ(save(popup), "Invalid phone number");
    // A refusal leaves the pop-up open, and the same form is then corrected and saved.
    EXPECT_TRUE(popup->isVisible());
    typeNumber(popup, "991122334");  // the field takes eight digits only
    EXPECT_EQ(numberLine(popup)->text(), "99112233");
    EXPECT_EQ(save(popup), "");
    EXPECT_EQ(shown<EMRPopUp>("emrPopUp"), nullptr);
    ASSERT_EQ(handedOn.size(), 1u);
    EXPECT_EQ(handedOn[0][0].phone, "99112233");
    // Stored as the option's key, shown as its label.
    EXPECT_EQ(handedOn[0][0].use, "Mobile_phone");
    // With the mark switch on, column 0 is the mark, so the type stands in column 1.
    EXPECT_EQ(cellText(table, 0, 1), "Mobile phone");

    popup = openAdd(table);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(numberLine(popup)->text(), "99112233");  // the form keeps the last number
    EXPECT_EQ(save(popup), "Duplicated phone number");
    typeNumber(popup, "99112234");
    EXPECT_EQ(save(popup), "");
    // Four saves were tried and two accepted; a refused number is not handed on, and the last list
    // holds both rows.
    EXPECT_EQ(handedOn.size(), 2u);
    EXPECT_EQ(handedOn.back().size(), 2u);
}

TEST_F(ContactTableTest, ClearEmptiesTheFormAndANumberAddedAfterItHasNoType) {
    ContactTable* table = makeTable({}, false);
    EMRPopUp* popup = openAdd(table);
    ASSERT_NE(popup, nullptr);
    choose(popup->bodies()[0]->renderer(0), 0);
    typeNumber(popup, "88112233");
    click(popup->findChild<QWidget*>("emrPopUpClear"));
    // Each clearing raises the counter by one. The header icon further down does the same, hence 2
    // after it, and leaves the pop-up open for typing.
    EXPECT_EQ(table->formCounter(), 1);
    EXPECT_EQ(numberLine(popup)->text(), "");
    EXPECT_TRUE(popup->bodies()[0]->renderer(0)->findChild<AppDropdown*>()->showsHint());
    click(popup->findChild<QWidget*>("emrPopUpHeaderIcon"));
    EXPECT_EQ(table->formCounter(), 2);
    typeNumber(popup, "88112233");
    EXPECT_EQ(save(popup), "");
    ASSERT_EQ(handedOn.size(), 1u);
    // A contact saved without a choice carries no type at all, not an empty string and not the one
    // picked before Clear.
    EXPECT_EQ(handedOn[0][0].use, std::nullopt);
}

TEST_F(ContactTableTest, TheMarkIsHiddenForEachPrefixAndFlipsForOtherNumbers) {
    // The first five numbers, beginning with 92, 71, 11, 60 and 66, must show no mark; the last,
    // beginning with 88, must show one.
    const char* const phones[] = {"92112233", "71112233", "11112233", "60112233", "66112233", "88112233"};
    std::vector<PersonContact> contacts;
    for (const char* phone : phones) contacts.push_back(phoneContact("Work", phone));
    ContactTable* table = makeTable(contacts, true);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(table->table()->cellAt(row, 0)->findChild<QWidget*>("contactMark"), nullptr) << phones[row];
    auto* mark = qobject_cast<AppIconButton*>(table->table()->cellAt(5, 0));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->property("marked"), false);
    click(mark);
    // The cell is fetched again, since the table may have replaced its widget after the click.
    EXPECT_EQ(table->table()->cellAt(5, 0)->property("marked"), true);
    // Flipping the mark is not reported as a change of the rows.
    EXPECT_TRUE(handedOn.empty());
}

TEST_F(ContactTableTest, TheProfileVariantHasTwoTitledColumnsAndNoMark) {
    ContactTable* table = makeTable({phoneContact("Work", "88112233")}, false);
    auto heading = [&](int column) { return qobject_cast<QLabel*>(table->table()->headingAt(column)); };
    ASSERT_NE(heading(0), nullptr);
    EXPECT_EQ(heading(0)->text(), "Type");
    EXPECT_EQ(heading(1)->text(), "Phone number");
    // In this variant the third column's heading is the button that adds a row.
    EXPECT_EQ(table->table()->headingAt(2)->objectName(), "fixedTableAdd");
    EXPECT_EQ(cellText(table, 0, 0), "Work");
    EXPECT_EQ(cellText(table, 0, 1), "88112233");
    // Type and number take a sixth of the window's width each.
    EXPECT_EQ(table->table()->cellAt(0, 0)->maximumWidth(), window_->width() / 6);
    EXPECT_EQ(table->table()->cellAt(0, 1)->maximumWidth(), window_->width() / 6);
    EXPECT_EQ(table->findChild<QWidget*>("contactMark"), nullptr);

    // Replaces the profile table in the window. The mark column moves type and number one place to
    // the right, and the number's title is the shorter "Phone".
    ContactTable* drawer = makeTable({phoneContact("Work", "88112233")}, true);
    EXPECT_EQ(qobject_cast<QLabel*>(drawer->table()->headingAt(0))->text(), "");
    EXPECT_EQ(qobject_cast<QLabel*>(drawer->table()->headingAt(2))->text(), "Phone");
}

TEST_F(ContactTableTest, AnEditStoresTheChosenTypesKeyAndTheTypedNumber) {
    ContactTable* table = makeTable({phoneContact("Work", "88112233"), phoneContact("Home_ad", "99112233")}, false);
    // The same button opens a row and, pressed again, closes and stores it. Both rows are open at
    // once here, to show that they do not mix.
    const auto edit = [&](int row) { click(table->table()->cellAt(row, 2)->findChild<QWidget*>("subTableEdit")); };
    edit(0);
    edit(1);
    choose(table->table()->cellAt(0, 0), 1);
    QLineEdit* line = table->table()->cellAt(0, 1)->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // The stored number appears as a placeholder over an empty line, so the keys typed next make
    // up the whole new number.
    EXPECT_EQ(line->placeholderText(), "88112233");
    line->setFocus();
    // The letter is dropped and the rest cut to eight digits: 8811a22449 becomes 881122449, then
    // 88112244.
    QTest::keyClicks(line, "8811a22449");
    EXPECT_EQ(line->text(), "88112244");
    edit(0);
    edit(1);
    ASSERT_FALSE(handedOn.empty());
    EXPECT_EQ(handedOn.back()[0].use, "Mobile_phone");
    EXPECT_EQ(handedOn.back()[0].phone, "88112244");
    // The second row was opened and closed untouched and must keep its stored type.
    EXPECT_EQ(handedOn.back()[1].use, "Home_ad");
    EXPECT_EQ(cellText(table, 0, 0), "Mobile phone");
}

TEST_F(ContactTableTest, NoToADeleteChangesNothingAndYesRemovesTheRow) {
    ContactTable* table = makeTable({phoneContact("Work", "88112233"), phoneContact("Home_ad", "99112233")}, false);
    // Works on row 0 each time; button names the answer to give to the question.
    const auto remove = [&](const char* button) {
        click(table->table()->cellAt(0, 2)->findChild<QWidget*>("subTableDelete"));
        auto* question = shown<ModalSurface>("customSmallPopUp");
        ASSERT_NE(question, nullptr);
        click(question->findChild<QWidget*>(button));
    };
    remove("popupCancel");
    EXPECT_EQ(table->table()->rowCount(), 2);
    EXPECT_TRUE(handedOn.empty());
    remove("popupConfirm");
    EXPECT_EQ(table->table()->rowCount(), 1);
    ASSERT_EQ(handedOn.size(), 1u);
    // The number left over is that of the second row, so the row asked about is the one removed.
    EXPECT_EQ(handedOn[0][0].phone, "99112233");
}

} // namespace
} // namespace his
