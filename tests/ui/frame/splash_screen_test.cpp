// The splash shows before the start tone's player is made: the player (and the media plugin
// behind it) comes after the first paint, and the tone still plays when the fade ends first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPropertyAnimation>
#include <QTest>

#include "support/wait_for.h"
#include "ui/frame/splash_screen.h"

namespace his::splash_screen_test {

// RecordingAudio stands in for the real player. The splash receives it as a unique_ptr from the
// factory, so the test cannot reach it and reads the shared list instead. That list is held by
// reference and must outlive the player.
class RecordingAudio : public SplashAudio {
public:
    explicit RecordingAudio(std::vector<std::string>& calls) : calls_(calls) {}
    // Only the part after the last slash is kept, so the check does not depend on the directory
    // the tone is loaded from.
    void load(const QString& file) override { calls_.push_back("load " + file.section('/', -1).toStdString()); }
    void play() override { calls_.push_back("play"); }

private:
    std::vector<std::string>& calls_;
};

class SplashScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fade duration is static and shared by every splash, so it is saved here and put back
        // in TearDown.
        fadeMs_ = SplashScreen::fadeDuration();
        setSplashAudioFactory([this] {
            calls.push_back("made");
            return std::make_unique<RecordingAudio>(calls);
        });
    }
    void TearDown() override {
        setSplashAudioFactory({});
        SplashScreen::setFadeDuration(fadeMs_);
    }

    std::vector<std::string> calls;

private:
    int fadeMs_ = 0;
};

TEST_F(SplashScreenTest, MakesTheTonePlayerOnlyAfterTheFirstPaint) {
    // A fade of one hour cannot end during the test, which keeps "play" out of the list.
    SplashScreen::setFadeDuration(60 * 60 * 1000);
    SplashScreen splash(QStringLiteral("/auth"));
    QApplication::processEvents();
    EXPECT_TRUE(calls.empty()) << "nothing is made before the splash shows";
    splash.resize(400, 300);
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    ASSERT_TRUE(test::waitFor([&] { return !calls.empty(); }));
    QApplication::processEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{"made", "load tone.mp3"}));
}

TEST_F(SplashScreenTest, PlaysTheLoadedToneWhenTheFadeEndsBeforeAnyPaint) {
    SplashScreen::setFadeDuration(60 * 60 * 1000);
    SplashScreen splash(QStringLiteral("/auth"));
    auto* fade = splash.findChild<QPropertyAnimation*>(QStringLiteral("splashFade"));
    ASSERT_NE(fade, nullptr);
    // Jumping to the end finishes the animation inside this call, so the three calls can be
    // checked without running the event loop.
    fade->setCurrentTime(fade->duration());
    EXPECT_EQ(calls, (std::vector<std::string>{"made", "load tone.mp3", "play"}));
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    // The wait lets work queued by the paint run; a second load would raise the count above three.
    QTest::qWait(20);
    EXPECT_EQ(calls.size(), 3u) << "the tone is loaded once";
}

} // namespace his::splash_screen_test
