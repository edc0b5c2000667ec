#pragma once

// A check box before its text; a press anywhere on the row, or on the box, runs the tap action.
// The caller keeps the state and sets the box's value.

#include <functional>

#include <QWidget>

class QLabel;

namespace his {

class AppCheckbox;

class AppCheckTile : public QWidget {
    Q_OBJECT
public:
    AppCheckTile(const QString& text, bool value, std::function<void()> onTap, QWidget* parent = nullptr);

    AppCheckbox* box() const { return box_; }
    QLabel* label() const { return label_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    AppCheckbox* box_;
    QLabel* label_;
};

} // namespace his
