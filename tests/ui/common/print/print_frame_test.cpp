// The hospital header and the footers of the record prints, read back from a rendered page.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/base/json_parse.h"
#include "core/store/env.h"
#include "support/pdf_reader.h"
#include "ui/common/print/pdf_document.h"
#include "ui/common/print/print_fonts.h"
#include "ui/common/print/print_frame.h"

using namespace his;
using namespace his::print;

namespace {
namespace HIS_LOCAL {

// The page's text, laid out as `pdftotext -layout` gives it.
QString pageText(El content) {
    // The single element becomes page 1 of an A4 document, which is saved in memory and parsed
    // again, so checks see what a reader of the PDF would.
    PdfDocument doc;
    doc.addPage(PageFormat::a4(), std::move(content));
    return test::PdfFile(doc.save().bytes).text(1);
}

} // namespace HIS_LOCAL
} // namespace

class PrintFrameTest : public ::testing::Test {
protected:
    // The tests load BASE_URL and BRAND_COLOR into state that outlives the fixture, so it is reset
    // here or a later test would start with their values.
    void TearDown() override { Env::reset(); }
    std::shared_ptr<const PrintFonts> fonts = PrintFonts::load();
};

TEST_F(PrintFrameTest, HeaderShowsTheOrganizationOrEmptyValues) {
    const Organization org = Organization::fromJson(parseJsonOrThrow(
        R"({"name":"Төв эмнэлэг","address":[{"text":"Улаанбаатар, 1-р хороо"}],"email":[{"phone":"info@tuv.mn"}],"contact":[{"phone":"7011-2233"}]})"));
    const QString filled = HIS_LOCAL::pageText(HospitalHeaderPrint{fonts->regular(10), org, QImage()}.build());
    EXPECT_TRUE(filled.contains(QStringLiteral("Төв эмнэлэг"))) << filled.toStdString();
    EXPECT_TRUE(filled.contains(QStringLiteral("info@tuv.mn")));
    EXPECT_TRUE(filled.contains(QStringLiteral("Hospital name:")));

    // Without an organization the four labels still have to print; only the values are absent.
    const QString empty = HIS_LOCAL::pageText(HospitalHeaderPrint{fonts->regular(10), std::nullopt, QImage()}.build());
    for (const char* label : {"Address:", "E-mail:", "Phone:", "Hospital name:"})
        EXPECT_TRUE(empty.contains(QString::fromUtf8(label))) << label;
    EXPECT_FALSE(empty.contains(QStringLiteral("Төв")));
}

TEST_F(PrintFrameTest, BrandColourComesFromTheEnvironmentElseBlack) {
    // This comes before any load, so it pins the value used when BRAND_COLOR is not set.
    EXPECT_EQ(printBrandColor(), QColor(0, 0, 0));
    // The digits read as alpha, red, green, blue: FF is opaque, then 2B = 43, 43 = 67 and 99 =
    // 153.
    Env::loadFromText("BRAND_COLOR=0xFF2B4399\n");
    EXPECT_EQ(printBrandColor(), QColor::fromRgba(0xFF2B4399));
    // A value that is not a number must fall back to black, not keep the colour loaded just
    // before.
    Env::loadFromText("BRAND_COLOR=blue\n");
    EXPECT_EQ(printBrandColor(), QColor(0, 0, 0));
}

TEST_F(PrintFrameTest, FootersStackTheEditionNoteAboveTheRadiologyDates) {
    // The edition note depends on the address: this one brings it, while the address loaded
    // further down does not.
    Env::loadFromText("BASE_URL=https://zarn.example/api\n");
    const QString both = HIS_LOCAL::pageText(recordFooter(fonts->regular(10), true));
    const auto note = both.indexOf(QStringLiteral("Давтан"));
    const auto dates = both.indexOf(QStringLiteral("Printed date:"));
    ASSERT_GE(note, 0);
    ASSERT_GE(dates, 0);
    // The text is extracted from the top down, so a smaller index means a higher place on the
    // page.
    EXPECT_LT(note, dates);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Printed date:\\s+\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d")).match(both).hasMatch());
    // The font may join "fi" into one ligature character, which the extracted text then keeps, so
    // both spellings are accepted.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Con(fi|ﬁ)rmed date:\\s+Performed date:")).match(both).hasMatch()) << both.toStdString();

    Env::loadFromText("BASE_URL=https://his.example/api\n");
    // With neither the note nor the radiology dates to show there is no footer element at all, so
    // callers get null and not an empty box.
    EXPECT_EQ(recordFooter(fonts->regular(10), false), nullptr);
    EXPECT_FALSE(HIS_LOCAL::pageText(recordFooter(fonts->regular(10), true)).contains(QStringLiteral("Давтан")));
}
