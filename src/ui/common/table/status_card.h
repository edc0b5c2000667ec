#pragma once

// The small bordered status label: the text centred in a box with a 1 px border of its colour
// and 4 px corners, in the small body text in that colour. Painted, so it restyles with the theme.

#include <optional>

#include <QColor>
#include <QMargins>
#include <QWidget>

namespace his {

class StatusCard : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QMargins padding;
        std::optional<double> fontSize;  // none: the small body text's size
    };
    StatusCard(QString text, QColor color, Options options, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QColor color() const { return color_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    QFont textFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QColor color_;
    Options options_;
};

} // namespace his
