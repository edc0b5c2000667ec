// The preview shows the document's pages and prints it through the installed service.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "support/widget_fixture.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/pharmacy/label_prints.h"
#include "ui/common/print/pdf_preview_dialog.h"

using namespace his;
using namespace his::print;

class PdfPreviewTest : public test::WidgetFixture {};

TEST_F(PdfPreviewTest, ShowsThePagesPrintsAndSavesTheDocument) {
    // Declared first and so destroyed last: the folder with the printed files stays until
    // everything that uses it is gone.
    QTemporaryDir jobs;
    // Shared with the installed print service, so the test can still ask which files were written.
    auto folder = std::make_shared<FolderPrintService>(jobs.path());
    installPrintService(folder);
    const PdfOutcome labels = barcodeLabelPdf(QStringLiteral("LAB-1"));
    ASSERT_TRUE(labels.ok());
    auto* preview = new PdfPreviewDialog(window(), PrintJob{QStringLiteral("labels"), labels.bytes});
    auto task = showModal(preview);
    test::settle();
    EXPECT_EQ(preview->pageCount(), 1);
    auto* print = preview->findChild<AppSolidButton*>(QStringLiteral("pdfPreviewPrint"));
    ASSERT_NE(print, nullptr);
    QTest::mouseClick(print, Qt::LeftButton);
    // The print result may arrive after the click returns, so this waits up to 5000 ms for it
    // before reading the status.
    ASSERT_TRUE(his::test::waitFor([&] { return preview->lastPrint().has_value(); }, 5000));
    EXPECT_EQ(*preview->lastPrint(), PrintStatus::printed);
    ASSERT_EQ(folder->written().size(), 1u);
    QFile written(folder->written().front());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The printed file must match the label PDF byte for byte; for the saved copy below, the size
    // is compared.
    EXPECT_EQ(written.readAll(), labels.bytes);

    const QString copy = jobs.filePath(QStringLiteral("shared.pdf"));
    EXPECT_TRUE(preview->saveTo(copy));
    EXPECT_EQ(QFile(copy).size(), labels.bytes.size());
    preview->leave();
    QCoro::waitFor(std::move(task));
    // The installed service is global, so it is removed to keep later tests from printing into
    // this folder.
    installPrintService(nullptr);
}
