/*
 * Puts a preview pane into the standard dialog frame. The pane holds the job and does the work;
 * the dialog passes its calls on and relays its printed signal.
 */
#include "ui/common/print/pdf_preview_dialog.h"

#include "ui/common/app_buttons.h"
#include "ui/common/print/pdf_preview_pane.h"

namespace his::print {

PdfPreviewDialog::PdfPreviewDialog(QWidget* parent, PrintJob job) : DivavEduvAlertDialog(parent, job.name) {
    setObjectName(QStringLiteral("pdfPreviewDialog"));
    pane_ = new PdfPreviewPane(std::move(job), body());
    pane_->view()->setMinimumHeight(480);
    addChild(pane_);
    // The pane has already made both buttons, so they go into the dialog's action row and
    // toolBar() is not used.
    setActions({pane_->shareButton(), pane_->printButton()});
    connect(pane_, &PdfPreviewPane::printed, this, &PdfPreviewDialog::printed);
}

int PdfPreviewDialog::pageCount() const { return pane_->pageCount(); }

std::optional<PrintStatus> PdfPreviewDialog::lastPrint() const { return pane_->lastPrint(); }

bool PdfPreviewDialog::saveTo(const QString& path) const { return pane_->saveTo(path); }

} // namespace his::print

#include "moc_pdf_preview_dialog.cpp"
