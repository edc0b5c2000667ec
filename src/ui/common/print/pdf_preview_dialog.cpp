#include "ui/common/print/pdf_preview_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>

#include "core/base/notifier.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/print/print_backend.h"

namespace his::print {

PdfPreviewDialog::PdfPreviewDialog(QWidget* parent, PrintJob job)
    : DivavEduvAlertDialog(parent, job.name), job_(std::move(job)) {
    setObjectName(QStringLiteral("pdfPreviewDialog"));
    QWidget* view = nullptr;
    if (PrintBackend* backend = printBackend()) {
        const PdfView shown = backend->viewBytes(job_.pdf, this);
        view = shown.widget;
        pageCount_ = shown.pageCount;
    }
    // Without the print plugin the dialog still saves the document.
    if (!view) view = new QLabel(translate("Pdf_view_unavailable"), this);
    view->setObjectName(QStringLiteral("pdfPreviewView"));
    view->setMinimumHeight(480);
    addChild(view);
    auto* print = new AppSolidButton(translate("Print"), [this] { return printJob(); });
    print->setObjectName(QStringLiteral("pdfPreviewPrint"));
    auto* shareButton = new AppOutlinedButton(translate("Share"), [this] { share(); });
    shareButton->setObjectName(QStringLiteral("pdfPreviewShare"));
    setActions({shareButton, print});
}

int PdfPreviewDialog::pageCount() const { return pageCount_; }

bool PdfPreviewDialog::saveTo(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(job_.pdf) == job_.pdf.size();
}

QCoro::Task<void> PdfPreviewDialog::printJob() {
    QPointer<PdfPreviewDialog> self(this);
    const PrintJob job = job_;
    const PrintStatus status = co_await printPdf(job);
    if (!self) co_return;
    lastPrint_ = status;
    emit printed(status);
}

void PdfPreviewDialog::share() {
    auto* chooser = new QFileDialog(this, translate("Share"), job_.name + QStringLiteral(".pdf"),
                                    QStringLiteral("PDF (*.pdf)"));
    chooser->setAcceptMode(QFileDialog::AcceptSave);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!saveTo(path)) Notifier::error(translate("Print_write_failed"));
    });
    chooser->open();
}

} // namespace his::print

#include "moc_pdf_preview_dialog.cpp"
