#pragma once

// Small display widgets placed inline by the screens: the card container, the round picture,
// the SVG picture, the divider lines, the side panel, the payment chip and the coloured label.

#include <optional>

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QMargins>
#include <QPixmap>

#include "ui/theme/theme.h"

class QPainter;
class QSvgRenderer;
class QVBoxLayout;
class QHBoxLayout;
class QPropertyAnimation;

namespace his {

// A rounded card with a soft shadow; an optional title row (title, action) over a divider,
// then the child inside the padding.
class AppCard : public QFrame {
    Q_OBJECT
public:
    explicit AppCard(QWidget* child = nullptr, const QString& title = {}, QWidget* action = nullptr,
                     QMargins padding = theme::cardPadding(), QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    // Places the child of a card made without one; a child made with the card as its parent is
    // styled once, in place.
    void setChild(QWidget* child);
    bool hasTitleRow() const { return titleRow_ != nullptr; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* child_ = nullptr;
    QWidget* titleRow_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

// An SVG asset drawn at a fixed size, optionally tinted (source-in) with one colour.
class AppSvg : public QWidget {
    Q_OBJECT
public:
    AppSvg(const QString& asset, int width, int height, std::optional<QColor> colorFilter = {},
           QWidget* parent = nullptr);
    QString asset() const { return asset_; }
    bool isValid() const;
    // Whether every drawn pixel of the picture is white (a line picture made for a coloured ground).
    bool drawsWhiteOnly() const;
    void setTint(std::optional<QColor> colorFilter);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString asset_;
    QSvgRenderer* renderer_;
    std::optional<QColor> tint_;
};

// A word-wrapped note that says what a screen shows is not from the server ("Sample_data").
QLabel* sampleNote(const QString& text, const char* objectName, QWidget* parent);

// The small count badge that sits on a button's top right corner, in the theme's badge colours.
QLabel* countBadge(const char* objectName, QWidget* parent);

// A line of the given height in a colour of the theme (the tab-bar line unless told), as wide
// as its parent; it follows theme changes.
class AppDivider : public QFrame {
    Q_OBJECT
public:
    using Role = QColor theme::Tokens::*;
    explicit AppDivider(int height = 1, QWidget* parent = nullptr, Role role = &theme::Tokens::tabBarBorder);
};

// A vertical line with `gap` of empty space above and below it and none at the sides.
class AppVerticalDivider : public QWidget {
    Q_OBJECT
public:
    explicit AppVerticalDivider(int gap = 0, QWidget* parent = nullptr);
    int gap() const { return gap_; }
    QSize sizeHint() const override { return {1, 2 * gap_ + 1}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int gap_;
};

// A round picture inside an optional round border, with an optional badge at the bottom right.
// The picture is the stored file `image`, loaded from the server's files through the picture
// cache when the avatar is made (or handed in with setPixmap); until then, and when it cannot be
// loaded, a placeholder silhouette shows.
class AppCircleAvatar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString image;
        std::optional<QColor> borderColor;  // none: the theme's accent
        double borderWidth = 0;
        bool showBadge = false;
        double size = 36;
        double badgeSize = 18;
    };
    explicit AppCircleAvatar(Options options, QWidget* parent = nullptr);
    void setPixmap(const QPixmap& pixmap);
    // Loads the picture of the stored file; a failed load keeps what is shown.
    void setImage(const QString& image);
    bool hasPicture() const { return !pixmap_.isNull(); }
    const Options& options() const { return options_; }
    // The badge's glyph size (badgeSize − 4), 0 without a badge.
    int badgeGlyphSize() const;
    // Paints an avatar into `outer` (the options' size is not read): the table's avatar cells.
    static void paintCircle(QPainter& painter, const QRectF& outer, const QPixmap& pixmap, const Options& options);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options options_;
    QPixmap pixmap_;
};

// A side panel with rounded start corners holding its child. Its width is `widthFactor` of its
// parent's width, or a fixed `width` that animates over 300 ms when changed.
class AppDrawer : public QFrame {
    Q_OBJECT
public:
    explicit AppDrawer(QWidget* child, std::optional<double> widthFactor = {},
                       std::optional<int> width = {}, QWidget* parent = nullptr);
    void setDrawerWidth(std::optional<int> width);
    // The width for an available width.
    int widthFor(int available) const;
    QWidget* child() const { return child_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* child_;
    double factor_;
    std::optional<int> width_;
    QPropertyAnimation* animation_ = nullptr;
};

// A chip with selectable text, used for payment states.
class PaymentStatus : public QLabel {
    Q_OBJECT
public:
    PaymentStatus(const QString& text, const QColor& color, const QColor& textColor,
                  QWidget* parent = nullptr);
};

// A coloured label with corner radius 4 and padding 5.
class ColorCard : public QLabel {
    Q_OBJECT
public:
    ColorCard(const std::optional<QString>& text, const QColor& backgroundColor,
              std::optional<QColor> textColor = {}, std::optional<double> fontSize = {},
              QWidget* parent = nullptr);
};

} // namespace his
