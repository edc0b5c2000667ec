#include "ui/common/print/pdf_preview_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>

#include "core/base/notifier.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"

namespace his::print {

PdfPreviewDialog::PdfPreviewDialog(QWidget* parent, PrintJob job)
    : DivavEduvAlertDialog(parent, job.name), job_(std::move(job)), document_(new QPdfDocument(this)),
      view_(new QPdfView(this)) {
    setObjectName(QStringLiteral("pdfPreviewDialog"));
    buffer_.setData(job_.pdf);
    buffer_.open(QIODevice::ReadOnly);
    document_->load(&buffer_);
    view_->setObjectName(QStringLiteral("pdfPreviewView"));
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view_->setMinimumHeight(480);
    addChild(view_);
    auto* print = new AppSolidButton(translate("Print"), [this] { return printJob(); });
    print->setObjectName(QStringLiteral("pdfPreviewPrint"));
    auto* shareButton = new AppOutlinedButton(translate("Share"), [this] { share(); });
    shareButton->setObjectName(QStringLiteral("pdfPreviewShare"));
    setActions({shareButton, print});
}

PdfPreviewDialog::~PdfPreviewDialog() { document_->close(); }

int PdfPreviewDialog::pageCount() const { return document_->pageCount(); }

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
