// The walk's checks of one screen find each fault a screen can bring back: a window grown past its
// size, a page in place of the frame, a raw translation key and a button cut by the window.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "support/settle.h"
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
        column->addWidget(part("tabNavigation", {0, 40}));
        page_ = new QWidget;
        page_->setObjectName(QStringLiteral("page"));
        new QVBoxLayout(page_);
        column->addWidget(page_, 1);
        window_.setCentralWidget(central);
        window_.resize(1280, 800);
        window_.show();
        test::settleLayout(&window_);
    }

    QMainWindow& window() { return window_; }
    QWidget* page() const { return page_; }
    QStringList faults(const ScreenCheck& check) {
        test::settleLayout(&window_);
        return checkShownScreen(&window_, check);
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
    }
    const Fault faults[] = {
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
        ScreenCheck check;
        fault.bringBack(frame, check);
        const QStringList found = frame.faults(check);
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const QString& f) { return f.startsWith(fault.found); }))
            << fault.what << ": " << found.join(u'\n').toStdString();
    }
}

} // namespace screen_check_test
} // namespace
} // namespace his
