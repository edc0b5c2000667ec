#pragma once

// A finished document in the standard dialog frame: the pages in a PDF view, Print (through the
// installed print service) and Share (saved where the user chooses).

#include <QByteArray>

#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/print/print_service.h"

namespace his::print {

class PdfPreviewPane;

class PdfPreviewDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PdfPreviewDialog(QWidget* parent, PrintJob job);

    int pageCount() const;
    // What the last Print answered; nothing before the first.
    std::optional<PrintStatus> lastPrint() const;
    // Writes the document to the path; false when it cannot.
    bool saveTo(const QString& path) const;

signals:
    void printed(his::print::PrintStatus status);

private:
    PdfPreviewPane* pane_;
};

} // namespace his::print
