#pragma once

// The barcode of a specimen or a blood bag: its Code 128 picture (100 high) with the text under
// it, a quarter of the window wide, and "Print", which prints the one-page label.

#include <QCoroTask>
#include <QString>

#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class PrintBarcodeDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PrintBarcodeDialog(QWidget* parent, QString barcode);

    const QString& barcode() const { return barcode_; }
    // Opens it over the parent's window and waits until it closes.
    static QCoro::Task<void> open(QWidget* parent, QString barcode);

private:
    QString barcode_;
};

} // namespace his
