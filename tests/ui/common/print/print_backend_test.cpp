// The print plugin (printers, the print dialog, PDF pages and views) and the barcode plugin are
// found beside the program (here the build folder) and loaded at their first use, as in the
// program.
#include <gtest/gtest.h>

#include <memory>

#include <QPdfView>
#include <QWidget>

#include "support/one_page_pdf.h"
#include "ui/common/print/barcode_backend.h"
#include "ui/common/print/print_backend.h"

namespace his::print_backend_test {

using namespace his::print;

TEST(PrintBackend, LoadsThePluginOnceAtItsFirstUse) {
    QString error;
    PrintBackend* backend = printBackend(&error);
    ASSERT_NE(backend, nullptr) << "libhis_print.so beside the build: " << error.toStdString();
    // The same pointer on the second call shows that the backend is kept and not loaded again. The
    // error argument is optional.
    EXPECT_EQ(printBackend(), backend);
    EXPECT_FALSE(backend->hasPrinter(QStringLiteral("no such printer")));
}

TEST(PrintBackend, ViewsAndReadsADocumentAndRefusesWhatIsNone) {
    PrintBackend* backend = printBackend();
    ASSERT_NE(backend, nullptr);
    const PdfView view = backend->viewBytes(test::onePagePdf(QStringLiteral("page")), nullptr);
    // The view is made without a parent, so the test owns the widget; the unique_ptr also copes
    // with null.
    std::unique_ptr<QWidget> owned(view.widget);
    EXPECT_TRUE(view.error.isEmpty()) << view.error.toStdString();
    EXPECT_EQ(view.pageCount, 1);
    EXPECT_NE(qobject_cast<QPdfView*>(view.widget), nullptr);
    EXPECT_TRUE(backend->job(QStringLiteral("page"), test::onePagePdf(QStringLiteral("page")), QString())->documentRead());

    // Bad bytes are reported through the error text and not by an exception, and a job made from
    // them says its document was not read.
    const PdfView none = backend->viewBytes("not a PDF", nullptr);
    std::unique_ptr<QWidget> ownedNone(none.widget);
    EXPECT_FALSE(none.error.isEmpty());
    EXPECT_FALSE(backend->job(QStringLiteral("none"), "not a PDF", QString())->documentRead());
    // For a file that does not exist there is no widget at all.
    EXPECT_EQ(backend->viewFile(QStringLiteral("/no/such/file.pdf"), nullptr).widget, nullptr);
}

TEST(BarcodeBackend, EncodesThroughThePluginAndRefusesAnEmptyText) {
    BarcodeRequest request;
    request.text = "LAB-0001";
    const BarcodeSymbol bars = encodeBarcode(request);
    EXPECT_TRUE(bars.error.isEmpty()) << bars.error.toStdString();
    EXPECT_FALSE(bars.bars.empty());
    request.raster = true;
    const BarcodeSymbol raster = encodeBarcode(request);
    EXPECT_GT(raster.rasterWidth, 0);
    // The raster holds one entry per cell, width times height. Both factors are widened first, so
    // the product is computed in size_t.
    EXPECT_EQ(raster.dark.size(), std::size_t(raster.rasterWidth) * std::size_t(raster.rasterHeight));
    // Only the text is cleared, so the empty input is tried in raster mode.
    request.text.clear();
    EXPECT_EQ(encodeBarcode(request).error, QStringLiteral("No input data"));
}

} // namespace his::print_backend_test
