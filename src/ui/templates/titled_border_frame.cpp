/*
 * Draws a rounded border whose top line runs behind the middle of a title widget. The title is not
 * part of the layout: placeTitle sets its geometry by hand and makes room for it with the body's
 * top margin. It runs again on each resize and, through an event filter, when the title asks for a
 * new layout.
 */
#include "ui/templates/titled_border_frame.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kTitleLeft = 20;
constexpr int kGap = 4;
constexpr qreal kRadius = 4;

} // namespace HIS_LOCAL
} // namespace

TitledBorderFrame::TitledBorderFrame(QColor border, QColor ground, QWidget* parent)
    : QWidget(parent), border_(border), ground_(ground), body_(new QVBoxLayout(this)) {
    body_->setContentsMargins(HIS_LOCAL::kGap + 1, HIS_LOCAL::kGap + 1, HIS_LOCAL::kGap + 1, HIS_LOCAL::kGap + 1);
    body_->setSpacing(0);
}

void TitledBorderFrame::setTitle(QWidget* title) {
    // Setting the same widget again must stop here, as the next line deletes the old title.
    if (title_ == title) return;
    delete title_;
    title_ = title;
    if (!title_) return;
    title_->setParent(this);
    // The filled ground hides the stretch of border behind the title.
    title_->setAutoFillBackground(true);
    QPalette ground = title_->palette();
    ground.setColor(QPalette::Window, ground_);
    title_->setPalette(ground);
    title_->installEventFilter(this);
    title_->show();
    placeTitle();
}

void TitledBorderFrame::placeTitle() {
    const int height = title_ ? title_->sizeHint().height() : 0;
    // A title 24 high gives a top margin of 24 + 2 = 26; without a title it is 5 + 2 = 7.
    body_->setContentsMargins(HIS_LOCAL::kGap + 1, std::max(height, HIS_LOCAL::kGap + 1) + HIS_LOCAL::kGap / 2,
                              HIS_LOCAL::kGap + 1, HIS_LOCAL::kGap + 1);
    if (!title_) return;
    // A frame 200 wide leaves the title at most 160; under 40 the inner max gives 0 instead of a
    // negative width.
    const int width = std::min(title_->sizeHint().width(), std::max(0, this->width() - 2 * HIS_LOCAL::kTitleLeft));
    title_->setGeometry(HIS_LOCAL::kTitleLeft, 0, width, height);
    title_->raise();
}

void TitledBorderFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTitle();
}

bool TitledBorderFrame::eventFilter(QObject* watched, QEvent* event) {
    // The title row's controls come and go: it is placed again at its new size.
    if (watched == title_ && event->type() == QEvent::LayoutRequest) placeTitle();
    return QWidget::eventFilter(watched, event);
}

void TitledBorderFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border_, 1));
    painter.setBrush(Qt::NoBrush);
    const qreal top = title_ ? title_->sizeHint().height() / 2.0 : 0;
    // The half-pixel inset puts the 1-wide pen on whole pixels, inside the widget.
    painter.drawRoundedRect(QRectF(0.5, top + 0.5, width() - 1.0, height() - top - 1.0), HIS_LOCAL::kRadius,
                            HIS_LOCAL::kRadius);
}

} // namespace his

#include "moc_titled_border_frame.cpp"
