/*
 * Shows short notices in a column over the main window and removes them when they expire or are
 * closed. A notice comes in through the notifier, gets an expiry time and an id, and goes to the
 * front of both the shared message list and the tile layout. A repeating timer sweeps expired
 * entries, and the close button removes by id; both end in the same removal step. After each
 * change the column is sized and placed again from the message list, and hidden once that list is
 * empty.
 */
#include "ui/common/toast.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimer>

#include "core/base/clock.h"
#include "core/base/log.h"
#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_buttons.h"

namespace his {

QString toString(ToastType type) {
    switch (type) {
    case ToastType::info: return QStringLiteral("ToastType.info");
    case ToastType::success: return QStringLiteral("ToastType.success");
    case ToastType::warning: return QStringLiteral("ToastType.warning");
    case ToastType::error: return QStringLiteral("ToastType.error");
    }
    return {};
}

int ToastMessage::height() const {
    return messages.isEmpty() ? 70 : 70 + 15 * int(description.size());
}

namespace {
const theme::StatusColor& toastStatus(ToastType type) {
    const auto& t = theme::current();
    switch (type) {
    case ToastType::success: return t.positive;
    case ToastType::warning: return t.caution;
    case ToastType::error: return t.negative;
    // Info shares the return below the switch, which also serves a value outside the enum.
    case ToastType::info: break;
    }
    return t.info;
}
} // namespace

QColor toastTint(ToastType type) { return toastStatus(type).tint; }
QColor toastAccent(ToastType type) { return toastStatus(type).accent; }

std::vector<ToastMessage>& ToastMessages::messages() {
    static std::vector<ToastMessage> list;
    return list;
}

int ToastWidget::sweepMs() { return 3000; }

// The lifetime is a minimum, since expiry is noticed only by the sweep. With sweeps at 0, 3 and 6
// s, a success toast added at 1 s expires at 4 s and leaves at 6 s.
std::int64_t ToastWidget::lifetimeSeconds(ToastType type) { return type == ToastType::error ? 10 : 3; }

// The parent is the top-level window rather than the widget passed in, so the column floats over
// the whole shell. With a null window it has no parent and place() does nothing.
ToastWidget::ToastWidget(QWidget* window)
    : QWidget(window ? window->window() : nullptr), window_(window ? window->window() : nullptr),
      timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("toastWidget"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("toastList"));
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setProperty("role", QStringLiteral("clearScroll"));
    auto* content = new QWidget;
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    // The stretch stays last because tiles are inserted at index 0; it pushes them to the top of
    // the column.
    list_->addStretch(1);
    scroll_->setWidget(content);
    outer->addWidget(scroll_);
    if (window_) window_->installEventFilter(this);
    connect(timer_, &QTimer::timeout, this, &ToastWidget::checkMessageTime);
    timer_->start(sweepMs());
    // Entries left in the shared list would have no tile here, yet would still count towards the
    // reserved height.
    ToastMessages::messages().clear();
    hide();
    // Installed last, so that a notification finds the layout and timer already built.
    Notifier::install(this);
}

ToastWidget::~ToastWidget() {
    // Uninstalled first, so that no notification arrives while the widget is being taken down.
    Notifier::uninstall(this);
    timer_->stop();
    ToastMessages::messages().clear();
}

void ToastWidget::error(const QString& d, const QStringList& m) { add(d, ToastType::error, m); }
void ToastWidget::success(const QString& d) { add(d, ToastType::success, {}); }
void ToastWidget::info(const QString& d) { add(d, ToastType::info, {}); }
void ToastWidget::warning(const QString& d) { add(d, ToastType::warning, {}); }

void ToastWidget::add(const QString& description, ToastType type, const QStringList& messages) {
    ToastMessage m;
    m.description = description;
    m.type = type;
    m.expiresAt = Clock::now().addSeconds(lifetimeSeconds(type));
    m.messages = messages;
    addMessage(std::move(m));
}

void ToastWidget::addMessage(ToastMessage message) {
    // Ids count from 1, which leaves 0 free to mean "not assigned yet".
    if (message.id == 0) message.id = nextId_++;
    auto& list = ToastMessages::messages();
    // Front of the list and index 0 of the layout go together: both keep the newest toast first.
    list.insert(list.begin(), message);
    QWidget* tile = buildTile(message);
    tiles_.insert(message.id, tile);
    list_->insertWidget(0, tile);
    // Grows in.
    auto* grow = new QPropertyAnimation(tile, "maximumHeight", tile);
    grow->setDuration(200);
    grow->setStartValue(0);
    grow->setEndValue(tile->sizeHint().height());
    // Lifts the cap once grown; otherwise the tile would stay limited to the height hinted before
    // it was laid out.
    connect(grow, &QPropertyAnimation::finished, tile, [tile] { tile->setMaximumHeight(QWIDGETSIZE_MAX); });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
    syncVisibility();
    diag::print(("Message added: " + message.description).toStdString());
}

QWidget* ToastWidget::buildTile(const ToastMessage& message) {
    const auto& t = theme::current();
    const QColor accent = toastAccent(message.type);
    // The box and texts take the colours of their kind from the stylesheet's toast rules.
    auto* margin = new QWidget;
    margin->setObjectName(QStringLiteral("toastTile"));
    // Set before the tile is first shown, so the stylesheet's property selectors match when it is
    // first styled.
    margin->setProperty("toastType", toString(message.type));
    margin->setFocusPolicy(Qt::NoFocus);
    auto* marginLayout = new QVBoxLayout(margin);
    marginLayout->setContentsMargins(theme::margins(t.space.sm));
    auto* box = new QFrame(margin);
    box->setObjectName(QStringLiteral("toastBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(theme::margins(t.space.sm));
    column->setSpacing(t.space.xxs);
    auto* row = new QHBoxLayout;
    auto* headline = new QLabel(message.description, box);
    headline->setObjectName(QStringLiteral("toastHeadline"));
    // Plain text shows any markup in a message literally instead of interpreting it.
    headline->setTextFormat(Qt::PlainText);
    headline->setWordWrap(true);
    headline->setFont(theme::fontFor(t, t.titleMedium));
    row->addWidget(headline, 1);
    // The button captures the id, not a position, because positions shift whenever a newer toast
    // is put in front.
    const std::uint64_t id = message.id;
    auto* close = new AppIconButton(Glyph::cross, [this, id] { closeMessage(id); },
                                    AppIconButton::Options{accent, 16, 24, 24, {}}, box);
    close->setObjectName(QStringLiteral("toastClose"));
    close->setFocusPolicy(Qt::NoFocus);
    row->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(row);
    for (const QString& line : message.messages) {
        auto* detail = new QLabel(line, box);
        detail->setObjectName(QStringLiteral("toastDetail"));
        detail->setTextFormat(Qt::PlainText);
        detail->setWordWrap(true);
        detail->setContentsMargins(t.space.sm, 0, 0, 0);
        detail->setFont(theme::fontFor(t, t.bodySmall));
        column->addWidget(detail);
    }
    marginLayout->addWidget(box);
    return margin;
}

void ToastWidget::checkMessageTime() {
    const DateTime now = Clock::now();
    auto& list = ToastMessages::messages();
    // The index advances only when nothing was removed: erasing moves the next entry into the same
    // slot.
    for (size_t i = 0; i < list.size();) {
        if (list[i].expiresAt < now)
            removeAt(i);
        else
            ++i;
    }
}

void ToastWidget::closeMessageByHandler(int index) {
    if (index >= 0 && size_t(index) < ToastMessages::messages().size()) removeAt(size_t(index));
}

// An unknown id does nothing, so a second click on a tile that is already shrinking has no effect.
void ToastWidget::closeMessage(std::uint64_t id) {
    auto& list = ToastMessages::messages();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) {
            removeAt(i);
            return;
        }
}

// The message leaves the list at once, while its tile lives on for the 200 ms shrink and is then
// deleted. The index must be valid; callers check it.
void ToastWidget::removeAt(size_t index) {
    auto& list = ToastMessages::messages();
    const std::uint64_t id = list[index].id;
    list.erase(list.begin() + std::ptrdiff_t(index));
    // take() also drops the map entry, so tileFor() no longer returns a tile that is on its way
    // out.
    if (QWidget* tile = tiles_.take(id)) {
        tile->setObjectName(QStringLiteral("toastTileLeaving"));
        auto* shrink = new QPropertyAnimation(tile, "maximumHeight", tile);
        shrink->setDuration(200);
        shrink->setStartValue(tile->height());
        shrink->setEndValue(0);
        connect(shrink, &QPropertyAnimation::finished, tile, &QObject::deleteLater);
        shrink->start(QAbstractAnimation::DeleteWhenStopped);
    }
    syncVisibility();
}

QWidget* ToastWidget::tileFor(std::uint64_t id) const { return tiles_.value(id, nullptr); }

int ToastWidget::reservedHeight() const {
    int sum = 0;
    for (const auto& m : ToastMessages::messages()) sum += m.height();
    return sum;
}

void ToastWidget::place() {
    if (!window_) return;
    const int w = 300;
    // Ends at the window's bottom edge at most; further toasts are reached by scrolling. In a
    // 1280x800 window the column starts at x = 960, y = 50 and is at most 750 high.
    const int h = qMin(reservedHeight(), qMax(0, window_->height() - 50));
    setGeometry(window_->width() - 20 - w, 50, w, h);
}

void ToastWidget::syncVisibility() {
    const bool any = !ToastMessages::messages().empty();
    place();
    if (any) {
        if (isHidden()) show();
        raise();
    } else {
        hide();
    }
}

bool ToastWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) place();
    // A child added to the window later is stacked above its siblings, so the column raises itself
    // again.
    if (watched == window_ && event->type() == QEvent::ChildAdded && isVisible()) raise();
    return QWidget::eventFilter(watched, event);
}

namespace Toast {
void error(const QString& d, const QStringList& m) { Notifier::error(d, m); }
void success(const QString& d) { Notifier::success(d); }
void info(const QString& d) { Notifier::info(d); }
void warning(const QString& d) { Notifier::warning(d); }
} // namespace Toast

} // namespace his

#include "moc_toast.cpp"
