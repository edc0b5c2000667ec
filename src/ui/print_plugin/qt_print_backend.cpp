// The print plugin (libhis_print.so): the system's printers and print dialog through Qt Print
// Support, and the pages of PDF documents through Qt Pdf and its view. It knows nothing of the
// program but ui/common/print/print_backend.h.
#include <memory>

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "ui/common/print/print_backend.h"

namespace his::print {
namespace {

// A document read from bytes it keeps.
struct LoadedPdf {
    // The buffer is declared before the document, so it is destroyed after it and the document
    // does not lose its device while it still exists.
    QBuffer buffer;
    QPdfDocument document;
    explicit LoadedPdf(const QByteArray& pdf) {
        // The data must be set before opening, as QBuffer ignores setData() while it is open.
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    // A document without pages counts as unread, so code that has checked this may use page 0.
    bool ok() const { return document.status() == QPdfDocument::Status::Ready && document.pageCount() > 0; }
};

// ExactMatch keeps the page's own size: 600 by 850 points is not turned into A4 at 595 by 842.
// Portrait leaves width and height as they are, so a wide page stays wide.
QPageLayout pageLayoutOf(const QPdfDocument& document, int page) {
    return QPageLayout(QPageSize(document.pagePointSize(page), QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF());
}

class QtPrinterJob : public PrinterJob {
public:
    QtPrinterJob(const QString& name, const QByteArray& pdf, const QString& printerName)
        : printer_(QPrinter::HighResolution), loaded_(pdf) {
        printer_.setDocName(name);
        // With an empty name the printer keeps the default that Qt picked.
        if (!printerName.isEmpty()) printer_.setPrinterName(printerName);
    }

    bool documentRead() const override { return loaded_.ok(); }

    // The first page's size is set beforehand so that the dialog starts from it. The dialog writes
    // the user's choices straight into printer_, where print() finds them, so the job must outlive
    // it. open() returns at once, and the caller follows the result through the returned dialog.
    QDialog* openDialog(QWidget* parent) override {
        if (loaded_.ok()) {
            printer_.setFullPage(true);
            printer_.setPageLayout(pageLayoutOf(loaded_.document, 0));
        }
        auto* dialog = new QPrintDialog(&printer_, parent);
        dialog->open();
        return dialog;
    }

    QString chosenPdfFile() const override {
        return printer_.outputFormat() == QPrinter::PdfFormat ? printer_.outputFileName() : QString();
    }

    bool print() override {
        if (!loaded_.ok()) return false;
        QPdfDocument& document = loaded_.document;
        printer_.setFullPage(true);
        // Set again because the dialog may have changed the layout, and before begin(), which
        // starts the first page.
        printer_.setPageLayout(pageLayoutOf(document, 0));
        QPainter painter;
        if (!painter.begin(&printer_)) return false;
        for (int page = 0; page < document.pageCount(); ++page) {
            if (page > 0) {
                // begin() has already started page 0, so three pages need two newPage() calls. The
                // layout goes first because it takes effect with the page that newPage() starts.
                printer_.setPageLayout(pageLayoutOf(document, page));
                if (!printer_.newPage()) return false;
            }
            // The page is drawn as one image at the printer's resolution: 612 by 792 points at 600
            // dpi gives 5100 by 6600 pixels.
            const QRect target = printer_.pageLayout().fullRectPixels(printer_.resolution());
            const QImage image = document.render(page, target.size());
            if (image.isNull()) return false;
            painter.drawImage(target, image);
        }
        return painter.end();
    }

private:
    QPrinter printer_;
    LoadedPdf loaded_;
};

// A PDF view that owns its document. The document goes first: Qt 6.4's view would hear the
// closing document after its own parts are gone.
class OwningPdfView : public QPdfView {
public:
    OwningPdfView(std::unique_ptr<QPdfDocument> document, QWidget* parent)
        : QPdfView(parent), document_(std::move(document)) {
        // The view does not take ownership of the document, so document_ has to keep it alive.
        setDocument(document_.get());
        setPageMode(QPdfView::PageMode::MultiPage);
        setZoomMode(QPdfView::ZoomMode::FitToWidth);
    }
    ~OwningPdfView() override {
        setDocument(nullptr);
        document_.reset();
    }

private:
    std::unique_ptr<QPdfDocument> document_;
};

PdfView viewOf(std::unique_ptr<QPdfDocument> document, QWidget* parent) {
    PdfView view;
    // The count and the error are read before the document is moved into the view, since the
    // pointer is empty afterwards.
    view.pageCount = document->pageCount();
    if (document->error() != QPdfDocument::Error::None || view.pageCount == 0)
        view.error = QStringLiteral("PDF document does not load: %1").arg(int(document->error()));
    // The view is made on failure too, and the caller decides: viewFile() deletes it, while
    // viewBytes() passes it on along with the error.
    view.widget = new OwningPdfView(std::move(document), parent);
    return view;
}

class QtPrintBackend : public PrintBackend {
public:
    std::unique_ptr<PrinterJob> job(const QString& name, const QByteArray& pdf, const QString& printer) override {
        return std::make_unique<QtPrinterJob>(name, pdf, printer);
    }

    QStringList printers() override {
        QStringList names;
        for (const QPrinterInfo& printer : QPrinterInfo::availablePrinters()) names << printer.printerName();
        return names;
    }

    bool hasPrinter(const QString& name) override { return !QPrinterInfo::printerInfo(name).isNull(); }

    PdfView viewFile(const QString& path, QWidget* parent) override {
        auto document = std::make_unique<QPdfDocument>();
        document->load(path);
        PdfView view = viewOf(std::move(document), parent);
        if (!view.error.isEmpty()) {
            delete view.widget;
            view.widget = nullptr;
        }
        return view;
    }

    PdfView viewBytes(const QByteArray& bytes, QWidget* parent) override {
        auto document = std::make_unique<QPdfDocument>();
        // The document reads from the buffer while it lives: the buffer is its child.
        auto* buffer = new QBuffer(document.get());
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        document->load(buffer);
        return viewOf(std::move(document), parent);
    }
};

} // namespace
} // namespace his::print

// C linkage and default visibility keep the symbol findable under this plain name when the plugin
// is loaded.
extern "C" __attribute__((visibility("default"))) his::print::PrintBackend* hisPrintBackend() {
    // One backend serves the whole process. It is made on the first call and stays owned here, so
    // callers must not delete it.
    static his::print::QtPrintBackend backend;
    return &backend;
}
