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

    AppColorfulText(const QString& text, const QString& highlight,
                    QColor color = QColor::fromRgba(0xFF2B4399),
                    QColor highlightColor = QColor::fromRgba(0xFFF45252),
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

    QString text_;
    std::vector<Segment> segments_;
    std::optional<int> maxLines_;
};

} // namespace his
