#pragma once

// A labelled value in a light panel: the label, then the value in a white rounded box, and the
// thin line set between such boxes. Used by the record's side columns and the dialysis header.

#include <QFrame>

class QLabel;

namespace his {

class VitalBox : public QFrame {
    Q_OBJECT
public:
    VitalBox(const QString& label, const QString& value, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString& value);

private:
    QLabel* label_;
    QLabel* value_;
};

// The line between vital-sign boxes: 1 wide, 45 high.
class VitalSplitter : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 45;
    explicit VitalSplitter(QWidget* parent = nullptr);
};

} // namespace his
