#pragma once

// What the annotation board draws: one content per drag, made from the current tool's kind and
// the board's paint when the drag starts.

#include <memory>
#include <vector>

#include <QPainterPath>
#include <QPen>
#include <QPointF>

#include "core/base/json.h"

class QPainter;

namespace his {

class BoardContent {
public:
    virtual ~BoardContent() = default;
    // A fresh content of the same kind, all points at the origin.
    virtual std::unique_ptr<BoardContent> copy() const = 0;
    virtual void startDraw(QPointF start) = 0;
    virtual void drawing(QPointF now) = 0;
    virtual void draw(QPainter& painter) const = 0;
    // Erasing contents clear what is under them instead of painting.
    virtual bool erases() const { return false; }

    QPen paint;
};

// Every point of the drag, joined by straight segments.
class FreeLine : public BoardContent {
public:
    std::unique_ptr<BoardContent> copy() const override { return std::make_unique<FreeLine>(); }
    void startDraw(QPointF start) override;
    void drawing(QPointF now) override;
    void draw(QPainter& painter) const override;

protected:
    QPainterPath path_;
};

// The drag's points joined by curves through the middles of its segments.
class SmoothLine : public FreeLine {
public:
    std::unique_ptr<BoardContent> copy() const override { return std::make_unique<SmoothLine>(); }
    void startDraw(QPointF start) override;
    void drawing(QPointF now) override;
    void draw(QPainter& painter) const override;

private:
    QPointF last_;
};

// A free line that clears.
class Eraser : public FreeLine {
public:
    std::unique_ptr<BoardContent> copy() const override { return std::make_unique<Eraser>(); }
    void draw(QPainter& painter) const override;
    bool erases() const override { return true; }
};

class StraightLine : public BoardContent {
public:
    std::unique_ptr<BoardContent> copy() const override { return std::make_unique<StraightLine>(); }
    void startDraw(QPointF start) override { start_ = end_ = start; }
    void drawing(QPointF now) override { end_ = now; }
    void draw(QPainter& painter) const override;

private:
    QPointF start_, end_;
};

// The rectangle of the drag's corners.
class Rectangle : public BoardContent {
public:
    std::unique_ptr<BoardContent> copy() const override { return std::make_unique<Rectangle>(); }
    void startDraw(QPointF start) override { start_ = end_ = start; }
    void drawing(QPointF now) override { end_ = now; }
    void draw(QPainter& painter) const override;

private:
    QPointF start_, end_;
};

// A circle around the drag's start through its current point.
class Circle : public BoardContent {
public:
    std::unique_ptr<BoardContent> copy() const override { return std::make_unique<Circle>(); }
    void startDraw(QPointF start) override { centre_ = end_ = start; }
    void drawing(QPointF now) override { end_ = now; }
    void draw(QPainter& painter) const override;

private:
    QPointF centre_, end_;
};

// The apex in the middle of the dragged rectangle's top edge, the base along its bottom edge.
class Triangle : public BoardContent {
public:
    std::unique_ptr<BoardContent> copy() const override { return std::make_unique<Triangle>(); }
    void startDraw(QPointF start) override { startPoint = start; }
    void drawing(QPointF now) override;
    void draw(QPainter& painter) const override;
    // {"startPoint", "A", "B", "C"} as {"dx", "dy"} and "paint" as {"color", "strokeWidth"}.
    Json toContentJson() const;

    QPointF startPoint, A, B, C;
};

} // namespace his
