#pragma once

// A document's pages on view with its Print and Share buttons: Print sends the job through the
// installed print service, Share saves the document where the user picks. Without the print
// plugin the pane says the view is unavailable and still saves.

#include <optional>

#include <QWidget>

#include <QCoroTask>

#include "ui/common/print/print_service.h"

namespace his {
class AppOutlinedButton;
class AppSolidButton;
}

namespace his::print {

class PdfPreviewPane : public QWidget {
    Q_OBJECT
public:
    // The buttons are made with the pane; the caller lays them out (a dialog's action row, a tool
    // bar), or takes toolBar() as it is.
    PdfPreviewPane(PrintJob job, QWidget* parent = nullptr);

    int pageCount() const { return pageCount_; }
    QWidget* view() const { return view_; }
    AppSolidButton* printButton() const { return print_; }
    AppOutlinedButton* shareButton() const { return share_; }
    // Share then Print in a row, for a pane without an action row of its own.
    QWidget* toolBar();
    // What the last Print answered; nothing before the first.
    std::optional<PrintStatus> lastPrint() const { return lastPrint_; }
    // Writes the document to the path; false when it cannot.
    bool saveTo(const QString& path) const;

signals:
    void printed(his::print::PrintStatus status);

private:
    QCoro::Task<void> printJob();
    void share();

    PrintJob job_;
    QWidget* view_ = nullptr;
    int pageCount_ = 0;
    AppSolidButton* print_ = nullptr;
    AppOutlinedButton* share_ = nullptr;
    std::optional<PrintStatus> lastPrint_;
};

} // namespace his::print
