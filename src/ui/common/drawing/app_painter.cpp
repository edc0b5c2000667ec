/*
 * Collects free-hand strokes as one flat list of points and repaints them all on each update. A
 * press opens a drag, movements append points, and the release appends an empty entry that
 * separates this stroke from the next. The changed signal goes out on movements and on clearing,
 * not on the release.
 */
#include "ui/common/drawing/app_painter.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {
constexpr int kClearInset = 16;
} // namespace HIS_LOCAL
} // namespace

PadClearButton::PadClearButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("padClear"));
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
}

void PadClearButton::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.danger);
    p.drawEllipse(QRectF(rect()));
    Glyph::paint(p, QRectF(3, 3, 24, 24), Glyph::clearDrawing, t.pageBackground);
}

AppPainter::AppPainter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appPainter"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setCursor(Qt::CrossCursor);
    clear_ = new PadClearButton(this);
    connect(clear_, &QAbstractButton::clicked, this, &AppPainter::clear);
}

void AppPainter::clear() {
    points_.clear();
    update();
    emit changed();
}

void AppPainter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setClipRect(rect());
    paintStrokes(p, points_, padPen());
}

void AppPainter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The press itself is no point: the first movement gives the first one.
    dragging_ = true;
    moved_ = false;
}

void AppPainter::mouseMoveEvent(QMouseEvent* event) {
    // Ignores movement that does not belong to a drag begun on the pad with the left button.
    if (!dragging_) return;
    points_.push_back(event->position());
    moved_ = true;
    update();
    emit changed();
}

void AppPainter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    // Dragging through three positions leaves four entries, the last one empty. Without movement
    // no separator is added, so a plain click leaves the list as it was.
    if (moved_) points_.push_back(std::nullopt);
}

void AppPainter::resizeEvent(QResizeEvent*) {
    // Keeps the button at the top right: on a pad 300 wide its left edge is at 254.
    clear_->move(width() - HIS_LOCAL::kClearInset - clear_->width(), HIS_LOCAL::kClearInset);
}

} // namespace his

#include "moc_app_painter.cpp"
