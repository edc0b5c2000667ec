#pragma once

// The table view of the data grid, which can hold a band between its column header and its rows
// (the header search): the band scrolls sideways with the header and never covers a row.

#include <QPointer>
#include <QTableView>

namespace his {

class TableGridView : public QTableView {
    Q_OBJECT
public:
    explicit TableGridView(QWidget* parent = nullptr);

    // The view takes the band over; it is `height` high, as wide as the rows.
    void setTopBand(QWidget* band, int height);
    QWidget* topBand() const { return band_; }
    int topBandHeight() const { return band_ ? bandHeight_ : 0; }

    // As high as its header and all its rows: a layout with room shows every row.
    QSize sizeHint() const override;

protected:
    void updateGeometries() override;

private:
    QPointer<QWidget> band_;
    int bandHeight_ = 0;
    bool placing_ = false;
};

} // namespace his
