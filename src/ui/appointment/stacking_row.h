#pragma once

// A row of widgets that stacks them into a column while its width cannot hold them side by side
// at their minimum widths, and lines them up again once it can. Its minimum width is the
// column's, so a narrow place (a screen shared with another pane, a small window) never makes
// its window wider.

#include <QWidget>

class QBoxLayout;

namespace his {

class StackingRow : public QWidget {
    Q_OBJECT
public:
    explicit StackingRow(QWidget* parent = nullptr);

    // The row's layout: add the widgets, stretches and alignments as to any row.
    QBoxLayout* row() const { return row_; }
    bool stacked() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The least width that holds the widgets side by side.
    int sideBySideWidth() const;
    // The least width that holds them one under the other.
    int stackedWidth() const;
    void follow();

    QBoxLayout* row_;
};

} // namespace his
