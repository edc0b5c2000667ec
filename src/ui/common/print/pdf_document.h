#pragma once

// A PDF document of pages and multi-page flows, written with QPdfWriter at 72 units per inch, so
// that one unit is one point. Elements are laid out when the document is saved.
//
//     PdfDocument doc;
//     doc.addPage(PageFormat::prescription(), front.build());
//     const PdfOutcome out = doc.save();   // out.bytes, or out.errorKey when nothing was made

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include "ui/common/print/pdf_layout.h"

namespace his::print {

struct PageFormat {
    // Nothing: the page takes the size of its content.
    std::optional<QSizeF> sizeMm;
    QMarginsF marginsPt;
    // A roll: the page is sizeMm, longer when its content needs more.
    bool growsToContent = false;

    static PageFormat prescription();   // 85 × 215 mm, 10 pt margins
    static PageFormat receiptRoll();    // 80 × 200 mm (or longer) of an 80 mm roll, 4 pt margins
    static PageFormat label();          // the content's size, no margins
    static PageFormat band();           // the content's size, 4 pt margins
    static PageFormat a4();             // A4 portrait, 2 cm margins
};

// Content that breaks over pages, with a header and a footer built for every page.
struct Flow {
    PageFormat format = PageFormat::a4();
    std::function<El()> header;  // may be empty
    std::function<El()> footer;
    Els content;                 // placed one under another; tables break between rows
    int maxPages = 20;
};

struct PdfOutcome {
    QByteArray bytes;   // empty when errorKey is set
    QString errorKey;   // a translation key: "Print_page_limit", "Print_write_failed"
    int pages = 0;
    bool ok() const { return errorKey.isEmpty(); }
    static PdfOutcome failed(QString errorKey);
};

class PdfDocument {
public:
    explicit PdfDocument(QString title = {});
    void addPage(const PageFormat& format, El content);
    void addFlow(Flow flow);
    // Lays every page out and writes the document. A flow over its page limit makes no document.
    PdfOutcome save();

private:
    struct Part {
        PageFormat format;
        El page;                 // a single page, or
        std::optional<Flow> flow;
    };
    QString title_;
    std::vector<Part> parts_;
};

} // namespace his::print
