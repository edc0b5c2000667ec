/*
 * Turns queued pages and flows of layout elements into one PDF held in memory. Adding only stores
 * parts; save() does the work in two passes. The first measures elements, fixes each page's size
 * and records where its items go, splitting a flow over several pages where needed. The second
 * paints that plan with a QPainter. Planning first lets a page limit or an empty document be
 * reported before anything is painted.
 */
#include "ui/common/print/pdf_document.h"

#include <cmath>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace his::print {
namespace {
namespace HIS_LOCAL {

struct Placed {
    El element;
    QRectF area;  // in the page's paint rectangle
};

struct PlannedPage {
    QPageLayout layout;
    std::vector<Placed> items;
};

QPageLayout fixedLayout(const PageFormat& format) {
    // Dereferences sizeMm, so a flow's format must have a size. ExactMatch keeps a size close to a
    // standard one from being replaced by it.
    const QPageSize size(*format.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, format.marginsPt, QPageLayout::Point);
}

// The content's size rounded up to whole points, plus the margins.
QPageLayout fittedLayout(const PageFormat& format, QSizeF content) {
    const QMarginsF& m = format.marginsPt;
    // Content 100.2 wide with margins of 4 and 4 needs 108.2 and gets 109 points; the floor of 1
    // keeps empty content without margins from making a page of no size.
    const QSizeF page(std::max<qreal>(1, std::ceil(content.width() + m.left() + m.right())),
                      std::max<qreal>(1, std::ceil(content.height() + m.top() + m.bottom())));
    const QPageSize size(page, QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, m, QPageLayout::Point);
}

QRectF fullWidth(const El& element, qreal y, qreal width) {
    return QRectF(0, y, element->fillsWidth() ? width : element->size().width(), element->size().height());
}

} // namespace HIS_LOCAL
} // namespace

PdfOutcome PdfOutcome::failed(QString errorKey) { return PdfOutcome{{}, std::move(errorKey), 0}; }

PageFormat PageFormat::prescription() { return {QSizeF(85, 215), QMarginsF(10, 10, 10, 10)}; }
PageFormat PageFormat::receiptRoll() { return {QSizeF(80, 200), QMarginsF(4, 4, 4, 4), true}; }
PageFormat PageFormat::label() { return {std::nullopt, QMarginsF()}; }
PageFormat PageFormat::band() { return {std::nullopt, QMarginsF(4, 4, 4, 4)}; }
// 56.69 points are 20 mm; page sizes here are in millimetres but margins in points.
PageFormat PageFormat::a4() { return {QSizeF(210, 297), QMarginsF(56.69, 56.69, 56.69, 56.69)}; }

PdfDocument::PdfDocument(QString title) : title_(std::move(title)) {}

void PdfDocument::addPage(const PageFormat& format, El content) { parts_.push_back({format, std::move(content), std::nullopt}); }

void PdfDocument::addFlow(Flow flow) {
    const PageFormat format = flow.format;
    parts_.push_back({format, nullptr, std::move(flow)});
}

PdfOutcome PdfDocument::save() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one paint unit is one point, so layout sizes, margins and paint areas
    // share a unit.
    writer.setResolution(72);
    writer.setTitle(title_);
    writer.setCreator(QStringLiteral("Qorvane HIS"));
    const LayoutContext context{&writer};

    std::vector<HIS_LOCAL::PlannedPage> pages;
    for (Part& part : parts_) {
        if (!part.flow) {
            HIS_LOCAL::PlannedPage page;
            if (part.format.sizeMm) {
                page.layout = HIS_LOCAL::fixedLayout(part.format);
                QSizeF room = page.layout.paintRectPoints().size();
                if (part.format.growsToContent) {
                    // Measures with no height limit. A receipt roll has about 559 points of room
                    // (200 mm less 4 and 4); content of 700 makes the page 708 high, while shorter
                    // content keeps 200 mm.
                    const QSizeF needed = part.page->layout(context, Limits{room.width(), kUnbounded, true, false});
                    if (needed.height() > room.height()) {
                        page.layout = HIS_LOCAL::fittedLayout(part.format, QSizeF(room.width(), needed.height()));
                        room = page.layout.paintRectPoints().size();
                    }
                }
                // Lays out again with the final room, as the measuring pass used other limits.
                const QSizeF s = part.page->layout(context, Limits{room.width(), room.height(), true, true});
                page.items.push_back({part.page, QRectF(QPointF(), QSizeF(room.width(), s.height()))});
            } else {
                const QSizeF s = part.page->layout(context, Limits{});
                page.layout = HIS_LOCAL::fittedLayout(part.format, s);
                page.items.push_back({part.page, QRectF(QPointF(), s)});
            }
            pages.push_back(std::move(page));
            continue;
        }
        const Flow& flow = *part.flow;
        const QPageLayout layout = HIS_LOCAL::fixedLayout(flow.format);
        const QSizeF room = layout.paintRectPoints().size();
        Els blocks;
        // Tables are cut into pieces first so that page breaks can fall between their rows.
        for (const El& element : flow.content)
            for (El& piece : splitTableRows(element)) blocks.push_back(std::move(piece));
        int flowPages = 0;
        std::size_t next = 0;
        // Runs at least once, so a flow without content still gives a page with its header and
        // footer.
        do {
            // Counts the pages of this flow alone; one too many fails the whole document.
            if (++flowPages > flow.maxPages) return PdfOutcome::failed(QStringLiteral("Print_page_limit"));
            HIS_LOCAL::PlannedPage page;
            page.layout = layout;
            qreal top = 0;
            qreal bottom = room.height();
            if (flow.header) {
                const El header = flow.header();
                header->layout(context, Limits{room.width(), kUnbounded});
                page.items.push_back({header, HIS_LOCAL::fullWidth(header, 0, room.width())});
                top = header->size().height();
            }
            if (flow.footer) {
                const El footer = flow.footer();
                footer->layout(context, Limits{room.width(), kUnbounded});
                bottom -= footer->size().height();
                page.items.push_back({footer, HIS_LOCAL::fullWidth(footer, bottom, room.width())});
            }
            qreal y = top;
            bool placedAny = false;
            while (next < blocks.size()) {
                const El& block = blocks[next];
                block->layout(context, Limits{room.width(), kUnbounded});
                // With top 50 and bottom 670, a block of 400 ends at 450 and a next one of 300
                // would reach 750, so it opens the next page. The first block is placed whatever
                // its height, or next would never advance.
                if (placedAny && y + block->size().height() > bottom) break;
                page.items.push_back({block, HIS_LOCAL::fullWidth(block, y, room.width())});
                y += block->size().height();
                placedAny = true;
                ++next;
            }
            pages.push_back(std::move(page));
        } while (next < blocks.size());
    }
    if (pages.empty()) return PdfOutcome::failed(QStringLiteral("Print_nothing_to_print"));

    // The first page's layout must be set before the painter begins; a later one takes effect with
    // newPage().
    writer.setPageLayout(pages.front().layout);
    QPainter painter;
    if (!painter.begin(&writer)) return PdfOutcome::failed(QStringLiteral("Print_write_failed"));
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(pages[i].layout);
            writer.newPage();
        }
        for (const HIS_LOCAL::Placed& item : pages[i].items) item.element->paint(painter, item.area);
    }
    // Ending the painter writes the rest of the PDF, so bytes is complete only after this.
    painter.end();
    buffer.close();
    return PdfOutcome{bytes, {}, static_cast<int>(pages.size())};
}

} // namespace his::print
