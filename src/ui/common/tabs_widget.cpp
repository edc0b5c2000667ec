/*
 * Joins a tab bar to a stack of holders, one per tab and in the same order, so one index serves
 * both. A change of tab runs from the bar's signal to showTab, which has the holder make its page
 * if needed and then brings it to the front. The event filter keeps the strip tall enough for the
 * bar.
 */
#include "ui/common/tabs_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/store/translator.h"

namespace his {

TabListItem::TabListItem(TabPageFactory make, QWidget* parent) : QWidget(parent), make_(std::move(make)) {
    setObjectName(QStringLiteral("tabListItem"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TabListItem::ensurePage() {
    if (made_) return;
    // Set before the factory runs, so a factory that returns null, or that leads back here, is not
    // called a second time.
    made_ = true;
    if (!make_) return;
    page_ = make_(this);
    make_ = nullptr;  // what it captured is not needed again
    if (page_) layout()->addWidget(page_);
}

TabsWidget::TabsWidget(std::vector<TabPage> tabs, QWidget* parent)
    : QWidget(parent), bar_(new QTabBar), stack_(new QStackedWidget) {
    setObjectName(QStringLiteral("tabsWidget"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("tabsWidgetStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    bar_->setParent(strip);
    bar_->setObjectName(QStringLiteral("tabsWidgetBar"));
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setDocumentMode(true);
    stripLayout->addWidget(bar_);
    // The bar's height hint can change without the layout hearing of it (a restyle, or its tabs
    // overflowing into scroll buttons at a new width): the layout asks it again.
    bar_->installEventFilter(this);
    stripLayout->addStretch(1);
    column->addWidget(strip);

    stack_->setParent(this);
    stack_->setObjectName(QStringLiteral("tabsWidgetPages"));
    column->addWidget(stack_, 1);

    for (TabPage& tab : tabs) {
        bar_->addTab(translate(tab.title));
        auto* item = new TabListItem(std::move(tab.make), stack_);
        items_.push_back(item);
        stack_->addWidget(item);
    }
    stack_->setVisible(!items_.empty());
    // The bar selected its first tab during addTab, before the signal below was connected, so the
    // first page has to be shown by hand.
    if (!items_.empty()) showTab(0);
    connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
        showTab(index);
        emit currentChanged(index);
    });
}

bool TabsWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::LayoutRequest:
            // A bar 30 pixels high with a hint of 36 asks for a new layout; once it is tall
            // enough, no more requests are made.
            if (bar_->height() < bar_->sizeHint().height()) bar_->updateGeometry();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int TabsWidget::count() const { return int(items_.size()); }

// Without tabs the answer is -1.
int TabsWidget::currentIndex() const { return items_.empty() ? -1 : bar_->currentIndex(); }

// An index out of range is ignored. A valid one goes through the bar, whose signal shows the page
// and emits currentChanged; choosing the tab already current does neither.
void TabsWidget::setCurrentIndex(int index) {
    if (index >= 0 && index < count()) bar_->setCurrentIndex(index);
}

TabListItem* TabsWidget::item(int index) const {
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QWidget* TabsWidget::page(int index) const {
    TabListItem* holder = item(index);
    return holder ? holder->page() : nullptr;
}

void TabsWidget::showTab(int index) {
    TabListItem* holder = item(index);
    if (!holder) return;
    holder->ensurePage();
    stack_->setCurrentWidget(holder);
}

} // namespace his

#include "moc_tabs_widget.cpp"
