/*
 * Draws a time grid from three scroll areas: a header row, a time column and the grid, the only
 * one with visible scroll bars. build() turns the data into a CalendarLayoutProvider and then into
 * widgets under content_, or into one error label when the provider refuses the settings;
 * rebuild() drops the old widgets first. The grid's scroll bars drive the other two areas, while
 * eventFilter() passes their wheel events to the grid and realigns them after a resize. Item views
 * hold a reference to the provider, so they must be deleted before it is replaced.
 */
#include "ui/common/calendar/calendar_layout.h"

#include <cmath>

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "core/store/translator.h"
#include "ui/common/sideways_scroll.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Shared by the corner label, the time cells and their scroll area, so that the headers start
// where the grid's first column does.
constexpr int kTimeColumnWidth = 100;
constexpr int kHeaderGap = 20;

// Rounds to the nearest pixel, halves away from zero: 12.5 becomes 13 and -12.5 becomes -13.
int px(double value) { return static_cast<int>(std::lround(value)); }

// The bars are hidden but still work: the area is moved by setting their values. Without widget
// resizing the content keeps its own fixed size and can be larger than the view.
QScrollArea* bareScrollArea(const QString& name, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(false);
    return area;
}

QFont textFont(const theme::TextStyle& style, int weight) {
    // A copy, so that the theme's own style keeps its weight.
    theme::TextStyle s = style;
    s.weight = weight;
    return theme::fontFor(theme::current(), s);
}

// A header cell: the screen's view, or the title over an empty line on the card colour with a
// rule on its left.
class HeaderCell : public QWidget {
public:
    HeaderCell(const CalendarHeader& header, int width, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("calendarHeader"));
        setFixedWidth(width);
        auto* column = new QVBoxLayout(this);
        // The left margin keeps the content off the rule that paintEvent() draws there.
        column->setContentsMargins(theme::current().space.hairline, 0, 0, 0);
        column->setSpacing(0);
        if (header.child) {
            column->addWidget(header.child(this));
            return;
        }
        auto* title = new QLabel(header.title.value_or(QString()), this);
        title->setObjectName(QStringLiteral("calendarHeaderTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setFont(textFont(theme::current().bodyMedium, 600));
        column->addWidget(title);
        auto* second = new QLabel(QString(), this);
        second->setFont(title->font());
        column->addWidget(second);
        column->addSpacing(kHeaderGap);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& t = theme::current();
        QPainter p(this);
        p.fillRect(rect(), t.card);
        p.fillRect(QRect(0, 0, t.space.hairline, height()), t.border);
    }
};

} // namespace HIS_LOCAL
} // namespace

// ---- CalendarTimeCell

CalendarTimeCell::CalendarTimeCell(QString text, int height, bool active, bool fromRowLabels, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), active_(active), fromRowLabels_(fromRowLabels) {
    setObjectName(QStringLiteral("calendarTimeCell"));
    setFixedSize(HIS_LOCAL::kTimeColumnWidth, height);
}

QColor CalendarTimeCell::fillColor() const { return active_ ? theme::current().rowHighlight : QColor(Qt::transparent); }

void CalendarTimeCell::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    const int rule = t.space.hairline;
    QPainter p(this);
    p.fillRect(rect(), fillColor());
    // The rules take the bottom and right edges, as in the grid; the text is centred in what
    // remains.
    p.fillRect(QRect(0, height() - rule, width(), rule), t.border);
    p.fillRect(QRect(width() - rule, 0, rule, height()), t.border);
    if (fromRowLabels_) {
        p.setPen(theme::withAlpha(t.deepText, 163));
        p.setFont(theme::fontFor(t, t.bodySmall));
    } else {
        p.setPen(t.text);
        p.setFont(theme::fontFor(t, t.bodyMedium));
    }
    p.drawText(QRect(0, 0, width() - rule, height() - rule), Qt::AlignCenter | Qt::TextWordWrap, text_);
}

// ---- CalendarGridSurface

CalendarGridSurface::CalendarGridSurface(const CalendarConfig& config, QWidget* parent)
    : QWidget(parent), config_(config) {
    setObjectName(QStringLiteral("calendarGrid"));
    // The size is fixed from the config given here, so other cell sizes or counts need a new
    // surface.
    setFixedSize(HIS_LOCAL::px(CalendarGeometry::totalWidth(config)), HIS_LOCAL::px(CalendarGeometry::totalHeight(config)));
}

void CalendarGridSurface::paintEvent(QPaintEvent* event) {
    const auto& t = theme::current();
    const QRect area = event->rect();
    QPainter p(this);
    p.fillRect(area, t.card);
    const int rule = t.space.hairline;
    // A rule takes the last pixels of its cell. With a height of 64, a rule of 1 and an exposed
    // top at 130, 130 / 64 is 2 and the first rule lies at 2 * 64 + 64 - 1 = 191, the lower edge
    // of the row holding that top. A height or width of zero skips its loop, which would otherwise
    // divide by zero.
    const int h = config_.cellHeight, w = config_.cellWidth;
    // Only the rules that cross the exposed part.
    if (h > 0)
        for (int y = std::max(0, area.top() / h) * h + h - rule; y <= area.bottom() && y < height(); y += h)
            p.fillRect(QRect(area.left(), y, area.width(), rule), t.border);
    if (w > 0)
        for (int x = std::max(0, area.left() / w) * w + w - rule; x <= area.right() && x < width(); x += w)
            p.fillRect(QRect(x, area.top(), rule, area.height()), t.border);
    if (paintCells_) paintCells_(p, area, config_);
}

void CalendarGridSurface::setCells(const CalendarLayoutData& data) {
    // Both functions are copied, so the surface does not need the data after this call.
    paintCells_ = data.paintCells;
    onPress_ = data.onGridPress;
    update();
}

void CalendarGridSurface::mousePressEvent(QMouseEvent* event) {
    // A secondary press comes again as the context menu's event.
    if (!onPress_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The first point is in the surface's own pixels, so the scroll offset is already counted in
    // it.
    onPress_(event->position().toPoint(), event->globalPosition().toPoint(), config_);
}

void CalendarGridSurface::contextMenuEvent(QContextMenuEvent* event) {
    if (!onPress_) {
        QWidget::contextMenuEvent(event);
        return;
    }
    event->accept();
    onPress_(event->pos(), event->globalPos(), config_);
}

// ---- CalendarSlotView

CalendarSlotView::CalendarSlotView(const CalendarSlot& slot, const CalendarLayoutProvider& layout, QWidget* parent)
    : QWidget(parent), slot_(slot), layout_(layout), provider_(layout.config(), slot.position, slot.duration) {
    setObjectName(QStringLiteral("calendarSlot"));
    setAttribute(Qt::WA_NoSystemBackground);
    if (slot_.child) child_ = slot_.child(this);
    // A change in provider_ seats the box again through this connection; the direct call below
    // gives it its first geometry.
    connect(&provider_, &CalendarSlotProvider::changed, this, &CalendarSlotView::place);
    place();
}

void CalendarSlotView::place() {
    const CalendarConfig& config = layout_.config();
    // The offset is added before rounding, so the error is rounded once: 100.4 + 0.3 becomes 101,
    // where rounding each part would give 100.
    const int left = HIS_LOCAL::px(provider_.left() + slot_.offset);
    const int top = HIS_LOCAL::px(provider_.top());
    const int width = HIS_LOCAL::px(CalendarGeometry::slotWidth(config, slot_.width));
    const int height = HIS_LOCAL::px(provider_.height());
    setGeometry(left, top, width, height);
    if (!child_) return;
    // The child's box is the column less a pixel, never wider than the slot; the child is centred in it.
    const int box = HIS_LOCAL::px(CalendarGeometry::childWidth(config, slot_.width));
    // A child that may expand, or that has no valid size hint, fills the box in that direction;
    // otherwise its hint counts, cut to the box. In a box of 139 by 60 a hint of 80 by 20 is
    // placed at 29, 20.
    const QSize hint = child_->sizeHint().boundedTo(QSize(box, height));
    const bool fills = child_->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    const int childWidth = fills || !hint.isValid() ? box : hint.width();
    const int childHeight = (child_->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag) || !hint.isValid()
                                ? height
                                : hint.height();
    child_->setGeometry((box - childWidth) / 2, (height - childHeight) / 2, childWidth, childHeight);
}

void CalendarSlotView::mousePressEvent(QMouseEvent* event) {
    pressAt_ = event->position().toPoint();
    dragging_ = false;
    // Accepting the press keeps it from the grid underneath, which would take it for a press on an
    // empty cell, and brings the following moves and the release here.
    event->accept();
}

void CalendarSlotView::mouseMoveEvent(QMouseEvent* event) {
    // One pixel of movement is enough, and the press stays a drag even if the pointer returns to
    // where it began.
    if ((event->position().toPoint() - pressAt_).manhattanLength() > 0) dragging_ = true;
    event->accept();
}

void CalendarSlotView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!dragging_) return;
    dragging_ = false;
    // The moves above shift nothing on screen. The box is only ever seated by place(), which runs
    // again when provider_ reports a change.
    provider_.dragEnded(layout_);
}

// ---- CalendarLayout

CalendarLayout::CalendarLayout(CalendarLayoutData data, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("calendarLayout"));
    // Installed before build(), which adds content_ through layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    data_ = std::move(data);
    build();
}

// Members are destroyed before the QWidget base deletes its children. Without this call the item
// views would outlive provider_ while still referring to it.
CalendarLayout::~CalendarLayout() {
    // The items refer to the holder; they go first.
    dropContent();
}

void CalendarLayout::dropContent() {
    // The viewports still send events while their scroll areas are destroyed: the filter goes
    // first, while the areas are whole.
    for (QScrollArea* area : {grid_, headerArea_, timeArea_})
        if (area) area->viewport()->removeEventFilter(this);
    // Cleared before the deletion, so that code reached while the widgets are being destroyed
    // finds null and not a half-destroyed area.
    grid_ = headerArea_ = timeArea_ = nullptr;
    surface_ = nullptr;
    error_ = nullptr;
    // Takes the scroll areas, the surface and the item views with it, as they are its descendants.
    // It does nothing when content_ is null.
    delete content_;
    content_ = nullptr;
}

void CalendarLayout::rebuild(CalendarLayoutData data) {
    // Must come before build(), which replaces the provider that the old item views refer to.
    dropContent();
    data_ = std::move(data);
    build();
}

QString CalendarLayout::errorText() const { return error_ ? error_->text() : QString(); }

int CalendarLayout::radius() const { return data_.style.borderRadius.value_or(theme::current().radius.lg); }

std::vector<CalendarSlotView*> CalendarLayout::slotViews() const {
    std::vector<CalendarSlotView*> views;
    if (!surface_) return views;
    // Children are listed in the order they were created, which is that of the items. Items
    // shorter than a minute have no view, so an index here need not match one in data_.items.
    for (auto* view : surface_->findChildren<CalendarSlotView*>(QString(), Qt::FindDirectChildrenOnly))
        views.push_back(view);
    return views;
}

void CalendarLayout::build() {
    CalendarLayoutInput input;
    input.startHour = data_.startHour;
    input.endHour = data_.endHour;
    input.headerCount = static_cast<int>(data_.headers.size());
    input.cellHeight = data_.style.cellHeight;
    input.cellWidth = data_.style.cellWidth;
    input.rowCount = static_cast<int>(data_.rowLabels.size());
    for (const CalendarSlot& slot : data_.items)
        input.items.push_back({slot.position, slot.duration, slot.width, slot.offset, slot.isAvailable});
    provider_ = std::make_unique<CalendarLayoutProvider>(std::move(input));

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("calendarContent"));
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    // paintEvent() draws the border on this frame, beneath content_; the margin keeps the content
    // from covering it.
    const int inset = data_.style.border ? data_.style.border->width : 0;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    // On a refusal no scroll area is made and their pointers stay null, which is why the other
    // methods test them.
    if (provider_->error()) {
        error_ = new QLabel(QString::fromStdString(*provider_->error()), content_);
        error_->setObjectName(QStringLiteral("calendarError"));
        error_->setAlignment(Qt::AlignCenter);
        error_->setProperty("role", QStringLiteral("dangerText"));
        column->addWidget(error_);
        // Qt keeps a child hidden when it is added to a parent already on screen, as happens when
        // a visible calendar is rebuilt.
        content_->show();
        return;
    }
    // This builder and buildTimeColumn() set headerArea_ and timeArea_, which the connections at
    // the end need.
    column->addWidget(buildHeaderRow());
    auto* rule = new QFrame(content_);
    rule->setFixedHeight(theme::current().space.hairline);
    rule->setProperty("role", QStringLiteral("rule"));
    column->addWidget(rule);

    auto* body = new QWidget(content_);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildTimeColumn());
    grid_ = new QScrollArea(body);
    grid_->setObjectName(QStringLiteral("calendarGridArea"));
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setWidgetResizable(false);
    // Always shown, so the height of the grid's view does not depend on whether the columns
    // overflow.
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    markScrollsSideways(grid_);
    surface_ = new CalendarGridSurface(provider_->config(), grid_->viewport());
    surface_->setCells(data_);
    // The item views are laid in drawing order: later ones on top.
    for (const CalendarSlot& slot : data_.items) {
        if (slot.duration < 1) continue;  // refused by the holder
        // Owned by surface_ as its parent; slotViews() finds the views again there.
        new CalendarSlotView(slot, *provider_, surface_);
    }
    grid_->setWidget(surface_);
    row->addWidget(grid_, 1);
    column->addWidget(body, 1);

    // The header row and the time column follow the grid, and reach as far as it does.
    grid_->viewport()->installEventFilter(this);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, headerArea_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, timeArea_->verticalScrollBar(), &QScrollBar::setValue);
    content_->show();
}

QWidget* CalendarLayout::buildHeaderRow() {
    const CalendarConfig& config = provider_->config();
    auto* row = new QWidget(content_);
    row->setObjectName(QStringLiteral("calendarHeaderRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* corner = new QLabel(data_.cornerLabel.value_or(translate("Time/Data")), row);
    corner->setObjectName(QStringLiteral("calendarCorner"));
    corner->setAlignment(Qt::AlignCenter);
    corner->setWordWrap(true);
    corner->setFixedWidth(HIS_LOCAL::kTimeColumnWidth);
    corner->setFont(HIS_LOCAL::textFont(theme::current().bodyMedium, 600));
    line->addWidget(corner);
    headerArea_ = HIS_LOCAL::bareScrollArea(QStringLiteral("calendarHeaderArea"), row);
    auto* cells = new QWidget(headerArea_->viewport());
    auto* cellRow = new QHBoxLayout(cells);
    cellRow->setContentsMargins(0, 0, 0, 0);
    cellRow->setSpacing(0);
    for (const CalendarHeader& header : data_.headers) cellRow->addWidget(new HIS_LOCAL::HeaderCell(header, config.cellWidth, cells));
    // The room past the last column stays at the end.
    cellRow->addStretch(1);
    cells->adjustSize();
    // As wide as the whole grid, so that the header can scroll as far, and as high as its tallest
    // cell.
    cells->setFixedSize(HIS_LOCAL::px(CalendarGeometry::totalWidth(config)), cells->sizeHint().height());
    headerArea_->setWidget(cells);
    headerArea_->setFixedHeight(cells->height());
    // The user does not scroll it; it follows the grid.
    headerArea_->setFocusPolicy(Qt::NoFocus);
    headerArea_->viewport()->installEventFilter(this);
    line->addWidget(headerArea_, 1);
    return row;
}

QWidget* CalendarLayout::buildTimeColumn() {
    const CalendarConfig& config = provider_->config();
    timeArea_ = HIS_LOCAL::bareScrollArea(QStringLiteral("calendarTimeArea"), content_);
    timeArea_->setFixedWidth(HIS_LOCAL::kTimeColumnWidth);
    auto* cells = new QWidget(timeArea_->viewport());
    auto* column = new QVBoxLayout(cells);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    std::vector<std::string> given;
    for (const QString& label : data_.rowLabels) given.push_back(label.toStdString());
    const bool fromRowLabels = !given.empty();
    for (const std::string& label : provider_->labels(given)) {
        const QString text = QString::fromStdString(label);
        // The highlight goes by text: rows with the same label would light up together, and
        // without an active label none does.
        column->addWidget(new CalendarTimeCell(text, config.cellHeight, data_.activeRowLabel && *data_.activeRowLabel == text,
                                               fromRowLabels, cells));
    }
    cells->adjustSize();
    cells->setFixedSize(HIS_LOCAL::kTimeColumnWidth, cells->sizeHint().height());
    // The labels' natural height is kept here because matchFollowers() later changes the widget's
    // own height.
    labelsHeight_ = cells->height();
    timeArea_->setWidget(cells);
    timeArea_->setFocusPolicy(Qt::NoFocus);
    timeArea_->viewport()->installEventFilter(this);
    return timeArea_;
}

void CalendarLayout::matchFollowers() {
    // build() sets these two after both followers, so when they are not null the header and time
    // areas exist too.
    if (!grid_ || !surface_) return;
    // The grid's view is narrower and shorter than its followers' by its scroll bars: their
    // content grows by as much, so that their ends line up with the grid's.
    const int across = std::max(0, headerArea_->viewport()->width() - grid_->viewport()->width());
    // With a grid view 486 high, a time view 500 high and a surface of 960, down is 14 and the
    // time content becomes 974. Both then scroll by the same 474: 960 - 486 and 974 - 500.
    const int down = std::max(0, timeArea_->viewport()->height() - grid_->viewport()->height());
    QWidget* headers = headerArea_->widget();
    headers->setFixedWidth(surface_->width() + across);
    QWidget* times = timeArea_->widget();
    // When the labels are taller than the grid, their own height wins, so that they are not
    // squeezed.
    times->setFixedHeight(std::max(labelsHeight_, surface_->height() + down));
    // Copied again because a follower whose range was too short may have clamped the last value it
    // received.
    headerArea_->horizontalScrollBar()->setValue(grid_->horizontalScrollBar()->value());
    timeArea_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
}

bool CalendarLayout::eventFilter(QObject* watched, QEvent* event) {
    const bool follower = (headerArea_ && watched == headerArea_->viewport()) || (timeArea_ && watched == timeArea_->viewport());
    // The three views can change size separately, for example when the grid's vertical bar
    // appears, so a resize of one is enough to realign them.
    if ((follower || (grid_ && watched == grid_->viewport())) && event->type() == QEvent::Resize) matchFollowers();
    if (follower && event->type() == QEvent::Wheel) {
        // The grid's view is not a follower, so the event does not come back into this branch.
        // Returning true then stops the follower from scrolling by itself.
        if (grid_) QCoreApplication::sendEvent(grid_->viewport(), event);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void CalendarLayout::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int r = radius();
    QRectF box = QRectF(rect());
    if (data_.style.border && data_.style.border->width > 0) {
        const double w = data_.style.border->width;
        // A pen is centred on its outline, so the box shrinks by half the width: a border of 4
        // moves each side in by 2, and the stroke covers the outer 4 pixels without being clipped.
        box.adjust(w / 2, w / 2, -w / 2, -w / 2);
        p.setPen(QPen(data_.style.border->color, w));
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(data_.style.color.value_or(t.card));
    p.drawRoundedRect(box, r, r);
}

} // namespace his

#include "moc_calendar_layout.cpp"
