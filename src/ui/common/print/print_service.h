#pragma once

// Where finished documents go. The application prints through the system print dialog; tests
// and headless runs install a FolderPrintService, which writes each job's PDF into a folder.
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
};

class PrintService {
public:
    virtual ~PrintService() = default;
    virtual QCoro::Task<PrintStatus> print(PrintJob job) = 0;
};

// The system print dialog; the pages keep the document's own sizes whatever paper is chosen.
class SystemPrintService final : public PrintService {
public:
    QCoro::Task<PrintStatus> print(PrintJob job) override;
};

// Writes every job as "<n>-<name>.pdf" into the folder and keeps the paths. `answer` is what the
// next jobs report; a cancelled or failed job writes nothing.
class FolderPrintService final : public PrintService {
public:
    explicit FolderPrintService(QString folder);
    QCoro::Task<PrintStatus> print(PrintJob job) override;

    const std::vector<QString>& written() const { return written_; }
    int jobsSeen() const { return jobs_; }
    PrintStatus answer = PrintStatus::printed;

private:
    QString folder_;
    std::vector<QString> written_;
    int jobs_ = 0;
};

// The installed service; the system print dialog until another is installed.
std::shared_ptr<PrintService> printService();
// nullptr goes back to the system print dialog.
void installPrintService(std::shared_ptr<PrintService> service);

// Prints through the installed service; a cancelled or failed job is told to the user.
QCoro::Task<PrintStatus> printPdf(PrintJob job);

// A document made for printing and what became of it; the bytes stay for another try.
struct PrintAttempt {
    PdfOutcome document;
    std::optional<PrintStatus> status;  // nothing when no document was made
    bool printed() const { return status == PrintStatus::printed; }
};

// Prints a made document; a document that could not be made is told to the user instead.
QCoro::Task<PrintAttempt> printDocument(QString name, PdfOutcome document);

} // namespace his::print
