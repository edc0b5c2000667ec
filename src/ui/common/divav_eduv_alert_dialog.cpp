/*
 * Lays out a modal panel with a title row, an optional header, a scrolling body and a row of
 * actions, and keeps its width in step with the host window. Derived dialogs fill it through
 * addChild() and setActions(); the action row stays hidden until it is given something. The width
 * is either fixed or a share of the window, and both setters lead to applyWidth(). While loading,
 * a busy layer covers the body box only, so the close button and the actions are not blocked by
 * it.
 */
#include "ui/common/divav_eduv_alert_dialog.h"

#include <algorithm>

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/app_buttons.h"
#include "ui/common/key_flow.h"

namespace his {

namespace {

// Covers its parent, eats pointer input and keeps the keyboard from the body under it.
class DialogBusyLayer : public QWidget {
public:
    explicit DialogBusyLayer(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("dialogBusy"));
        // Without this, mouse events the layer does not handle would travel on to the body box.
        setAttribute(Qt::WA_NoMousePropagation);
        // Needed so that setLoading() can move the keyboard focus here.
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new AppLoadingAnimation(200, 200, this), 0, Qt::AlignCenter);
        // The layer sits in no layout, so it watches its parent's resize events to keep covering
        // it.
        parent->installEventFilter(this);
        hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // Returning false lets the parent handle its own resize as usual.
        return false;
    }
    // The empty body leaves the event accepted, so keys stop here; the base version would let them
    // pass on to the parent.
    void keyPressEvent(QKeyEvent*) override {}
};

} // namespace

namespace {
// The title's side inset, one pixel past the body's scale step.
constexpr int kDialogTitleInset = 33;
} // namespace

DivavEduvAlertDialog::DivavEduvAlertDialog(QWidget* parent, const QString& title) : ModalSurface(parent) {
    setObjectName(QStringLiteral("divavEduvAlertDialog"));
    const auto& t = theme::current();
    panel()->setProperty("kind", QStringLiteral("dialog"));

    auto* titleArea = new QWidget(panel());
    titleArea->setObjectName(QStringLiteral("dialogTitleArea"));
    auto* titleColumn = new QVBoxLayout(titleArea);
    titleColumn->setContentsMargins(theme::margins(kDialogTitleInset, t.space.sm));
    auto* titleRow = new QHBoxLayout;
    title_ = new QLabel(title, titleArea);
    title_->setObjectName(QStringLiteral("dialogTitle"));
    title_->setFont(theme::fontFor(t, t.titleMedium));
    // The stretch gives the title the spare width and pushes the close button to the right edge.
    titleRow->addWidget(title_, 1);
    auto* close = new AppIconButton(Glyph::cross, [this] { leave(); },
                                    AppIconButton::Options{std::nullopt, 18, 32, 32, {}, &theme::Tokens::primaryTone}, titleArea);
    close->setObjectName(QStringLiteral("dialogClose"));
    titleRow->addWidget(close);
    titleColumn->addLayout(titleRow);
    // Stays empty, and so takes no room, until setHeader() fills it.
    headerSlot_ = new QVBoxLayout;
    titleColumn->addLayout(headerSlot_);
    panelLayout()->addWidget(titleArea);

    paddingLayout_ = new QVBoxLayout;
    paddingLayout_->setContentsMargins(t.space.xl, t.space.s, t.space.xl, t.space.xl);
    bodyBox_ = new QWidget(panel());
    bodyBox_->setObjectName(QStringLiteral("dialogBodyBox"));
    auto* stack = new QVBoxLayout(bodyBox_);
    stack->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(bodyBox_);
    scroll_->setObjectName(QStringLiteral("dialogBody"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the width of the content the same whether or not it needs
    // scrolling.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dialogContent"));
    content->setAutoFillBackground(false);
    bodyLayout_ = new QVBoxLayout(content);
    bodyLayout_->setContentsMargins(0, 0, t.space.sm, 0);
    bodyLayout_->setSpacing(0);
    // Keeps short content at the top instead of spreading it over the height.
    bodyLayout_->setAlignment(Qt::AlignTop);
    bodyLayout_->addWidget(new AppDivider(1, content, &theme::Tokens::border));
    bodyLayout_->addSpacing(t.space.lg);
    scroll_->setWidget(content);
    stack->addWidget(scroll_);
    // Made a child of the body box but not added to its layout, so it can lie over the scroll
    // area.
    busy_ = new DialogBusyLayer(bodyBox_);
    paddingLayout_->addWidget(bodyBox_);
    panelLayout()->addLayout(paddingLayout_, 1);

    actionRow_ = new QWidget(panel());
    actionRow_->setObjectName(QStringLiteral("dialogActions"));
    actionLayout_ = new QHBoxLayout(actionRow_);
    actionLayout_->setContentsMargins(t.space.xl, 0, t.space.xl, t.space.xl);
    actionLayout_->setSpacing(t.space.sm);
    // Comes before the buttons that setActions() appends, which pushes them to the right.
    actionLayout_->addStretch(1);
    actionRow_->hide();
    panelLayout()->addWidget(actionRow_);
    // Must come after bodyBox_ is created, since that is the widget it sizes.
    applyWidth();
}

void DivavEduvAlertDialog::setTitle(const QString& title) { title_->setText(title); }
QString DivavEduvAlertDialog::title() const { return title_->text(); }
void DivavEduvAlertDialog::setTitleFont(const QFont& font) { title_->setFont(font); }

void DivavEduvAlertDialog::setHeader(QWidget* header) {
    while (auto* item = headerSlot_->takeAt(0)) {
        // The old header is deleted at once. A header must not be replaced from its own signal
        // handler, nor passed in again while it is still in the slot. Null just empties the slot.
        delete item->widget();
        delete item;
    }
    if (header) headerSlot_->addWidget(header);
}

void DivavEduvAlertDialog::addChild(QWidget* child) { bodyLayout_->addWidget(child); }

void DivavEduvAlertDialog::setBodyWidth(std::optional<int> width) {
    width_ = width;
    // Fixed width and window share exclude each other, so setting one clears the other. With
    // nullopt for the width, both are empty and the default of half the window applies.
    factor_.reset();
    applyWidth();
}

void DivavEduvAlertDialog::setBodyWidthFactor(double factor) {
    factor_ = factor;
    width_.reset();
    applyWidth();
}

void DivavEduvAlertDialog::fitBodyToContent() { growBodyWithContent(0.75); }

// setFixedWidth() also sets the minimum, so this gives the intended width even before the layout
// has run.
int DivavEduvAlertDialog::bodyWidth() const { return bodyBox_->minimumWidth(); }

void DivavEduvAlertDialog::setActions(const QList<QWidget*>& actions) {
    // Adds to the buttons already there. An empty list hides the row but removes nothing.
    for (QWidget* a : actions) actionLayout_->addWidget(a);
    actionRow_->setVisible(!actions.isEmpty());
}

QAbstractButton* DivavEduvAlertDialog::defaultButton() const {
    if (QAbstractButton* chosen = ModalSurface::defaultButton()) return chosen;
    AppSolidButton* last = nullptr;
    for (int i = 0; i < actionLayout_->count(); ++i) {
        // The leading stretch has no widget, so the cast gives null and it is passed over.
        // isHidden() looks at the button's own flag and therefore works before the dialog is
        // shown. The rightmost match wins, or null if there is none.
        auto* button = qobject_cast<AppSolidButton*>(actionLayout_->itemAt(i)->widget());
        if (button && !button->isHidden() && !button->isButtonDisabled()) last = button;
    }
    return last;
}

void DivavEduvAlertDialog::setContentPadding(QMargins padding) { paddingLayout_->setContentsMargins(padding); }

void DivavEduvAlertDialog::growBodyWithContent(double windowShare) {
    QWidget* content = scroll_->widget();
    if (!content || !content->layout()) return;
    // Brings the size hints up to date with children added just before.
    content->layout()->activate();
    const int wanted = std::max(content->sizeHint().height(), content->minimumSizeHint().height());
    // With a window 800 high and a share of 0.75 the room is 600: content of 900 gets 600 and
    // scrolls, content of 300 gets 300. Without a host window there is no limit.
    const int room = hostWindow() ? int(hostWindow()->height() * windowShare) : wanted;
    scroll_->setMinimumHeight(std::min(wanted, room));
    // The surface places the panel by its size hint: lay the chain out again now rather than one
    // posted pass per level.
    for (QWidget* w = scroll_->parentWidget(); w; w = w == this ? nullptr : w->parentWidget())
        if (QLayout* l = w->layout()) l->invalidate();
    if (QLayout* surface = layout()) surface->activate();
}

void DivavEduvAlertDialog::setLoading(bool loading) {
    busy_->setGeometry(bodyBox_->rect());
    busy_->setVisible(loading);
    if (loading) {
        busy_->raise();
        // Focus moves only if it was inside the scrolling body; on the title or action buttons it
        // stays. The layer must already be visible to take it.
        if (QWidget* f = focusWidget(); f && scroll_->isAncestorOf(f)) busy_->setFocus();
    }
}

// Asks for the layer's own flag, so the answer holds even while the dialog itself is not on
// screen.
bool DivavEduvAlertDialog::isLoading() const { return !busy_->isHidden(); }

// A window share follows the new size, a fixed width stays the same.
void DivavEduvAlertDialog::hostResized(const QSize&) { applyWidth(); }

void DivavEduvAlertDialog::showEvent(QShowEvent* event) {
    QWidget* header = headerSlot_->count() > 0 ? headerSlot_->itemAt(0)->widget() : nullptr;
    // Chained on showing because header and actions are added after construction. The close button
    // comes last in the order although it sits at the top.
    chainTabOrder({header, bodyBox_, actionRow_, findChild<AppIconButton*>(QStringLiteral("dialogClose"))});
    ModalSurface::showEvent(event);
}

void DivavEduvAlertDialog::applyWidth() {
    const int windowWidth = hostWindow() ? hostWindow()->width() : 800;
    // A fixed width comes first, then the share, then one half: a window 1200 wide gives 600, and
    // no window counts as 800 and gives 400.
    const int w = width_ ? *width_ : int(windowWidth * factor_.value_or(0.5));
    bodyBox_->setFixedWidth(qMax(1, w));
}

} // namespace his

#include "moc_divav_eduv_alert_dialog.cpp"
