/*
 * Carries a print job from the caller to the installed print service and tells the user when it
 * was cancelled or failed. printDocument stops at a document that was not made; otherwise it goes
 * through printPdf, which settles the printer and awaits the service. The system service prints
 * through the backend and its dialog, while the folder service writes numbered files and records
 * its jobs. Both are reached through one shared slot, which gets the system service at first use
 * if it is empty.
 */
#include "ui/common/print/print_service.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <QCoroTimer>

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/store/translator.h"
#include "ui/common/print/print_backend.h"

namespace his::print {
namespace print_detail {

// The dialog's result once it closes; Rejected when it is destroyed first. A relay in the frame
// hears the dialog, so the wait ends whatever becomes of the dialog.
QCoro::Task<int> closedWith(QPointer<QDialog> dialog) {
    if (!dialog) co_return QDialog::Rejected;
    // The wait is for the relay's timeout: it runs from the start, and the dialog's end fires it
    // at once.
    QTimer relay;
    relay.setSingleShot(true);
    // The largest interval in milliseconds, about 24.8 days; if it ever ran out, the wait would
    // end as Rejected.
    relay.start(std::numeric_limits<int>::max());
    int code = QDialog::Rejected;
    QObject::connect(dialog.data(), &QDialog::finished, &relay, [&relay, &code](int result) {
        code = result;
        // Starting again with 0 replaces the long interval, so the wait ends on a coming turn of
        // the event loop, with the code already stored.
        relay.start(0);
    });
    // Leaves the code alone: a result that came first stands, otherwise it is still Rejected.
    QObject::connect(dialog.data(), &QObject::destroyed, &relay, [&relay] { relay.start(0); });
    co_await &relay;
    co_return code;
}

} // namespace print_detail

namespace {
namespace HIS_LOCAL {

// Returned by reference, so printService and installPrintService read and replace the same slot.
std::shared_ptr<PrintService>& installed() {
    static std::shared_ptr<PrintService> service;
    return service;
}

// The document itself goes into the file, as it was made; a file that cannot be written fails
// the job and says why in the log.
PrintStatus writeFile(const QString& path, const QByteArray& pdf) {
    // QSaveFile replaces the target only at commit(), so a failed write leaves a file already at
    // that path as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size() && file.commit()) return PrintStatus::printed;
    diag::printError("PDF file not written: " + path.toStdString() + ": " + file.errorString().toStdString());
    return PrintStatus::failed;
}

void tellPrinterMissing(const QString& name) {
    QStringList messages;
    messages << name;
    Notifier::error(translate("Printer_not_found"), messages);
}

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<PrintStatus> SystemPrintService::print(PrintJob job) {
    PrintBackend* backend = printBackend();
    if (!backend) co_return PrintStatus::failed;
    const bool toNamedPrinter = job.printer && !job.printer->isEmpty();
    const std::unique_ptr<PrinterJob> printer = backend->job(job.name, job.pdf, job.printer.value_or(QString()));
    // A named printer gets the job at once, without a dialog; an absent or empty name goes on to
    // the dialog.
    if (toNamedPrinter) co_return printer->print() ? PrintStatus::printed : PrintStatus::failed;
    // Deleted once its result is in: deleted on close, it would take the queued result with it.
    QPointer<QDialog> dialog = printer->openDialog(QApplication::activeWindow());
    const int code = co_await print_detail::closedWith(dialog);
    // The pointer is null if the dialog was destroyed during the wait, and deleting null does
    // nothing.
    delete dialog.data();
    if (code != QDialog::Accepted) co_return PrintStatus::cancelled;
    if (const QString file = printer->chosenPdfFile(); !file.isEmpty()) co_return HIS_LOCAL::writeFile(file, job.pdf);
    co_return printer->print() ? PrintStatus::printed : PrintStatus::failed;
}

bool SystemPrintService::hasPrinter(const QString& name) const {
    PrintBackend* backend = printBackend();
    return backend && backend->hasPrinter(name);
}

FolderPrintService::FolderPrintService(QString folder) : folder_(std::move(folder)) {}

bool FolderPrintService::hasPrinter(const QString& name) const {
    return std::find(printers.begin(), printers.end(), name) != printers.end();
}

QCoro::Task<PrintStatus> FolderPrintService::print(PrintJob job) {
    // Counted and recorded before the answer is looked at, so jobs that end cancelled or failed
    // are included.
    ++jobs_;
    targets_.push_back(job.printer.value_or(QString()));
    if (answer != PrintStatus::printed) co_return answer;
    QDir().mkpath(folder_);
    QString name = job.name;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    // The number counts files written so far, so a failed write does not use one up. A first job
    // named "Lab/Result 7" becomes "1-Lab_Result_7.pdf".
    const QString path = QDir(folder_).filePath(QStringLiteral("%1-%2.pdf").arg(written_.size() + 1).arg(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(job.pdf) != job.pdf.size()) co_return PrintStatus::failed;
    written_.push_back(path);
    co_return PrintStatus::printed;
}

std::shared_ptr<PrintService> printService() {
    auto& service = HIS_LOCAL::installed();
    if (!service) service = std::make_shared<SystemPrintService>();
    return service;
}

void installPrintService(std::shared_ptr<PrintService> service) { HIS_LOCAL::installed() = std::move(service); }

QCoro::Task<PrintStatus> printPdf(PrintJob job) {
    // This copy of the pointer keeps the service alive through the wait, even if another one is
    // installed meanwhile.
    const std::shared_ptr<PrintService> service = printService();
    // After this a set printer has a name, so an empty one is not reported as missing.
    if (job.printer && job.printer->isEmpty()) job.printer.reset();
    if (job.printer && !service->hasPrinter(*job.printer)) {
        HIS_LOCAL::tellPrinterMissing(*job.printer);
        // An unknown printer does not fail the job: the name is dropped after the notice, and the
        // system service then opens its dialog.
        job.printer.reset();
    }
    PrintStatus status = PrintStatus::failed;
    // An exception from the service becomes a failed status, so the user still gets the notice
    // below and the caller gets an answer.
    try {
        status = co_await service->print(std::move(job));
    } catch (const std::exception&) {
        status = PrintStatus::failed;
    }
    if (status == PrintStatus::cancelled) Notifier::warning(translate("Print_cancelled"));
    if (status == PrintStatus::failed) Notifier::error(translate("Print_failed"));
    co_return status;
}

QCoro::Task<PrintAttempt> printDocument(QString name, PdfOutcome document, std::optional<QString> printer) {
    PrintAttempt attempt;
    attempt.document = std::move(document);
    if (!attempt.document.ok()) {
        Notifier::error(translate(attempt.document.errorKey));
        co_return attempt;
    }
    PrintJob job;
    job.name = std::move(name);
    // Copied, not moved, because the attempt goes back to the caller with its document whatever
    // the printing answers.
    job.pdf = attempt.document.bytes;
    job.printer = std::move(printer);
    attempt.status = co_await printPdf(std::move(job));
    co_return attempt;
}

} // namespace his::print
