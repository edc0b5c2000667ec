/*
 * Drives an annotation board by mouse strokes and direct canvas calls, then judges the drawing by
 * counting opaque pixels in the rendered picture. The first fixture records each PNG passed to the
 * change callback and the outcome of each background download; those records arrive through the
 * event loop, so tests settle or wait before reading them. The tests cover shapes, undo and
 * eraser, pen colour, zoom and background loading. A second fixture runs with a session and checks
 * which server receives its headers.
 */
#include <QBuffer>
#include <QColorDialog>

#include <map>

#include "ui/common/app_color_picker.h"
#include "ui/common/drawing/annotation_board.h"
#include "core/store/shared_pref.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"
#include "support/widget_fixture.h"
#include "support/wait_for.h"

namespace his {

namespace {

// Counts pixels with alpha above 128 in a square around the point; the colour plays no part.
// Radius 2 gives up to 25 pixels. The square is clipped to the image, so at (0, 200) with radius 1
// just 6 of 9 remain, and a point far outside counts 0.
int inkAround(const QImage& image, QPoint at, int radius = 2) {
    int count = 0;
    const QRect r = QRect(at - QPoint(radius, radius), at + QPoint(radius, radius)).intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) ++count;
    return count;
}

// Encodes a plain picture in memory, so the stub servers can serve a valid PNG without a file on
// disk.
QByteArray pngOf(QSize size, QColor fill) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class AnnotationBoardTest : public test::WidgetFixture {
protected:
    // Creates a board of width 400 as a child of the window, which owns it. Without listen it gets
    // an empty callback, and told stays untouched. The signal is connected after construction, so
    // just what is emitted from then on reaches finished.
    AppImagePainter* board(QString url = {}, bool listen = true) {
        auto* b = new AppImagePainter(std::move(url), 400, listen ? AppImagePainter::OnChanged(
                                                                        [this](std::optional<QByteArray> png) { told.push_back(png); })
                                                                  : AppImagePainter::OnChanged(),
                                      window());
        QObject::connect(b, &AppImagePainter::backgroundFinished, b, [this, b](bool shown) { finished[b] = shown; });
        b->move(0, 0);
        b->show();
        QApplication::processEvents();
        return b;
    }
    // Drags over the canvas in board coordinates (the view starts at zoom 1, top centre).
    void drag(AppImagePainter* b, const QList<QPointF>& points) {
        // Mouse events need widget positions, so each board point is multiplied by the zoom and
        // shifted by the offset. The same points therefore hit the same place on the board after
        // zooming or panning.
        BoardCanvas* c = b->canvas();
        const auto view = [c](QPointF p) { return (p * c->zoom() + offsetOf(c)).toPoint(); };
        QTest::mousePress(c, Qt::LeftButton, {}, view(points.front()));
        for (const QPointF& p : points) QTest::mouseMove(c, view(p));
        QTest::mouseRelease(c, Qt::LeftButton, {}, view(points.back()));
    }
    // Solves the view mapping for its shift: at the widget's origin the board point is -offset /
    // zoom. With zoom 2 and a board point of (15, 0) at the origin, the offset is (-30, 0).
    static QPointF offsetOf(BoardCanvas* c) { return -c->toBoard(QPointF(0, 0)) * c->zoom(); }
    // Rendered at scale 1, so that board coordinates can be used directly as pixel positions.
    static QImage picture(AppImagePainter* b) { return b->canvas()->picture(1); }
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }

    // One entry per call of the change callback, in order; the newest picture is at the back.
    std::vector<std::optional<QByteArray>> told;
    // A missing key means that the download hasn't ended; the value says whether a picture was
    // shown.
    std::map<AppImagePainter*, bool> finished;
};

TEST_F(AnnotationBoardTest, TheTriangleToolDrawsItsApexAtTheMiddleOfTheTopEdge) {
    AppImagePainter* b = board();
    EXPECT_EQ(b->size(), QSize(400, 500));
    click(b->toolButton(BoardTool::triangle));
    EXPECT_TRUE(b->toolButton(BoardTool::triangle)->isActive());
    EXPECT_FALSE(b->toolButton(BoardTool::freeLine)->isActive());
    BoardCanvas* c = b->canvas();
    c->beginStroke(QPointF(10, 10));
    c->moveStroke(QPointF(110, 60));
    // The shape is examined while the stroke is still being drawn. The pointer is not used after
    // endStroke().
    const auto* triangle = dynamic_cast<const Triangle*>(c->current());
    ASSERT_NE(triangle, nullptr);
    // Dragging from (10, 10) to (110, 60) spans the box. The apex has x = (10 + 110) / 2 = 60 at
    // the top edge, and the other corners sit at the bottom left and right.
    EXPECT_EQ(triangle->A, QPointF(60, 10));
    EXPECT_EQ(triangle->B, QPointF(10, 60));
    EXPECT_EQ(triangle->C, QPointF(110, 60));
    const Json json = triangle->toContentJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    // The order of the keys is part of the check, not just their presence.
    EXPECT_EQ(keys, (std::vector<std::string>{"startPoint", "A", "B", "C", "paint"}));
    EXPECT_EQ(json["A"], Json::parse(R"({"dx": 60.0, "dy": 10.0})"));
    c->endStroke();
    const QImage image = picture(b);
    for (const QPoint p : {QPoint(60, 10), QPoint(10, 60), QPoint(110, 60), QPoint(60, 60), QPoint(35, 35)})
        EXPECT_GT(inkAround(image, p), 0) << p.x() << "," << p.y();
    // (60, 40) lies inside the triangle, so no ink there shows that only the outline is drawn.
    EXPECT_EQ(inkAround(image, QPoint(60, 40)), 0);
}

TEST_F(AnnotationBoardTest, MouseStrokesReachTheCallerAsOnePngPerTurnWithTheirInk) {
    AppImagePainter* b = board();
    drag(b, {QPointF(50, 100), QPointF(150, 100), QPointF(250, 100), QPointF(350, 100)});
    test::settle();
    ASSERT_FALSE(told.empty());
    ASSERT_TRUE(told.back().has_value());
    const QImage png = QImage::fromData(*told.back(), "PNG");
    // The reported picture covers the 400 by 400 drawing area in device pixels, so its size grows
    // with the screen's pixel ratio; the widget itself is 100 taller.
    EXPECT_EQ(png.size(), QSize(400, 400) * b->devicePixelRatioF());
    EXPECT_GT(inkAround(png, QPoint(200, 100)), 5);
    // The 2-pixel frame of the background box.
    EXPECT_GT(inkAround(png, QPoint(0, 200), 1), 0);
    EXPECT_EQ(inkAround(png, QPoint(200, 300)), 0);
    EXPECT_EQ(b->canvas()->contentCount(), 1);

    // Every change of one turn, each movement included, gives one fresh picture.
    told.clear();
    BoardCanvas* c = b->canvas();
    c->beginStroke(QPointF(50, 300));
    // Thirty movements plus the start and the end of the stroke, all without returning to the
    // event loop. The callback must stay silent until settle() and then fire once.
    for (int x = 60; x <= 350; x += 10) c->moveStroke(QPointF(x, 300));
    c->endStroke();
    EXPECT_TRUE(told.empty());
    test::settle();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_GT(inkAround(QImage::fromData(*told.back(), "PNG"), QPoint(200, 300)), 5);
}

TEST_F(AnnotationBoardTest, UndoRedoAndTheEraserChangeTheDrawing) {
    AppImagePainter* b = board({}, false);
    BoardCanvas* c = b->canvas();
    drag(b, {QPointF(50, 50), QPointF(350, 50)});
    drag(b, {QPointF(50, 150), QPointF(350, 150)});
    // Renders the board anew at each call, so every check sees the current state.
    const auto inkAt = [&](int y) { return inkAround(picture(b), QPoint(200, y)); };
    ASSERT_GT(inkAt(150), 0);
    click(b->findChild<QWidget*>("boardUndo"));
    EXPECT_EQ(inkAt(150), 0);
    EXPECT_GT(inkAt(50), 0);
    click(b->findChild<QWidget*>("boardRedo"));
    EXPECT_GT(inkAt(150), 0);
    // The single undone stroke has been restored, so nothing is left to redo.
    EXPECT_FALSE(c->canRedo());

    click(b->toolButton(BoardTool::eraser));
    // At width 20 the eraser reaches about 10 to each side of y = 150, which covers the whole 5 by
    // 5 square being counted. It runs from x = 150 to 250, so the stroke at x = 100 must survive.
    c->pen().setWidthF(20);
    drag(b, {QPointF(150, 150), QPointF(250, 150)});
    EXPECT_EQ(inkAt(150), 0);
    EXPECT_GT(inkAround(picture(b), QPoint(100, 150)), 0);
    click(b->findChild<QWidget*>("boardClear"));
    EXPECT_EQ(inkAt(50), 0);
    EXPECT_EQ(c->contentCount(), 0);
}

TEST_F(AnnotationBoardTest, TheColourToolSetsThePenOnlyWhenAColourIsChosen) {
    AppImagePainter* b = board({}, false);
    const QColor before = b->canvas()->pen().color();
    const QColor swatch = QColor::fromRgba(0xFFF44336u);
    struct Case {
        const char* press;  // nullptr: the red swatch
        QColor expected;
    };
    // The order matters: clearing and closing must leave the pen as it was, and the swatch, which
    // changes it, comes last. Otherwise before would no longer be the expected colour.
    for (const Case& k : {Case{"colorPickerClear", before}, Case{"dialogClose", before}, Case{nullptr, swatch}}) {
        click(b->colorButton());
        EXPECT_FALSE(b->colorButton()->isActive());
        auto* d = topLevel<ColorPickerDialog>("colorPickerDialog");
        ASSERT_NE(d, nullptr);
        if (k.press) {
            click(d->findChild<QWidget*>(k.press));
        } else {
            // The swatches are told apart by their value. If none matched, nothing would be
            // clicked and the colour check below would fail.
            for (ColorBox* box : d->swatches()->findChildren<ColorBox*>())
                if (box->value() == swatch) {
                    click(box);
                    break;
                }
        }
        EXPECT_EQ(b->canvas()->pen().color(), k.expected) << (k.press ? k.press : "swatch");
        EXPECT_EQ(b->colorButton()->glyphColor(), k.expected);
    }
}

TEST_F(AnnotationBoardTest, ZoomStaysWithinItsLimitsAndStrokesFollowTheView) {
    AppImagePainter* b = board({}, false);
    BoardCanvas* c = b->canvas();
    const QPointF at(100, 100);
    const QPointF under = c->toBoard(at);
    // A factor far beyond the limit is cut to kMaxZoom, and the board point under the cursor must
    // stay put even then.
    c->zoomAt(at, 1000);
    EXPECT_EQ(c->zoom(), BoardCanvas::kMaxZoom);
    EXPECT_NEAR(c->toBoard(at).x(), under.x(), 1e-9);
    EXPECT_NEAR(c->toBoard(at).y(), under.y(), 1e-9);
    c->zoomAt(at, 1e-6);
    EXPECT_EQ(c->zoom(), BoardCanvas::kMinZoom);
    // The factor multiplies the current zoom, which the step before has brought down to kMinZoom.
    c->zoomAt(at, 10);  // zoom 2
    c->panBy(QPointF(-30, 0));
    drag(b, {QPointF(80, 200), QPointF(150, 200)});
    EXPECT_GT(inkAround(picture(b), QPoint(115, 200)), 0);
    EXPECT_EQ(inkAround(picture(b), QPoint(40, 200)), 0);
}

TEST_F(AnnotationBoardTest, TheBackgroundComesFromItsAddressAndABadPictureLeavesTheBoxEmpty) {
    test::StubServer server;
    server.on("GET", "/files/body.png",
              test::StubReply{200, pngOf(QSize(80, 40), QColor(0, 200, 0)).toStdString(), "image/png"});
    // Status and content type look right while the bytes are no image, so the failure must be
    // noticed when decoding.
    server.on("GET", "/files/bad.png", test::StubReply{200, "not a picture", "image/png"});
    const auto loaded = [&](AppImagePainter* b) {
        EXPECT_TRUE(his::test::waitFor([&] { return finished.count(b) == 1; }, 5000));
        // The count is tested first because operator[] would insert a false entry for an unknown
        // board.
        return finished.count(b) == 1 && finished[b];
    };
    AppImagePainter* good = board(server.baseUrl() + "/files/body.png", false);
    EXPECT_TRUE(loaded(good));
    EXPECT_EQ(good->canvas()->background().size(), QSize(80, 40));
    // Scaled to fit inside the box: green in the middle of the board.
    EXPECT_EQ(QColor(picture(good).pixel(200, 200)).green(), 200);

    AppImagePainter* bad = board(server.baseUrl() + "/files/bad.png", false);
    EXPECT_FALSE(loaded(bad));
    EXPECT_TRUE(bad->canvas()->background().isNull());
    drag(bad, {QPointF(50, 50), QPointF(150, 50)});
    EXPECT_GT(inkAround(picture(bad), QPoint(100, 50)), 0);
    // One board causes one download, even though it was rendered afterwards.
    EXPECT_EQ(server.requestsTo("GET", "/files/body.png").size(), 1u);
}

class AnnotationBoardSessionTest : public test::ServerFixture {
protected:
    // Waits until the board's background download has ended.
    bool loaded(const QString& address) {
        // Both flags are locals captured by reference, while the board lives on as a child of the
        // window. The connection is therefore cut before returning, so a later signal can't write
        // to them.
        bool done = false, shown = false;
        auto* b = new AppImagePainter(address, 400, AppImagePainter::OnChanged(), &window);
        const auto connection = QObject::connect(b, &AppImagePainter::backgroundFinished, b, [&](bool s) {
            done = true;
            shown = s;
        });
        EXPECT_TRUE(his::test::waitFor([&] { return done; }));
        QObject::disconnect(connection);
        return shown;
    }
    QWidget window;
};

// Token and tenant are stored first, then the same picture is loaded from two servers. The
// fixture's own server must receive both headers, the other one neither.
TEST_F(AnnotationBoardSessionTest, TheBackgroundGoesWithTheSessionHeadersOnlyToTheHospitalServer) {
    prefs().setToken("token-1");
    ASSERT_TRUE(prefs().setTenantId("acme"));
    const std::string png = pngOf(QSize(8, 8), QColor(0, 200, 0)).toStdString();
    stub->on("GET", "/file/file/body.png", test::StubReply{200, png, "image/png"});
    EXPECT_TRUE(loaded(url("/file/file/body.png")));
    const auto home = stub->requestsTo("GET", "/file/file/body.png");
    ASSERT_EQ(home.size(), 1u);
    EXPECT_EQ(home[0].header("authorization"), "Bearer token-1");
    EXPECT_EQ(home[0].header("x-tenant-id"), "acme");

    test::StubServer elsewhere;
    elsewhere.on("GET", "/body.png", test::StubReply{200, png, "image/png"});
    // The foreign download must still succeed; leaving out the headers doesn't mean refusing the
    // address.
    EXPECT_TRUE(loaded(elsewhere.baseUrl() + "/body.png"));
    const auto away = elsewhere.requestsTo("GET", "/body.png");
    ASSERT_EQ(away.size(), 1u);
    EXPECT_FALSE(away[0].hasHeader("authorization"));
    EXPECT_FALSE(away[0].hasHeader("x-tenant-id"));
}

} // namespace

} // namespace his
