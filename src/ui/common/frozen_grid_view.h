#pragma once

// A grid with a fixed left column and a fixed header row: the body scrolls both ways, the header
// follows its horizontal scrolling and the left column its vertical scrolling. The caller builds
// the three parts inside the hosts given here (headerHost, leftHost, bodyHost) and hands them back
// with setParts; the corner is a plain widget of the given size.

#include <QWidget>

class QScrollArea;

namespace his {

class FrozenGridView : public QWidget {
    Q_OBJECT
public:
    FrozenGridView(int leftWidth, int headerHeight, QWidget* parent = nullptr);

    QWidget* corner() const { return corner_; }
    // The parents to build the parts in.
    QWidget* headerHost() const;
    QWidget* leftHost() const;
    QWidget* bodyHost() const;
    // Places the parts (each sized by its own fixed size).
    void setParts(QWidget* header, QWidget* left, QWidget* body);

    QScrollArea* headerArea() const { return header_; }
    QScrollArea* leftArea() const { return left_; }
    QScrollArea* bodyArea() const { return body_; }

private:
    QWidget* corner_;
    QScrollArea* header_;
    QScrollArea* left_;
    QScrollArea* body_;
};

} // namespace his
