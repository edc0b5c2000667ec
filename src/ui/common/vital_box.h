#pragma once

// A labelled value in a light panel: the label, then the value in a white rounded box. Used by
// the record's side columns and the dialysis header.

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

} // namespace his
