#pragma once

#include <functional>
#include <memory>

#include <QCoroTask>
#include <QWidget>

#include "core/app/route_args.h"
#include "ui/common/media/media_backend.h"
#include "ui/frame/screen_registry.h"

class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace his {

// The start tone's player: one process-wide instance, created at its first use and released
// when the splash is left.
using SplashAudio = MediaTone;
using SplashAudioFactory = std::function<std::unique_ptr<SplashAudio>()>;
// Replaces how the player is made (tests); empty restores the media plugin's, silent without an
// audio device or the plugin.
void setSplashAudioFactory(SplashAudioFactory factory);

// A small painted loading animation: three dots pulsing in turn.
class LoadingAnimation : public QWidget {
    Q_OBJECT
public:
    explicit LoadingAnimation(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {400, 400}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* spin_;
};

// The first page: the animation fades in over 0.8 s on white; then the start tone plays and the
// router goes to the target. The tone is loaded after the first paint. While the stored session
// is still being read (start-up reads it after the first paint) the splash waits for it; the
// sign-in state it gives changes the target through the route.
class SplashScreen : public QWidget, public RoutedWith<SplashArgs> {
    Q_OBJECT
public:
    explicit SplashScreen(QString target, QWidget* parent = nullptr);
    ~SplashScreen() override;

    const QString& target() const { return target_; }
    // The fade-in length in milliseconds (tests shorten it).
    static void setFadeDuration(int ms);
    static int fadeDuration();

signals:
    void finished(const QString& target);

protected:
    bool event(QEvent* event) override;
    void updateArgs(const SplashArgs& args) override { target_ = args.target; }

private:
    void loadTone();
    void onFadeDone();
    QCoro::Task<void> goOnOnceSessionRead();

    QString target_;
    QGraphicsOpacityEffect* opacity_;
    bool done_ = false;
    bool painted_ = false;
    bool toneLoaded_ = false;
};

} // namespace his
