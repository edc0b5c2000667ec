#pragma once

// Busy and empty-result views.

#include <QWidget>

#include "core/store/app_enums.h"

class QLabel;
class QVariantAnimation;

namespace his {

class AppSvg;

// The product's loading animation, painted (a ring of fading dots turning).
class AppLoadingAnimation : public QWidget {
    Q_OBJECT
public:
    explicit AppLoadingAnimation(int width = 200, int height = 200, QWidget* parent = nullptr);
    bool isRunning() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QVariantAnimation* turn_;
    qreal phase_ = 0;
};

// One placeholder bar with a moving highlight in the theme's shimmer colours.
class AppShimmer : public QWidget {
    Q_OBJECT
public:
    AppShimmer(int width, int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QVariantAnimation* sweep_;
    qreal phase_ = 0;
};

// A busy indicator: the text, shimmer bars (or the caller's placeholder) or the animation with
// the text over it. The text defaults to the translation of "Please_wait".
class AppLoading : public QWidget {
    Q_OBJECT
public:
    explicit AppLoading(EnumLoading kind = EnumLoading::svg, const QString& text = {},
                        QWidget* placeholder = nullptr, QWidget* parent = nullptr);
    EnumLoading kind() const { return kind_; }
    QString text() const;

private:
    EnumLoading kind_;
    QLabel* label_ = nullptr;
};

// A grey half-transparent layer over its whole parent with the animation; it takes the
// pointer input of everything under it and follows the parent's size.
class AppFullScreenLoader : public QWidget {
    Q_OBJECT
public:
    explicit AppFullScreenLoader(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
};

// The empty-result picture with a text under it; the text defaults to the translation of
// "No_results_found". The picture is "assets/svg/common/not_found.svg" at 200 by 200 unless told.
class AppNotfound : public QWidget {
    Q_OBJECT
public:
    explicit AppNotfound(const QString& title = {}, QWidget* parent = nullptr);
    AppNotfound(const QString& picture, QSize pictureSize, const QString& title, QWidget* parent = nullptr);
    QString title() const;
    QString picture() const;
    QSize pictureSize() const;

private:
    AppSvg* picture_;
    QLabel* label_;
};

} // namespace his
