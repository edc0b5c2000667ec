/*
 * Floats a panel over a header button's window and opens or closes it on taps, on loss of focus
 * and, if asked, after a delay. One event filter watches two objects: the button, whose lost focus
 * closes the panel, and the window, whose resize moves it. The open flag changes in open() and
 * close() alone, and they announce each change. The functions in the nested namespace build the
 * button, the headed column and the scrolling tile list that such panels are made of.
 */
#include "ui/frame/header_panel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/common/app_widgets.h"
#include "ui/common/app_buttons.h"

namespace his {

HeaderPanel::HeaderPanel(QAbstractButton* button, QWidget* panel, Placement placement)
    : QObject(button), button_(button), panel_(panel), placement_(placement) {
    // Closing depends on the button's FocusOut event, so the button must be able to hold the
    // focus.
    button->setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(this);
    panel->setParent(button);  // hidden until the first opening moves it onto the window
    panel->hide();
    if (placement_.openDelayMs > 0) {
        delay_ = new QTimer(this);
        delay_->setSingleShot(true);
        delay_->setInterval(placement_.openDelayMs);
        // Whether to open or close is decided when the timer fires, not at the tap.
        connect(delay_, &QTimer::timeout, this, [this] { open_ ? close() : open(); });
    }
}

// The panel belongs to the window once it has been opened and may have died with it; the guarded
// pointer is then null and the delete does nothing.
HeaderPanel::~HeaderPanel() { delete panel_.data(); }

// The button takes the focus first, so that a later move of the focus elsewhere can close the
// panel. A tap during the delay restarts it: with 200 ms, taps at 0 and 150 give one change at
// 350.
void HeaderPanel::toggle() {
    if (button_) button_->setFocus(Qt::MouseFocusReason);
    if (delay_) {
        delay_->start();
        return;
    }
    open_ ? close() : open();
}

// The order matters: setParent() hides a widget, so show() follows it, and place() needs the width
// that adjustSize() sets. Opening an open panel lays it out again but sends no second signal.
void HeaderPanel::open() {
    if (!button_ || !panel_) return;
    QWidget* window = button_->window();
    // The button may have moved to another window since the last opening, so the resize filter
    // moves along with it.
    if (window != window_) {
        if (window_) window_->removeEventFilter(this);
        window_ = window;
        window_->installEventFilter(this);
    }
    if (panel_->parentWidget() != window_) panel_->setParent(window_);
    panel_->adjustSize();
    place();
    panel_->show();
    panel_->raise();
    if (!open_) {
        open_ = true;
        emit openChanged(true);
    }
}

void HeaderPanel::close() {
    // A tap still waiting out its delay would otherwise open the panel again after this close.
    if (delay_) delay_->stop();
    if (panel_) panel_->hide();
    if (open_) {
        open_ = false;
        emit openChanged(false);
    }
}

void HeaderPanel::place() {
    if (!panel_ || !window_) return;
    const int width = window_->width();
    // In a window 1000 wide, a factor of 0.1 and 20 pixels keep 120 free on the right, so a panel
    // 300 wide starts at x = 580.
    const int right = int(width * placement_.rightFactor) + placement_.right;
    panel_->move(width - right - panel_->width(), placement_.top);
}

bool HeaderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_ && event->type() == QEvent::FocusOut && open_) {
        // Another control took the focus; a window that merely went inactive keeps the panel.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) close();
    } else if (watched == window_ && event->type() == QEvent::Resize && open_) {
        place();
    }
    return QObject::eventFilter(watched, event);
}

namespace header_panel {

AppIconButton* button(unsigned glyph, const char* objectName, std::function<void()> onTap, QWidget* parent) {
    AppIconButton::Options options;
    options.colorRole = &theme::Tokens::primaryTone;
    options.iconSize = 24;
    auto* b = new AppIconButton(glyph, std::move(onTap), options, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    return b;
}

// The widget has no parent yet, so the caller must give it one or delete it.
Body body(const char* headingName, const QMargins& headingMargins) {
    Body parts{};
    parts.widget = new QWidget;
    parts.column = new QVBoxLayout(parts.widget);
    parts.column->setContentsMargins(0, 0, 0, 0);
    parts.column->setSpacing(0);
    parts.headingRow = new QHBoxLayout;
    parts.headingRow->setContentsMargins(headingMargins);
    parts.headingRow->setSpacing(theme::current().space.sm);
    parts.heading = new QLabel(parts.widget);
    parts.heading->setObjectName(QString::fromLatin1(headingName));
    parts.heading->setFont(theme::fontFor(theme::current(), theme::current().titleMedium));
    parts.headingRow->addWidget(parts.heading, 1);
    parts.column->addLayout(parts.headingRow);
    parts.column->addWidget(new AppDivider(1, parts.widget));
    return parts;
}

QScrollArea* tileList(const char* objectName, QWidget* parent, const QMargins& margins, int spacing,
                      QVBoxLayout*& tiles) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromLatin1(objectName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("role", QStringLiteral("clearScroll"));
    auto* list = new QWidget;
    tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(margins);
    tiles->setSpacing(spacing);
    // The stretch pushes the tiles to the top; clearTiles() counts on it being the last item.
    tiles->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

void clearTiles(QVBoxLayout* tiles) {
    while (tiles->count() > 1) {
        // takeAt() hands over the layout item but leaves its widget alive, so both are deleted.
        QLayoutItem* entry = tiles->takeAt(0);
        delete entry->widget();
        delete entry;
    }
}

} // namespace header_panel

QWidget* HeaderPanel::panel() const { return panel_; }

} // namespace his

#include "moc_header_panel.cpp"
