/*
 * Lets the user draw over a background picture and hands the result to a callback as PNG. Mouse
 * events on BoardCanvas are mapped into board coordinates and run beginStroke, moveStroke and
 * endStroke. Finished strokes are kept in contents_ and cached as pixels in layer_, so the two
 * must stay in step through commit and redrawLayer. Background, border and layer are put together
 * in paintBoard, which the screen and picture() share. AppImagePainter builds the canvas and its
 * buttons, loads the background and turns the canvas's changed signal into a deferred report.
 */
#include "ui/common/drawing/annotation_board.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include "core/net/crud.h"
#include "core/store/translator.h"
#include "ui/common/app_color_picker.h"
#include "ui/common/app_glyph.h"
#include "ui/common/drawing/strokes.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kBoxHeight = 500;
constexpr int kBackgroundHeight = 400;
constexpr int kBorder = 2;
constexpr double kDefaultStroke = 4;

std::unique_ptr<BoardContent> contentFor(BoardTool tool) {
    switch (tool) {
    case BoardTool::freeLine: return std::make_unique<FreeLine>();
    case BoardTool::triangle: return std::make_unique<Triangle>();
    case BoardTool::smoothLine: return std::make_unique<SmoothLine>();
    case BoardTool::straightLine: return std::make_unique<StraightLine>();
    case BoardTool::rectangle: return std::make_unique<Rectangle>();
    case BoardTool::circle: return std::make_unique<Circle>();
    case BoardTool::eraser: return std::make_unique<Eraser>();
    }
    // Reached only by a value outside the enumerators, which then draws as a free line.
    return std::make_unique<FreeLine>();
}

// Saving and restoring the painter keeps one content's pen, brush and composition mode from
// leaking into whatever is drawn next.
void drawContent(QPainter& painter, const BoardContent& content) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    content.draw(painter);
    painter.restore();
}

} // namespace HIS_LOCAL
} // namespace

// The layer is at least 1 by 1 pixel, because an image of size zero is null and cannot be painted
// on. The pen takes the theme's ink once, here; a later theme change does not recolour it.
BoardCanvas::BoardCanvas(int boardWidth, int boardHeight, QWidget* parent)
    : QWidget(parent),
      layer_(QSize(qMax(1, boardWidth), qMax(1, boardHeight)), QImage::Format_ARGB32_Premultiplied),
      pen_(theme::current().ink, HIS_LOCAL::kDefaultStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) {
    setObjectName(QStringLiteral("boardCanvas"));
    layer_.fill(Qt::transparent);
    setCursor(Qt::CrossCursor);
}

void BoardCanvas::setBackground(QImage picture) {
    background_ = std::move(picture);
    update();
    emit changed();
}

void BoardCanvas::setTool(BoardTool tool) { tool_ = tool; }

void BoardCanvas::beginStroke(QPointF at) {
    // Each drag draws a fresh copy of the tool's content with the board's paint.
    current_ = HIS_LOCAL::contentFor(tool_)->copy();
    // The stroke gets its own copy of the pen, so choosing another colour later changes only the
    // strokes begun after that.
    current_->paint = pen_;
    current_->startDraw(at);
    update();
    emit changed();
}

void BoardCanvas::moveStroke(QPointF to) {
    if (!current_) return;
    current_->drawing(to);
    // An eraser has to work on the layer itself: painted straight onto the widget it would also
    // wipe the background and the border. So each movement rebuilds the layer with the eraser on
    // top.
    if (current_->erases()) redrawLayer();
    update();
    emit changed();
}

void BoardCanvas::endStroke() {
    if (!current_) return;
    // Only drawing strokes are added here; moveStroke has already put an eraser's movements into
    // the layer.
    if (!current_->erases()) commit(*current_);
    contents_.push_back(std::move(current_));
    // A new stroke starts a new branch of the history, so what was undone before can no longer be
    // redone.
    undone_.clear();
    update();
    emit changed();
}

// Adds one content on top of the layer without replaying the others. This is right only when the
// content is the newest one.
void BoardCanvas::commit(const BoardContent& content) {
    QPainter painter(&layer_);
    HIS_LOCAL::drawContent(painter, content);
}

// Replays the finished contents from oldest to newest. The order matters: an eraser clears what
// was drawn before it and leaves later strokes whole.
void BoardCanvas::redrawLayer() {
    layer_.fill(Qt::transparent);
    QPainter painter(&layer_);
    for (const auto& content : contents_) HIS_LOCAL::drawContent(painter, *content);
    if (current_ && current_->erases()) HIS_LOCAL::drawContent(painter, *current_);
}

void BoardCanvas::undo() {
    if (contents_.empty()) return;
    undone_.push_back(std::move(contents_.back()));
    contents_.pop_back();
    // Pixels cannot be taken out of the layer one stroke at a time, so it is rebuilt from the
    // contents that remain.
    redrawLayer();
    update();
    emit changed();
}

void BoardCanvas::redo() {
    if (undone_.empty()) return;
    contents_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    // The restored content becomes the newest one, so drawing it over the layer is enough, for an
    // eraser as well.
    commit(*contents_.back());
    update();
    emit changed();
}

// Drops the redo history and a drag in progress too, so a clear cannot be undone. The background,
// the zoom and the pan stay.
void BoardCanvas::clearContents() {
    contents_.clear();
    undone_.clear();
    current_.reset();
    layer_.fill(Qt::transparent);
    update();
    emit changed();
}

// Zooms around the pointer: the board point under it stays where it is. From zoom 1 and offset (0,
// 0), doubling at (100, 50) gives offset (-100, -50), and toBoard(100, 50) is still (100, 50). The
// board point must be read before zoom_ changes, and the offset is computed from the clamped zoom,
// so the view does not drift at the limits.
void BoardCanvas::zoomAt(QPointF viewPoint, double factor) {
    const QPointF board = toBoard(viewPoint);
    zoom_ = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
    offset_ = viewPoint - board * zoom_;
    update();
}

void BoardCanvas::panBy(QPointF delta) {
    offset_ += delta;
    update();
}

// Inverse of the transform in paintEvent, where a view point is the board point times zoom_ plus
// offset_. Both must change together, or strokes would land away from the pointer.
QPointF BoardCanvas::toBoard(QPointF viewPoint) const { return (viewPoint - offset_) / zoom_; }

// Paints from the bottom up: background, border, finished layer, then the stroke in progress. It
// works in board coordinates and leaves any zoom or pan to the caller, which is why picture() does
// not depend on the view.
void BoardCanvas::paintBoard(QPainter& painter) const {
    const auto& t = theme::current();
    const QRectF box(QPointF(0, 0), QSizeF(layer_.size()));
    painter.save();
    painter.setClipRect(box);
    if (!background_.isNull()) {
        const QRectF inner = box.adjusted(HIS_LOCAL::kBorder, HIS_LOCAL::kBorder, -HIS_LOCAL::kBorder, -HIS_LOCAL::kBorder);
        // The picture keeps its proportions inside the border and is centred. In a 400 by 400 box
        // an 800 by 600 picture becomes 396 by 297, with its top at 51.5.
        QSizeF fitted = QSizeF(background_.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), fitted);
        target.moveCenter(inner.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, background_);
    }
    painter.setPen(QPen(t.ink, HIS_LOCAL::kBorder));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its line, so moving the rectangle in by half the border width keeps the
    // whole border within the clip.
    painter.drawRect(box.adjusted(1, 1, -1, -1));
    painter.drawImage(QPointF(0, 0), layer_);
    // A live eraser is left out because the layer already shows its effect.
    if (current_ && !current_->erases()) HIS_LOCAL::drawContent(painter, *current_);
    painter.restore();
}

// Renders at device resolution: a 400 by 400 board at ratio 2 gives 800 by 800 pixels, while
// paintBoard goes on using board units thanks to the device pixel ratio. A ratio of zero or less
// counts as 1, and a null image is returned if none could be created.
QImage BoardCanvas::picture(qreal pixelRatio) const {
    const qreal ratio = pixelRatio > 0 ? pixelRatio : 1;
    QImage image(layer_.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintBoard(painter);
    return image;
}

void BoardCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.translate(offset_);
    painter.scale(zoom_, zoom_);
    paintBoard(painter);
}

void BoardCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) beginStroke(toBoard(event->position()));
    else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) panFrom_ = event->position();
}

// Panning takes precedence over drawing while both are under way. The start point moves along with
// each event, so panBy receives only the step since the last one.
void BoardCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (panFrom_) {
        panBy(event->position() - *panFrom_);
        panFrom_ = event->position();
    } else if (current_) {
        moveStroke(toBoard(event->position()));
    }
}

void BoardCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) endStroke();
    else panFrom_.reset();
}

void BoardCanvas::wheelEvent(QWheelEvent* event) {
    // The exponential makes equal turns scale equally and opposite turns cancel out. A usual notch
    // of 120 zooms by about 1.2, and a delta of 0 gives the factor 1.
    zoomAt(event->position(), std::pow(1.0015, event->angleDelta().y()));
    event->accept();
}

void BoardCanvas::resizeEvent(QResizeEvent*) { align(); }

void BoardCanvas::align() {
    // The content starts aligned to the top centre.
    if (aligned_ || width() <= 0) return;
    // Aligning happens once, at the first usable width, so later resizes keep the user's pan. A
    // 600 wide view of a 400 wide board starts at an offset of 100.
    aligned_ = true;
    offset_ = QPointF((width() - layer_.width() * zoom_) / 2, 0);
}

BoardToolButton::BoardToolButton(uint glyph, QString tooltip, QWidget* parent) : QAbstractButton(parent), glyph_(glyph) {
    setToolTip(tooltip);
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
}

void BoardToolButton::setActive(bool active) {
    active_ = active;
    update();
}

void BoardToolButton::setGlyphColor(std::optional<QColor> color) {
    color_ = color;
    update();
}

// A colour set on the button wins over both the active and the muted tone; setting none brings
// those back.
QColor BoardToolButton::glyphColor() const {
    if (color_) return *color_;
    return active_ ? theme::current().primaryTone : theme::current().mutedText;
}

void BoardToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (active_) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::withAlpha(theme::current().primaryTone, 31));
        p.drawRoundedRect(QRectF(rect()), theme::current().radius.md, theme::current().radius.md);
    }
    Glyph::paint(p, QRectF(rect()).adjusted(6, 6, -6, -6), glyph_, glyphColor());
}

// The width is rounded to whole pixels and shared by the widget and the board. The canvas takes
// the height left over by the two button rows.
AppImagePainter::AppImagePainter(QString imageUrl, std::optional<double> width, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("appImagePainter"));
    const int boardWidth = int(std::lround(width.value_or(kDefaultWidth)));
    setFixedSize(boardWidth, HIS_LOCAL::kBoxHeight);
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.xs);
    canvas_ = new BoardCanvas(boardWidth, HIS_LOCAL::kBackgroundHeight, this);
    column->addWidget(canvas_, 1);

    const auto bar = [&](const char* name) {
        auto* row = new QHBoxLayout;
        row->setSpacing(t.space.xxs);
        auto* holder = new QWidget(this);
        holder->setObjectName(QString::fromLatin1(name));
        holder->setLayout(row);
        column->addWidget(holder);
        return row;
    };
    QHBoxLayout* actions = bar("boardActions");
    const auto action = [&](uint glyph, const char* key, const char* name, std::function<void()> run) {
        auto* b = new BoardToolButton(glyph, translate(key), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QAbstractButton::clicked, this, std::move(run));
        actions->addWidget(b);
    };
    action(Glyph::undo, "Undo", "boardUndo", [this] { canvas_->undo(); });
    action(Glyph::redo, "Redo", "boardRedo", [this] { canvas_->redo(); });
    action(Glyph::clearDrawing, "Clear", "boardClear", [this] { canvas_->clearContents(); });
    actions->addStretch(1);

    QHBoxLayout* toolRow = bar("boardTools");
    struct ToolEntry {
        BoardTool tool;
        uint glyph;
        const char* key;
    };
    const ToolEntry entries[] = {
        {BoardTool::freeLine, Glyph::freeLine, "Free_line"},
        {BoardTool::triangle, Glyph::triangle, "Triangle"},
        {BoardTool::smoothLine, Glyph::smoothLine, "Smooth_line"},
        {BoardTool::straightLine, Glyph::straightLine, "Straight_line"},
        {BoardTool::rectangle, Glyph::rectangle, "Rectangle"},
        {BoardTool::circle, Glyph::circle, "Circle"},
        {BoardTool::eraser, Glyph::eraser, "Eraser"},
    };
    for (const ToolEntry& entry : entries) {
        // The colour tool sits fourth, after the smooth line.
        if (entry.tool == BoardTool::straightLine) {
            colorButton_ = new BoardToolButton(Glyph::palette, translate("Color"), this);
            colorButton_->setObjectName(QStringLiteral("boardColor"));
            connect(colorButton_, &QAbstractButton::clicked, this, [this] { chooseColor(); });
            toolRow->addWidget(colorButton_);
        }
        auto* b = new BoardToolButton(entry.glyph, translate(entry.key), this);
        b->setObjectName(QStringLiteral("boardTool_") + QString::fromLatin1(entry.key));
        const BoardTool tool = entry.tool;
        connect(b, &QAbstractButton::clicked, this, [this, tool] {
            canvas_->setTool(tool);
            restyleTools();
        });
        // Only drawing tools are listed here. The colour button stays out, so restyleTools never
        // marks it as active.
        tools_.emplace_back(tool, b);
        toolRow->addWidget(b);
    }
    toolRow->addStretch(1);
    // Has to follow the loop, because restyleTools uses colorButton_, which is created inside it.
    restyleTools();

    // Connected before the download starts, so the arrival of the background is reported to the
    // caller like a stroke.
    connect(canvas_, &BoardCanvas::changed, this, &AppImagePainter::scheduleReport);
    if (!imageUrl.isEmpty()) loadBackground(std::move(imageUrl));
}

BoardToolButton* AppImagePainter::toolButton(BoardTool tool) const {
    for (const auto& [t, b] : tools_)
        if (t == tool) return b;
    return nullptr;
}

void AppImagePainter::restyleTools() {
    for (const auto& [tool, button] : tools_) button->setActive(tool == canvas_->tool());
    colorButton_->setGlyphColor(canvas_->pen().color());
}

QCoro::Task<void> AppImagePainter::chooseColor() {
    // The board may be destroyed while the picker is open; the guarded pointer lets the callback
    // notice that instead of touching a deleted widget.
    QPointer<AppImagePainter> self(this);
    // Built before the await: g++ 12 mishandles such temporaries across a suspension.
    ColorPickerDialog::OnChanged onChanged = [self](std::optional<QColor> color) {
        // No colour (Clear) keeps the pen's.
        if (!self || !color) return;
        self->canvas_->pen().setColor(*color);
        self->restyleTools();
    };
    const QColor pen = canvas_->pen().color();
    co_await showColorPicker(this, pen, std::move(onChanged));
}

// Takes the address by value, since the coroutine may go on after the constructor that started it
// has returned.
QCoro::Task<void> AppImagePainter::loadBackground(QString url) {
    QPointer<AppImagePainter> self(this);
    // With the session's headers, as every call to the hospital server; a board that goes away
    // ends its download.
    const std::optional<QByteArray> bytes = co_await Crud::requestBytes(QUrl(url), this);
    // After the suspension the board may be gone, so no member may be used before this check.
    if (!self) co_return;
    // A picture that cannot be loaded leaves the box empty; drawing still works.
    QImage picture;
    if (bytes) picture = QImage::fromData(*bytes);
    const bool shown = !picture.isNull();
    if (shown) canvas_->setBackground(std::move(picture));
    emit backgroundFinished(shown);
}

// Merges a burst of changes into one report, as encoding the whole board for each signal of a drag
// would be costly. Three changes in one turn of the event loop start one timer. Without a callback
// nothing is scheduled.
void AppImagePainter::scheduleReport() {
    if (!onChanged_ || reportPending_) return;
    reportPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the report, so a change made from inside the callback schedules a new
        // one.
        reportPending_ = false;
        report();
    });
}

void AppImagePainter::report() {
    const QByteArray png = encodePng(canvas_->picture(devicePixelRatioF()));
    // An empty encoding reaches the caller as no value, not as empty bytes.
    if (png.isEmpty()) onChanged_(std::nullopt);
    else onChanged_(png);
}

} // namespace his

#include "moc_annotation_board.cpp"
