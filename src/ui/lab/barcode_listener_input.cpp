#include "ui/lab/barcode_listener_input.h"

#include "core/store/translator.h"

namespace his {

BarcodeListenerInput::BarcodeListenerInput(std::function<void(const QString&)> onScan, QWidget* parent)
    : QLineEdit(parent), onScan_(std::move(onScan)) {
    setObjectName(QStringLiteral("barcodeListenerInput"));
    setFixedWidth(200);
    setPlaceholderText(translate("Scan_barcode"));
    connect(this, &QLineEdit::returnPressed, this, [this] {
        const QString code = text();
        setFocus(Qt::OtherFocusReason);
        // Selected, the code stays readable and the reader's next one replaces it.
        selectAll();
        if (onScan_) onScan_(code);
    });
}

} // namespace his

#include "moc_barcode_listener_input.cpp"
