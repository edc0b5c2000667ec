#pragma once

// A translated label above a selectable value, the blocks of the patient card and of the record
// header.

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace his {

class InfoHeader : public QWidget {
    Q_OBJECT
public:
    // `label` is a translation key (a text without an entry shows as written).
    InfoHeader(const QString& label, const QString& value, bool bold = false, QWidget* parent = nullptr);

    QString labelText() const;
    QString valueText() const;
    void setValue(const QString& value);
    QLabel* labelWidget() const { return label_; }
    QLabel* valueWidget() const { return value_; }
    // Room under the value for what a block adds (chips, a button).
    QVBoxLayout* bodyLayout() const { return layout_; }

private:
    QLabel* label_;
    QLabel* value_;
    QVBoxLayout* layout_;
};

} // namespace his
