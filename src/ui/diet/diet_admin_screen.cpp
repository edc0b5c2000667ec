/*
 * Pairs a tab bar with a stack of cards, each holding one catalogue table. Tab, page and entry of
 * `views_` share one index, so the provider's labels have to come in the order in which the tables
 * are created. A language change renews the labels and leaves the tables alone.
 */
#include "ui/diet/diet_admin_screen.h"

#include <algorithm>

#include <QEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "ui/common/app_widgets.h"
#include "ui/diet/diet_catalogue_tables.h"

namespace his {

DietAdminScreen::DietAdminScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dietAdminScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("dietAdminTabs"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    for (const QString& label : provider_.tabs()) tabs_->addTab(label);
    column->addWidget(tabs_, 0, Qt::AlignLeft);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("dietAdminPages"));
    for (int i = 0; i < static_cast<int>(views_.size()); ++i) {
        auto* card = new AppCard(nullptr, {}, nullptr, QMargins(16, 8, 16, 8), pages_);
        card->setObjectName(QStringLiteral("dietAdminCard"));
        QWidget* view = nullptr;
        if (i == 0) view = new DietFoodTable(card);
        else if (i == 1) view = new DietFoodCategoryTable(card);
        else view = new DietFeedingTypeTable(card);
        card->setChild(view);
        views_[static_cast<std::size_t>(i)] = view;
        pages_->addWidget(card);
    }
    // Connected after the tabs and pages are filled, when both already stand at position 0. The
    // bar reports -1 when it has no current tab, which is skipped.
    connect(tabs_, &QTabBar::currentChanged, pages_, [pages = pages_](int index) {
        if (index >= 0) pages->setCurrentIndex(index);
    });
    column->addWidget(pages_, 1);
}

// Gives null for a position outside 0 to 2, and also once the table has been destroyed.
QWidget* DietAdminScreen::view(int position) const {
    if (position < 0 || position >= static_cast<int>(views_.size())) return nullptr;
    return views_[static_cast<std::size_t>(position)];
}

void DietAdminScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    provider_.onInit();
    const QStringList& labels = provider_.tabs();
    // The smaller of the two counts bounds the loop, so neither a missing label nor a missing tab
    // is indexed.
    for (int i = 0; i < std::min<int>(labels.size(), tabs_->count()); ++i) tabs_->setTabText(i, labels[i]);
}

} // namespace his

#include "moc_diet_admin_screen.cpp"
