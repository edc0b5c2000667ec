/*
 * Places a list and an optional detail side by side with a handle between them that changes the
 * list's width. The list fills the row until there is a detail and a width is known; the first
 * show sets that width from the window. Mouse events on the handle arrive through eventFilter(),
 * which turns them into steps for onUpdateListWidth(). Each change of width or detail ends in
 * apply(), which puts the stored state into the layout.
 */
#include "ui/lab/widget_width_resizer.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>

#include "ui/theme/lab_reception_palette.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kHandleWidth = 5;

} // namespace HIS_LOCAL
} // namespace

WidgetWidthResizer::WidgetWidthResizer(QWidget* listChild, QWidget* detailChild, QWidget* parent)
    : QWidget(parent), list_(listChild), detail_(detailChild) {
    setObjectName(QStringLiteral("widgetWidthResizer"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    row_->setAlignment(Qt::AlignTop);
    handle_ = new QWidget(this);
    handle_->setObjectName(QStringLiteral("widthResizerHandle"));
    handle_->setFixedWidth(HIS_LOCAL::kHandleWidth);
    handle_->setCursor(Qt::SplitHCursor);
    // Hover events are sent only with this attribute, and a plain QWidget needs the next one to
    // paint a stylesheet background.
    handle_->setAttribute(Qt::WA_Hover);
    handle_->setAttribute(Qt::WA_StyledBackground);
    handle_->installEventFilter(this);
    list_->setParent(this);
    row_->addWidget(list_, 1, Qt::AlignTop);
    row_->addWidget(handle_);
    if (detail_) {
        detail_->setParent(this);
        row_->addWidget(detail_, 1, Qt::AlignTop);
    }
    apply();
}

int WidgetWidthResizer::windowWidth() const { return window() ? window()->width() : width(); }

void WidgetWidthResizer::setDetail(QWidget* detailChild) {
    // Without this return, setting the same widget again would schedule the deletion of the detail
    // still in use.
    if (detail_ == detailChild) return;
    if (detail_) {
        // Its own buttons may be what closes it: delete it later.
        row_->removeWidget(detail_);
        detail_->hide();
        detail_->deleteLater();
    }
    detail_ = detailChild;
    if (detail_) {
        detail_->setParent(this);
        row_->addWidget(detail_, 1, Qt::AlignTop);
        detail_->show();
    }
    apply();
}

void WidgetWidthResizer::apply() {
    const bool withDetail = detail_ != nullptr;
    handle_->setVisible(withDetail);
    if (withDetail && listWidth_ > 0) {
        list_->setFixedWidth(listWidth_);
        row_->setStretchFactor(list_, 0);
    } else {
        // setFixedWidth() set both the minimum and the maximum, so both are released to let the
        // list fill the row again.
        list_->setMinimumWidth(0);
        list_->setMaximumWidth(QWIDGETSIZE_MAX);
        row_->setStretchFactor(list_, 1);
    }
}

void WidgetWidthResizer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show sets the width, so a width the user dragged survives hiding and showing.
    if (shown_) return;
    shown_ = true;
    QPointer<WidgetWidthResizer> self(this);
    // Waits for the event loop, when the window's layout has had a chance to settle. A window 1200
    // wide gives a list of 360.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->listWidth_ = int(self->windowWidth() * 0.3);
        self->apply();
    });
}

void WidgetWidthResizer::onUpdateListWidth(int dx) {
    const int wanted = listWidth_ + dx;
    // In a window 1200 wide, only widths above 100 and below 1080 are accepted. A step beyond that
    // is dropped whole, not cut to the limit.
    if (wanted <= 100 || wanted >= windowWidth() * 0.9) return;
    listWidth_ = wanted;
    apply();
}

void WidgetWidthResizer::onChangeHover(bool hover) {
    hover_ = hover;
    if (!hover) {
        // Qt deletes the installed effect when another or null is set, so the shadow needs no
        // cleanup here.
        handle_->setGraphicsEffect(nullptr);
        return;
    }
    auto* shadow = new QGraphicsDropShadowEffect(handle_);
    shadow->setColor(QColor::fromRgba(theme::labReception::handleShadow));
    shadow->setBlurRadius(5);
    shadow->setOffset(0, 3);
    handle_->setGraphicsEffect(shadow);
}

bool WidgetWidthResizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != handle_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::Enter:
        // Entering can arrive as both Enter and HoverEnter; the flag lets only the first one make
        // a shadow.
        if (!hover_) onChangeHover(true);
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        if (hover_) onChangeHover(false);
        break;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        dragging_ = e->button() == Qt::LeftButton;
        // Global coordinates are used because the handle itself moves as the list changes width.
        dragFrom_ = int(e->globalPosition().x());
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_) break;
        auto* e = static_cast<QMouseEvent*>(event);
        const int x = int(e->globalPosition().x());
        onUpdateListWidth(x - dragFrom_);
        // The next step counts from here: a press at 500 and moves to 508 and 515 give steps of 8
        // and 7.
        dragFrom_ = x;
        return true;
    }
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace his

#include "moc_widget_width_resizer.cpp"
