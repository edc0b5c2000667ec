/*
 * Shows one print job's pages and acts on that same job. The constructor takes a view from the
 * print backend or puts a label in its place, and makes the two buttons without laying them out.
 * Print runs as a coroutine that keeps the answer and then signals it; Share opens a file chooser
 * whose pick goes to saveTo.
 */
#include "ui/common/print/pdf_preview_pane.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/base/notifier.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/print/print_backend.h"
#include "ui/theme/theme.h"

namespace his::print {

PdfPreviewPane::PdfPreviewPane(PrintJob job, QWidget* parent) : QWidget(parent), job_(std::move(job)) {
    setObjectName(QStringLiteral("pdfPreviewPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (PrintBackend* backend = printBackend()) {
        const PdfView shown = backend->viewBytes(job_.pdf, this);
        view_ = shown.widget;
        pageCount_ = shown.pageCount;
    }
    // Without the print plugin the pane still saves the document.
    if (!view_) view_ = new QLabel(translate("Pdf_view_unavailable"), this);
    view_->setObjectName(QStringLiteral("pdfPreviewView"));
    column->addWidget(view_, 1);
    print_ = new AppSolidButton(translate("Print"), [this] { return printJob(); }, this);
    print_->setObjectName(QStringLiteral("pdfPreviewPrint"));
    share_ = new AppOutlinedButton(translate("Share"), [this] { share(); }, this);
    share_->setObjectName(QStringLiteral("pdfPreviewShare"));
}

// Moves the pane's own two buttons into the new bar, so they leave whatever row held them before.
QWidget* PdfPreviewPane::toolBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pdfPreviewToolBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    row->addStretch(1);
    share_->setParent(bar);
    print_->setParent(bar);
    row->addWidget(share_);
    row->addWidget(print_);
    return bar;
}

bool PdfPreviewPane::saveTo(const QString& path) const {
    QFile file(path);
    // write() returns the number of bytes taken, or -1 on error, so a short write also counts as a
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(job_.pdf) == job_.pdf.size();
}

QCoro::Task<void> PdfPreviewPane::printJob() {
    // The pane can be deleted while the job waits; the guarded pointer then turns null, and no
    // member may be touched after that.
    QPointer<PdfPreviewPane> self(this);
    const PrintJob job = job_;
    const PrintStatus status = co_await printPdf(job);
    if (!self) co_return;
    // Stored before the signal, so a slot that asks lastPrint() gets this answer.
    lastPrint_ = status;
    emit printed(status);
}

void PdfPreviewPane::share() {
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

#include "moc_pdf_preview_pane.cpp"
