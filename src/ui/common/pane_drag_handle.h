#pragma once

// The 2 px border between a list pane and the pane beside it, under the column-resize cursor; a
// sideways drag reports each movement.

#include <QColor>
#include <QWidget>

#include "ui/theme/theme.h"

namespace his {

class PaneDragHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 2;
    // Painted in the theme's colour of `role`.
    explicit PaneDragHandle(QColor theme::Tokens::* role, QWidget* parent = nullptr);

signals:
    void dragged(double dx);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QColor theme::Tokens::* role_;
    double lastX_ = 0;
};

} // namespace his
