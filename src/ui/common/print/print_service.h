#pragma once

// Where finished documents go. The application prints through the system print dialog, or
// straight to a printer a job names; tests and headless runs install a FolderPrintService, which
// writes each job's PDF into a folder.
// A job that does not print is reported to the user and its bytes stay with the caller, who may
// hand the same job in again.
//
//     const PrintStatus status = co_await printPdf(PrintJob{"prescription", outcome.bytes});

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include "ui/common/print/pdf_document.h"

namespace his::print {

enum class PrintStatus { printed, cancelled, failed };

struct PrintJob {
    QString name;  // the document's name, also the file name of the folder stand-in
    QByteArray pdf;
    // The printer that takes the job without a dialog; none or empty: the print dialog.
    std::optional<QString> printer;
};

class PrintService {
public:
    virtual ~PrintService() = default;
    virtual QCoro::Task<PrintStatus> print(PrintJob job) = 0;
    // Whether the workstation has a printer of that name.
    virtual bool hasPrinter(const QString& name) const = 0;
};

// The system print dialog, opened on the paper of the document's first page, or the named
// printer without a dialog; the pages keep the document's own sizes whatever paper is chosen. A
// PDF file chosen in the dialog receives the document as it was made. Closing the dialog in any
// way ends the job (cancelled).
class SystemPrintService final : public PrintService {
public:
    QCoro::Task<PrintStatus> print(PrintJob job) override;
    bool hasPrinter(const QString& name) const override;
};

// Writes every job as "<n>-<name>.pdf" into the folder and keeps the paths and where each job
// went. `answer` is what the next jobs report; a cancelled or failed job writes nothing.
// `printers` are the printers it has.
class FolderPrintService final : public PrintService {
public:
    explicit FolderPrintService(QString folder);
    QCoro::Task<PrintStatus> print(PrintJob job) override;
    bool hasPrinter(const QString& name) const override;

    const std::vector<QString>& written() const { return written_; }
    // Per job seen, the printer it named; "" for a job that went to the print dialog.
    const std::vector<QString>& targets() const { return targets_; }
    int jobsSeen() const { return jobs_; }
    PrintStatus answer = PrintStatus::printed;
    std::vector<QString> printers;

private:
    QString folder_;
    std::vector<QString> written_;
    std::vector<QString> targets_;
    int jobs_ = 0;
};

// The installed service; the system print dialog until another is installed.
std::shared_ptr<PrintService> printService();
// nullptr goes back to the system print dialog.
void installPrintService(std::shared_ptr<PrintService> service);

// Prints through the installed service; a cancelled or failed job is told to the user. A job
// naming a printer the workstation does not have is told to the user and goes to the print
// dialog.
QCoro::Task<PrintStatus> printPdf(PrintJob job);

// A document made for printing and what became of it; the bytes stay for another try.
struct PrintAttempt {
    PdfOutcome document;
    std::optional<PrintStatus> status;  // nothing when no document was made
    bool printed() const { return status == PrintStatus::printed; }
};

// Prints a made document; a document that could not be made is told to the user instead.
// `printer` as in PrintJob.
QCoro::Task<PrintAttempt> printDocument(QString name, PdfOutcome document, std::optional<QString> printer = {});

} // namespace his::print
