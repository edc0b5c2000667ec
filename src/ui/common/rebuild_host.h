#pragma once

// A container that builds its child from a factory and builds it anew, dropping the old one,
// only when its revision rises.

#include <functional>

#include <QPointer>
#include <QWidget>

namespace his {

class RebuildHost : public QWidget {
    Q_OBJECT
public:
    // Makes the child with the given parent (the host), so that it is styled once, in place.
    using Factory = std::function<QWidget*(QWidget* parent)>;
    // Builds the first child at once.
    explicit RebuildHost(Factory factory, int revision = 0, QWidget* parent = nullptr);

    int revision() const { return revision_; }
    // A revision above the current one rebuilds the child; any other leaves it.
    void setRevision(int revision);
    QWidget* child() const { return child_; }

signals:
    void rebuilt(QWidget* child);

private:
    void build();

    Factory factory_;
    int revision_;
    QPointer<QWidget> child_;
};

} // namespace his
