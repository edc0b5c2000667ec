/*
 * Raises toasts through the static Toast calls with a ToastWidget as host, then checks the shared
 * message list, the host's place and size, the tiles and the expiry. The list is static rather
 * than part of a host, so a test reads it straight from ToastMessages. Time comes from the
 * fixture's clock, so a test ages toasts by moving now_ and calling the sweep itself.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "core/base/clock.h"
#include "ui/common/toast.h"
#include "support/widget_fixture.h"

namespace his {

class ToastTest : public test::WidgetFixture {
protected:
    // Must stay declared before clock_, whose lambda reads it through this: members are destroyed
    // in reverse order, so the clock goes first.
    DateTime now_ = DateTime::local(2024, 5, 1, 10, 0);
    ScopedClock clock_{[this] { return now_; }};

    // Reads the message list in its own order, newest first, and not the tiles on the host.
    std::vector<QString> headlines(ToastWidget& host) {
        std::vector<QString> out;
        for (const auto& m : ToastMessages::messages()) out.push_back(m.description);
        (void)host;
        return out;
    }
};

TEST_F(ToastTest, NewestOnTopInsideTheWindowAtTheTopRight) {
    ToastWidget host(window());
    Toast::success("first");
    Toast::info("second");
    EXPECT_EQ(headlines(host), (std::vector<QString>{"second", "first"}));
    EXPECT_EQ(host.parentWidget(), window());
    EXPECT_TRUE(host.isVisible());
    // With the window 1600 wide, x is 1600 - 20 - 300 = 1280. Two toasts without details at 70
    // each make the height of 140.
    EXPECT_EQ(host.geometry(), QRect(1600 - 20 - 300, 50, 300, 140));
    EXPECT_EQ(host.focusPolicy(), Qt::NoFocus);
    window()->resize(1000, 900);
    QApplication::processEvents();
    EXPECT_EQ(host.x(), 1000 - 320);
}

TEST_F(ToastTest, HeightsCountHeadlineCharactersOnlyWithDetailLines) {
    // The same headline gives 370 with one detail line and 70 without. The check on 20 characters
    // guards those figures against an edit of the text.
    ToastMessage m{QStringLiteral("Хадгалахад алдаа гар"), ToastType::error, now_, {"a"}};
    ASSERT_EQ(m.description.size(), 20);
    EXPECT_EQ(m.height(), 370);
    m.messages.clear();
    EXPECT_EQ(m.height(), 70);
}

TEST_F(ToastTest, ErrorShowsIndentedDetailLinesInRed) {
    ToastWidget host(window());
    Toast::error("Failed", {"one", "two", "three"});
    QWidget* tile = host.tileFor(ToastMessages::messages().front().id);
    ASSERT_NE(tile, nullptr);
    const auto details = tile->findChildren<QLabel*>("toastDetail");
    ASSERT_EQ(details.size(), 3);
    EXPECT_EQ(details[1]->text(), "two");
    EXPECT_EQ(details[0]->contentsMargins().left(), 8);
    EXPECT_EQ(tile->property("toastType").toString(), "ToastType.error");
    EXPECT_EQ(toastTint(ToastType::error).rgba(), 0xFFFEF5F5u);
    EXPECT_EQ(toastAccent(ToastType::error).rgba(), 0xFFD30D0Du);
}

TEST_F(ToastTest, LifetimesFollowTheSweep) {
    ToastWidget host(window());
    EXPECT_EQ(host.sweepTimer()->interval(), 3000);
    EXPECT_TRUE(host.sweepTimer()->isActive());
    Toast::success("short");
    Toast::error("long");
    Toast::warning("also short");
    // Success and warning live 3 s and error 10 s. A toast goes only once now is past its expiry,
    // so the short ones stay at 3 s and go at 4 s, while the error stays at 10 s and goes at 11 s.
    now_ = now_.addSeconds(3);  // expiry equals now: stays
    host.checkMessageTime();
    EXPECT_EQ(ToastMessages::messages().size(), 3u);
    now_ = now_.addSeconds(1);  // both 3 s toasts expired before this sweep
    host.checkMessageTime();
    EXPECT_EQ(headlines(host), (std::vector<QString>{"long"}));
    now_ = now_.addSeconds(6);
    host.checkMessageTime();
    EXPECT_EQ(ToastMessages::messages().size(), 1u);
    now_ = now_.addSeconds(1);
    host.checkMessageTime();
    EXPECT_TRUE(ToastMessages::messages().empty());
    EXPECT_FALSE(host.isVisible());
}

TEST_F(ToastTest, CloseCrossRemovesJustThatToastAndHidesWhenEmpty) {
    ToastWidget host(window());
    Toast::info("a");
    Toast::info("b");
    Toast::info("c");
    // The order is c, b, a, so index 1 is "b"; its tile is found by message id, not by position.
    QWidget* middle = host.tileFor(ToastMessages::messages()[1].id);
    auto* cross = middle->findChild<QWidget*>("toastClose");
    QTest::mouseClick(cross, Qt::LeftButton);
    EXPECT_EQ(headlines(host), (std::vector<QString>{"c", "a"}));
    // The remaining crosses still close their own toast after the list changed.
    host.tileFor(ToastMessages::messages()[1].id)->findChild<QWidget*>("toastClose");
    QTest::mouseClick(host.tileFor(ToastMessages::messages()[1].id)->findChild<QWidget*>("toastClose"), Qt::LeftButton);
    EXPECT_EQ(headlines(host), (std::vector<QString>{"c"}));
    host.closeMessageByHandler(0);
    EXPECT_FALSE(host.isVisible());
    Toast::info("again");
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(host.y(), 50);
}

TEST_F(ToastTest, NoHostShowsNothingAndANewHostStartsEmpty) {
    Toast::error("nobody listens");
    {
        // The inner scope ends the host before the checks: its destruction must empty the list and
        // take the notifier out, or "old" would show up in the next host.
        ToastWidget host(window());
        Toast::info("old");
    }
    EXPECT_TRUE(ToastMessages::messages().empty());
    EXPECT_EQ(Notifier::installed(), nullptr);
    ToastWidget again(window());
    EXPECT_TRUE(ToastMessages::messages().empty());
}

TEST_F(ToastTest, ToastsNeverTakeTheKeyboard) {
    auto* edit = new QLineEdit(window());
    edit->show();
    edit->setFocus();
    // The edit must hold the focus before the host exists, or the last check would prove nothing.
    QApplication::processEvents();
    ToastWidget host(window());
    Toast::error("x", {"y"});
    QApplication::processEvents();
    EXPECT_TRUE(edit->hasFocus());
}

} // namespace his
