/*
 * Shows one code as a barcode picture with its text below and prints a label of it. Both open()
 * forms go through show(), which creates the dialog and waits for it to close; the constructor
 * settles the code once with codeOf(), and the picture, the text and the print action all use that
 * result.
 */
#include "ui/lab/print_barcode_dialog.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/lab/tube_labels.h"
#include "ui/common/table/table_barcode.h"
#include "ui/theme/theme.h"

namespace his {

// The donation wins when both are given. A bag code that is present but empty is still taken,
// without falling back to the barcode.
QString PrintBarcodeDialog::codeOf(const std::optional<BloodDonation>& donation, const std::optional<QString>& barcode) {
    if (donation && donation->bloodBags && donation->bloodBags->code) return QString::fromStdString(*donation->bloodBags->code);
    return barcode.value_or(QString());
}

PrintBarcodeDialog::PrintBarcodeDialog(QWidget* parent, std::optional<BloodDonation> donation, std::optional<QString> barcode)
    : DivavEduvAlertDialog(parent, translate("Barcode_details")), barcode_(codeOf(donation, barcode)) {
    setObjectName(QStringLiteral("printBarcodeDialog"));
    setBodyWidthFactor(0.25);
    const theme::Tokens& t = theme::current();
    auto* bars = new QLabel(body());
    bars->setObjectName(QStringLiteral("printBarcodeBars"));
    bars->setAlignment(Qt::AlignCenter);
    // When no picture can be made of the code, the label stays empty, while the text and the print
    // button are still added.
    const QImage picture = code128Image(barcode_, t.ink, t.paper, 100, 2);
    if (!picture.isNull()) bars->setPixmap(QPixmap::fromImage(picture));
    addChild(bars);
    auto* text = new QLabel(barcode_, body());
    text->setObjectName(QStringLiteral("printBarcodeText"));
    text->setAlignment(Qt::AlignCenter);
    addChild(text);
    // The print action carries its own copy of the code, so it does not read the dialog's field.
    // The result of the printing is dropped.
    const QString code = barcode_;
    auto* print = new AppSolidButton(translate("Print"), [code]() -> QCoro::Task<void> {
        (void)co_await print::printBarcodeLabel(code);
    });
    print->setObjectName(QStringLiteral("printBarcodePrint"));
    setActions({print});
}

QCoro::Task<void> PrintBarcodeDialog::open(QWidget* parent, QString barcode) {
    co_await show(parent, std::nullopt, std::move(barcode));
}

QCoro::Task<void> PrintBarcodeDialog::open(QWidget* parent, BloodDonation donation) {
    co_await show(parent, std::move(donation), std::nullopt);
}

QCoro::Task<void> PrintBarcodeDialog::show(QWidget* parent, std::optional<BloodDonation> donation,
                                           std::optional<QString> barcode) {
    // The dialog is placed over the whole window that holds the caller's widget; a null parent is
    // allowed and leaves it without one.
    QWidget* over = parent ? parent->window() : nullptr;
    (void)co_await showModal(new PrintBarcodeDialog(over, std::move(donation), std::move(barcode)));
}

} // namespace his

#include "moc_print_barcode_dialog.cpp"
