#pragma once

// The annotation board: a picture from the server as background in a bordered box, drawn on with
// the board's tools (free line, triangle, smooth line, colour, straight line, rectangle, circle,
// eraser), zoomed from 0.2 to 20 times with the wheel and panned with the right or middle
// button; undo, redo and clear in its action bar. After every change the whole board is handed
// to the caller as PNG bytes, once per turn of the event loop.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QPen>
#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <QCoroTask>

#include "ui/common/drawing/board_contents.h"

namespace his {

enum class BoardTool { freeLine, triangle, smoothLine, straightLine, rectangle, circle, eraser };

// The drawing surface: contents in board coordinates (the background box at the origin), a
// layer picture of what is finished, and the view's zoom and pan.
class BoardCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.2, kMaxZoom = 20;

    BoardCanvas(int boardWidth, int boardHeight, QWidget* parent = nullptr);

    QSize boardSize() const { return layer_.size(); }
    void setBackground(QImage picture);
    const QImage& background() const { return background_; }

    void setTool(BoardTool tool);
    BoardTool tool() const { return tool_; }
    // The content being drawn now; null between drags.
    const BoardContent* current() const { return current_.get(); }
    QPen& pen() { return pen_; }

    // A drag in board coordinates (the mouse comes here through the view's transform).
    void beginStroke(QPointF at);
    void moveStroke(QPointF to);
    void endStroke();

    int contentCount() const { return int(contents_.size()); }
    bool canUndo() const { return !contents_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    void undo();
    void redo();
    void clearContents();

    double zoom() const { return zoom_; }
    void zoomAt(QPointF viewPoint, double factor);
    void panBy(QPointF delta);
    QPointF toBoard(QPointF viewPoint) const;

    // The board as the user sees it at zoom 1: background box, picture and drawing.
    QImage picture(qreal pixelRatio) const;

signals:
    // Every change of the drawing, each movement of a drag included.
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintBoard(QPainter& painter) const;
    void commit(const BoardContent& content);
    void redrawLayer();
    void align();

    QImage background_;
    QImage layer_;
    std::vector<std::unique_ptr<BoardContent>> contents_, undone_;
    std::unique_ptr<BoardContent> current_;
    BoardTool tool_ = BoardTool::freeLine;
    QPen pen_;
    double zoom_ = 1;
    QPointF offset_;
    bool aligned_ = false;
    std::optional<QPointF> panFrom_;
};

// A tool or action of the board: its glyph in the brand colour while active, muted otherwise,
// or in a colour of its own (the colour tool shows the pen's).
class BoardToolButton : public QAbstractButton {
    Q_OBJECT
public:
    BoardToolButton(uint glyph, QString tooltip, QWidget* parent = nullptr);
    uint glyph() const { return glyph_; }
    void setActive(bool active);
    bool isActive() const { return active_; }
    void setGlyphColor(std::optional<QColor> color);
    QColor glyphColor() const;
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    uint glyph_;
    bool active_ = false;
    std::optional<QColor> color_;
};

class AppImagePainter : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(std::optional<QByteArray>)>;
    static constexpr int kDefaultWidth = 400;

    // The background is loaded from `imageUrl` (none when empty); `width` none means 400.
    AppImagePainter(QString imageUrl, std::optional<double> width, OnChanged onChanged = {},
                    QWidget* parent = nullptr);

    BoardCanvas* canvas() const { return canvas_; }
    BoardToolButton* toolButton(BoardTool tool) const;
    BoardToolButton* colorButton() const { return colorButton_; }
    QCoro::Task<void> chooseColor();

signals:
    // The background's download ended: shown, or left empty.
    void backgroundFinished(bool shown);

private:
    QCoro::Task<void> loadBackground(QString url);
    void scheduleReport();
    void report();
    void restyleTools();

    OnChanged onChanged_;
    BoardCanvas* canvas_;
    std::vector<std::pair<BoardTool, BoardToolButton*>> tools_;
    BoardToolButton* colorButton_;
    bool reportPending_ = false;
};

} // namespace his
