// The fixed tables: headings in order, one row per item built by the screen's builders, the add
// button's action, and the emergency-contact grid with its legend even without contacts.
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "support/widget_fixture.h"
#include "ui/common/table/default_table.h"

using namespace his;

namespace {

// Builds small fixed tables from literal rows and checks them through the widgets they hand back.
// Cells are made by fixedLabel and read again by fixedText, so contents compare as plain strings.
// Add actions are lambdas that write into locals of the test, which lets a click be checked right
// after it is sent. Tables are shown before they are clicked or repainted.
struct FixedContact {
    QString name;
    QString phone;
};

QWidget* fixedLabel(const QString& text) { return new QLabel(text); }
// A null widget, or one that is not a QLabel, gives a null string, so a wrong cell fails the
// comparison instead of crashing. It also means an empty label and a missing one read the same.
QString fixedText(QWidget* widget) {
    auto* label = qobject_cast<QLabel*>(widget);
    return label ? label->text() : QString();
}

class DefaultTableTest : public test::WidgetFixture {};

TEST_F(DefaultTableTest, HeadingsAndRowsFollowTheBuilders) {
    int added = 0;
    const std::vector<FixedContact> contacts{{"Dorj", "9911"}, {"Bat", "8800"}};
    // There is one builder more than there are headings: the third fills the column under the add
    // button, which sits at heading index 2.
    const std::vector<CellBuilder<FixedContact>> builders{[](const FixedContact& c) { return fixedLabel(c.name); },
                                                     [](const FixedContact& c) { return fixedLabel(c.phone); },
                                                     [](const FixedContact&) { return fixedLabel(QString()); }};
    FixedTable* table = DefaultTableGenerator<FixedContact>({"Name", "Phone"}, contacts, builders, [&] { ++added; }, window());
    EXPECT_EQ(table->look(), FixedTableLook::standard);
    EXPECT_EQ(table->headingHeight(), 40);
    EXPECT_EQ(fixedText(table->headingAt(0)), QStringLiteral("Name"));
    EXPECT_EQ(fixedText(table->headingAt(1)), QStringLiteral("Phone"));
    ASSERT_EQ(table->rowCount(), 2);
    // cellAt takes the row first, so (1, 0) is the name in the second contact.
    EXPECT_EQ(fixedText(table->cellAt(1, 0)), QStringLiteral("Bat"));
    EXPECT_EQ(fixedText(table->cellAt(1, 1)), QStringLiteral("8800"));
    auto* add = table->findChild<QWidget*>(QStringLiteral("fixedTableAdd"));
    ASSERT_EQ(add, table->headingAt(2));
    table->show();
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(qobject_cast<QLabel*>(table->headingAt(0))->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(DefaultTableTest, BillingAndWalletTablesHaveNoAddColumn) {
    const std::vector<CellBuilder<int>> builders{[](const int& n) { return fixedLabel(QString::number(n)); }};
    FixedTable* billing = DefaultBillingDetailTableGenerator<int>({"Amount"}, {5, 6}, builders, window());
    FixedTable* wallet = DefaultWalletTableGenerator<int>({"Amount"}, {7}, builders, window());
    EXPECT_EQ(billing->headingHeight(), 34);
    // With "Amount" as the sole heading at index 0, an add button would sit at index 1; null there
    // shows that no such column was made.
    EXPECT_EQ(billing->headingAt(1), nullptr);
    EXPECT_EQ(wallet->look(), FixedTableLook::wallet);
    EXPECT_EQ(fixedText(wallet->cellAt(0, 0)), QStringLiteral("7"));
    billing->show();
    wallet->show();
    // repaint() paints at once instead of waiting for the event loop, so the painting code of both
    // looks runs inside the test.
    billing->repaint();
    wallet->repaint();
}

TEST_F(DefaultTableTest, EmergencyContactsWithoutContactsShowHeadingsAddAndLegend) {
    Translator::instance().install("en", {{"Full_name", "Full name"}, {"Committee", "Committee"}});
    // Each call is kept, so both the number of calls and the argument can be checked; an empty
    // optional means no existing row was meant.
    std::vector<std::optional<int>> asked;
    EmergencyContactTable* contacts =
        EmergencyContact<FixedContact>({}, [&](std::optional<int> at) { asked.push_back(at); }, {}, window());
    EXPECT_EQ(contacts->table()->rowCount(), 0);
    EXPECT_EQ(fixedText(contacts->table()->headingAt(1)), QStringLiteral("Full name"));
    EXPECT_EQ(contacts->table()->headingAt(0)->objectName(), QStringLiteral("emergencyContactRoles"));
    EXPECT_EQ(contacts->table()->headingAt(4), contacts->addButton());
    contacts->show();
    QTest::mouseClick(contacts->addButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0]);  // a new contact
    EXPECT_EQ(contacts->legend()->height(), 40);
    bool committee = false;
    // One matching label anywhere in the legend is enough; its order and the other texts are left
    // open.
    for (auto* label : contacts->legend()->findChildren<QLabel*>()) committee |= label->text() == QStringLiteral("Committee");
    EXPECT_TRUE(committee);
}

} // namespace
