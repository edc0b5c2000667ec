#include "ui/common/table/table_grid_view.h"

#include <algorithm>

#include <QHeaderView>
#include <QScrollBar>

namespace his {

TableGridView::TableGridView(QWidget* parent) : QTableView(parent) {
    // The rows' height is the size hint's: the layout hears when rows come or go.
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, [this] { updateGeometry(); });
}

void TableGridView::setTopBand(QWidget* band, int height) {
    band_ = band;
    bandHeight_ = height;
    if (band_) {
        if (band_->parentWidget() != this) band_->setParent(this);
        band_->show();
    }
    updateGeometries();
}

QSize TableGridView::sizeHint() const {
    QSize hint = QTableView::sizeHint();
    const QHeaderView* header = horizontalHeader();
    int height = 2 * frameWidth() + verticalHeader()->length();
    if (!header->isHidden())
        height += qBound(header->minimumHeight(), header->sizeHint().height(), header->maximumHeight()) + topBandHeight();
    if (horizontalScrollBar()->isVisible()) height += horizontalScrollBar()->height();
    hint.setHeight(std::max(hint.height(), height));
    return hint;
}

void TableGridView::updateGeometries() {
    if (placing_) return;
    QHeaderView* header = horizontalHeader();
    if (!band_ || header->isHidden()) {
        QTableView::updateGeometries();
        return;
    }
    placing_ = true;
    // The view lays out rows and scroll ranges under a header as high as header and band together;
    // then the header takes its own height back and the band the rest.
    const QSize minimum = header->minimumSize();
    const QSize maximum = header->maximumSize();
    const int headerHeight = qBound(minimum.height(), header->sizeHint().height(), maximum.height());
    header->setFixedHeight(headerHeight + bandHeight_);
    QTableView::updateGeometries();
    header->setMinimumSize(minimum);
    header->setMaximumSize(maximum);
    const QRect rows = viewport()->geometry();
    header->setGeometry(rows.left(), rows.top() - bandHeight_ - headerHeight, rows.width(), headerHeight);
    band_->setGeometry(rows.left(), rows.top() - bandHeight_, rows.width(), bandHeight_);
    placing_ = false;
}

} // namespace his

#include "moc_table_grid_view.cpp"
