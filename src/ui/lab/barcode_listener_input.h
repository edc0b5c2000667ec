#pragma once

// The scan field: a reader types its code and Enter into it (or a user does). Enter hands the
// whole text on, keeps the focus and selects the text, so the next code replaces it.

#include <functional>

#include <QLineEdit>

namespace his {

class BarcodeListenerInput : public QLineEdit {
    Q_OBJECT
public:
    explicit BarcodeListenerInput(std::function<void(const QString&)> onScan, QWidget* parent = nullptr);

private:
    std::function<void(const QString&)> onScan_;
};

} // namespace his
