/*
 * Fades the start page in, then plays the tone and sends the router to the target. The end of the
 * fade starts a coroutine that goes on at once, or first waits for a stored session still to be
 * read. The tone's player is shared by the whole process through a function-local static: it is
 * loaded shortly after the first paint, or at the latest when the fade ends, and the page's
 * destructor drops it.
 */
#include "ui/frame/splash_screen.h"

#include <cmath>

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/asset_root.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "ui/common/media/media_backend.h"
#include "ui/theme/theme.h"

namespace his {

namespace {

class SplashSilentAudio : public SplashAudio {
public:
    void load(const QString&) override {}
    void play() override {}
};

SplashAudioFactory& splashAudioFactory() {
    static SplashAudioFactory factory;
    return factory;
}

std::unique_ptr<SplashAudio>& splashAudioInstance() {
    static std::unique_ptr<SplashAudio> player;
    return player;
}

// The choice is made once and kept until the page's destructor resets it, so a factory set while a
// player exists counts from the next creation. The media backend is asked only without a factory,
// and a null from either ends in the silent player, so the reference is always valid.
SplashAudio& splashAudio() {
    auto& player = splashAudioInstance();
    if (!player) {
        if (splashAudioFactory()) {
            player = splashAudioFactory()();
        } else if (MediaBackend* media = mediaBackend()) {
            player = media->tone();
        }
        if (!player) player = std::make_unique<SplashSilentAudio>();
    }
    return *player;
}

constexpr int kToneLoadDelayMs = 100;

int& splashFadeMs() {
    static int ms = 800;
    return ms;
}

} // namespace

void setSplashAudioFactory(SplashAudioFactory factory) { splashAudioFactory() = std::move(factory); }

LoadingAnimation::LoadingAnimation(QWidget* parent) : QWidget(parent), spin_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("loadingAnimation"));
    spin_->setStartValue(0.0);
    spin_->setEndValue(1.0);
    spin_->setDuration(1200);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    spin_->start();
}

void LoadingAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double phase = spin_->currentValue().toDouble();
    const double unit = std::min(width(), height()) / 10.0;
    const QPointF centre = QRectF(rect()).center();
    const QColor brand = theme::current().primaryTone;
    for (int i = 0; i < 3; ++i) {
        // Each dot runs a third of a cycle behind its left neighbour, and floor wraps the result
        // into 0 to 1: at phase 0 the middle dot has -1/3, which becomes 2/3, so its scale is
        // about 0.946 and its alpha 0.965.
        double t = phase - i / 3.0;
        t -= std::floor(t);
        const double scale = 0.6 + 0.4 * std::sin(t * M_PI);
        QColor c = brand;
        c.setAlphaF(float(0.35 + 0.65 * scale));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(centre.x() + (i - 1) * 2.2 * unit, centre.y()), unit * scale * 0.8,
                      unit * scale * 0.8);
    }
}

void SplashScreen::setFadeDuration(int ms) { splashFadeMs() = ms; }
int SplashScreen::fadeDuration() { return splashFadeMs(); }

SplashScreen::SplashScreen(QString target, QWidget* parent)
    : QWidget(parent), target_(std::move(target)), opacity_(new QGraphicsOpacityEffect(this)) {
    setObjectName(QStringLiteral("splashScreen"));
    setAttribute(Qt::WA_StyledBackground, true);

    auto* animation = new LoadingAnimation(this);
    animation->setFixedHeight(400);
    animation->setGraphicsEffect(opacity_);
    opacity_->setOpacity(0.0);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(animation);
    layout->addStretch(1);

    auto* fade = new QPropertyAnimation(opacity_, "opacity", this);
    fade->setObjectName(QStringLiteral("splashFade"));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The length is read once here, so a later setFadeDuration reaches only pages built after it.
    fade->setDuration(splashFadeMs());
    fade->setEasingCurve(QEasingCurve::InCirc);
    connect(fade, &QPropertyAnimation::finished, this, &SplashScreen::onFadeDone);
    fade->start();
}

SplashScreen::~SplashScreen() { splashAudioInstance().reset(); }

bool SplashScreen::event(QEvent* event) {
    // The tone's player (and the media plugin behind it) is made a moment after the first paint,
    // once the window is on screen, and long before the fade ends.
    if (event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        QTimer::singleShot(kToneLoadDelayMs, this, &SplashScreen::loadTone);
    }
    return QWidget::event(event);
}

void SplashScreen::loadTone() {
    // Both the timer and the end of the fade call this. With a fade shorter than the delay the
    // fade loads the tone first, and the timer then finds nothing to do.
    if (toneLoaded_) return;
    toneLoaded_ = true;
    splashAudio().load(assetPath(QStringLiteral("assets/sound/tone.mp3")));
}

void SplashScreen::onFadeDone() {
    if (done_) return;
    done_ = true;
    loadTone();
    goOnOnceSessionRead();
}

QCoro::Task<void> SplashScreen::goOnOnceSessionRead() {
    QPointer<SplashScreen> self(this);
    if (Injector::instance().hasSharedPref() && sharedPref().secretsPending()) {
        co_await sharedPref().init();
        // The page can be deleted while the coroutine is suspended, so no member may be touched
        // before this check; the one after checkLogin guards the same way.
        if (!self) co_return;
        // The route gives the target of the state read (updateArgs).
        if (AppProviders* providers = AppProviders::current()) providers->app().checkLogin();
        if (!self) co_return;
    }
    splashAudio().play();
    emit finished(target_);
    // Navigation comes last because leaving the splash can delete it.
    if (AppProviders* providers = AppProviders::current()) providers->app().router().go(target_);
}

} // namespace his

#include "moc_splash_screen.cpp"
