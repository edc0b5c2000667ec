#pragma once

// A row of controls that wraps onto further lines where its width ends. It asks for the width of
// one line and needs only its widest control, so a layout that gives it just what it asks for
// shows one line where there is room and wraps where there is not.

#include <QWidget>

namespace his {

class FlowLayout;

class WrappingRow : public QWidget {
    Q_OBJECT
public:
    explicit WrappingRow(int spacing, QWidget* parent = nullptr);

    FlowLayout* flow() const { return flow_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    FlowLayout* flow_;
    int spacing_;
};

} // namespace his
