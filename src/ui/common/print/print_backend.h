#pragma once

// Qt Print Support, Qt Pdf and its widgets (the system's printers and print dialog, the drawing of
// a PDF's pages and the PDF views) live in a plugin of their own, libhis_print.so beside the
// program, loaded at the first print, printer list or PDF shown: the program starts without them.
// This header is all the plugin and the program share, so it holds only abstract classes over
// Qt's value types and widgets.

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace his::print {

// One job's printer, with its document read once; released when the object goes.
class PrinterJob {
public:
    virtual ~PrinterJob() = default;
    // False when the document does not read as a PDF of at least one page.
    virtual bool documentRead() const = 0;
    // Opens the system print dialog over `parent`, on the paper of the document's first page. The
    // caller waits for its end and deletes it.
    virtual QDialog* openDialog(QWidget* parent) = 0;
    // The PDF file the dialog chose instead of a printer; empty when it chose a printer.
    virtual QString chosenPdfFile() const = 0;
    // Draws every page at the printer's resolution, each on paper of the page's own size; false
    // when the document does not read or the printer refuses.
    virtual bool print() = 0;
};

// A view of every page of a PDF, fit to the view's width, that owns its document.
struct PdfView {
    QWidget* widget = nullptr;  // null when the document does not read (`error` says why)
    int pageCount = 0;
    QString error;
};

class PrintBackend {
public:
    virtual ~PrintBackend() = default;
    // `printer` names the printer that takes the job; empty: the one the dialog chooses.
    virtual std::unique_ptr<PrinterJob> job(const QString& name, const QByteArray& pdf, const QString& printer) = 0;
    // The names of the system's printers.
    virtual QStringList printers() = 0;
    virtual bool hasPrinter(const QString& name) = 0;
    virtual PdfView viewFile(const QString& path, QWidget* parent) = 0;
    // The view of a document in memory; the view keeps its own copy of the bytes. A document that
    // does not read still gives an (empty) view, with the error.
    virtual PdfView viewBytes(const QByteArray& bytes, QWidget* parent) = 0;
};

// The function the plugin exports, by this name: its backend, made once and kept by the plugin.
using PrintBackendEntry = PrintBackend* (*)();
inline constexpr char kPrintBackendEntry[] = "hisPrintBackend";

// The plugin's backend, loaded at the first call; null, with the reason in `error` (and the log,
// once), when the plugin is missing or does not load.
PrintBackend* printBackend(QString* error = nullptr);

} // namespace his::print
