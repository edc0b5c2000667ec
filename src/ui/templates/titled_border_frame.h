#pragma once

// A box with a 1-wide rounded border and a title row drawn over its top line, 20 from the left,
// on its own ground; the title row may hold controls (a group box's title cannot).

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace his {

class TitledBorderFrame : public QWidget {
    Q_OBJECT
public:
    TitledBorderFrame(QColor border, QColor ground, QWidget* parent = nullptr);
    // The row over the top line; owned by the frame.
    void setTitle(QWidget* title);
    QWidget* title() const { return title_; }
    // Where the box's content goes, inside the border and its gap of 4.
    QVBoxLayout* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeTitle();

    QColor border_;
    QColor ground_;
    QWidget* title_ = nullptr;
    QVBoxLayout* body_;
};

} // namespace his
