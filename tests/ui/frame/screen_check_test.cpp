// The walk's checks of one screen find each fault a screen can bring back: a window grown past its
// size, a page in place of the frame, a raw translation key and a button cut by the window; and
// those switched on one by one: a cut cell or header, a raw key or an enum code in a cell, a
// Cyrillic word in an English cell, an English word in Mongolian, a text and a cell too faint in
// the light theme, a disabled button that looks live, a page with no text, a table squeezed below
// its rows with room to spare, and a tab titled with a raw location.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "support/settle.h"
#include "ui/common/table/app_table_model.h"
#include "widget_driver/screen_walk.h"

namespace his {
namespace {
namespace screen_check_test {

// A main window laid out as the frame: the sidebar, the header and the tabs beside a page.
class Frame {
public:
    Frame() {
        auto* central = new QWidget;
        auto* row = new QHBoxLayout(central);
        row->setContentsMargins(0, 0, 0, 0);
        auto* column = new QVBoxLayout;
        row->addWidget(part("sideBar", {240, 0}));
        row->addLayout(column, 1);
        column->addWidget(part("header", {0, 56}));
        tabs_ = part("tabNavigation", {0, 40});
        new QHBoxLayout(tabs_);
        column->addWidget(tabs_);
        // The tab's page, as the tab navigation hosts the screens.
        page_ = new QWidget;
        page_->setObjectName(QStringLiteral("tabContent"));
        new QVBoxLayout(page_);
        column->addWidget(page_, 1);
        window_.setCentralWidget(central);
        window_.resize(1280, 800);
        window_.show();
        test::settleLayout(&window_);
    }

    QMainWindow& window() { return window_; }
    QWidget* page() const { return page_; }
    QWidget* tabs() const { return tabs_; }
    QStringList faults(const ScreenCheck& check) {
        test::settleLayout(&window_);
        return checkShownScreen(&window_, check);
    }
    // A one-cell table on the page, named `name`, showing `text`.
    void addCell(const char* name, const QString& text) {
        auto* table = new QTableWidget(1, 1);
        table->setObjectName(QLatin1String(name));
        table->setItem(0, 0, new QTableWidgetItem(text));
        page_->layout()->addWidget(table);
    }

private:
    static QWidget* part(const char* name, QSize fixed) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        if (fixed.width() > 0) w->setFixedWidth(fixed.width());
        if (fixed.height() > 0) w->setFixedHeight(fixed.height());
        return w;
    }

    QMainWindow window_;
    QWidget* page_ = nullptr;
    QWidget* tabs_ = nullptr;
};

struct Fault {
    const char* what;
    std::function<void(Frame&, ScreenCheck&)> bringBack;
    QString found;
};

TEST(ScreenCheckTest, ASoundScreenPassesAndEachFaultBroughtBackIsNamed) {
    {
        Frame frame;
        auto* save = new QPushButton(QStringLiteral("Save"));
        frame.page()->layout()->addWidget(save);
        EXPECT_EQ(frame.faults({}), QStringList()) << "a sound screen";
        // A column of identifiers shown as typed (a DICOM AE title) holds no enum code.
        frame.addCell("rooms", QStringLiteral("CT_MAIN"));
        frame.page()->findChild<QTableWidget*>(QStringLiteral("rooms"))->item(0, 0)->setData(AppTableModel::IdentifierRole, true);
        EXPECT_EQ(frame.faults({}), QStringList()) << "an AE title in a column of identifiers";
    }
    {
        // In Mongolian: a name shortened as the records write it, an address and identifiers.
        Frame frame;
        ScreenCheck mongolian;
        mongolian.english = false;
        mongolian.allowedLatin = {QStringLiteral("tsend"), QStringLiteral("ts.")};
        frame.page()->layout()->addWidget(new QLabel(QStringLiteral("Ts. Хулан batbold@example.mn EMD-2026-00011_CANCEL (/dummy)")));
        EXPECT_EQ(frame.faults(mongolian), QStringList()) << "names, addresses and identifiers in Mongolian";
    }
    const Fault faults[] = {
        {"a column cut where the columns would fit",
         [](Frame& frame, ScreenCheck&) {
             auto* table = new QTableWidget(1, 2);
             table->setObjectName(QStringLiteral("orders"));
             table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Note")});
             table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("A rather long name of a patient")));
             table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("ok")));
             table->setColumnWidth(0, 40);
             frame.page()->layout()->addWidget(table);
         },
         QStringLiteral("orders(QTableWidget): column \"Name\" is 40 px wide and cuts")},
        {"a header section cut where the columns would fit",
         [](Frame& frame, ScreenCheck&) {
             auto* table = new QTableWidget(1, 2);
             table->setObjectName(QStringLiteral("orders"));
             table->setHorizontalHeaderLabels({QStringLiteral("Date of the order placed"), QStringLiteral("Note")});
             table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
             table->horizontalHeader()->setMinimumSectionSize(10);
             table->setColumnWidth(0, 30);
             frame.page()->layout()->addWidget(table);
         },
         QStringLiteral("orders(QTableWidget): column \"Date of the order placed\" is 30 px wide and cuts the header")},
        {"a raw key in a cell",
         [](Frame& frame, ScreenCheck& check) {
             frame.addCell("slots", QStringLiteral("Total_slot"));
             check.missedKeys.insert(QStringLiteral("Total_slot"));
         },
         QStringLiteral("the raw key \"Total_slot\" shows in a cell of slots(QTableWidget)")},
        {"an enum code in a cell",
         [](Frame& frame, ScreenCheck&) {
             frame.addCell("bags", QStringLiteral("WHOLE_BLOOD"));
         },
         QStringLiteral("the enum code \"WHOLE_BLOOD\" shows in a cell of bags(QTableWidget)")},
        {"a Cyrillic word the records do not hold in an English cell",
         [](Frame& frame, ScreenCheck&) {
             frame.addCell("bags", QStringLiteral("Цусны уут"));
         },
         QStringLiteral("\"Цусны уут\" in English in a cell of bags(QTableWidget)")},
        {"an English word in Mongolian",
         [](Frame& frame, ScreenCheck& check) {
             check.english = false;
             check.allowedLatin = {QStringLiteral("qorvane")};
             auto* label = new QLabel(QStringLiteral("Qorvane: Өвчтөн ID 12 PDF Save"));
             label->setObjectName(QStringLiteral("saveHint"));
             frame.page()->layout()->addWidget(label);
         },
         QStringLiteral("English \"Save\" in Mongolian in saveHint(QLabel)")},
        {"a text too faint in the light theme",
         [](Frame& frame, ScreenCheck&) {
             auto* label = new QLabel(QStringLiteral("Faint text"));
             label->setObjectName(QStringLiteral("faint"));
             label->setStyleSheet(QStringLiteral("QLabel { color: #c8c8c8; background: #ffffff; }"));
             frame.page()->layout()->addWidget(label);
         },
         QStringLiteral("the text of faint(QLabel) stands out only")},
        {"a cell too faint in the light theme",
         [](Frame& frame, ScreenCheck&) {
             frame.addCell("bags", QStringLiteral("Faint cell"));
             auto* table = frame.page()->findChild<QTableWidget*>(QStringLiteral("bags"));
             table->item(0, 0)->setForeground(QColor(0xc8, 0xc8, 0xc8));
         },
         QStringLiteral("the cell \"Faint cell\" of bags(QTableWidget) stands out only")},
        {"a disabled button that looks live",
         [](Frame& frame, ScreenCheck&) {
             auto* button = new QPushButton(QStringLiteral("Send"));
             button->setObjectName(QStringLiteral("sendButton"));
             button->setStyleSheet(QStringLiteral("QPushButton { color: #1a5fb4; border: 1px solid #1a5fb4; }"));
             button->setEnabled(false);
             frame.page()->layout()->addWidget(button);
         },
         QStringLiteral("the disabled sendButton(QPushButton) looks the same as when enabled")},
        {"an empty list that does not say so",
         [](Frame& frame, ScreenCheck&) {
             delete frame.page()->findChild<QPushButton*>();
             auto* table = new QTableWidget(0, 2);
             table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Bed")});
             frame.page()->layout()->addWidget(table);
         },
         QStringLiteral("the page shows no text (tabContent(QWidget))")},
        {"a table squeezed below its rows with room to spare",
         [](Frame& frame, ScreenCheck&) {
             auto* table = new QTableWidget(2, 1);
             table->setObjectName(QStringLiteral("queue"));
             table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("One")));
             table->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Two")));
             table->horizontalHeader()->hide();
             table->setFixedHeight(table->rowHeight(0) + 2 * table->frameWidth());
             frame.page()->layout()->addWidget(table);
             static_cast<QVBoxLayout*>(frame.page()->layout())->addStretch(1);
         },
         QStringLiteral("queue(QTableWidget) shows 1 of its 2 rows")},
        {"a tab titled with a raw location",
         [](Frame& frame, ScreenCheck&) {
             auto* title = new QLabel(QStringLiteral("/quick-appointment"));
             title->setObjectName(QStringLiteral("tabChipTitle"));
             frame.tabs()->layout()->addWidget(title);
         },
         QStringLiteral("the tab title \"/quick-appointment\" is a raw location")},
        {"a screen that grows the window",
         [](Frame& frame, ScreenCheck&) {
             auto* wide = new QWidget;
             wide->setMinimumSize(1700, 900);
             frame.page()->layout()->addWidget(wide);
         },
         QStringLiteral("the window grew to ")},
        {"a page in place of the frame",
         [](Frame& frame, ScreenCheck&) {
             delete frame.window().takeCentralWidget();
             frame.window().setCentralWidget(new QLabel(QStringLiteral("Not ready")));
         },
         QStringLiteral("the frame's sideBar is not shown")},
        {"a raw translation key",
         [](Frame& frame, ScreenCheck& check) {
             auto* label = new QLabel(QStringLiteral("Total_slot"));
             label->setObjectName(QStringLiteral("slotTotal"));
             frame.page()->layout()->addWidget(label);
             check.missedKeys.insert(QStringLiteral("Total_slot"));
         },
         QStringLiteral("the raw key \"Total_slot\" shows in slotTotal(QLabel)")},
        {"a button cut by the window",
         [](Frame& frame, ScreenCheck&) {
             auto* save = new QPushButton(QStringLiteral("Save"), frame.page());
             save->setObjectName(QStringLiteral("saveButton"));
             save->setGeometry(frame.page()->width() - 40, 8, 120, 32);
             save->show();
         },
         QStringLiteral("saveButton(QPushButton) is cut by the window")},
    };
    for (const Fault& fault : faults) {
        Frame frame;
        // Each fault on a page that is otherwise sound (a page with no text would be a fault).
        frame.page()->layout()->addWidget(new QPushButton(QStringLiteral("Save")));
        ScreenCheck check;
        fault.bringBack(frame, check);
        const QStringList found = frame.faults(check);
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const QString& f) { return f.startsWith(fault.found); }))
            << fault.what << ": " << found.join(u'\n').toStdString();
    }
}

// Each switchable check is off when turned off: the walk lands green before its screens are
// mended, and the checks' names are those HIS_WALK_CHECKS takes.
TEST(ScreenCheckTest, EachNewCheckIsSwitchable) {
    ScreenCheck check;
    EXPECT_TRUE(setSwitchableChecks(check, {}));
    EXPECT_FALSE(check.cells || check.viewTexts || check.enumCodes || check.englishWords || check.contrastLight ||
                 check.cellContrast || check.disabledLook || check.emptyPage || check.squeezedRows || check.tabTitles);
    EXPECT_TRUE(setSwitchableChecks(check, {QStringLiteral("enum-codes"), QStringLiteral("tab-titles")}));
    EXPECT_TRUE(check.enumCodes && check.tabTitles && !check.cells);
    EXPECT_TRUE(setSwitchableChecks(check, {QStringLiteral("all")}));
    EXPECT_TRUE(check.cells && check.squeezedRows && check.disabledLook);
    EXPECT_FALSE(setSwitchableChecks(check, {QStringLiteral("no-such-check")}));

    Frame frame;
    auto* title = new QLabel(QStringLiteral("/quick-appointment"));
    title->setObjectName(QStringLiteral("tabChipTitle"));
    // The chip may be narrower than the title in a wider font (Manrope, once another test loads it).
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    frame.tabs()->layout()->addWidget(title);
    ScreenCheck off;
    setSwitchableChecks(off, {});
    EXPECT_EQ(frame.faults(off), QStringList()) << "an empty page with a raw tab title, the checks off";
}

} // namespace screen_check_test
} // namespace
} // namespace his
