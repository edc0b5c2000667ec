/*
 * Draws wrapped text in which one matching part has its own colour. The constructor splits the
 * text into one to three segments, and the function given to theme::follow() sets their colours.
 * Measuring and painting share layoutLines(), which wraps the whole text without regard to
 * segments, so painting maps the segments back onto each line by counting characters. For that the
 * segments, joined in order, must equal the text.
 */
#include "ui/common/app_colorful_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include "ui/theme/theme.h"

namespace his {

AppColorfulText::AppColorfulText(const QString& text, const QString& highlight, QColor color,
                                 QColor highlightColor, std::optional<double> fontSize,
                                 std::optional<int> maxLines, QWidget* parent)
    : QWidget(parent), text_(text), color_(color), highlightColor_(highlightColor), maxLines_(maxLines) {
    setObjectName(QStringLiteral("appColorfulText"));
    QFont f = theme::fontFor(theme::current(), theme::current().bodySmall);
    if (fontSize) f.setPointSizeF(*fontSize);
    setFont(f);
    // An empty search text would be found at position 0, so it is treated as no match.
    const int at = highlight.isEmpty() ? -1 : text.indexOf(highlight, 0, Qt::CaseInsensitive);
    const auto add = [this](const QString& part, bool match) {
        segments_.push_back({part, {}});
        highlighted_.push_back(match);
    };
    if (at < 0) {
        add(text, false);
    } else {
        if (at > 0) add(text.left(at), false);
        // The match is cut from the text, not from the search text, and so keeps its case: "lo w"
        // in "Hello World" is found at 3 and gives "Hel", "lo W" and "orld".
        add(text.mid(at, highlight.size()), true);
        if (at + highlight.size() < text.size()) add(text.mid(at + highlight.size()), false);
    }
    theme::follow(this, [this] {
        colourSegments();
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void AppColorfulText::colourSegments() {
    const auto& t = theme::current();
    const QColor plain = color_.isValid() ? color_ : t.primaryTone;
    const QColor match = highlightColor_.isValid() ? highlightColor_ : t.danger;
    // segments_ and highlighted_ run in parallel, one flag per segment, so they must be filled
    // together.
    for (std::size_t i = 0; i < segments_.size(); ++i) segments_[i].color = highlighted_[i] ? match : plain;
}

std::vector<AppColorfulText::Line> AppColorfulText::layoutLines(int width) const {
    std::vector<Line> lines;
    QTextLayout layout(text_, font());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A width of 0 or less, as before the first layout, is raised to 1 so that line breaking
        // has a usable width.
        line.setLineWidth(qMax(1, width));
        lines.push_back({line.textStart(), line.textLength(), false});
    }
    layout.endLayout();
    // A limit that is missing, zero or negative means no limit.
    if (maxLines_ && *maxLines_ > 0 && int(lines.size()) > *maxLines_) {
        lines.resize(size_t(*maxLines_));
        Line& last = lines.back();
        // The last kept line is stretched to the end of the text so that eliding has something to
        // cut. With 25 characters, lines starting at 0, 10 and 20 and a limit of 2, it becomes
        // start 10, length 15; at its old length it would fit and get no ellipsis.
        last.length = int(text_.size()) - last.start;
        last.elided = true;
    }
    return lines;
}

QStringList AppColorfulText::visibleLines() const {
    QStringList out;
    const QFontMetricsF fm(font());
    for (const Line& l : layoutLines(width())) {
        QString s = text_.mid(l.start, l.length);
        if (l.elided) s = fm.elidedText(s, Qt::ElideRight, width());
        out << s;
    }
    return out;
}

int AppColorfulText::heightForWidth(int width) const {
    const QFontMetricsF fm(font());
    return int(std::ceil(fm.lineSpacing() * qMax<size_t>(1, layoutLines(width).size())));
}

QSize AppColorfulText::sizeHint() const {
    const QFontMetricsF fm(font());
    // The hint asks for the whole text on one line; a narrower widget gets its height from
    // heightForWidth().
    return QSize(int(std::ceil(fm.horizontalAdvance(text_))) + 1, int(std::ceil(fm.lineSpacing())));
}

QSize AppColorfulText::minimumSizeHint() const {
    return QSize(0, QFontMetricsF(font()).lineSpacing());
}

void AppColorfulText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setClipRect(rect());
    const QFontMetricsF fm(font());
    qreal y = 0;
    for (const Line& l : layoutLines(width())) {
        QString s = text_.mid(l.start, l.length);
        if (l.elided) s = fm.elidedText(s, Qt::ElideRight, width());
        // Colours follow the original positions; an ellipsis takes the colour before it.
        QList<QTextLayout::FormatRange> formats;
        int pos = 0;
        for (const Segment& seg : segments_) {
            // Positions are made relative to the line: a segment at 3 to 7 on a line starting at 5
            // gives -2 to 2, which is then clipped to 0 to 2.
            const int segStart = pos - l.start, segEnd = segStart + int(seg.text.size());
            pos += int(seg.text.size());
            const int from = qMax(0, segStart), to = qMin(int(s.size()), segEnd);
            if (to <= from) continue;
            QTextLayout::FormatRange r;
            r.start = from;
            r.length = to - from;
            r.format.setForeground(seg.color);
            formats << r;
        }
        if (l.elided && !formats.isEmpty()) {
            auto& lastRange = formats.last();
            lastRange.length = int(s.size()) - lastRange.start;
        }
        QTextLayout tl(s, font());
        tl.setFormats(formats);
        tl.beginLayout();
        QTextLine line = tl.createLine();
        // The line is already broken, so a huge width keeps it from wrapping a second time.
        line.setLineWidth(1e6);
        tl.endLayout();
        tl.draw(&p, QPointF(0, y));
        y += fm.lineSpacing();
    }
}

} // namespace his

#include "moc_app_colorful_text.cpp"
