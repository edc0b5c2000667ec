/*
 * Holds one chart at a time in a column layout, or a text label when there is no backend. Each
 * draw replaces the former drawing's widget, while a theme change only restyles the drawing in
 * place.
 */
#include "ui/common/chart/chart_pane.h"

#include <utility>

#include <QLabel>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/theme/chart_palette.h"
#include "ui/theme/theme.h"

namespace his {

ChartPane::ChartPane(QWidget* parent, chart::Backend* backend) : QWidget(parent), backend_(backend) {
    setObjectName(QStringLiteral("chartPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (backend_ == nullptr) {
        unavailable_ = new QLabel(translate("Chart_unavailable"), this);
        unavailable_->setObjectName(QStringLiteral("chartUnavailable"));
        unavailable_->setAlignment(Qt::AlignCenter);
        unavailable_->setWordWrap(true);
        column->addWidget(unavailable_);
        return;
    }
    // No drawing exists until the first draw(), so a theme change before then has nothing to
    // restyle.
    theme::follow(this, [this] {
        if (drawing_) drawing_->restyle(themedStyle());
    });
}

void ChartPane::draw(chart::Description description) {
    if (backend_ == nullptr) return;
    if (drawing_) {
        // A drawing goes with its widget, so deleting the widget ends both, and the pointer is
        // cleared at once.
        QWidget* old = drawing_->widget();
        layout()->removeWidget(old);
        delete old;
        drawing_ = nullptr;
    }
    // Overwrites any style the caller put in the description.
    description.style = themedStyle();
    drawing_ = backend_->draw(std::move(description), this);
    layout()->addWidget(drawing_->widget());
}

// Null when there is a backend but nothing has been drawn yet.
QWidget* ChartPane::view() const { return drawing_ ? drawing_->widget() : unavailable_; }

chart::Style ChartPane::themedStyle() {
    const theme::Tokens& t = theme::current();
    chart::Style style;
    style.legendText = t.text;
    style.axisText = t.mutedText;
    style.border = t.border;
    style.highlight = t.inputError;
    style.card = t.card;
    style.hoverBox = QColor::fromRgba(theme::chart::trackball);
    style.hoverText = t.onPrimary;
    style.legendFont = theme::fontFor(t, t.bodySmall);
    style.axisFont = theme::fontFor(t, t.labelSmall);
    style.hoverFont = theme::fontFor(t, t.bodySmall);
    style.hoverPadding = t.space.sm;
    style.hoverOffset = t.space.md;
    style.hoverRadius = t.radius.sm;
    style.labelGap = t.space.xs;
    return style;
}

} // namespace his

#include "moc_chart_pane.cpp"
