#pragma once

// The free-hand pad: each movement of a drag adds a point in the pad's coordinates, the end of
// the drag ends the stroke; a click without movement adds nothing. The red button at the top
// right empties the pad.

#include <QAbstractButton>
#include <QWidget>

#include "ui/common/drawing/strokes.h"

namespace his {

// The round button that empties a pad: 30 × 30 in the danger colour.
class PadClearButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PadClearButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

class AppPainter : public QWidget {
    Q_OBJECT
public:
    explicit AppPainter(QWidget* parent = nullptr);

    const StrokePoints& points() const { return points_; }
    void clear();
    QAbstractButton* clearButton() const { return clear_; }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    StrokePoints points_;
    PadClearButton* clear_;
    bool dragging_ = false;
    bool moved_ = false;
};

} // namespace his
