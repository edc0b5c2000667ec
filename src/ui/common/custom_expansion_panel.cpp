/*
 * Builds a foldable panel, a header row over a body frame, and animates the frame's maximum height
 * between zero and its size hint. A tap runs from the header through toggle() to animateTo() and
 * then to the callback; setExpanded() enters at animateTo() and skips the callback. The state flag
 * flips as soon as a change starts, while hiding the frame waits for the animation to finish.
 */
#include "ui/common/custom_expansion_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "ui/theme/theme.h"

namespace his {
namespace expansion_panel_detail {

// The header row; a release inside it is a tap.
class PanelHeader final : public QWidget {
public:
    PanelHeader(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Qt keeps sending mouse events to the widget that was pressed, even once the pointer has left
    // it, so the position is checked: dragging off the header before letting go cancels the tap.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace expansion_panel_detail

CustomExpansionPanel::CustomExpansionPanel(Item item, QWidget* trailing, std::function<void(bool)> onExpansionChanged,
                                           QWidget* parent)
    : QWidget(parent), onExpansionChanged_(std::move(onExpansionChanged)), expanded_(item.isExpanded) {
    setObjectName(QStringLiteral("customExpansionPanel"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new expansion_panel_detail::PanelHeader([this] { toggle(); }, this);
    header_->setObjectName(QStringLiteral("expansionPanelHeader"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    row->setSpacing(t.space.sm);
    title_ = new QLabel(item.title, header_);
    title_->setObjectName(QStringLiteral("expansionPanelTitle"));
    title_->setFont(theme::fontFor(t, theme::TextStyle{t.bodyMedium.size, 600, t.bodyMedium.spacing}));
    theme::follow(title_, [label = title_] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme::current().templateHeading);
        label->setPalette(palette);
    });
    row->addWidget(title_);
    // A trailing view that expands takes the free width itself.
    const bool wide = trailing && (trailing->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
    if (trailing) {
        trailing->setParent(header_);
        row->addWidget(trailing, wide ? 1 : 0);
    }
    // With an expanding trailing view a stretch here would compete with it for the free width;
    // otherwise the stretch keeps title and trailing view at the left.
    if (!wide) row->addStretch(1);
    column->addWidget(header_);

    bodyFrame_ = new QWidget(this);
    bodyFrame_->setObjectName(QStringLiteral("expansionPanelBody"));
    auto* bodyColumn = new QVBoxLayout(bodyFrame_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    // A missing body becomes an empty widget, so body() is never null.
    body_ = item.body ? item.body : new QWidget;
    body_->setParent(bodyFrame_);
    bodyColumn->addWidget(body_);
    column->addWidget(bodyFrame_);
    bodyFrame_->setVisible(expanded_);

    // 0 folded, 1 unfolded; at its end when the item starts unfolded.
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(int(kDuration.count()));
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Changing the start or end value of a stopped animation can also emit valueChanged;
        // without this check that would alter the frame's height outside a run.
        if (animation_->state() != QAbstractAnimation::Running) return;
        // Half way through, a frame whose hint is 200 high is capped at 100.
        bodyFrame_->setMaximumHeight(int(value.toDouble() * bodyFrame_->sizeHint().height()));
    });
    // An animation stopped before its end does not emit finished, so a fold reversed half way does
    // not hide the body. Lifting the cap lets an open body grow with its content later.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        bodyFrame_->setMaximumHeight(QWIDGETSIZE_MAX);
        bodyFrame_->setVisible(expanded_);
        update();
    });
}

void CustomExpansionPanel::toggle() {
    animateTo(!expanded_);
    // animateTo() has already stored the new state, so the callback hears the state after the tap.
    if (onExpansionChanged_) onExpansionChanged_(expanded_);
}

void CustomExpansionPanel::setExpanded(bool expanded) {
    if (expanded != expanded_) animateTo(expanded);
}

void CustomExpansionPanel::animateTo(bool expanded) {
    expanded_ = expanded;
    // A change during a run starts from the height reached: unfolding again when a fold is at 0.4
    // runs from 0.4 to 1. At rest it runs the whole way. The current value has to be read before
    // the stop and the new end points.
    const double from = animation_->state() == QAbstractAnimation::Running ? animation_->currentValue().toDouble()
                                                                          : (expanded ? 0.0 : 1.0);
    animation_->stop();
    animation_->setStartValue(from);
    animation_->setEndValue(expanded ? 1.0 : 0.0);
    if (expanded) {
        // The cap is set before the frame is shown, so the body does not flash up at full height.
        bodyFrame_->setMaximumHeight(int(from * bodyFrame_->sizeHint().height()));
        bodyFrame_->show();
    }
    animation_->start();
    update();
}

void CustomExpansionPanel::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The corners follow the target state, not the animation's progress, which is why animateTo()
    // asks for a repaint.
    const int radius = expanded_ ? t.radius.lg : t.radius.fold;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, t.card);
}

} // namespace his

#include "moc_custom_expansion_panel.cpp"
