/*
 * Drives the drawing pad and the signature field with synthetic mouse events and checks what comes
 * out as points, pixels and PNG files. A drag fills the pad's point list, in which an empty entry
 * ends each stroke; that list is rendered to an image and ink is counted in chosen rectangles.
 * Captures written to disk are tied to an owner object and disappear with it. The signature tests
 * go through a dialog whose Save button hands the PNG to a holder that the field keeps.
 */
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

#include "ui/common/app_buttons.h"
#include "ui/common/drawing/app_painter.h"
#include "ui/common/drawing/capture_files.h"
#include "ui/common/drawing/signature_input.h"
#include "support/widget_fixture.h"

namespace his {

namespace {

// Drags over `w` through the points with synthetic mouse events.
void drag(QWidget* w, const QList<QPoint>& points) {
    // A press and a release alone record nothing, so the loop sends the first point again as a
    // move. Three points therefore give three recorded entries. The list must not be empty,
    // because front() and back() are read.
    QTest::mousePress(w, Qt::LeftButton, {}, points.front());
    for (const QPoint& p : points) QTest::mouseMove(w, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, points.back());
}

// The number of pixels with ink (alpha above half) in the rectangle.
int inkIn(const QImage& image, const QRect& area) {
    int count = 0;
    // Clipping keeps pixel() inside the image. An area wholly outside leaves an empty rectangle,
    // whose bottom lies above its top, so the count is 0.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) ++count;
    return count;
}

class DrawingPadsTest : public test::WidgetFixture {
protected:
    AppPainter* pad(QSize size) {
        // The window owns the pad; tests must not delete it.
        auto* p = new AppPainter(window());
        p->setGeometry(QRect(QPoint(0, 0), size));
        p->show();
        QApplication::processEvents();
        return p;
    }
    // Renders from the recorded points and does not grab the widget, so the pad's own background
    // and clear button cannot count as ink.
    QImage drawn(AppPainter* p) { return renderStrokes(p->points(), p->size()); }
};

TEST_F(DrawingPadsTest, ALiftSeparatesStrokesAndAClickAddsNothing) {
    AppPainter* p = pad(QSize(400, 200));
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(p->points().empty());

    drag(p, {QPoint(20, 40), QPoint(60, 40), QPoint(100, 40)});
    drag(p, {QPoint(200, 120), QPoint(240, 120), QPoint(280, 120)});
    // Each drag leaves three points and one empty entry, so two drags give 2 * (3 + 1) = 8, with
    // the breaks at 3 and 7.
    ASSERT_EQ(p->points().size(), 8u);
    EXPECT_FALSE(p->points()[3].has_value());
    EXPECT_FALSE(p->points()[7].has_value());
    EXPECT_EQ(*p->points()[0], QPointF(20, 40));

    // The strokes are 80 pixels long, so more than 200 inked pixels means over 2.5 rows on
    // average. A line wrongly joining (100, 40) to (200, 120) would pass x = 140 at y = 72, inside
    // the rectangle that must stay blank.
    const QImage image = drawn(p);
    EXPECT_GT(inkIn(image, QRect(20, 36, 80, 8)), 200);
    EXPECT_GT(inkIn(image, QRect(200, 116, 80, 8)), 200);
    // Nothing joins the end of the first stroke to the start of the second.
    EXPECT_EQ(inkIn(image, QRect(140, 70, 30, 20)), 0);
    // Black ink on a transparent ground.
    EXPECT_EQ(QColor(image.pixel(60, 40)).rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
}

TEST_F(DrawingPadsTest, TheClearButtonEmptiesThePad) {
    AppPainter* p = pad(QSize(300, 200));
    drag(p, {QPoint(10, 100), QPoint(50, 100)});
    QAbstractButton* clear = p->clearButton();
    // The button sits 16 pixels from the top and right edges: 300 - 16 - 30 = 254 for its left
    // side.
    EXPECT_EQ(clear->geometry(), QRect(300 - 16 - 30, 16, 30, 30));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(p->points().empty());
}

TEST_F(DrawingPadsTest, CapturesGetNamesOfTheirOwnInAnOwnerOnlyFolderAndGoWithTheirForm) {
    AppPainter* p = pad(QSize(640, 200));
    drag(p, {QPoint(500, 100), QPoint(600, 100)});
    QString first, second;
    {
        // Owner of both captures; leaving this block destroys it, and the first file must go with
        // it.
        QObject form;
        first = saveStrokes(p->points(), p->size(), "customer_signature", &form);
        // Same strokes, prefix and owner as before, so only the generated part of the name can
        // differ.
        second = saveStrokes(p->points(), p->size(), "customer_signature", &form);
        ASSERT_FALSE(first.isEmpty());
        EXPECT_NE(first, second);
        EXPECT_TRUE(QFileInfo(first).fileName().startsWith("customer_signature"));
        EXPECT_TRUE(first.endsWith(".png"));
        EXPECT_NE(QFileInfo(first).absolutePath(),
                  QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath());
        // Masks out the owner's bits and requires that no group or other bit remains.
        EXPECT_EQ(QFileInfo(captureFolder()).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions{});
        // Drawn at the pad's size: strokes past 300 pixels stay.
        const QImage saved(first);
        EXPECT_EQ(saved.size(), QSize(640, 200));
        EXPECT_GT(inkIn(saved, QRect(500, 95, 100, 10)), 200);
        // Removal works at once, without waiting for the owner, which is later destroyed with this
        // file already gone.
        EXPECT_TRUE(removeCapture(second));
        EXPECT_FALSE(QFileInfo::exists(second));
    }
    EXPECT_FALSE(QFileInfo::exists(first));
    // A name never leads out of the folder.
    QObject form;
    const QString odd = writeCapture("png", "../../etc/x", &form);
    EXPECT_EQ(QFileInfo(odd).absolutePath(), QDir(captureFolder()).absolutePath());
}

class SignatureInputTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The second text differs from its key, so a lookup that fell back to the key would not
        // pass.
        Translator::instance().install("en", {{" Tap_to_sign ", " Tap to sign "},
                                              {"Please draw signature", "Please draw your signature"}});
        field = new SignatureInput("customer_signature", window());
        field->show();
        QApplication::processEvents();
    }
    SignatureInputDialog* openDialog() {
        // Presses near the corner, away from the prompt's middle, because the whole field should
        // open the dialog.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, 2));
        test::settle();
        return topLevel<SignatureInputDialog>("signatureInputDialog");
    }
    void pressSave(SignatureInputDialog* d) {
        QTest::mouseClick(d->findChild<QWidget*>("signatureSave"), Qt::LeftButton);
        test::settle();
    }
    // Set in SetUp and owned by the window.
    SignatureInput* field;
};

TEST_F(SignatureInputTest, SavingAnEmptyPadAsksForASignatureAndStaysOpen) {
    auto* prompt = field->findChild<QLabel*>("signaturePrompt");
    EXPECT_EQ(prompt->text(), " Tap to sign ");
    SignatureInputDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    // Draws and then clears, so the refusal must depend on the strokes left and not on whether the
    // pad was ever touched.
    drag(d->pad(), {QPoint(20, 20), QPoint(80, 80)});
    d->pad()->clear();
    pressSave(d);
    auto* info = topLevel<ModalSurface>("customSmallPopUp");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->findChild<QLabel*>("popupText")->text(), "Please draw your signature");
    info->leave();
    test::settle();
    EXPECT_EQ(topLevel<SignatureInputDialog>("signatureInputDialog"), d);
    EXPECT_FALSE(field->provider()->hasSignature());
    d->leave();
    test::settle();
}

TEST_F(SignatureInputTest, ASavedSignatureKeepsThePadSizeAndItsPngWithTheHolder) {
    SignatureInputDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    // Taken now because saving closes the dialog, and the pad goes with it.
    const QSize padSize = d->pad()->size();
    ASSERT_EQ(padSize.height(), 200);
    // The stroke runs to x = 380 and is later looked for between 320 and 379, so a narrower pad
    // would make the check meaningless.
    ASSERT_GT(padSize.width(), 400);
    drag(d->pad(), {QPoint(30, 100), QPoint(380, 100)});
    pressSave(d);
    EXPECT_EQ(topLevel<SignatureInputDialog>("signatureInputDialog"), nullptr);
    SignatureInputProvider* holder = field->provider();
    EXPECT_TRUE(holder->hasSignature());
    const QImage png = QImage::fromData(holder->png(), "PNG");
    EXPECT_EQ(png.size(), padSize);
    EXPECT_GT(inkIn(png, QRect(320, 95, 60, 10)), 100);
    EXPECT_EQ(qAlpha(png.pixel(5, 5)), 0);
    EXPECT_FALSE(field->findChild<QLabel*>("signaturePrompt")->isVisible());
    auto* picture = field->findChild<QLabel*>("signaturePicture");
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->size(), QSize(100, 40));

    // A new signature replaces the earlier one.
    d = openDialog();
    // This stroke ends at x = 60. Any ink still found at x = 320 and beyond would come from the
    // first signature.
    drag(d->pad(), {QPoint(30, 20), QPoint(60, 20)});
    pressSave(d);
    EXPECT_EQ(inkIn(QImage::fromData(holder->png(), "PNG"), QRect(320, 95, 60, 10)), 0);
}

} // namespace

} // namespace his
