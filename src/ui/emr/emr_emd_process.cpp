/*
 * Draws the steps of an insurance process as a row of coloured circles joined by dotted lines,
 * with a text under each. A new process id goes to state_, whose changed signal runs render();
 * that hides the widget when there are no steps, else asks for a new layout and a repaint.
 * Painting and tooltips both take their places from stepWidth(), circleCenter() and captionRect(),
 * so what is drawn and what answers the mouse stay together.
 */
#include "ui/emr/emr_emd_process.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kRadius = 14;
constexpr int kMinStepWidth = 140;
constexpr int kTop = 22;  // room for the line labels above the circles

QFont captionFont() { return theme::fontFor(theme::current(), theme::current().labelSmall); }
QFont titleFont() { return theme::fontFor(theme::current(), theme::current().titleSmall); }

// Also the colour of the title that paintEvent() writes under a step without a caption.
QColor stepColor(EmdProcessStep::Icon icon) {
    const auto& t = theme::current();
    switch (icon) {
    case EmdProcessStep::Icon::error: return t.danger;
    case EmdProcessStep::Icon::checkCircle: return t.success;
    default: return t.primaryTone;
    }
}

// A small drawing of the step's kind inside its circle, in the given pen colour.
void drawIcon(QPainter& p, EmdProcessStep::Icon icon, const QPoint& c, const QColor& ink) {
    QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Half of kRadius, 7, so the drawing keeps clear of the circle's edge. The offsets below are
    // fitted to this size: the clock's hands, for one, come out 5 up and 4 to the right.
    const int r = kRadius / 2;
    switch (icon) {
    case EmdProcessStep::Icon::pending:  // a clock
        p.drawEllipse(c, r, r);
        p.drawLine(c, c + QPoint(0, -r + 2));
        p.drawLine(c, c + QPoint(r - 3, 0));
        break;
    case EmdProcessStep::Icon::pendingActions:  // a clock with three dots
        p.drawEllipse(c, r, r);
        p.setBrush(ink);
        for (int dx : {-3, 0, 3}) p.drawEllipse(c + QPoint(dx, 0), 1, 1);
        break;
    case EmdProcessStep::Icon::checkMark: {
        QPainterPath tick(c + QPoint(-r + 1, 0));
        tick.lineTo(c + QPoint(-2, r - 2));
        tick.lineTo(c + QPoint(r, -r + 2));
        p.drawPath(tick);
        break;
    }
    case EmdProcessStep::Icon::error:
        p.drawLine(c + QPoint(0, -r + 1), c + QPoint(0, 2));
        // The pen is 2 wide with round caps, so a single point shows as the dot below the stroke.
        p.drawPoint(c + QPoint(0, r - 1));
        break;
    case EmdProcessStep::Icon::checkCircle: {
        p.drawEllipse(c, r, r);
        // Whole-number division cuts 7 / 2 to 3, so the tick runs from (-4, 0) over (-1, 3) to (4,
        // -3) around the centre and stays inside the ring of radius 7.
        QPainterPath tick(c + QPoint(-r / 2 - 1, 0));
        tick.lineTo(c + QPoint(-1, r / 2));
        tick.lineTo(c + QPoint(r / 2 + 1, -r / 2));
        p.drawPath(tick);
        break;
    }
    }
}

} // namespace HIS_LOCAL
} // namespace

EmrEmdProcess::EmrEmdProcess(QWidget* parent, EmdRepo* repo) : QWidget(parent), state_(this, repo) {
    setObjectName(QStringLiteral("emrEmdProcess"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&state_, &EmdProcessState::changed, this, &EmrEmdProcess::render);
    theme::follow(this, [this] { update(); });
    render();
}

void EmrEmdProcess::setInsuranceProcessId(std::optional<std::string> id) { state_.setInsuranceProcessId(std::move(id)); }

void EmrEmdProcess::render() {
    setVisible(state_.hasSteps());
    // The size hint depends on the number of steps, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// Three steps ask for 3 * 140 = 420 in width. The height is 22 + 28 + 6 + 6 = 62 plus two caption
// lines, the most that captionLines() returns.
QSize EmrEmdProcess::sizeHint() const {
    const int lines = QFontMetrics(HIS_LOCAL::captionFont()).lineSpacing() * 2;
    const int n = std::max<int>(1, int(state_.steps().size()));
    return {n * HIS_LOCAL::kMinStepWidth, HIS_LOCAL::kTop + 2 * HIS_LOCAL::kRadius + 6 + lines + 6};
}

QSize EmrEmdProcess::minimumSizeHint() const { return sizeHint(); }

// Shares the width out evenly but not below the minimum: three steps in 600 get 200 each, in 300
// they get 140 and run past the edge. Counting at least one step keeps the division from being by
// zero.
int EmrEmdProcess::stepWidth() const {
    const int n = std::max<int>(1, int(state_.steps().size()));
    return std::max(HIS_LOCAL::kMinStepWidth, width() / n);
}

// With steps 200 wide, the circle of index 1 has its centre at x = 200 + 100 = 300 and y = 22 + 14
// = 36.
QPoint EmrEmdProcess::circleCenter(int index) const {
    const int w = stepWidth();
    return {index * w + w / 2, HIS_LOCAL::kTop + HIS_LOCAL::kRadius};
}

// Leaves 12 between neighbouring captions and takes all the height under the circle. A step 200
// wide at index 1 gives x = 300 - 94 = 206, y = 56 and a width of 188.
QRect EmrEmdProcess::captionRect(int index) const {
    const QPoint c = circleCenter(index);
    const int w = stepWidth() - 12;
    const int top = c.y() + HIS_LOCAL::kRadius + 6;
    return {c.x() - w / 2, top, w, height() - top};
}

// Returns at most two lines. The text layout breaks the first at the width; the second starts
// where the layout's next line would and ends in "…" if the rest does not fit.
QStringList EmrEmdProcess::captionLines(const QString& caption, const QFont& font, int width) {
    QStringList lines;
    QTextLayout layout(caption, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width must be set before textLength() is read, as it decides where the line breaks.
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The second line takes the rest, cut to the width.
            const QString rest = caption.mid(line.textStart());
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << caption.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Gives the whole caption, which may be cut on screen, or the title when there is none. Only the
// text area under a circle answers, not the circle itself.
QString EmrEmdProcess::tooltipAt(const QPoint& pos) const {
    const auto& steps = state_.steps();
    for (int i = 0; i < int(steps.size()); ++i)
        if (captionRect(i).contains(pos)) return steps[std::size_t(i)].caption.value_or(steps[std::size_t(i)].title);
    return {};
}

bool EmrEmdProcess::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tooltipAt(help->pos());
        // An empty text means the mouse is over no caption, so a tip left from another step is
        // taken away.
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void EmrEmdProcess::paintEvent(QPaintEvent*) {
    const auto& steps = state_.steps();
    if (steps.empty()) return;
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont caption = HIS_LOCAL::captionFont();
    const QFont title = HIS_LOCAL::titleFont();
    for (int i = 0; i < int(steps.size()); ++i) {
        const EmdProcessStep& step = steps[std::size_t(i)];
        const QPoint c = circleCenter(i);
        // Every step is reached: the line to the next one is drawn in the brand colour.
        if (i + 1 < int(steps.size())) {
            const QPoint next = circleCenter(i + 1);
            p.setPen(QPen(t.primaryTone, 1.5, Qt::DotLine));
            // The line stops 4 short of both circles: with centres at 100 and 300 it runs from 118
            // to 282.
            p.drawLine(c + QPoint(HIS_LOCAL::kRadius + 4, 0), next - QPoint(HIS_LOCAL::kRadius + 4, 0));
            p.setFont(caption);
            p.setPen(t.mutedText);
            // The label fills the gap between the two circles, here from 114 with a width of 172,
            // and sits at the bottom of a box 32 high, just above the line at y = 36.
            const QRect label(c.x() + HIS_LOCAL::kRadius, 0, next.x() - c.x() - 2 * HIS_LOCAL::kRadius,
                              HIS_LOCAL::kTop + HIS_LOCAL::kRadius - 4);
            p.drawText(label, Qt::AlignHCenter | Qt::AlignBottom,
                       QFontMetrics(caption).elidedText(step.lineLabel, Qt::ElideRight, label.width()));
        }
        const QColor fill = HIS_LOCAL::stepColor(step.icon);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(c, HIS_LOCAL::kRadius, HIS_LOCAL::kRadius);
        HIS_LOCAL::drawIcon(p, step.icon, c, t.onPrimary);

        const QRect below = captionRect(i);
        if (step.caption) {
            p.setFont(caption);
            p.setPen(t.onSurfaceText);
            const QStringList lines = captionLines(*step.caption, caption, below.width());
            // Each line gets a box of its own, one line spacing below the last, so that it is
            // centred by itself.
            const int lineHeight = QFontMetrics(caption).lineSpacing();
            for (int l = 0; l < lines.size(); ++l)
                p.drawText(QRect(below.x(), below.y() + l * lineHeight, below.width(), lineHeight), Qt::AlignHCenter,
                           lines[l]);
        } else {
            p.setFont(title);
            p.setPen(fill);
            p.drawText(below, Qt::AlignHCenter | Qt::AlignTop,
                       QFontMetrics(title).elidedText(step.title, Qt::ElideRight, below.width()));
        }
    }
}

} // namespace his

#include "moc_emr_emd_process.cpp"
