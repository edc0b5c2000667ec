#pragma once

// The insurance block the diagnosis template shows on an insured visit: an empty column so far.

#include <QWidget>

class QVBoxLayout;

namespace his {

class EmrEmdInput : public QWidget {
    Q_OBJECT
public:
    explicit EmrEmdInput(QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};

} // namespace his
