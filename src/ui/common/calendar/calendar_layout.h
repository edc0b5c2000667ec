#pragma once

// The time-grid calendar: a fixed header row, a time column and a painted grid of hour rows and
// columns on which the screen's items are laid. Header and time column follow the grid's scroll.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include "core/app/calendar/calendar_layout_model.h"

class QLabel;
class QPainter;
class QScrollArea;

namespace his {

// Builds a view into the given parent.
using ViewBuilder = std::function<QWidget*(QWidget* parent)>;

struct CalendarBorder {
    QColor color;
    int width = 1;
};

struct CalendarStyle {
    std::optional<int> cellHeight;  // 250 when not given
    std::optional<int> cellWidth;   // 300 when not given
    std::optional<QColor> color;
    std::optional<CalendarBorder> border;
    std::optional<int> borderRadius;  // 8 when not given
};

struct CalendarHeader {
    std::optional<QString> title;
    ViewBuilder child;  // shown in place of the title when given
};

// One item on the grid (at least one minute long).
struct CalendarSlot {
    int duration = 0;
    CalendarDateTimeModel position;
    ViewBuilder child;
    std::optional<double> width;
    double offset = 0;
    bool isAvailable = false;
};

struct CalendarLayoutData {
    int startHour = 0;
    int endHour = 23;
    std::vector<CalendarHeader> headers;
    std::vector<CalendarSlot> items;
    CalendarStyle style;
    // One text per row; empty: one label per hour from startHour to endHour.
    std::vector<QString> rowLabels;
    std::optional<QString> cornerLabel;  // the translation of "Time/Data" when not given
    std::optional<QString> activeRowLabel;
    // Cells too many to be views: painted over the rules, under the items, for the exposed part
    // of the grid (in the grid's pixels).
    std::function<void(QPainter& painter, const QRect& exposed, const CalendarConfig& config)> paintCells;
    // A primary press or a context menu on the grid where no item lies: the point in the grid's
    // pixels and on the screen.
    std::function<void(QPoint at, QPoint globalPos, const CalendarConfig& config)> onGridPress;
};

// One cell of the time column; "active" when its text is the highlighted row label.
class CalendarTimeCell : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(bool active READ active)
public:
    CalendarTimeCell(QString text, int height, bool active, bool fromRowLabels, QWidget* parent);
    QString text() const { return text_; }
    bool active() const { return active_; }
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    bool active_;
    bool fromRowLabels_;
};

// The surface of the grid: rules painted for the exposed part, the items as children.
class CalendarGridSurface : public QWidget {
    Q_OBJECT
public:
    CalendarGridSurface(const CalendarConfig& config, QWidget* parent);
    // The data's painted cells and press handler (both may be empty).
    void setCells(const CalendarLayoutData& data);
    const CalendarConfig& config() const { return config_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CalendarConfig config_;
    decltype(CalendarLayoutData::paintCells) paintCells_;
    decltype(CalendarLayoutData::onGridPress) onPress_;
};

// One item: a box at its place holding the screen's view, centred. A drag over it that ends
// seats it again where it was; a tap on the box itself does nothing.
class CalendarSlotView : public QWidget {
    Q_OBJECT
public:
    CalendarSlotView(const CalendarSlot& slot, const CalendarLayoutProvider& layout, QWidget* parent);
    CalendarSlotProvider& provider() { return provider_; }
    const CalendarSlot& slot() const { return slot_; }
    QWidget* child() const { return child_; }
    // Geometry from the holder, rounded to pixels.
    void place();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CalendarSlot slot_;
    const CalendarLayoutProvider& layout_;
    CalendarSlotProvider provider_;
    QWidget* child_ = nullptr;
    bool dragging_ = false;
    QPoint pressAt_;
};

class CalendarLayout : public QFrame {
    Q_OBJECT
public:
    explicit CalendarLayout(CalendarLayoutData data, QWidget* parent = nullptr);
    ~CalendarLayout() override;

    // A fresh calendar from new data (headers, items, labels); the scroll starts again at the top left.
    void rebuild(CalendarLayoutData data);

    const CalendarLayoutProvider& provider() const { return *provider_; }
    // The refusal of the settings, "" while a grid is drawn.
    QString errorText() const;
    QScrollArea* gridArea() const { return grid_; }
    QScrollArea* headerArea() const { return headerArea_; }
    QScrollArea* timeArea() const { return timeArea_; }
    CalendarGridSurface* surface() const { return surface_; }
    std::vector<CalendarSlotView*> slotViews() const;

protected:
    void paintEvent(QPaintEvent*) override;
    // The header row and the time column are not scrolled by hand: the wheel goes to the grid.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void dropContent();
    QWidget* buildHeaderRow();
    QWidget* buildTimeColumn();
    int radius() const;
    void matchFollowers();

    CalendarLayoutData data_;
    std::unique_ptr<CalendarLayoutProvider> provider_;
    QWidget* content_ = nullptr;
    QLabel* error_ = nullptr;
    QScrollArea* grid_ = nullptr;
    QScrollArea* headerArea_ = nullptr;
    QScrollArea* timeArea_ = nullptr;
    CalendarGridSurface* surface_ = nullptr;
    int labelsHeight_ = 0;
};

} // namespace his
