#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QWidget>

namespace his {

// Text with the first case-insensitive occurrence of the searched text in the highlight colour.
// With maxLines the text is cut at that many lines with an ellipsis; otherwise it is clipped.
class AppColorfulText : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString text;
        QColor color;
    };

    // Without colours (invalid ones) the text is in the theme's brand colour and the match in
    // its danger colour, following theme changes.
    AppColorfulText(const QString& text, const QString& highlight,
                    QColor color = QColor(),
                    QColor highlightColor = QColor(),
                    std::optional<double> fontSize = {}, std::optional<int> maxLines = {},
                    QWidget* parent = nullptr);

    const std::vector<Segment>& segments() const { return segments_; }
    QString text() const { return text_; }
    // The lines as drawn at the current width (the last one elided when cut).
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Line {
        int start, length;
        bool elided;
    };
    std::vector<Line> layoutLines(int width) const;

    void colourSegments();

    QString text_;
    QColor color_, highlightColor_;
    std::vector<Segment> segments_;
    std::vector<bool> highlighted_;
    std::optional<int> maxLines_;
};

} // namespace his
