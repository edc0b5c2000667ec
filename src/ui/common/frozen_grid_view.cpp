/*
 * Puts a corner, a header area, a left area and a scrolling body into a two by two grid and moves
 * the first two areas from the body's scroll bars. The link runs one way, from the body outwards,
 * and covers both the position and the range of the bars.
 */
#include "ui/common/frozen_grid_view.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/common/sideways_scroll.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The bars are hidden but still hold a range and a value, which is how the body scrolls these
// areas by code.
QScrollArea* fixedArea(QWidget* parent, const char* name) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(QString::fromLatin1(name));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(false);
    return area;
}

} // namespace HIS_LOCAL
} // namespace

FrozenGridView::FrozenGridView(int leftWidth, int headerHeight, QWidget* parent)
    : QWidget(parent), corner_(new QWidget(this)), header_(HIS_LOCAL::fixedArea(this, "frozenGridHeader")),
      left_(HIS_LOCAL::fixedArea(this, "frozenGridLeft")), body_(new QScrollArea(this)) {
    setObjectName(QStringLiteral("frozenGridView"));
    corner_->setObjectName(QStringLiteral("frozenGridCorner"));
    corner_->setFixedSize(leftWidth, headerHeight);
    header_->setFixedHeight(headerHeight);
    left_->setFixedWidth(leftWidth);
    body_->setObjectName(QStringLiteral("frozenGridBody"));
    body_->setFrameShape(QFrame::NoFrame);
    body_->setWidgetResizable(false);
    // The bar takes its strip at all times, so the body's visible height does not jump when the
    // content's width changes.
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    markScrollsSideways(body_);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(corner_, 0, 0);
    grid->addWidget(header_, 0, 1);
    grid->addWidget(left_, 1, 0);
    grid->addWidget(body_, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    connect(body_->horizontalScrollBar(), &QScrollBar::valueChanged, header_->horizontalScrollBar(), &QScrollBar::setValue);
    connect(body_->verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(), &QScrollBar::setValue);
    // A scroll bar cuts setValue to its own range, so the ranges must match. The left area has no
    // bar below it: with a part 1000 high in a row of 400 and a bar of 15, the body scrolls to 615
    // but the left area would stop at 600 and its last rows would be out of step.
    connect(body_->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) { header_->horizontalScrollBar()->setRange(0, max); });
    connect(body_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) { left_->verticalScrollBar()->setRange(0, max); });
}

// A scroll area keeps its widget inside the viewport, so parts built there need no change of
// parent later.
QWidget* FrozenGridView::headerHost() const { return header_->viewport(); }
QWidget* FrozenGridView::leftHost() const { return left_->viewport(); }
QWidget* FrozenGridView::bodyHost() const { return body_->viewport(); }

// Each area takes ownership of its part and deletes the one it held before, so pointers to earlier
// parts are dead after a second call.
void FrozenGridView::setParts(QWidget* header, QWidget* left, QWidget* body) {
    header_->setWidget(header);
    left_->setWidget(left);
    body_->setWidget(body);
    // Scrolled in step with the body from the start.
    header_->horizontalScrollBar()->setValue(body_->horizontalScrollBar()->value());
    left_->verticalScrollBar()->setValue(body_->verticalScrollBar()->value());
}

} // namespace his

#include "moc_frozen_grid_view.cpp"
