#pragma once

// A prescription's details: its drug lines in a grid (two thirds of the width) beside the
// printed prescription forms in a PDF preview with Print and Share (one third). The forms are
// built when the dialog opens; until then the preview shows the loading animation.

#include <QCoroTask>

#include "core/pharmacy/pharmacy_records.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/print/pdf_document.h"

class QVBoxLayout;

namespace his {

class AppTable;
namespace print {
class PdfPreviewPane;
}

// The printed forms of one prescription (a front and a back page per copy), and their print job
// "Document" through the print service.
QCoro::Task<print::PdfOutcome> prescriptionForms(Prescription prescription);
QCoro::Task<void> printPrescriptionForms(Prescription prescription);

class PrescriptionDetailsDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr double kWidthFactor = 0.8;

    PrescriptionDetailsDialog(QWidget* parent, Prescription prescription);
    ~PrescriptionDetailsDialog() override;

    AppTable* linesTable() const { return lines_; }
    // Null until the forms are built (and when they could not be).
    print::PdfPreviewPane* preview() const { return preview_; }

    // Opens the dialog over `parent` and waits until it closes.
    static QCoro::Task<void> show(QWidget* parent, Prescription prescription);

private:
    QCoro::Task<void> buildPreview();

    Prescription prescription_;
    AppTable* lines_ = nullptr;
    QVBoxLayout* previewSlot_ = nullptr;
    QWidget* previewWaiting_ = nullptr;
    print::PdfPreviewPane* preview_ = nullptr;
};

} // namespace his
