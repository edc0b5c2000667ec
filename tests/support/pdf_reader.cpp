/*
 * Reads a PDF from memory with poppler and answers questions about its pages through one Reader.
 * Page queries pass through Reader::page, which checks the number and keeps the opened page;
 * texts, pictures and barcode readings are then kept in maps of their own. The const methods can
 * fill these maps because constness stops at the reader_ pointer.
 */
#include "support/pdf_reader.h"

#include <map>
#include <utility>

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "support/barcode_reader.h"

namespace his::test {
namespace {
namespace HIS_LOCAL {

// A label's bars are 100 pt wide with their quiet zones: at 300 dpi a module of a twelve-letter
// code still spans two pixels. The frame is a third of an inch.
constexpr int barcodeDpi = 300;
constexpr int barcodeBorder = barcodeDpi / 3;

QString fromPoppler(const poppler::ustring& text) {
    const poppler::byte_array utf8 = text.to_utf8();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace HIS_LOCAL
} // namespace

// The member order matters: destruction runs backwards, so the pages go before the document, and
// the document before the bytes it reads.
struct PdfFile::Reader {
    QByteArray bytes;  // poppler reads the raw data in place
    std::unique_ptr<poppler::document> document;
    std::map<int, std::unique_ptr<poppler::page>> pages;
    std::map<int, QString> texts;
    std::map<std::pair<int, int>, QImage> pictures;
    std::map<int, QString> barcodes;

    poppler::page* page(int number) {
        if (!document || number < 1 || number > document->pages()) return nullptr;
        auto& slot = pages[number];
        // Callers count pages from 1, poppler from 0: page 3 is create_page(2). A page that could
        // not be created leaves its slot empty and is tried again on the next call.
        if (!slot) slot.reset(document->create_page(number - 1));
        return slot.get();
    }

    QImage render(int number, int dpi, poppler::image::format_enum format) {
        poppler::page* p = page(number);
        if (!p || dpi <= 0) return {};
        poppler::page_renderer renderer;
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        renderer.set_image_format(format);
        const poppler::image picture = renderer.render_page(p, dpi, dpi);
        if (!picture.is_valid()) return {};
        const QImage::Format qtFormat =
            format == poppler::image::format_gray8 ? QImage::Format_Grayscale8 : QImage::Format_ARGB32;
        // The view borrows poppler's pixels; copy() owns them.
        return QImage(reinterpret_cast<const uchar*>(picture.const_data()), picture.width(), picture.height(),
                      picture.bytes_per_row(), qtFormat)
            .copy();
    }
};

PdfFile::PdfFile(const QByteArray& bytes) : reader_(std::make_unique<Reader>()) {
    // The document is loaded from this copy, not from the parameter, because it goes on reading
    // the bytes after the constructor returns.
    reader_->bytes = bytes;
    reader_->document.reset(poppler::document::load_from_raw_data(reader_->bytes.constData(), int(reader_->bytes.size())));
    // A document still locked by a password is dropped and then answers like bytes that are no
    // PDF: pages() gives -1.
    if (reader_->document && reader_->document->is_locked()) reader_->document.reset();
}

PdfFile::~PdfFile() = default;

int PdfFile::pages() const { return reader_->document ? reader_->document->pages() : -1; }

QSizeF PdfFile::pageSize(int page) const {
    poppler::page* p = reader_->page(page);
    if (!p) return {};
    const poppler::rectf box = p->page_rect(poppler::crop_box);
    return QSizeF(box.width(), box.height());
}

QString PdfFile::text(int page) const {
    const auto known = reader_->texts.find(page);
    if (known != reader_->texts.end()) return known->second;
    poppler::page* p = reader_->page(page);
    // An empty rectangle asks poppler for the whole page. The empty text of a missing page is
    // cached too.
    const QString text = p ? HIS_LOCAL::fromPoppler(p->text(poppler::rectf(), poppler::page::physical_layout)) : QString();
    reader_->texts.emplace(page, text);
    return text;
}

QImage PdfFile::render(int page, int dpi) const {
    const auto key = std::make_pair(page, dpi);
    const auto known = reader_->pictures.find(key);
    if (known != reader_->pictures.end()) return known->second;
    const QImage picture = reader_->render(page, dpi, poppler::image::format_argb32);
    reader_->pictures.emplace(key, picture);
    return picture;
}

QString PdfFile::barcodes(int page) const {
    const auto known = reader_->barcodes.find(page);
    if (known != reader_->barcodes.end()) return known->second;
    // Goes to the Reader directly, past the picture cache: its key has no pixel format, so this
    // gray picture of page 1 would share the key (1, 300) with the colour one of render(1, 300).
    const QString read = readBarcodes(reader_->render(page, HIS_LOCAL::barcodeDpi, poppler::image::format_gray8),
                                      HIS_LOCAL::barcodeBorder);
    reader_->barcodes.emplace(page, read);
    return read;
}

} // namespace his::test
