#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/app/welcome_tiles.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace his {

// One welcome tile: a white card with the icon above the translated text; a tap runs the action.
class IconTextContainer : public QWidget {
    Q_OBJECT
public:
    IconTextContainer(const QString& icon, const QString& text, std::function<void()> onTap,
                      QWidget* parent = nullptr);
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString icon_;
    QString text_;
    std::function<void()> onTap_;
    QLabel* picture_;
};

// The start page without a session: the picture, the twelve tiles, the language switch and the
// footer. Built again in the new language on a switch.
class LoginWelcomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginWelcomeScreen(QWidget* parent = nullptr);

    const std::vector<WelcomeTile>& tiles() const { return tiles_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildContent();
    QWidget* buildTiles(QWidget* parent);
    QWidget* buildFooter(QWidget* parent);
    void followLanguage();
    void fitPicture();

    std::vector<WelcomeTile> tiles_;
    QString builtLanguage_;
    QWidget* content_ = nullptr;
    QLabel* picture_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* tilesBox_ = nullptr;
};

} // namespace his
