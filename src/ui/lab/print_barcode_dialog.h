#pragma once

// The barcode of a specimen or a blood bag: its Code 128 picture (100 high) with the text under
// it, a quarter of the window wide, and "Print", which prints the one-page label of the same code.

#include <optional>

#include <QCoroTask>
#include <QString>

#include "core/blood_bank/donor_records.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class PrintBarcodeDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PrintBarcodeDialog(QWidget* parent, std::optional<BloodDonation> donation, std::optional<QString> barcode);

    // The donation's bag code when it has one, else the text, else "".
    static QString codeOf(const std::optional<BloodDonation>& donation, const std::optional<QString>& barcode);

    const QString& barcode() const { return barcode_; }
    // Opens it over the parent's window and waits until it closes.
    static QCoro::Task<void> open(QWidget* parent, QString barcode);
    static QCoro::Task<void> open(QWidget* parent, BloodDonation donation);

private:
    static QCoro::Task<void> show(QWidget* parent, std::optional<BloodDonation> donation, std::optional<QString> barcode);

    QString barcode_;
};

} // namespace his
