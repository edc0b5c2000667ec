#pragma once

// A fill-in line of a paper form: its label and a borderless free-text input of a given width, 36
// high, hinted by 64 full stops; with `inputFirst` the input comes before the label. What is
// typed stays in the input: nothing is logged or kept.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace his {

class DotForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;
    DotForm(const QString& label, int width, bool inputFirst = false, QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    QLineEdit* input() const { return input_; }

private:
    QLabel* label_;
    QLineEdit* input_;
};

} // namespace his
